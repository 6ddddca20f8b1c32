#include <algorithm>
#include <array>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "documents/header.h"
#include "documents/reader.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "support/first_page.h"
#include "support/reader_fixture.h"

namespace {

// A quarter note as the file holds it: lgval 3, ends its chord, natural
// spelled, stem direction unset.
FileRecord quarter(int mod7, int pitch, int grace = 0, int endvcd = 1)
{
    return FileRecord(NOTE)
        .u8(2, mod7)
        .bits(3, {{1, 0}, {1, 0}, {4, 3}, {1, 0}, {1, 0}})
        .bits(4, {{1, endvcd}, {1, 0}, {2, 0}, {1, 0}, {1, 1}, {1, grace}, {1, 0}})
        .bits(6, {{3, 3}, {1, 1}, {1, 0}, {2, 3}, {1, 0}})
        .u8(8, 1)
        .u8(10, 4)
        .bits(9, {{4, 0}, {2, 2}, {2, 0}})
        .u8(12, 64)
        .u16(14, pitch)
        .u32(16, 14745)
        .u32(20, 16384);
}

std::string part_name(Node vinfo)
{
    return std::string(reinterpret_cast<const char *>(xpname_bytes(vinfo)), strnlen(reinterpret_cast<const char *>(xpname_bytes(vinfo)), 16));
}

Node nth(int v, int i)
{
    Node n = piece_start[v];
    while (i-- > 0 && n)
        n = next(n);
    return n;
}

// At each edge of each range of a field that later code indexes tables
// with or follows as a link: the last legal value stays without a warning,
// the first illegal one is repaired with it.
struct Edge {
    const char *field;
    FileRecord (*record)(int value);
    int (*read)(Node n);
    int legal, illegal, repaired;
};

const std::vector<Edge> &index_field_edges()
{
    static const std::vector<Edge> edges = {
        // One voice fills one staff.
        {"staff number", [](int x) { return FileRecord(PRINT).u16(2, x).u16(12, 50); }, [](Node n) { return int(xsstaff(n)); }, 0, 1, 0},
        {"layer", [](int x) { return FileRecord(PRINT).u16(12, 50).u8(16, x); }, [](Node n) { return int(xlayer(n)); }, 7, 8, 0},
        {"staff size high", [](int x) { return FileRecord(PRINT).u16(12, x); }, [](Node n) { return int(xstaffsize(n)); }, 255, 256, 50},
        {"staff size low", [](int x) { return FileRecord(PRINT).u16(12, x); }, [](Node n) { return int(xstaffsize(n)); }, 1, 0, 50},
        // Alone in its voice, a PRINT has no staff the voice could have switched from.
        {"staff switch", [](int x) { return FileRecord(PRINT).u16(2, 0).u16(8, x).u16(12, 50); }, [](Node n) { return int(xlhrh(n)); }, 0, 2, 0},
        {"note value", [](int x) { return quarter(0, 60 * 256).bits(3, {{1, 0}, {1, 0}, {4, x}, {1, 0}, {1, 0}}); },
         [](Node n) { return int(xlgval(n)); }, 8, 9, 8},
        {"notehead", [](int x) { return quarter(0, 60 * 256).bits(9, {{4, x}, {2, 2}, {2, 0}}); },
         [](Node n) { return int(xnotehead(n)); }, 8, 10, 0}, // 9 as a first note asks for a font
        {"note context", [](int x) { return quarter(0, 60 * 256).u8(1, x); }, [](Node n) { return raw_context(n); }, 0, 1, 0},
        {"spelled accidental", [](int x) { return quarter(0, 60 * 256).bits(6, {{3, x}, {1, 1}, {1, 0}, {2, 3}, {1, 0}}); },
         [](Node n) { return int(xacc(n)); }, 5, 6, 3},
        {"tuplet", [](int x) { return quarter(0, 60 * 256).u8(8, x); }, [](Node n) { return int(xtupl(n)); }, 1, 0, 1},
        {"clef", [](int x) { return FileRecord(CLEF).u8(2, x).u16(6, -120).u16(8, 35); }, [](Node n) { return int(xclef(n)); }, 11, 12, 0},
        {"accidental count", [](int x) { return FileRecord(SPACC).u8(2, x); }, [](Node n) { return int(xnumspacc(n)); }, 15, 16, 15},
        {"accidental", [](int x) { return FileRecord(SPACC).u8(2, 1).u8(3, x); }, [](Node n) { return int(xspacc(n, 0)); }, 65, 66, 0},
        {"MIDI bytes", [](int x) { return FileRecord(MIDI).u8(19, x); }, [](Node n) { return int(xmidibytes(n)); }, 12, 13, 12},
        {"key count", [](int x) { return FileRecord(KEYSIG).u8(2, uint8_t(x)); }, [](Node n) { return int(xkeycnt(n)); }, 0, -1, 0},
        {"system voice", [](int x) { return FileRecord(ENDSYST).u8(20, x); }, [](Node n) { return int(xsys_voice(n)); }, 63, 64, 0},
        {"beats", [](int x) { return FileRecord(TIMESIG).u16(2, x).u16(4, 4); }, [](Node n) { return int(xbpm(n)); }, 1, 0, 4},
        {"beat value", [](int x) { return FileRecord(TIMESIG).u16(2, 4).u16(4, x); }, [](Node n) { return int(xbeat(n)); }, 64, 128, 4},
        {"line piece", [](int x) { return FileRecord(LINE).u16(6, 300).bits(11, {{7, x}, {1, 0}}).u8(21, 4).bits(23, {{1, 1}, {7, 0}}); },
         [](Node n) { return int(xline_ord(n)); }, 2, 3, 0},
        // Parameter 2 holds the bar numbers' character: its value starts with a font code.
        {"character font", [](int x) { return FileRecord(PARAM).u16(6, 2).u16(10, x).u8(13, 12).u8(15, '3').u16(20, 50); },
         [](Node n) { return int(int16_t(xparam_value(n, 0) | xparam_value(n, 1) << 8)); }, -6, -7, -5},
    };
    return edges;
}

TEST_F(ReaderTest, SmallestDocumentGetsAnUnnamedPart)
{
    DocumentBytes doc;
    doc.add(voice_start()).add(voice_end());
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, ENDSYST}));
    EXPECT_EQ(part_name(nth(0, 1)), "UnnamedPart1");
    EXPECT_EQ(xendpage(nth(0, 0)), 1u);
    EXPECT_EQ(xendpage(nth(0, 2)), 1u);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(ReaderTest, OneMeasureOpensWithEveryFieldAsWritten)
{
    DocumentBytes doc;
    doc.voice("Flute", {
                           FileRecord(CLEF).u8(2, 1).u16(6, -120).u16(8, 35),
                           FileRecord(KEYSIG).u8(2, 2).u8(3, 4).u8(4, 1).u8(18, 2).u16(20, 300),
                           FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500),
                           quarter(-2, 60 * 256),
                           quarter(-1, 62 * 256),
                           quarter(0, 64 * 256),
                           quarter(1, 65 * 256 + 50),
                           FileRecord(BAR).u8(3, 1).bits(7, {{1, 1}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}).u16(16, 7),
                       });
    ASSERT_EQ(open(doc), 1);
    EXPECT_TRUE(reports.reports.empty());
    ASSERT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, CLEF, KEYSIG, TIMESIG, NOTE, NOTE, NOTE, NOTE, BAR, ENDSYST}));
    EXPECT_EQ(part_name(nth(0, 1)), "Flute");
    Node clef = nth(0, 2), key = nth(0, 3), time = nth(0, 4), bar = nth(0, 9);
    EXPECT_EQ(xclef(clef), 1u);
    EXPECT_EQ(xclefx(clef), -120);
    EXPECT_EQ(xcleforigin(clef), 35);
    EXPECT_EQ(xkeycnt(key), 2);
    EXPECT_EQ(xkeynot(key, 0), 4u);
    EXPECT_EQ(xkeynot(key, 1), 1u);
    EXPECT_EQ(xkey(key), 2u);
    EXPECT_EQ(xkeyx(key), 300);
    EXPECT_EQ(xbpm(time), 4);
    EXPECT_EQ(xbeat(time), 4);
    EXPECT_EQ(xtimex(time), 500);
    const int pitches[] = {60 * 256, 62 * 256, 64 * 256, 65 * 256 + 50};
    for (int i = 0; i < 4; ++i) {
        Node n = nth(0, 5 + i);
        EXPECT_EQ(xmod7(n), i - 2);
        EXPECT_EQ(xlgval(n), 3u);
        EXPECT_EQ(xendvcd(n), 1u);
        EXPECT_EQ(xstacc(n), 1u);
        EXPECT_EQ(xgrace(n), 0u);
        EXPECT_EQ(xacc(n), 3u);
        EXPECT_EQ(xaccplot(n), 1u);
        EXPECT_EQ(xdir(n), 3u);
        EXPECT_EQ(xtupl(n), 1u);
        EXPECT_EQ(xintimeof(n), 4u);
        EXPECT_EQ(xslur(n), 2u);
        EXPECT_EQ(xvolume(n), 64u);
        EXPECT_EQ(int(xpitch(n)), pitches[i]);
        EXPECT_EQ(xlength(n), 14745);
        EXPECT_EQ(xttn(n), 16384);
    }
    EXPECT_EQ(xxxbetween(bar), 1);
    EXPECT_EQ(xwings(bar), 1u);
    EXPECT_EQ(xrestart_num(bar), 7);
}

