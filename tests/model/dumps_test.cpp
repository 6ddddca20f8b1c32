// The debug dumps: one line per node kind, the sections of the dump file as
// the dump menu writes them, and where the file goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "engine/springs_rods.h"
#include "model/dialog_items.h"
#include "model/dumps.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"
#include "toolbox/globals.h"

namespace {

// Dumps into a fresh string, so the result holds the text of this node and nothing before it.
std::string line_of(Node n)
{
    std::string out;
    dump_node(n, out);
    return out;
}

// Pool indices vary with the pool's history: "@" in an expected line stands
// for the node's own, in hexadecimal.
std::string expected_for(Node n, std::string line)
{
    char own[16];
    std::snprintf(own, sizeof own, "%lx", (unsigned long)n.ix);
    // Searches from the start after each replacement. It comes to an end because the hex digits
    // put in never contain "@".
    for (size_t at; (at = line.find('@')) != std::string::npos;)
        line.replace(at, 1, own);
    return line;
}

// Sends the dump file into a temporary folder by way of XDG_DATA_HOME, and puts the variable and
// the globals back afterwards. The dump file is closed on both sides of a test, because it
// otherwise stays open from one dump to the next.
class Dumps : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        const char *old = std::getenv("XDG_DATA_HOME");
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        saved_xdg = old ? old : "";
        // Tells an unset variable from one set to an empty string, which TearDown has to restore
        // differently.
        had_xdg = old != nullptr;
        setenv("XDG_DATA_HOME", folder.path().toLocal8Bit().constData(), 1);
        // A file still open from earlier would go on taking text in its old place instead of this
        // folder.
        close_dump_file();
    }
    void TearDown() override
    {
        // Comes first, while the temporary folder still exists and the variable still points to
        // it.
        close_dump_file();
        if (had_xdg)
            setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // These globals are set by the menu test. They are reset so that later tests do not start
        // from a voice head that belonged to this one.
        piece_start[0] = NIL;
        voice_count = 0;
        stop_in_relocate = 0;
        PoolTest::TearDown();
    }
    // Reads the file from disk, often while the dump is still open. This relies on the text being
    // written out by the time choose_dump returns. A file that cannot be opened gives an empty
    // string.
    std::string dump_text()
    {
        std::ifstream in(folder.path().toStdString() + "/Vorn/VornDump");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Fills in the fields before handing the node back, so that a caller can dump it right away.
    static Node made(int kind, const std::function<void(Node)> &set)
    {
        Node n = newOrlan(kind, 0);
        set(n);
        return n;
    }
    // Deletes the folder when the fixture is destroyed, which is after TearDown has closed the
    // file in it.
    QTemporaryDir folder;
    std::string saved_xdg;
    bool had_xdg = false;
};

// Answers the dump menu with a number.
void choose(const char *answer)
{
    // The answer is queued first, because choose_dump waits in its number dialog until OK is
    // clicked.
    DialogDriver driver;
    driver.type(NUMBER_FIELD, answer).click(NUMBER_OK);
    choose_dump();
}

} // namespace

