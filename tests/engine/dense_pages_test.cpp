// Dense music formatted and plotted end to end, each piece checked for
// elements that run into each other, past their system's end or off the
// page. The pages are kept as PNGs for a person to look at.
#include "plot_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/symbol_metrics.h"
#include "support/collisions.h"
#include "support/ge_dump.h"
#include "support/head_positions.h"
#include "support/piece_builder.h"

namespace {

auto accidental(int code)
{
    return [code](Node n) {
        set_xacc(n, uint32_t(code));
        set_xaccplot(n, 1);
    };
}
auto tied = [](Node n) { set_xtie(n, 3); };

// Every voice's page ends with the piece.
void end_page(PieceBuilder &piece, int voices)
{
    for (int v = 0; v < voices; ++v)
        set_xendpage(piece[v].end(), 1);
}

// A piano's two hands, each on its staff, in the time given.
std::pair<VoiceBuilder &, VoiceBuilder &> piano(PieceBuilder &piece, int bpm)
{
    VoiceBuilder &upper = piece.voice("Piano", 0);
    VoiceBuilder &lower = piece.voice("Piano", 1);
    upper.clef(TREBLE_CLEF).time(bpm, 4);
    lower.clef(BASS_CLEF).time(bpm, 4);
    return {upper, lower};
}

// A piano whose right hand dips far below its staff and whose left hand
// climbs far above its own, and the other way round.
void grand_staff(PieceBuilder &piece)
{
    auto [upper, lower] = piano(piece, 4);
    const int high[] = {27, 29, 31, 33, 52, 50, 48, 46}, low[] = {44, 46, 48, 50, 22, 20, 18, 16};
    for (int m = 0; m < 2; ++m) {
        for (int i = 0; i < 4; ++i) {
            upper.note(4, high[m * 4 + i]).note(4, high[m * 4 + i] + 1);
            lower.note(4, low[m * 4 + i]).note(4, low[m * 4 + i] - 1);
        }
        upper.bar();
        lower.bar();
    }
    end_page(piece, 2);
}

// Two piano systems whose hands cross far into each other's staff: runs
// of sixteenths with many ledger lines between the staves, and in the
// second system a left-hand note high above the right hand's staff.
void crossing_hands(PieceBuilder &piece)
{
    auto [upper, lower] = piano(piece, 2);
    const int high[] = {24, 26, 23, 25, 22, 27, 24, 26}, low[] = {44, 42, 45, 43, 46, 41, 44, 42};
    for (int i = 0; i < 8; ++i) {
        upper.note(5, high[i]);
        lower.note(5, low[i]);
    }
    upper.bar().system().clef(TREBLE_CLEF);
    lower.bar().system().clef(BASS_CLEF);
    upper.note(3, 40).note(3, 42).note(3, 44).note(3, 45).bar();
    lower.note(3, 30).note(3, 58).note(3, 64).note(3, 32).bar();
    end_page(piece, 2);
}

// Dotted chords with seconds in them, tied on, over a bar line too.
void tied_chords(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Viola");
    v.clef(TREBLE_CLEF).time(3, 4);
    for (int m = 0; m < 3; ++m) {
        v.note(3, 37).dots(1).with(tied).chord(3, 38).dots(1).with(tied).chord(3, 40).dots(1).with(tied);
        v.note(4, 37).with(tied).chord(4, 38).with(tied).chord(4, 40).with(tied);
        v.note(3, 37).with(tied).chord(3, 38).with(tied).chord(3, 40).with(tied);
        v.bar();
    }
    v.note(2, 37).dots(1).chord(2, 38).dots(1).chord(2, 40).dots(1).bar();
    end_page(piece, 1);
}

// Tied chains of dotted notes above and below the middle line, some
// short, on to notes with accidentals after a bar line.
void tied_chain(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Horn");
    v.clef(TREBLE_CLEF).time(2, 4);
    const int steps[] = {43, 44, 36, 35, 41, 46, 38, 33};
    for (int m = 0; m < 4; ++m) {
        int a = steps[2 * m], b = steps[2 * m + 1];
        v.note(4, a).dots(1).with(tied).note(5, a).with(tied).note(5, a).with(tied);
        v.note(4, b).with(tied).chord(4, b + 1).with(tied);
        v.bar();
        v.note(5, b).with(accidental(4)).chord(5, b + 1).with(accidental(2));
    }
    v.note(4, 40).note(3, 40).bar();
    end_page(piece, 1);
}

// Chords of many notes, each with its accidental: the accidentals take
// several columns.
void accidental_chords(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Piano");
    v.clef(TREBLE_CLEF).time(4, 4);
    const int shapes[][6] = {{33, 35, 37, 38, 40, 42}, {34, 35, 36, 38, 39, 41},
                             {36, 37, 39, 40, 41, 43}, {32, 34, 35, 36, 38, 39}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 6; ++i) {
            if (i == 0)
                v.note(3, shapes[c][i]);
            else
                v.chord(3, shapes[c][i]);
            v.with(accidental(2 + (c + i) % 3));
        }
    v.bar();
    end_page(piece, 1);
}

// Thirty-second groups that leap from above the staff to far below it,
// their beams under the low notes, on the first of two systems.
void hanging_beams(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Violin");
    v.clef(TREBLE_CLEF).time(2, 4);
    for (int i = 0; i < 16; ++i)
        v.note(6, i % 2 ? 20 : 63);
    v.bar().system().clef(TREBLE_CLEF);
    for (int i = 0; i < 4; ++i)
        v.note(3, 41 + i);
    v.bar();
    end_page(piece, 1);
}

// Thirty-second groups whose beams slope as steeply as the beam rules let
// them and run on past their extreme note: on the first system a beam under
// a note far below the staff falls further to its right, on the second a
// beam over a note far above rises further to its right.
void steep_beams(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Violin");
    v.clef(TREBLE_CLEF).time(1, 4);
    for (int step : {70, 66, 62, 20, 58, 54, 50, 46})
        v.note(6, step);
    v.bar().system().clef(TREBLE_CLEF);
    for (int step : {12, 16, 20, 62, 24, 28, 32, 36})
        v.note(6, step);
    v.bar();
    end_page(piece, 1);
}

// Slurred groups with every stem up, and measures of rest in 3/4.
void slurs_and_rests(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Cello");
    v.clef(TREBLE_CLEF).time(3, 4);
    auto slurred = [](Node n) { set_xslur(n, 3); };
    for (int m = 0; m < 2; ++m) {
        v.note(3, 35).with(slurred).note(3, 37).with(slurred).note(3, 38).bar();
        v.rest(2).dots(1).bar();
        v.note(4, 36).with(slurred).note(4, 38).with(slurred).note(4, 37).with(slurred).note(4, 39).note(3, 36).bar();
    }
    end_page(piece, 1);
}

// Beamed eighth triplets, rising and falling, some with accidentals.
void beamed_triplets(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Oboe");
    v.clef(TREBLE_CLEF).time(2, 4);
    const int steps[] = {39, 40, 41, 43, 42, 40, 36, 38, 37, 44, 45, 46};
    for (int m = 0; m < 4; ++m) {
        for (int i = 0; i < 6; ++i) {
            v.note(4, steps[(m * 6 + i) % 12]).tuplet(3, 8);
            if (i == 4)
                v.with(accidental(4));
        }
        v.bar();
    }
    end_page(piece, 1);
}

// A run of 16 notes of one length, each with a sharp, flat or natural.
void run_with_accidentals(VoiceBuilder &v, int lgval, int from)
{
    const int steps[] = {36, 37, 39, 38, 40, 41, 39, 42, 43, 41, 40, 44};
    for (int i = 0; i < 16; ++i)
        v.note(lgval, steps[(from + i) % 12]).with(accidental(2 + (from + i) % 3));
    v.bar();
}

// Sixteenth runs beside measures of whole and half notes on one system.
void sixteenth_runs(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Flute");
    v.clef(TREBLE_CLEF).time(4, 4);
    run_with_accidentals(v, 5, 0);
    v.note(1, 38).bar();
    run_with_accidentals(v, 5, 2);
    v.note(2, 40).note(2, 36).bar();
    end_page(piece, 1);
}

// Thirty-second runs: more than the line holds at the spacing's own
// distances, not more than their ink needs.
void overfull_system(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Violin");
    v.clef(TREBLE_CLEF).time(2, 4);
    run_with_accidentals(v, 6, 0);
    run_with_accidentals(v, 6, 5);
    end_page(piece, 1);
}

struct Piece {
    const char *name;
    std::function<void(PieceBuilder &)> build;
};

class DensePieceTest : public FormattedPageTest, public testing::WithParamInterface<Piece> {
protected:
    // Formats and plots the piece, keeps its PNG and checks its ink; with
    // ends_on_line, also that the justified springs end on each line's end.
    void check(bool ends_on_line)
    {
        PieceBuilder piece;
        GetParam().build(piece);
        count_pages();
        SystemEnds ends;
        ASSERT_EQ(format_page(1, 0), 1);
        plot_page();
        EXPECT_TRUE(page().save(
            QString::fromStdString(test_output_path((std::string("dense_") + GetParam().name + ".png").c_str()))));
        EXPECT_EQ(collision_faults(), std::vector<std::string>{});
        EXPECT_EQ(head_position_faults(), std::vector<std::string>{});
        if (ends_on_line) {
            EXPECT_EQ(ends.faults(), std::vector<std::string>{});
        }
        EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    }
};

class DensePagesTest : public DensePieceTest {};

TEST_P(DensePagesTest, NothingCollidesOrRunsPastItsSystem) { check(true); }

INSTANTIATE_TEST_SUITE_P(Pieces, DensePagesTest,
                         testing::Values(Piece{"grand_staff", grand_staff}, Piece{"crossing_hands", crossing_hands},
                                         Piece{"tied_chords", tied_chords}, Piece{"tied_chain", tied_chain},
                                         Piece{"hanging_beams", hanging_beams}, Piece{"steep_beams", steep_beams},
                                         Piece{"slurs_and_rests", slurs_and_rests},
                                         Piece{"beamed_triplets", beamed_triplets}),
                         [](const testing::TestParamInfo<Piece> &info) { return std::string(info.param.name); });

// Runs with accidentals on lines short for them: the white gives, the ink
// keeps its room and nothing passes the line's end; and chords whose
// accidentals take several columns. Each spring's length is cut to whole
// page units, so the springs of such lines add up a unit short of the end
// (where the chords stand all the same): that end is not compared here.
class TightLinesTest : public DensePieceTest {};

TEST_P(TightLinesTest, InkKeepsItsRoom) { check(false); }

INSTANTIATE_TEST_SUITE_P(Pieces, TightLinesTest,
                         testing::Values(Piece{"sixteenth_runs", sixteenth_runs},
                                         Piece{"overfull_system", overfull_system},
                                         Piece{"accidental_chords", accidental_chords}),
                         [](const testing::TestParamInfo<Piece> &info) { return std::string(info.param.name); });

// The steep beams of two systems, as drawn: the lowest beam ink of the
// first and the highest of the second keep a staff space between them
// (where the old room, counted before spacing, let them cross).
TEST_F(FormattedPageTest, SteepBeamsOfTwoSystemsKeepAStaffSpaceApart)
{
    PieceBuilder piece;
    steep_beams(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    double lowest = 30000, highest = -30000; // of the first system, of the second
    for (const std::string &l : ge_dump_codes({GP_BEAM, GP_PARTIAL_BEAM})) {
        // A beam's line is its lower edge, its ink cut at the clip's x.
        int staff = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, c1 = 0, c2 = 0;
        ASSERT_EQ(std::sscanf(l.c_str(), "line p%*d %*s ps%d/%*d x%d y%d x2 %d y2 %d w%d clip%d,%*d,%d", &staff, &x1, &y1,
                              &x2, &y2, &w, &c1, &c2),
                  8)
            << l;
        auto y_at = [&](int x) { return y1 + double(y2 - y1) * (std::clamp(x, x1, x2) - x1) / (x2 - x1); };
        if (staff == 0)
            lowest = std::min({lowest, y_at(c1), y_at(c2)});
        else
            highest = std::max({highest, y_at(c1) + w, y_at(c2) + w});
    }
    ASSERT_LT(highest, 30000);
    // The beam covers the last stem's width past it: at a steep slope that
    // is under a unit more than the chords report.
    EXPECT_GE(lowest - highest, staff_data[1].yspace - 1) << lowest << " " << highest;
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// The check itself: a formatted page with an accidental dropped onto a
// head, a beam run past the system's end and a head pushed into the staff
// below gives those faults (a sharp stands in for the head).
TEST_F(FormattedPageTest, CollisionCheckFindsInkThatMeets)
{
    PieceBuilder piece;
    grand_staff(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    ASSERT_EQ(collision_faults(), std::vector<std::string>{});
    const int16_t right = system_right_x(0), below = staff_data[1].ymid;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(ge_dump_codes({GP_NOTE_HEAD}).front().c_str(), "char p45 o0:0 ps0 x%d y%d", &x, &y), 2);
    GEcharacter(0, int16_t(x), int16_t(y), 0, 28, 0, GP_ACCIDENTAL, piece[0].notes[0]);
    GEline(0, int16_t(right - 200), 6000, 0, 0, int16_t(right + 100), 6050, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, GP_BEAM,
           piece[0].notes[1]);
    GEcharacter(0, int16_t(x + 2000), below, 0, 28, 0, GP_NOTE_HEAD, piece[0].notes[2]);
    GE_list_complete();
    std::vector<std::string> faults = collision_faults();
    auto found = [&](const std::string &part) {
        for (const std::string &f : faults)
            if (f.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(found("p48 o0:0")) << testing::PrintToString(faults);
    EXPECT_TRUE(found("p17 o0:1 x" + std::to_string(right - 200) + " y6000 right of its system's end"))
        << testing::PrintToString(faults);
    EXPECT_TRUE(found("p45 o0:2 x" + std::to_string(x + 2000))) << testing::PrintToString(faults);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