TEST_F(ReaderTest, VoiceWithoutPartInfoIsNamedByItsNumber)
{
    FileHeader h;
    h.voices = 3;
    DocumentBytes doc(h);
    doc.voice("One").voice("Two").add(voice_start()).add(voice_end());
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(part_name(nth(2, 1)), "UnnamedPart3");
}

TEST_F(ReaderTest, FormattedSaveReadsLikeThePlainOne)
{
    DocumentBytes doc;
    doc.voice("P", {quarter(0, 60 * 256), FileRecord(NTDATA), FileRecord(CDDATA), FileRecord(CDDATA2), FileRecord(PDATA)});
    doc.add(FileRecord(GE_CHAR)).add(FileRecord(GE_LINE)); // the pages' graphic elements
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, NOTE, ENDSYST}));
}

struct DamagedCase {
    const char *what;
    FileRecord bad;
    const char *message;
};

class DamagedNodeTest : public ReaderTest, public ::testing::WithParamInterface<DamagedCase> {};

// Refused without repair, read as NA with it.
TEST_P(DamagedNodeTest, RefusedOrTurnedIntoNA)
{
    const DamagedCase &c = GetParam();
    DocumentBytes doc;
    doc.voice("P", {quarter(0, 60 * 256), c.bad, quarter(0, 62 * 256)});
    EXPECT_EQ(open(doc), 0);
    EXPECT_TRUE(reported(c.message)) << (reports.reports.empty() ? "" : reports.reports[0].message);
    reports.reports.clear();
    ASSERT_EQ(open(doc, true), 1);
    EXPECT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, NOTE, NA, NOTE, ENDSYST}));
    EXPECT_EQ(raw_context(nth(0, 3)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedNodeTest,
    ::testing::Values(
        DamagedCase{"kind77", FileRecord(77), "Illegal node on voice 0: node kind 77 (legal range 78..126)."},
        DamagedCase{"kind127", FileRecord(127), "node kind 127 (legal range 78..126)."},
        DamagedCase{"free", FileRecord(FREE), "node kind 106 (FREE) is never stored"},
        DamagedCase{"undo", FileRecord(UNDO), "node kind 89 (UNDO) is never stored"},
        DamagedCase{"mark", FileRecord(MARK), "(MARK) is never stored"},
        DamagedCase{"noteptr", FileRecord(NOTEPTR), "(NOTEPTR) is never stored"},
        DamagedCase{"param0", FileRecord(PARAM).u16(6, 0), "Illegal PARAM node on voice 0: parameter 0"},
        DamagedCase{"param705", FileRecord(PARAM).u16(6, 705), "parameter 705 (legal range 1..704)"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(ReaderTest, TruncatedLastVoiceIsClosedOnlyByRepair)
{
    FileHeader h;
    h.voices = 2;
    DocumentBytes doc(h);
    doc.voice("A").add(voice_start()).add(part_info("B")).add(quarter(0, 60 * 256));
    doc.bytes().resize(doc.bytes().size() - 10); // half a record more
    EXPECT_EQ(open(doc), 0);
    EXPECT_TRUE(reported("Reading piece aborted: Premature end of file at voice 1 (voice range 0..1); missing final "
                         "ENDSYST node."));
    reports.reports.clear();
    ASSERT_EQ(open(doc, true), 1);
    EXPECT_EQ(voice_count, 2);
    EXPECT_EQ(kinds_of_voice(1), (std::vector<int>{ENDSYST, VINFO, ENDSYST}));
    EXPECT_EQ(xendpiece(nth(1, 2)), 1u);
}

TEST_F(ReaderTest, MissingVoiceStartIsRefusedOrEndsThePiece)
{
    FileHeader h;
    h.voices = 3;
    DocumentBytes doc(h);
    doc.voice("A").add(quarter(0, 60 * 256)).add(voice_end());
    EXPECT_EQ(open(doc), 0);
    EXPECT_TRUE(reported("Reading piece aborted: start of voice 1 is NOTE (should be ENDSYST with xstartpiece TRUE "
                         "and xendpiece FALSE)."));
    reports.reports.clear();
    ASSERT_EQ(open(doc, true), 1);
    EXPECT_EQ(voice_count, 1);
    EXPECT_TRUE(reported("Due to missing xstartpiece ENDSYST, have 1 voices."));

    DocumentBytes first_voice;
    first_voice.add(FileRecord(ENDSYST).u8(3, 1).u8(4, 1)).add(voice_end());
    EXPECT_EQ(open(first_voice, true), 0); // nothing left to rescue
    EXPECT_TRUE(reported("ENDSYST starting voice 0 has xstartpiece 1, xendpiece 1"));

    DocumentBytes any_start; // any nonzero xstartpiece starts a voice
    any_start.add(FileRecord(ENDSYST).u8(4, 7)).add(voice_end());
    EXPECT_EQ(open(any_start), 1);
}

TEST_F(ReaderTest, FieldsUsedAsIndicesAreBroughtIntoRange)
{
    // A PARAM's value is laid out by its parameter's type, which the table
    // gives from the program's start.
    refill_param_table();
    DocumentBytes doc;
    doc.voice("P", {
                       FileRecord(PRINT).u16(2, 0).u16(12, 0).u8(16, 9),
                       FileRecord(KEYSIG).u8(2, uint8_t(-3)),
                       FileRecord(TIMESIG).u16(2, 0).u16(4, 3),
                       FileRecord(SPACC).u8(2, 20).u8(3, 66).u8(4, 65),
                       quarter(0, 60 * 256).bits(3, {{1, 0}, {1, 0}, {4, 12}, {1, 0}, {1, 0}}).u8(8, 0),
                       FileRecord(MIDI).u8(19, 40),
                       FileRecord(ENDSYST).u8(20, 99),
                   });
    ASSERT_EQ(open(doc), 1);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message, "Warning: voice 0 has fields out of their range; they have been set to usable values.");
    Node print = nth(0, 2), key = nth(0, 3), time = nth(0, 4), spacc = nth(0, 5), note = nth(0, 6), midi = nth(0, 7),
         sys = nth(0, 8);
    EXPECT_EQ(xstaffsize(print), 50);
    EXPECT_EQ(xlayer(print), 0);
    EXPECT_EQ(xkeycnt(key), 0);
    EXPECT_EQ(xbeat(time), 4);
    EXPECT_EQ(xbpm(time), 4);
    EXPECT_EQ(xnumspacc(spacc), 15u);
    EXPECT_EQ(xspacc(spacc, 0), 0u);
    EXPECT_EQ(xspacc(spacc, 1), 65u);
    EXPECT_EQ(xlgval(note), 8u);
    EXPECT_EQ(xtupl(note), 1u);
    EXPECT_EQ(xmidibytes(midi), 12u);
    EXPECT_EQ(xsys_voice(sys), 0u);

    for (const Edge &e : index_field_edges())
        for (bool legal : {true, false}) {
            reports.reports.clear();
            DocumentBytes one;
            one.voice("P", {e.record(legal ? e.legal : e.illegal)});
            ASSERT_EQ(open(one), 1) << e.field;
            EXPECT_EQ(e.read(nth(0, 2)), legal ? e.legal : e.repaired) << e.field;
            EXPECT_EQ(reported("Warning: voice 0 has fields out of their range; they have been set to usable values."), !legal)
                << e.field << (legal ? " legal" : " illegal");
        }
}

// Earlier builds wrote a voice on no staff with no staff size: it reads
// with a new voice's size and no word, and a size of 0 on a staff is still
// repaired with the warning (the table above).
TEST_F(ReaderTest, AVoiceOnNoStaffWithoutASizeIsGivenOneQuietly)
{
    DocumentBytes doc;
    doc.voice("P", {FileRecord(PRINT).u16(2, -1).u16(6, 5).u16(12, 0)});
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(xsstaff(nth(0, 2)), -1);
    EXPECT_EQ(xstaffsize(nth(0, 2)), 50);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// A staff switch stays where the PRINT before it has the staff the voice
// came from, and goes where none has: a beam would follow it to a staff the
// system may not hold.
TEST_F(ReaderTest, StaffSwitchesStayOnlyWhereTheStaffChanged)
{
    auto staff = [](int number, int switched) { return FileRecord(PRINT).u16(2, number).u16(8, switched).u16(12, 50); };
    FileHeader h;
    h.voices = 2;
    DocumentBytes doc(h);
    doc.voice("Piano", {staff(0, 0), quarter(0, 60 * 256), staff(1, 1), quarter(1, 62 * 256), staff(0, 2),
                        quarter(2, 64 * 256), staff(0, 2), quarter(3, 65 * 256), staff(1, 2), quarter(4, 67 * 256),
                        staff(0, 3), quarter(5, 69 * 256)})
        .voice("Piano", {staff(1, 0)});
    ASSERT_EQ(open(doc), 1);
    std::vector<int> switches;
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == PRINT)
            switches.push_back(int(xlhrh(n)));
    EXPECT_EQ(switches, (std::vector<int>{0, 1, 2, 0, 0, 0}));
    EXPECT_TRUE(reported("Warning: voice 0 has fields out of their range; they have been set to usable values."));
    // The second voice has no notes: the user is told, as a message.
    ASSERT_TRUE(reported("Your piece has 2 voices, but voice 1 has no notes."));
    for (const Report &r : reports.reports) {
        if (r.message.find("has no notes") != std::string::npos) {
            EXPECT_EQ(r.level, 2);
        }
    }
}

TEST_F(ReaderTest, ChordRepairsAndKeyLimit)
{
    DocumentBytes doc;
    doc.voice("P", {
                       FileRecord(PRINT).u16(2, 0).u16(12, 50),
                       quarter(0, 60 * 256, 0, 0),
                       quarter(1, 62 * 256, 1, 1),  // grace note in a plain chord
                       quarter(2, 64 * 256, 0, 0),
                       FileRecord(BAR),             // bar line inside a chord
                       FileRecord(KEYSIG).u8(2, 15),
                       FileRecord(PRINT).u16(2, 70).u16(12, 50),
                       FileRecord(PRINT).u16(2, 0).u16(12, 50),
                   });
    ASSERT_EQ(open(doc), 1);
    EXPECT_TRUE(reported("Warning:  Voice 0 has grace/nongrace in same chord; chord boundary added."));
    EXPECT_TRUE(reported("Warning: BAR node in the middle of a chord; chord boundary added (voice 0)."));
    EXPECT_TRUE(reported("Bad KEYSIG on voice 0: 15 accidentals (max is 14)."));
    EXPECT_TRUE(reported("Illegal PRINT node on voice 0: staff number 70 not in range 0..63; using staff number 0 instead."));
    EXPECT_TRUE(reported("Two PRINT nodes with no intervening notes on voice 0; first PRINT node deleted."));
    EXPECT_EQ(xendvcd(nth(0, 3)), 1u);
    EXPECT_EQ(xendvcd(nth(0, 5)), 1u);
    EXPECT_EQ(xkeycnt(nth(0, 7)), 14);
    EXPECT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, PRINT, NOTE, NOTE, NOTE, BAR, KEYSIG, PRINT, ENDSYST}));
}

