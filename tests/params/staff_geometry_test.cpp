// Vertical staff geometry: extents of ordinary staves, and the pitch scale,
// lines and keyboard of the piano-tablature staff.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/ge_list.h"
#include "engine/system_drawing.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "params/staff_geometry.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class StaffGeometryTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        staff(5, 0);
    }
    static void staff(int16_t lines, int16_t type, int16_t ymid = 1000, int16_t space = 50)
    {
        SDATA &s = staff_data[0];
        s.ymid = ymid;
        s.yspace = space;
        s.nlines = lines;
        s.stype = type;
    }
};

TEST_F(StaffGeometryTest, ExtentsOfOrdinaryStaves)
{
    struct Case {
        int16_t lines;
        int16_t top, bottom;               // the lines themselves
        int16_t extent_top, extent_bottom; // as far as bar lines reach
    } cases[] = {
        {1, 1000, 1000, 900, 1100}, // like five lines
        {2, 1000, 1050, 950, 1100}, // like four lines
        {4, 950, 1100, 950, 1100},  // one line below the middle y, two above
        {5, 900, 1100, 900, 1100},
        {6, 900, 1150, 900, 1150},
    };
    for (const Case &c : cases) {
        staff(c.lines, 0);
        EXPECT_EQ(staff_top_y(0, false), c.top) << c.lines;
        EXPECT_EQ(staff_bottom_y(0, false), c.bottom) << c.lines;
        EXPECT_EQ(staff_top_y(0, true), c.extent_top) << c.lines;
        EXPECT_EQ(staff_bottom_y(0, true), c.extent_bottom) << c.lines;
        EXPECT_EQ(staff_frame_top_y(0), c.extent_top) << c.lines;
        EXPECT_EQ(staff_frame_bottom_y(0), c.extent_bottom) << c.lines;
    }
    for (auto [lines, extent] : {std::pair{1, 5}, {2, 4}, {3, 3}, {6, 6}})
        EXPECT_EQ(staff_extent_lines(int16_t(lines)), extent) << lines;
}

TEST_F(StaffGeometryTest, PianoTablaturePitchesLinesAndRange)
{
    staff(5, PIANO_TAB_STAFF);
    // 68 on the middle line, 70 one space up, 72 two and a half (the step
    // between B and C counts); 65 lies three steps below 68 (E-F step).
    for (auto [pitch, y] : {std::pair{68, 1000}, {70, 1050}, {72, 1125}, {65, 925}, {61, 800}, {75, 1200}})
        EXPECT_EQ(pitch_to_staff_y(pitch, 0), y) << pitch;
    int lo = 0, hi = 0;
    EXPECT_EQ(piano_tab_pitch_range(0, &lo, &hi), 68);
    EXPECT_EQ(std::pair(lo, hi), std::pair(61, 75));
    EXPECT_EQ(staff_top_y(0, false), 800);
    EXPECT_EQ(staff_bottom_y(0, false), 1200);
    EXPECT_EQ(staff_frame_top_y(0), 750);
    EXPECT_EQ(staff_frame_bottom_y(0), 1250);

    // An octave shift: every pitch stands where the pitch 12 lower stood
    // without it.
    std::vector<int16_t> unshifted;
    for (int pitch : {55, 61, 68, 70, 72, 75})
        unshifted.push_back(pitch_to_staff_y(pitch, 0));
    param_array[643].normal.i = 12;
    std::vector<int16_t> shifted;
    for (int pitch : {67, 73, 80, 82, 84, 87})
        shifted.push_back(pitch_to_staff_y(pitch, 0));
    EXPECT_EQ(shifted, unshifted);
    EXPECT_EQ(piano_tab_pitch_range(0, &lo, &hi), 80);
    // A negative shift reaches below pitch 0 on the scale.
    param_array[643].normal.i = -70;
    EXPECT_EQ(pitch_to_staff_y(-2, 0), 1000);
    EXPECT_EQ(pitch_to_staff_y(-1, 0), 1025);
    param_array[643].normal.i = 0;

    // Eight lines show 42..58 around 50.
    staff(8, PIANO_TAB_STAFF);
    EXPECT_EQ(piano_tab_pitch_range(0, &lo, &hi), 50);
    EXPECT_EQ(std::pair(lo, hi), std::pair(42, 58));
    EXPECT_EQ(staff_top_y(0, true), 775);
    EXPECT_EQ(staff_bottom_y(0, true), 1225);
}