TEST_F(Dumps, OneLinePerKind)
{
    // Some rows pin a conversion as well as a layout. A rod force of 1234.7 prints as 1234, cut
    // and not rounded. The spring's length of 25 is not set anywhere: it is the minimum force 100
    // divided by the constant 4. PLAY has three rows, for operations 1 and 4 and for the unknown
    // 9, which prints an error text.
    static const struct {
        int kind;
        std::function<void(Node)> set;
        // Compared as a whole, so spacing and trailing blanks count. List values end in ", " even
        // after the last one, as in the KEYSIG row.
        const char *line;
    } cases[] = {
        {CLEF, [](Node n) { set_xclef(n, 2); }, "0$$ CLEF   @ xclef2"},
        {KEYSIG, [](Node n) { set_xkey(n, 2); set_xkeycnt(n, 2); set_xkeynot(n, 0, 10); set_xkeynot(n, 1, 7); },
         "0$$ KEYSIG @ xkey 2 cnt2:10, 7, "},
        {SPACC, [](Node n) { set_xnumspacc(n, 1); set_xspacc(n, 0, 9); }, "0$$ SPACC @ cnt1:9, "},
        {COLOR, [](Node) {}, "0$$ COLOR @ "},
        {TSMOD, [](Node) {}, "0$$ STMOD @ "},
        {TIMESIG, [](Node n) { set_xbpm(n, 3); set_xbeat(n, 4); }, "0$$ TIMESIG@ bpm3 beat4"},
        {SPACE, [](Node n) { set_xspace(n, 120); }, "0$$ SPACE@ space120"},
        {MIDI, [](Node n) { set_xmiditime(n, 0x30); set_xmidibytes(n, 2); set_xmidi(n, 0, 0xB0); set_xmidi(n, 1, 7); },
         "0$$ MIDI@ OBSOLETE NODE time30 bytes2, b0, 07"},
        {BAR, [](Node n) { set_xdouble(n, 1); set_xbarx(n, -30000); }, "0$$ BAR    @ double1 unnumbered0 x-30000"},
        {BARSEP, [](Node) {}, "0$$ BARSEP    @"},
        {TEMPO, [](Node n) { set_xtempo_lgval(n, 3); set_xtempo_bpm(n, 96); },
         "0$$ >>>>OBSOLETE NODE TYPE<<<< TEMPO  @ lgval3 bpm96"},
        {RNOTE, [](Node) {}, "0$$ >>>>THIS SHOULD NOT BE HERE!!<<<< RNOTE  @"},
        {PLAY, [](Node n) { set_xplay_time(n, 0x100); set_xplay_new(n, 1); set_xplay_operation(n, 1); set_xplay_pitch(n, 0x3C00); },
         "0$$ PLAY  @ time 100 new 1 start note pitch 3c00"},
        {PLAY, [](Node n) { set_xplay_operation(n, 4); }, "0$$ PLAY  @ time 0 new 0 stop all notes"},
        {PLAY, [](Node n) { set_xplay_operation(n, 9); }, "0$$ PLAY  @ time 0 new 0 ERROR bad operation 9"},
        {TEXT, [](Node n) { std::memcpy(xtext_bytes(n), "mf", 3); }, "0$$ TEXT   @ 'mf'"},
        {FNAME, [](Node n) { set_xfontnumber(n, 22); std::memcpy(xfontname_bytes(n), "Courier", 8); },
         "0$$ FNAME  @ 22 'Courier'"},
        {NIFFX, [](Node n) { set_xniffx(n, 5); }, "0$$ NIFFX  @ x=5"},
        {NIFFT, [](Node n) { set_xnwholec(n, 0x4000); }, "0$$ NIFFT  @ nwholec=4000"},
        {NTVIEW, [](Node n) { set_xview_index(n, 2); set_xvhdx(n, 300); set_xvhdy(n, -40); set_xvbarx(n, -30000); },
         "0$$ NTVIEW  @ ntview 2 xvhdx,y 300,-40 xvrestchar 0 xvbarx -30000"},
        {PVIEW, [](Node n) { set_xview_index(n, 1); set_xvx1(n, 1); set_xvy1(n, 2); set_xvx2(n, 3); set_xvy2(n, 4); },
         "0$$ PVIEW  @ pview 1 xvx/y1 1,2 xvx/y2 3,4"},
        {ENDSYST, [](Node n) { set_xendpage(n, 1); set_xendpiece(n, 1); }, "0$$ ENDSYST@ endpage endpiece "},
        {PRINT, [](Node n) { set_xsstaff(n, 1); set_xslines(n, 5); set_xprintdir(n, 3); },
         "0$$ PRINT  @ sstaff 1 layer 0 dir 3 slines 5 list 0"},
        {BEAMING, [](Node n) { set_xbvalue(n, 0, 0x4000); set_xsbvalue(n, 0x2000); },
         "0$$ BEAMING@ bvalue 4000, 0, 0, 0, sbvalue 2000"},
        {SMOVE, [](Node n) { set_xstaffmove(n, -3); }, "0$$ SMOVE  @: move -3"},
        {CMOVE, [](Node n) { set_xchordmove(n, 4); }, "0$$ CMOVE  @: move 4"},
        {AMOVE, [](Node n) { set_xaccmove(n, 5); }, "0$$ AMOVE  @: move 5"},
        {RMOVE, [](Node n) { set_xrestmove(n, 6); }, "0$$ RMOVE  @: move 6"},
        {ZONE, [](Node n) { set_xzone_xpermil(n, 500); }, "0$$ ZONE  @: xzone_xpermil 500"},
        {VINFO, [](Node n) { set_xmidichan(n, 3); std::memcpy(xpname_bytes(n), "Flute", 6); },
         "0$$ VINFO  @: midichan 3 part name 'Flute' voiceOnPart 0"},
        {PDATA, [](Node n) { set_xx1(n, 10); set_xy1(n, 20); set_xy1pstaff(n, 1); set_xscrx1(n, -1); },
         "0$$ PDATA  @ (10,20),(0,0) pstf (1,0) scr (-1,0),(0,0)"},
        {MARK, [](Node) {}, "0$$ MARK   @"},
        {ROD, [](Node n) { set_xrodleft(n, 1); set_xrodright(n, 3); set_xrodlength(n, 250); set_xrodforce(n, 1234.7f); },
         "0$$ ROD    @  xrodleft 1 xrodright 3 xrodlength 250 xrodforce 1234"},
        {SPRING, [](Node n) { set_xspringnum(n, 2); set_xspringk(n, 4.0f); set_xminforce(n, 100.0f); },
         "0$$ SPRING @  xspringnum 2 springk 4 xminforce 100 length 25"},
        {FREE, [](Node) {}, "0$$ xkind = 106"},
        {NTDATA, [](Node) {}, "0$$ NTDATA  @   WARNING: No NOTE node to go with this!"},
        {CDDATA2, [](Node) {}, "0$$ CDDATA2  @    WARNING: No CDDATA node to go with this!"},
        {PARAM, [](Node n) { set_xparam_index(n, 47); set_xparam_small(n, 1); set_xparam_value(n, 0, 12); set_xparam_value(n, 5, 'm'); },
         "0$$ PARAM  @ xparam_index 47 xparam_small 1 ival 12 char m"},
    };
    for (const auto &c : cases) {
        Node n = made(c.kind, c.set);
        // The index is known only once the node exists, so the expected line is completed here and
        // not in the table.
        EXPECT_EQ(line_of(n), expected_for(n, c.line));
    }

    // This kind spreads over four lines. The continuation lines are indented by ten blanks and the
    // last has no newline after it.
    Node tparam = made(TPARAM, [](Node n) { set_xtextx(n, 5); set_xtextfont(n, -1); set_xtextsize(n, 12); set_xboxed(n, 1); });
    EXPECT_EQ(line_of(tparam), expected_for(tparam, "0$$ TPARAM @ adj0 x5 y0, font-1, charset0, size12, face0, just0, box1,"
                               "\n          space0, adj0, fromstaff0\n          expand0, super0"
                               "\n          eocvar0, eocord0, drawmode0"));
    // Also four lines. The end point set to 100 shows up as the second pair, after the start at
    // (0,0).
    Node line = made(LINE, [](Node n) { set_xendx(n, 100); set_xlinewidth(n, 4); set_xmetaline(n, 1); });
    EXPECT_EQ(line_of(line), expected_for(line, "0$$ LINE  @ (0,0),(100,0) curve 0 (0,0),(0,0) wid 4"
                             "\n          dashgap (0,0) hvlock (0,0) severypart (0,0,0) drawmd 0 ord 0"
                             "\n          metaline 1\n          eocvar0, drawmode0"));

    // Undo records name the nodes they refer to.
    Node target = newOrlan(CLEF, 0);
    // Captures the target by reference, since its index has to appear in the dump.
    Node undo = made(UNDO, [&](Node n) { set_xundo_op(n, 2); set_xundo_prev(n, target); });
    // Two indices occur in this line. The target's is printed here, while "@" stays in place for
    // expected_for to replace with the record's own.
    char expected[64];
    std::snprintf(expected, sizeof expected, "0$$ UNDO   @  modify %lx", (unsigned long)target.ix);
    EXPECT_EQ(line_of(undo), expected_for(undo, expected));
    // The same record with another operation: 2 reads as "modify", 1 as "deleteAfter".
    set_xundo_op(undo, 1);
    std::snprintf(expected, sizeof expected, "0$$ UNDO   @  deleteAfter %lx", (unsigned long)target.ix);
    EXPECT_EQ(line_of(undo), expected_for(undo, expected));
}