TEST_F(ReaderTest, PlaybackTotalsAreComparedWithoutWrapping)
{
    // Voice 0 plays 2^32 ticks, which a 32-bit sum would take for 0.
    FileHeader h;
    h.voices = 2;
    DocumentBytes doc(h);
    FileRecord long_note = quarter(0, 60 * 256).u32(20, int64_t(1) << 30);
    doc.voice("A", {long_note, long_note, long_note, long_note});
    doc.voice("B", {quarter(0, 60 * 256).u32(20, 0)});
    answers = {2}; // No
    ASSERT_EQ(open(doc), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("inconsistent playback lengths"), std::string::npos);
    EXPECT_EQ(xttn(nth(1, 2)), 0); // not recomputed after No
}

TEST_F(ReaderTest, NeverFormattedPieceGetsPlaybackTimingFromNotation)
{
    FileHeader h;
    h.saved_page = 0;
    h.perform_word(PERF_STACCATO_LENGTH, 90); // the quarter is marked staccato
    DocumentBytes doc(h);
    doc.voice("A", {quarter(0, 60 * 256).u32(20, 5).u32(16, 5)});
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(xttn(nth(0, 2)), 16384);
    EXPECT_EQ(xlength(nth(0, 2)), 16384 * 90 / 100);
}

} // namespace

