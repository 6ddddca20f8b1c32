#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/header.h"
#include "documents/reader.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "support/reader_fixture.h"
#include "support/round_trip.h"

namespace {

FileRecord note(int lgval_bits, int string_bits = 0, int tupl = 1, int dots = 0)
{
    return FileRecord(NOTE)
        .bits(3, {{1, 0}, {1, 0}, {4, lgval_bits}, {1, 0}, {1, 0}})
        .bits(4, {{1, 1}, {1, 0}, {2, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}})
        .bits(5, {{1, 0}, {1, 0}, {1, 0}, {3, string_bits}, {2, dots}})
        .bits(6, {{3, 3}, {1, 0}, {1, 0}, {2, 3}, {1, 0}})
        .u8(8, tupl)
        .u8(10, 4);
}

FileRecord text(const char *s) { return FileRecord(TEXT).text(2, s, 22); }

Node nth(int v, int i)
{
    Node n = piece_start[v];
    while (i-- > 0 && n)
        n = next(n);
    return n;
}

std::string text_of(Node t) { return std::string(reinterpret_cast<const char *>(xtext_bytes(t)), strnlen(reinterpret_cast<const char *>(xtext_bytes(t)), 22)); }

// One document of every kind an upgrade touches opens in each band of
// versions, with no consistency report.
class UpgradeBandTest : public ReaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeBandTest, EveryKindOpens)
{
    FileHeader h(GetParam());
    DocumentBytes doc(h);
    doc.voice("Violin-1", {
                              FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50),
                              FileRecord(CLEF).u8(2, 1),
                              FileRecord(TEMPO).u16(2, 3).u16(4, 96),
                              FileRecord(LINE).u16(2, 10).u16(4, 20).u16(6, 30).u16(8, 40),
                              FileRecord(TPARAM).u16(2, 5).u16(4, -5).u8(9, 12),
                              text("program 5"),
                              FileRecord(COLOR).u16(2, 0x4000).u8(8, 0),
                              FileRecord(SPACE).u16(2, 7),
                              note(3, 2, 3, 1),
                              FileRecord(BAR),
                          });
    ASSERT_EQ(open(doc), 1) << GetParam();
    for (const Report &r : reports.reports)
        EXPECT_NE(r.level, 4) << GetParam() << ": " << r.message;
    EXPECT_EQ(raw_kind(nth(0, 0)), ENDSYST);
    EXPECT_EQ(raw_kind(nth(0, 1)), VINFO);
    for (Node n = piece_start[0]; n && GetParam() < 333; n = next(n))
        EXPECT_NE(raw_kind(n), TEMPO);

    // What each band's upgrades leave: before 340 a BARSEP for the bar line
    // in the current context and one per PRINT of the voice; before 333 the
    // tempo mark becomes a text; from 327 to 333 the small-staff byte (5
    // here) gives the staff size 30, while before 327 only a byte of 30
    // meant the small staff.
    const int version = GetParam();
    int barseps = 0, tempos = 0;
    Node print = NIL;
    for (Node n = piece_start[0]; n; n = next(n)) {
        barseps += raw_kind(n) == BARSEP;
        tempos += raw_kind(n) == TEMPO;
        if (!print && raw_kind(n) == PRINT)
            print = n;
    }
    EXPECT_EQ(barseps, version < 340 ? 2 : 0) << version;
    EXPECT_EQ(tempos, version < 333 ? 0 : 1) << version;
    ASSERT_TRUE(print);
    EXPECT_EQ(xstaffsize(print), version >= 327 && version < 334 ? 30 : 50) << version;

    // Written back in the current version, the upgraded piece reads as it is.
    expect_round_trip("version " + std::to_string(version));
    free_piece();
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeBandTest,
                         ::testing::Values(318, 319, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332,
                                           333, 334, 335, 336, 337, 338, 339, 340));

TEST_F(ReaderTest, UpgradesOfOldNotesLinesAndTexts)
{
    FileHeader h(318);
    DocumentBytes doc(h);
    doc.voice("P", {
                       FileRecord(LINE).u16(2, 10).u16(4, -20).u16(12, 3),
                       FileRecord(TPARAM).u16(2, 7).u16(4, 9).bits(12, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}}),
                       FileRecord(TEXT).text(2, "a", 22),
                       FileRecord(SMOVE).u16(2, -4),
                       note(0, 2, 3, 1), // value in the string bits; a triplet written as 3 with a dot
                   });
    ASSERT_EQ(open(doc), 1);
    Node line = nth(0, 2), tparam = nth(0, 3), smove = nth(0, 5), n = nth(0, 6);
    EXPECT_EQ(xstartx(line), 100);
    EXPECT_EQ(xstarty(line), -200);
    EXPECT_EQ(xc1x(line), 30);
    EXPECT_EQ(xtextx(tparam), 70);
    EXPECT_EQ(xtexty(tparam), 90);
    EXPECT_EQ(xstaffmove(smove), -40);
    EXPECT_EQ(xlgval(n), 3u);
    EXPECT_EQ(xstring(n), 0u);
    EXPECT_EQ(xintimeof(n), 12u); // 2^(1+2) + 2^(1+1): tupl 3 lies in [2, 4), dotted
    EXPECT_EQ(xdots(n), 0u);
}