// A note's line draws on two nodes: the note itself and the NTDATA that holds its layout.
TEST_F(Dumps, NoteLinesWithAndWithoutLayout)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3, 38).dots(1).with([](Node n) {
        set_xacc(n, 4);
        set_xaccplot(n, 1);
        set_xtie(n, 2);
        set_xstacc(n, 1);
        set_xebeam(n, 1);
    });
    v.rest(1).whole_measure();
    v.note(2, 40).grace();
    // The builder keeps its notes and rests in the order they were added.
    Node note = v.notes[0], rest = v.notes[1], bare = v.notes[2];
    // The grace note is given no layout on purpose. Its line then leaves out x and y and ends with
    // "(no NTDATA)".
    Node d = ensure_ntdata(note);
    set_xhdx(d, 120);
    set_xhdy(d, -30);
    set_xaccx(d, 3);
    set_xstmdir(d, 2);
    set_xforced(d, 1);

    // The position, the accidental's offset and the stem come from the NTDATA; the dot, the sharp
    // and the closing "t2se" come from the note, with tie 2, staccato and beam end run together. A
    // forced stem shows F, where the rest below shows U.
    EXPECT_EQ(line_of(note), expected_for(note, "0$$ NOTE   @ mod38 lg3 1dot vocCD x120 y-30 \n           "
                             "SHARP accx3 UPORDOWN F UP voc0 t2se"));
    EXPECT_EQ(line_of(rest), expected_for(rest, "0$$ REST   @ lg1 vocCD x0 y0 \n           UPORDOWN U DN voc0  WHOLE REST"));
    EXPECT_EQ(line_of(bare), expected_for(bare, "0$$ NOTE   @ mod40 lg2 vocCD \n           UPORDOWN grace  xlength 0 xttn 0 (no NTDATA)"));
    // Dumped alone it leaves just the prefix. The warning in the table above appears when no note
    // comes before it.
    EXPECT_EQ(line_of(d), expected_for(d, "0$$ ")) << "an NTDATA after its note is part of the note's line";
}