namespace {

// A tied quarter F sharp above middle C as the file holds it, with no
// playback pitch or volume yet.
FileRecord tied_f_sharp()
{
    return quarter(38, 0)
        .bits(4, {{1, 1}, {1, 0}, {2, 3}, {1, 0}, {1, 0}, {1, 0}, {1, 0}})
        .bits(6, {{3, 4}, {1, 1}, {1, 0}, {2, 3}, {1, 0}})
        .u8(12, 0);
}

} // namespace

// Playback data computed on opening: a tied note plays its full value, and
// a never-formatted piece gets the pitch and volume of its notation.
TEST_F(ReaderTest, RecomputedPlaybackComesFromTheNotation)
{
    for (bool never_formatted : {true, false}) {
        FileHeader h;
        h.voices = 2;
        if (never_formatted)
            h.saved_page = 0;
        h.perform_word(46 + 2 * DEFAULT_DYNAMIC_LEVEL, 120);
        DocumentBytes doc(h);
        doc.voice("A", {tied_f_sharp().u32(20, 16384)});
        doc.voice("B", {tied_f_sharp().u32(20, 5)}); // inconsistent with A
        answers = {1};                                 // Yes: recompute
        ASSERT_EQ(open(doc), 1);
        EXPECT_EQ(questions.size(), never_formatted ? 0u : 1u);
        for (int v = 0; v < 2; ++v) {
            Node n = nth(v, 2);
            EXPECT_EQ(xtie(n), 3u);
            EXPECT_EQ(xttn(n), 16384) << v;
            EXPECT_EQ(xlength(n), 16384) << v << ": a tied note plays its whole value";
            if (never_formatted) {
                EXPECT_EQ(xpitch(n), uint32_t(66 * 256)) << v;
                EXPECT_EQ(xvolume(n), 120u) << v << ": the mf level";
            }
        }
    }
}