TEST_F(StaffGeometryTest, PianoTablatureLinesStandAtBlackKeysWithTheirLineWidths)
{
    staff(5, PIANO_TAB_STAFF);
    const int16_t widths[] = {3, 4, 5, 6, 7}; // lines 1..5
    param_array[201].normal.i = widths[0];
    for (int i = 1; i < 5; ++i)
        param_array[629 + i - 1].normal.i = widths[i];
    struct Case {
        int pitch;
        int16_t kind;
    } cases[] = {{70, 3}, {68, 4}, {66, 5}, {63, 6}, {61, 7}, {60, 0}, {64, 0}, {65, 0}, {71, 0}, {82, 3}, {-2, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(piano_tab_line_kind(c.pitch, 0), c.kind) << c.pitch;
    param_array[201].normal.i = 0;
    EXPECT_EQ(piano_tab_line_kind(70, 0), 1) << "a line is at least 1 wide";
}

TEST_F(StaffGeometryTest, NearestLinesAroundAYEvenBeyondTheKeyboard)
{
    staff(5, PIANO_TAB_STAFF);
    struct Case {
        int16_t y;
        int16_t upper_y, upper_w, lower_y, lower_w;
    } cases[] = {
        {1010, 1050, 2, 1000, 2}, // between 68 and 70
        {1000, 1050, 2, 1000, 2}, // on a line: that line is the lower one
        {5000, 0, 0, 2700, 2},    // above every line up to pitch 127: no upper line
        {-5000, -950, 2, 0, 0},   // below every line down to pitch 0: no lower line
    };
    for (const Case &c : cases) {
        int16_t uy = -1, uw = -1, ly = -1, lw = -1;
        piano_tab_lines_near_y(c.y, 0, &uy, &uw, &ly, &lw);
        EXPECT_EQ(std::tuple(uy, uw, ly, lw), std::tuple(c.upper_y, c.upper_w, c.lower_y, c.lower_w)) << c.y;
    }
}

TEST_F(StaffGeometryTest, KeyboardAtTheStartOfAPianoTablatureStaff)
{
    // Pitches 60..77 around the shown 61..75; black keys are short thick
    // lines centred on their pitch, white keys meet halfway between two
    // neighbours without a black key, and an outline closes the keyboard.
    staff(5, PIANO_TAB_STAFF);
    GE_create_head();
    draw_piano_tab_keys(100, 0);
    std::vector<std::tuple<int, int, int, int, int>> lines;
    for (Node e = next(GE_head); e; e = next(e)) {
        if (raw_kind(e) != GE_LINE)
            continue;
        lines.emplace_back(glinex1(e), gliney1(e), glinex2(e), gliney2(e), int(glinewidth(e)));
        EXPECT_EQ(glineps1(e), 0);
    }
    using L = std::tuple<int, int, int, int, int>;
    EXPECT_EQ(lines, (std::vector<L>{
                         L{100, 749, 280, 749, 2},   // 59 | 60
                         L{100, 788, 190, 788, 25},  // 61
                         L{100, 838, 190, 838, 25},  // 63
                         L{100, 899, 280, 899, 2},   // 64 | 65
                         L{100, 938, 190, 938, 25},  // 66
                         L{100, 988, 190, 988, 25},  // 68
                         L{100, 1038, 190, 1038, 25}, // 70
                         L{100, 1099, 280, 1099, 2}, // 71 | 72
                         L{100, 1138, 190, 1138, 25}, // 73
                         L{100, 1188, 190, 1188, 25}, // 75
                         L{100, 1249, 280, 1249, 2}, // 76 | 77
                         L{280, 750, 280, 1250, 2},  // outline
                     }));
    // No white keys, no keyboard.
    GEinit(0);
    param_array[644].normal.i = 0;
    draw_piano_tab_keys(100, 0);
    EXPECT_FALSE(next(GE_head));
    GE_free_head();
}

} // namespace