// A line stored without a clip box gets one 280 units outside both ends,
// relative to its start, whichever way it runs: a vertical or steep line
// is not cut off at either end.
TEST_F(ReaderTest, ALineWithoutAClipBoxGetsOneAroundBothEnds)
{
    struct Case {
        const char *what;
        int16_t dx, dy;
        int16_t c1x, c1y, c2x, c2y;
    } cases[] = {
        {"vertical down", 0, 600, -280, -280, 280, 880},
        {"vertical up", 0, -600, -280, 280, 280, -880},
        {"steep down", 50, 900, -280, -280, 330, 1180},
        {"steep up and back", -40, -700, 280, 280, -320, -980},
    };
    for (const Case &c : cases) {
        DocumentBytes doc;
        doc.voice("P", {FileRecord(LINE).u16(2, 100).u16(4, -30).u16(6, c.dx).u16(8, c.dy), note(3)});
        ASSERT_EQ(open(doc), 1) << c.what;
        Node line = nth(0, 2);
        ASSERT_EQ(raw_kind(line), LINE) << c.what;
        EXPECT_EQ((std::vector<int>{xc1x(line), xc1y(line), xc2x(line), xc2y(line)}),
                  (std::vector<int>{c.c1x, c.c1y, c.c2x, c.c2y}))
            << c.what;
        free_piece();
    }
}

TEST_F(ReaderTest, TempoBecomesTwoTexts)
{
    DocumentBytes doc(FileHeader(332));
    doc.voice("P", {FileRecord(TEMPO, 1).u16(2, 3).u16(4, 120), note(3)});
    ASSERT_EQ(open(doc), 1);
    ASSERT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, TPARAM, TEXT, TPARAM, TEXT, NOTE, ENDSYST}));
    Node a = nth(0, 2), b = nth(0, 4);
    EXPECT_EQ(text_of(nth(0, 3)), "e"); // " qwerty" by note value 3
    EXPECT_EQ(text_of(nth(0, 5)), " = 120");
    EXPECT_EQ(xtextx(a), -50);
    EXPECT_EQ(xtexty(a), 300);
    EXPECT_EQ(xtextfont(a), -1);
    EXPECT_EQ(xhidden(a), 1u);
    EXPECT_EQ(xfromstaff(a), 1u);
    EXPECT_EQ(xtextfont(b), -5);
    EXPECT_EQ(xadjacent(b), 1u);
    EXPECT_EQ(raw_context(a), 1);
    EXPECT_EQ(raw_context(b), 1);
}

TEST_F(ReaderTest, ProgramNumbersMoveUpOnlyAfterYesAskedOnce)
{
    DocumentBytes doc(FileHeader(337));
    doc.voice("P", {FileRecord(TPARAM), text("program 5"), FileRecord(TPARAM), text("program 12"),
                    FileRecord(TPARAM), text("program 5 and more"), note(3)});
    answers = {1, 1}; // Continue converting, Yes
    ASSERT_EQ(open(doc), 1);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[1].find("have 1 added to the program number?"), std::string::npos);
    EXPECT_EQ(text_of(nth(0, 3)), "program 6");
    EXPECT_EQ(text_of(nth(0, 5)), "program 13");
    EXPECT_EQ(text_of(nth(0, 7)), "program 5 and more");

    answers = {1, 2}; // Continue, No
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(text_of(nth(0, 3)), "program 5");
}

TEST_F(ReaderTest, OldAccidentalBitsBecomeASpaccAndBarsGetSeparators)
{
    DocumentBytes doc(FileHeader(329));
    doc.voice("P", {FileRecord(PRINT, 3).u16(2, 0).u16(12, 50),
                    note(3).bits(11, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}, {2, 1}, {1, 0}}), 
                    FileRecord(BAR)});
    ASSERT_EQ(open(doc), 1);
    ASSERT_EQ(kinds_of_voice(0), (std::vector<int>{ENDSYST, VINFO, PRINT, SPACC, NOTE, BARSEP, BARSEP, BAR, ENDSYST}));
    Node spacc = nth(0, 3);
    EXPECT_EQ(xnumspacc(spacc), 1u);
    EXPECT_EQ(xspacc(spacc, 0), 0x30u + 5u); // xbendtie (bit 4) and the low bit of xparen (bit 5)
    EXPECT_EQ(rec(nth(0, 4))[11] & 0x3F, 0);
    EXPECT_EQ(raw_context(nth(0, 5)), 1); // one of the current context
    EXPECT_EQ(raw_context(nth(0, 6)), 3); // and one for the PRINT, in its context
}

TEST_F(ReaderTest, ColourCodesOfVersion335)
{
    DocumentBytes doc(FileHeader(335));
    doc.voice("P", {FileRecord(COLOR).u16(2, 0x8000).u16(6, 0x4000), note(3), FileRecord(COLOR).u16(4, 0xC000), note(3)});
    ASSERT_EQ(open(doc), 1);
    EXPECT_EQ(xnote_color(nth(0, 2)), 4u); // a and c
    EXPECT_EQ(xnote_color(nth(0, 4)), 3u); // b alone
}

} // namespace