namespace {

// A document with one voice whose staff, clef, key and time are those of a
// new piece, two notes, the records under test, two more notes and a bar.
// The header of a new piece, with some options set apart.
FileHeader new_piece_header(std::initializer_list<std::pair<int, int>> options = {})
{
    header_defaults();
    FileHeader header;
    for (int offset = 0; offset < 68; offset += 2)
        if (offset < OPT_REAL_14 || offset >= OPT_REAL_14 + 4)
            header.option(0, offset, option_word(1, offset));
    header.option_real(0, OPT_REAL_14, option_real(1, OPT_REAL_14));
    for (auto [offset, value] : options)
        header.option(0, offset, value);
    return header;
}

DocumentBytes one_staff_with(std::initializer_list<FileRecord> inside, FileRecord info = part_info("P"),
                             std::initializer_list<std::pair<int, int>> options = {},
                             FileRecord start = voice_start())
{
    DocumentBytes doc(new_piece_header(options));
    doc.add(start).add(info);
    for (const FileRecord &r : {FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50),
                                FileRecord(CLEF).u8(2, 0).u16(6, -120).u16(8, 35), FileRecord(KEYSIG),
                                FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500), quarter(0, 60 * 256),
                                quarter(1, 62 * 256)})
        doc.add(r);
    for (const FileRecord &r : inside)
        doc.add(r);
    doc.add(quarter(2, 64 * 256)).add(quarter(3, 65 * 256));
    doc.add(FileRecord(BAR).u8(3, 1).bits(7, {{1, 1}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}).u16(16, 1));
    return doc.add(voice_end());
}

void give_back_piece()
{
    for (Node &n : piece_start) {
        if (n)
            destroy_Orlan_list(n);
        n = NIL;
    }
    voice_count = 0;
}

} // namespace