TEST_F(Dumps, MenuSectionsGoIntoOneFileUntilClosed)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // choose_dump asks its question in a dialog, so this test needs the frame that the fixture
    // itself does not start.
    ASSERT_TRUE(start_test_frame());
    events_started = true;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Oboe");
    // The second clef is put in context 2, to see that the dump includes nodes of other contexts,
    // marked by the number before "$$".
    v.clef(TREBLE_CLEF).note(3, 40).clef(BASS_CLEF).context(2);
    // The voice dump finds its voices through these two globals; with voice_count at 1 it covers
    // voice 0.
    piece_start[0] = v.head();
    voice_count = 1;

    choose("2");
    const std::string voices = dump_text();
    // Position 0 means the file begins with this heading. The same check further down shows that a
    // new dump has replaced the old text.
    EXPECT_EQ(voices.find("\nComplete dump of voices from start of piece\n"), 0u) << voices;
    EXPECT_NE(voices.find("----------Complete dump of voice 0----------\n0$$ ENDSYST"), std::string::npos);
    EXPECT_NE(voices.find("part name 'Oboe'"), std::string::npos);
    EXPECT_NE(voices.find("\n2$$ CLEF   "), std::string::npos) << "another context's node shows its kind";
    // The closing line is 13 + 11 + 13 = 37 characters long, so this places it at the very end,
    // with no newline after it.
    EXPECT_EQ(voices.rfind("=============end of dump============="), voices.size() - 37);

    // Closing with nothing open does nothing twice; the next dump replaces
    // the file.
    choose("0");
    choose("0");
    // Puts a MARK into list 0. List 1 stays empty, so its heading is followed directly by the
    // closing line.
    start_undo_group(1);
    choose("3");
    const std::string undo = dump_text();
    EXPECT_EQ(undo.find("\nDump of undo/redo lists\n--------------Undo/redo list 0--------------\n0$$ MARK"), 0u)
        << undo;
    EXPECT_NE(undo.find("--------------Undo/redo list 1--------------\n=============end of dump"), std::string::npos);
    // Without this close the spacing dump would be added to the undo dump, and its heading would
    // not be at position 0.
    choose("0");

    new_spring(1, 2.0, 10.0);
    new_rod(0, 1, 300);
    // One answer writes two sections, springs first and then rods.
    choose("9");
    const std::string spacing = dump_text();
    const size_t springs = spacing.find("\nDump of relocation springs\n0$$ SPRING");
    const size_t rods = spacing.find("\nDump of relocation rods\n0$$ ROD");
    EXPECT_EQ(springs, 0u) << spacing;
    EXPECT_NE(rods, std::string::npos);
    EXPECT_LT(springs, rods);
    // The spring and the rod were made for this dump alone, so they are freed as soon as it has
    // been checked.
    free_springs_and_rods();

    // -1 is a switch and not a dump: it turns stop_in_relocate on, and the second time off again,
    // with a message each time.
    choose("-1");
    EXPECT_EQ(stop_in_relocate, 1);
    choose("-1");
    EXPECT_EQ(stop_in_relocate, 0);
    // Exactly two, so none of the earlier choices made a report.
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].message, "Will stop.");
    EXPECT_EQ(reports.reports[1].message, "Won't stop.");

    {
        DialogDriver driver;
        driver.click(NUMBER_CANCEL);
        choose_dump();
    }
    // The spacing dump is still open at this point, so text added by Cancel, or by the two -1
    // answers, would show here.
    EXPECT_EQ(dump_text(), spacing) << "Cancel writes nothing";
}

TEST_F(Dumps, AFileThatCannotBeMadeIsReportedPerText)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // A data folder that is a file: neither the folder nor the dump can be made.
    const std::string blocker = folder.path().toStdString() + "/blocked";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is used as a folder.
    std::ofstream(blocker) << "x";
    // The fixture's TearDown puts the variable back, as it does for the folder set in SetUp.
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    open_dump_file("one");
    open_dump_file("two");
    // Each call tries afresh and reports its own failure; the first does not silence the second.
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_EQ(reports.reports[0].message, "Could not create the VornDump file.");
}
