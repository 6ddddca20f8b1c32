// Marks and tuplet numbers stacked outside a chord: the chord's extents
// are set by hand, so each y follows from them and the defaults: staccato
// and marcato height p194 20 and gap p195 20, fermata gap p140 30 and
// height p137 60, accent gap p126 30 and height p125 80, tuplet number gap
// p219 10 and height p217 70. Marks stand at the stem x: an up stem's x
// (head x + 58) less the head width 60, a down stem at the head's x.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/chain_drawing_fixture.h"
#include "engine/marks.h"
#include "engine/page_queries.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/internal_reports.h"

namespace {

using MarksTest = ChainDrawingTest;

// The dump lines without the font, character and size, which the
// character parameters decide.
Dump placed(std::initializer_list<int> codes)
{
    Dump out;
    for (const std::string &l : ge_dump_codes(codes))
        out.push_back(l.substr(0, l.find(" f")));
    return out;
}

struct Extents {
    int uphiy, uploy, downhiy, downloy;
};

void set_extents(Node cd, const Extents &e)
{
    set_xuphiy(cd, int16_t(e.uphiy));
    set_xuploy(cd, int16_t(e.uploy));
    set_xdownhiy(cd, int16_t(e.downhiy));
    set_xdownloy(cd, int16_t(e.downloy));
}

TEST_F(MarksTest, MarksStackOutsideTheChord)
{
    // A quarter with its head on the middle line (xhdy 4975): stem up, the
    // up side reaches 4975..5180; stem down, the down side 4810..5025.
    // Staccato below an up stem: loy 4975 lies inside the staff; it snaps
    // to the line below (4950) and one space further, + p195: 4920; a
    // marcato after it, from 4920: 4920 - 20 - 50 + 20 = 4870. Above a down
    // stem: hiy 5025 snaps up to 5050, + 20: 5070. Outside the staff a
    // staccato keeps its gap: loy 4850 - (20 + 20) = 4810.
    // Fermata: above unless the stems are opposite, then on the stem side:
    // above, max(5180, 5100) + 30 = 5210; below a down stem, min(4810,
    // 4900) - 30 - 60 = 4720. Accent on the head side, outside the staff:
    // below an up stem, min(4975, 4900) - 30 - 80 = 4790; with opposite
    // stems on the stem side, 5180 + 30 = 5210.
    const Extents up{5180, 4975, -30000, 30000}, down{-30000, 30000, 5025, 4810};
    struct Case {
        const char *name;
        int dir;
        Extents e;
        bool oppos;
        std::function<void(Node)> marks;
        Dump dump;
        // The character parameter of the one accent or fermata: an accent's
        // wedge by its side or the horizontal one, a fermata's by its side.
        int16_t glyph = -1;
        int16_t fermata_gap = 30, accent_gap = 30; // p140, p126: one default
    } cases[] = {
        {"staccato and marcato below", 2, up, false,
         [](Node n) {
             set_xstacc(n, 1);
             set_xmarc(n, 1);
         },
         {"char p38 o0:0 ps0 x998 y4920", "char p38 o0:0 ps0 x998 y4870"}},
        {"staccato above", 1, down, false, [](Node n) { set_xstacc(n, 1); }, {"char p38 o0:0 ps0 x1000 y5070"}},
        {"staccato outside", 2, {5180, 4850, -30000, 30000}, false, [](Node n) { set_xstacc(n, 1); },
         {"char p38 o0:0 ps0 x998 y4810"}},
        {"fermata above", 2, up, false, [](Node n) { set_xferm(n, 1); }, {"char p36 o0:0 ps0 x998 y5210"},
         PARAM_FERMATA_ABOVE_NOTE},
        {"fermata on the stem side", 1, down, true, [](Node n) { set_xferm(n, 1); },
         {"char p36 o0:0 ps0 x1000 y4720"}, PARAM_FERMATA_BELOW_NOTE},
        {"accent below", 2, up, false, [](Node n) { set_xaccent(n, 2); }, {"char p37 o0:0 ps0 x998 y4790"}, PARAM_ACCENT_BELOW},
        {"accent on the stem side", 2, up, true, [](Node n) { set_xaccent(n, 1); },
         {"char p37 o0:0 ps0 x998 y5210"}, PARAM_ACCENT_H},
        // The mirror above a down stem: the staccato at 5070 leaves hiy
        // 5090, inside the staff; the marcato snaps to the top line (5100),
        // + 20: 5120. An accent on the head side: max(5025, 5100) + 30 =
        // 5130; with opposite stems below: min(4810, 4900) - 30 - 80 = 4700.
        {"staccato and marcato above", 1, down, false,
         [](Node n) {
             set_xstacc(n, 1);
             set_xmarc(n, 1);
         },
         {"char p38 o0:0 ps0 x1000 y5070", "char p38 o0:0 ps0 x1000 y5120"}},
        {"accent above", 1, down, false, [](Node n) { set_xaccent(n, 2); }, {"char p37 o0:0 ps0 x1000 y5130"}, PARAM_ACCENT_ABOVE},
        {"accent on the stem side, below", 1, down, true, [](Node n) { set_xaccent(n, 1); },
         {"char p37 o0:0 ps0 x1000 y4700"}, PARAM_ACCENT_H},
        // Each mark its own gap, set apart: a fermata's 37 puts it at 5180 +
        // 37 = 5217, an accent's 23 at 4900 - 23 - 80 = 4797.
        {"fermata above, gap 37", 2, up, false, [](Node n) { set_xferm(n, 1); }, {"char p36 o0:0 ps0 x998 y5217"},
         PARAM_FERMATA_ABOVE_NOTE, 37, 23},
        {"accent below, gap 23", 2, up, false, [](Node n) { set_xaccent(n, 2); }, {"char p37 o0:0 ps0 x998 y4797"},
         PARAM_ACCENT_BELOW, 37, 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        param_array[PARAM_SPACE_LEFT_BETWEEN_FERMATA].normal.i = c.fermata_gap;
        param_array[PARAM_SPACE_LEFT_BETWEEN_ACCENT].normal.i = c.accent_gap;
        Node n = chain({{1000, 4975, 30, c.dir}})[0];
        Node cd = cddatptr(n);
        set_extents(cd, c.e);
        set_xoppos(cd, c.oppos);
        c.marks(n);
        GEinit(0);
        draw_marks_always(n, 0, 0);
        draw_marks_sometimes(n, 0, 0);
        EXPECT_EQ(placed({GP_STACCATO, GP_ACCENT, GP_FERMATA}), c.dump);
        if (c.glyph >= 0) {
            const Dump mark = ge_dump_codes({GP_ACCENT, GP_FERMATA});
            ASSERT_EQ(mark.size(), 1u);
            const std::string ch = " c" + std::to_string(xval_char(c.glyph, n, nullptr).ch) + " ";
            EXPECT_NE(mark[0].find(ch), std::string::npos) << mark[0] << " lacks" << ch;
        }
        EXPECT_TRUE(reports.reports.empty());
    }
}

TEST_F(MarksTest, MarksOnlyAtTheEndOfAStemGroup)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // A two-note chord: the lower note does not end the group.
    VoiceBuilder &w = piece.voice("A", 0, 0);
    w.note(3, 30).chord(3, 32).layout();
    StaffChain(0, 0).chord({w.notes[0], w.notes[1]}, 2);
    draw_marks_always(w.notes[0], 0, 0);
    draw_marks_sometimes(w.notes[0], 0, 0);
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].message, "warning: calling draw_marks_always for note which is not last on stem");
    EXPECT_EQ(reports.reports[1].message,
              "warning: calling draw_marks_sometimes for note which is not last on stem");
}