// Whatever a damaged file holds in a field that the formatter, the drawing
// or the selection takes as a table index or a link, the reader repairs it
// or refuses the file, and the first page then formats and draws with
// messages only: an internal-error alert is for the program's own faults.
TEST_F(ReaderTest, DamagedFieldsAreRepairedBeforeTheFirstPage)
{
    struct Row {
        std::string what;
        DocumentBytes doc;
    };
    std::vector<Row> rows;
    for (const Edge &e : index_field_edges())
        rows.push_back({e.field, one_staff_with({e.record(e.illegal)})});
    rows.push_back({"clef 129", one_staff_with({FileRecord(CLEF).u8(2, 129).u16(6, -120).u16(8, 35)})});
    rows.push_back({"part seen in another context only", one_staff_with({}, part_info("P").u8(1, 5))});
    rows.push_back({"part after the notes", one_staff_with({part_info("Late")}, FileRecord(NA))});
    rows.push_back({"voice start inside the voice", one_staff_with({voice_start()})});
    // Two systems on, the staff in force is still the one of the first.
    rows.push_back({"voice start between systems",
                    one_staff_with({voice_start(), quarter(2, 64 * 256), FileRecord(ENDSYST), quarter(2, 64 * 256, 0, 0),
                                    quarter(4, 67 * 256)})});
    // An empty special accidental list in front of a shown accidental.
    rows.push_back({"empty accidental list", one_staff_with({FileRecord(SPACC).u8(2, 0)})});
    rows.push_back({"graphic element inside the voice", one_staff_with({FileRecord(GE_CHAR)})});
    rows.push_back({"text font below the own faces",
                    one_staff_with({FileRecord(TPARAM).u16(4, 300).u16(6, -7).u8(9, 12), FileRecord(TEXT).text(2, "a", 22)})});
    // The first system takes the voice's staff from the run after its head.
    const FileRecord staff = FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50);
    const FileRecord clef = FileRecord(CLEF).u8(2, 0).u16(6, -120).u16(8, 35);
    rows.push_back({"staff only after the first note",
                    DocumentBytes(new_piece_header())
                        .voice("P", {FileRecord(staff).u8(1, 5), clef, quarter(0, 60 * 256), staff, quarter(1, 62 * 256)})});
    rows.push_back({"first staff dropped as a duplicate over an empty system",
                    DocumentBytes(new_piece_header())
                        .voice("P", {staff, clef, FileRecord(ENDSYST).u8(2, 1), staff, quarter(0, 60 * 256)})});
    // A piece never formatted has its playback recomputed on opening,
    // which takes every voice's last note to end its chord.
    FileHeader never_formatted = new_piece_header();
    never_formatted.saved_page = 0;
    rows.push_back({"last note without its chord end",
                    DocumentBytes(never_formatted)
                        .voice("P", {staff, clef, quarter(0, 60 * 256), quarter(1, 62 * 256, 0, 0)})});
    for (int context : {5, 255})
        rows.push_back({"voice start in context " + std::to_string(context),
                        one_staff_with({}, part_info("P"), {}, voice_start().u8(1, context))});
    // Page margins place every staff: one past the page puts the heads
    // where no extent can be taken of them.
    for (int offset : {OPT_TOP_SPACE, OPT_TOP_SPACE_FIRST, OPT_BOTTOM_SPACE, OPT_BOTTOM_SPACE_FIRST})
        for (int margin : {-31741, 32000})
            rows.push_back({"page margin " + std::to_string(offset) + " at " + std::to_string(margin),
                            one_staff_with({quarter(1, 62 * 256).bits(9, {{4, 0}, {2, 1}, {2, 0}})}, part_info("P"),
                                           {{offset, margin}})});
    // Side margins that leave the staff no room put its right end left of
    // its start: alone off the page, or together wider than it.
    for (int offset : {OPT_LEFT_MARGIN, OPT_LEFT_MARGIN_FIRST, OPT_RIGHT_MARGIN, OPT_RIGHT_MARGIN_LAST})
        for (int margin : {-31741, 9999, 32000})
            rows.push_back({"side margin " + std::to_string(offset) + " at " + std::to_string(margin),
                            one_staff_with({quarter(1, 62 * 256).bits(9, {{4, 0}, {2, 1}, {2, 0}})}, part_info("P"),
                                           {{offset, margin}})});
    rows.push_back({"side margins together wider than the page",
                    one_staff_with({quarter(1, 62 * 256).bits(9, {{4, 0}, {2, 1}, {2, 0}})}, part_info("P"),
                                   {{OPT_LEFT_MARGIN, 4000}, {OPT_LEFT_MARGIN_FIRST, 4000}, {OPT_RIGHT_MARGIN, 4000},
                                    {OPT_RIGHT_MARGIN_LAST, 4000}})});
    // Staves and rests moved by hand far past the page, where their heads
    // reach the values that mark a chord's extents as not yet taken.
    for (int move : {-29000, -27000, 29000})
        rows.push_back({"staff move " + std::to_string(move),
                        one_staff_with({FileRecord(SMOVE).u16(2, move),
                                        quarter(1, 62 * 256).bits(9, {{4, 0}, {2, 1}, {2, 0}}),
                                        quarter(30, 62 * 256).bits(9, {{4, 0}, {2, 2}, {2, 0}})})});
    for (int move : {10990, 600, -600})
        rows.push_back({"rest move " + std::to_string(move),
                        one_staff_with({FileRecord(RMOVE).u16(2, move),
                                        quarter(1, 62 * 256).u8(5, 0x80).bits(9, {{4, 0}, {2, 1}, {2, 0}})})});
    for (const Row &row : rows)
        for (bool repair : {false, true}) {
            SCOPED_TRACE(row.what + (repair ? " (repair)" : ""));
            reports.reports.clear();
            if (open(row.doc, repair)) {
                for (int offset : {OPT_TOP_SPACE, OPT_TOP_SPACE_FIRST, OPT_BOTTOM_SPACE, OPT_BOTTOM_SPACE_FIRST}) {
                    EXPECT_GE(option_word(1, offset), 0);
                    EXPECT_LE(option_word(1, offset), option_word(1, OPT_PAGE_HEIGHT) * 72);
                }
                const int page_width = option_word(1, OPT_PAGE_WIDTH) * 72;
                const int left = std::max(option_word(1, OPT_LEFT_MARGIN), option_word(1, OPT_LEFT_MARGIN_FIRST));
                for (int offset : {OPT_LEFT_MARGIN, OPT_LEFT_MARGIN_FIRST, OPT_RIGHT_MARGIN, OPT_RIGHT_MARGIN_LAST})
                    EXPECT_GE(option_word(1, offset), 0);
                for (int offset : {OPT_RIGHT_MARGIN, OPT_RIGHT_MARGIN_LAST})
                    EXPECT_LE(left + option_word(1, offset), page_width - 200);
                EXPECT_EQ(format_and_draw_first_page(), 1);
                free_first_page();
            } else {
                EXPECT_FALSE(reports.reports.empty()) << "refused without a message";
            }
            for (const Report &r : reports.reports)
                EXPECT_EQ(r.level, 2) << r.message;
            give_back_piece();
        }
}

// A file error says what is wrong with the file, as a full disk does: a
// file cut inside its header, or empty, ends early; a folder or a pipe by a
// document's name is not a file.
// A piece never formatted places texts above the staff as they come: each
// above-staff text (y offset below 0) of a run stands ten times its point
// size higher per text before it; a note or a system end starts the run
// afresh, also when texts stand on both sides of the system end with no
// note between. A text under the staff is left where it is and does not
// count. Texts here start at -100: a 12-point text two into a run at -100
// - 1 x 120 = -220, a 10-point one at -100 - 1 x 100 = -200.
TEST_F(ReaderTest, NeverFormattedTextsStackAboveTheStaffAfreshAtEachNoteAndSystemEnd)
{
    auto text = [](int y, int size) { return FileRecord(TPARAM).u16(4, y).u16(6, -5).u8(9, size); };
    auto words = [](const char *s) { return FileRecord(TEXT).text(2, s, 22); };
    const FileRecord bar = FileRecord(BAR).u8(3, 1).bits(7, {{1, 1}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}).u16(16, 1);
    FileHeader h = new_piece_header();
    h.saved_page = 0;
    DocumentBytes doc(h);
    doc.add(voice_start()).add(part_info("P"));
    for (const FileRecord &r :
         {FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50), FileRecord(CLEF).u8(2, 0).u16(6, -120).u16(8, 35),
          FileRecord(KEYSIG), FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500), quarter(0, 60 * 256),
          quarter(1, 62 * 256), quarter(2, 64 * 256), quarter(3, 65 * 256), bar,
          // the end of the first system, with no note between its texts
          text(-100, 12), words("a"), text(200, 12), words("under"), text(-100, 12), words("b"),
          FileRecord(ENDSYST), text(-100, 12), words("c"), text(-100, 10), words("d"),
          // the second system
          quarter(4, 67 * 256), text(-100, 12), words("e"), quarter(5, 69 * 256), quarter(6, 71 * 256),
          quarter(7, 72 * 256), bar})
        doc.add(r);
    doc.add(voice_end());
    ASSERT_EQ(open(doc), 1);
    struct Case {
        const char *text;
        int y;
    } cases[] = {{"a", -100}, {"under", 200}, {"b", -220}, {"c", -100}, {"d", -200}, {"e", -100}};
    std::vector<std::pair<std::string, int>> placed, expected;
    for (const Case &c : cases)
        expected.emplace_back(c.text, c.y);
    for (Node n = piece_start[0]; n; n = next(n))
        if (raw_kind(n) == TPARAM && next(n) && raw_kind(next(n)) == TEXT)
            placed.emplace_back(reinterpret_cast<const char *>(xtext_bytes(next(n))), int(xtexty(n)));
    EXPECT_EQ(placed, expected);
    for (const Report &r : reports.reports)
        EXPECT_LT(r.level, 3) << r.message;
}