TEST_F(MarksTest, TupletNumbersCentreOnAChordOrBetweenTwo)
{
    // Triplet eighths with stems up: the number goes below, outside the
    // staff: min(4975, 4900) - (10 + 70) = 4820. A number centred between
    // two chords (mark 2) is drawn once, by the call whose above flag is
    // set (a slur open: the first call), at the mean of the heads' x and
    // of the two chords' lowest y. Forced stems put it on the stem side:
    // max(5180, 5100) + 10 = 5190. Hidden, or with the option off, none.
    // Stems down (the chord reaching 4810..5025) mirror it: above, max(5025,
    // 5100) + 10 = 5110; forced, below: min(4810, 4900) - 80 = 4730.
    struct Case {
        const char *name;
        int mark;
        bool forced, hidden, option;
        int flag; // a slur is open
        int y;    // 0: no number
        int centre;
        int dir = 2;
    } cases[] = {
        {"at the chord", 1, false, false, true, 0, 4820, 1300},
        {"between two", 2, false, false, true, 1, 4820, 1150},
        {"between two, no slur", 2, false, false, true, 0, 4820, 1150},
        {"forced stem", 1, true, false, true, 0, 5190, 1300},
        {"hidden", 1, false, true, true, 0, 0, 0},
        {"option off", 1, false, false, false, 0, 0, 0},
        {"stems down", 1, false, false, true, 0, 5110, 1300, 1},
        {"between two, stems down", 2, false, false, true, 1, 5110, 1150, 1},
        {"forced stem down", 1, true, false, true, 0, 4730, 1300, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        set_option_word(current_context, OPT_PRINT_TUPLET_NUMBERS, c.option);
        std::vector<Node> notes = chain({{1000, 4975, 30, c.dir, 4}, {1300, 4975, 30, c.dir, 4}});
        for (Node n : notes) {
            set_xtupl(n, 3);
            set_xtup_info(ntdata_of(n), 1);
            set_xforced(ntdata_of(n), c.forced);
            set_xhidet(n, c.hidden);
            set_extents(cddatptr(n), c.dir == 2 ? Extents{5180, 4975, -30000, 30000}
                                                : Extents{-30000, 30000, 5025, 4810});
        }
        set_xtup_mark(cddatptr(notes[1]), uint32_t(c.mark));
        GEinit(0);
        draw_marks_always(notes[1], 0, c.flag);
        draw_marks_sometimes(notes[1], 0, c.flag);
        Dump numbers = ge_dump_codes({GP_TUPLET_NUMBER});
        if (!c.y) {
            EXPECT_TRUE(numbers.empty());
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        int x = 0, y = 0;
        std::sscanf(numbers[0].c_str(), "text p6 o0:1 ps0 x%d y%d", &x, &y);
        EXPECT_EQ(y, c.y);
        EXPECT_NE(numbers[0].find("\"3\""), std::string::npos) << numbers[0];
        // Centred on its x: the number's left edge lies left of it by half
        // its width, the same for both.
        const int offset = tuplet_number_xoffset(notes[1], c.forced ? c.dir : 3 - c.dir, c.forced);
        EXPECT_LT(x, c.centre + offset);
        EXPECT_GT(x, c.centre + offset - 100);
        set_option_word(current_context, OPT_PRINT_TUPLET_NUMBERS, 1);
    }
}

} // namespace