TEST_F(ReaderTest, FileErrorsNameTheirCause)
{
    const std::vector<uint8_t> header = header_file_bytes(FileHeader());
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(7), header.size() / 2, header.size() - 1}) {
        SCOPED_TRACE(cut);
        reports.reports.clear();
        DocumentBytes doc;
        doc.bytes().assign(header.begin(), header.begin() + long(cut));
        EXPECT_EQ(open(doc), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].level, 2);
        EXPECT_NE(reports.reports[0].message.find(
                      "Error in program.  OsErr = -39  (The file ends early: it is damaged, or not a Vorn piece: "),
                  std::string::npos)
            << reports.reports[0].message;
    }

    const std::string folder = testing::TempDir() + "folder-" + std::to_string(getpid()) + ".vrn";
    const std::string pipe = testing::TempDir() + "pipe-" + std::to_string(getpid()) + ".vrn";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string &path : {folder, pipe}) {
        SCOPED_TRACE(path);
        reports.reports.clear();
        std::strncpy(document_spec.name, path.c_str(), sizeof document_spec.name - 1);
        EXPECT_EQ(readvorn(nullptr), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].message,
                  "Error in program.  OsErr = -36  (Not a file (a folder, a pipe or a device): " + path + ")");
    }
    ::rmdir(folder.c_str());
    ::unlink(pipe.c_str());
}

namespace {

// A grand staff of four measures on three pages: two systems on the first
// page, one on each of the others. ends[v] gives each voice's three system
// ends, 0 a system end, 1 also a page end, -1 none.
DocumentBytes grand_staff(const std::array<std::array<int, 3>, 2> &ends)
{
    const FileRecord bar = FileRecord(BAR).u8(3, 1).bits(7, {{1, 1}, {1, 0}, {1, 0}, {1, 0}, {4, 0}}).u16(16, 1);
    FileHeader header = new_piece_header();
    header.voices = 2;
    DocumentBytes doc(header);
    for (int v = 0; v < 2; ++v) {
        doc.add(voice_start()).add(part_info("Piano"));
        doc.add(FileRecord(PRINT).u16(2, v).u8(10, 5).u16(12, 50));
        doc.add(FileRecord(CLEF).u8(2, v == 0 ? 0 : 6).u16(6, -120).u16(8, 35));
        doc.add(FileRecord(KEYSIG)).add(FileRecord(TIMESIG).u16(2, 4).u16(4, 4).u16(6, 500));
        for (int m = 0; m < 4; ++m) {
            for (int beat = 0; beat < 4; ++beat)
                doc.add(quarter(beat, (v == 0 ? 72 : 48) * 256));
            doc.add(bar);
            if (m < 3 && ends[v][m] >= 0)
                doc.add(FileRecord(ENDSYST).u8(2, ends[v][m]));
        }
        doc.add(voice_end());
    }
    return doc;
}

} // namespace

// The formatter takes each voice's systems in step, page by page: voices
// that disagree on where a page or a system ends leave a system with a
// staff of a voice that is not in it. Such a file is repaired, or refused
// with a message naming the voice, and every page then formats with both
// staves in each of its systems.
TEST_F(ReaderTest, VoicesAgreeOnSystemAndPageEnds)
{
    struct Case {
        const char *what;
        std::array<std::array<int, 3>, 2> ends;
        const char *message; // "" for none
        bool opens;
    } cases[] = {
        {"agreeing", {{{0, 1, 1}, {0, 1, 1}}}, "", true},
        {"a system end of voice 1 marked a page end",
         {{{0, 1, 1}, {1, 1, 1}}},
         "Warning: voice 1 ends its pages elsewhere than voice 0 in notation context 1; its page ends have been made "
         "voice 0's.",
         true},
        {"a page end of voice 1 only a system end",
         {{{0, 1, 1}, {0, 0, 1}}},
         "Warning: voice 1 ends its pages elsewhere than voice 0 in notation context 1; its page ends have been made "
         "voice 0's.",
         true},
        {"voice 1 without a system end",
         {{{0, 1, 1}, {-1, 1, 1}}},
         "Reading piece aborted: voice 1 has 2 system ends in notation context 1 where voice 0 has 3.",
         false},
        {"voice 0 without a system end",
         {{{-1, 1, 1}, {0, 1, 1}}},
         "Reading piece aborted: voice 1 has 3 system ends in notation context 1 where voice 0 has 2.",
         false},
    };
    for (const Case &c : cases)
        for (bool repair : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (repair ? " (repair)" : ""));
            reports.reports.clear();
            ASSERT_EQ(open(grand_staff(c.ends), repair), c.opens ? 1 : 0);
            std::vector<std::string> messages;
            for (const Report &r : reports.reports) {
                EXPECT_EQ(r.level, 2) << r.message;
                messages.push_back(r.message);
            }
            EXPECT_EQ(messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
            if (c.opens) {
                ASSERT_EQ(format_and_draw_first_page(), 1);
                EXPECT_EQ(page_count, 3);
                for (int16_t page = 1; page <= page_count; ++page) {
                    SCOPED_TRACE(page);
                    ASSERT_EQ(format_page(page, 0), 1);
                    EXPECT_EQ(pstaves, page == 1 ? 4 : 2);
                    for (int k = 0; k < pstaves; ++k)
                        EXPECT_EQ(bool(staff_data[k].sysstart), k % 2 == 0) << k;
                }
                free_first_page();
            }
            for (const Report &r : reports.reports)
                EXPECT_EQ(r.level, 2) << r.message;
            give_back_piece();
        }
}
