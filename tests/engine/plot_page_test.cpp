// A small piece plotted end to end: a treble staff in 4/4 with a bar of
// quarter notes, made through the element creators as the drawers make it,
// plotted into the offscreen page and kept as a PNG for a person to look at.
#include "plot_fixture.h"

#include "engine/plot.h"
#include "model/layout_records.h"

#include <set>

namespace {

constexpr int16_t STAFF_MID = 6000, SPACE = 50;
constexpr int16_t STAFF_LEFT = 720, STAFF_RIGHT = 5400;

// The longest run of ink in a row.
int longest_run(int y)
{
    int best = 0, run = 0;
    const std::vector<int> cols = PlotTest::inked_columns(y);
    for (size_t i = 0; i < cols.size(); ++i) {
        run = i > 0 && cols[i] == cols[i - 1] + 1 ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

TEST_F(PlotTest, TrebleStaffWithQuarterNotesPlotsToAPng)
{
    ASSERT_EQ(set_up_offscreen_grafport(5, 85, 110), 1);
    SetPort(&offscreen_port);
    staff_data[0].ymid = STAFF_MID;
    staff_data[0].yspace = SPACE;
    staff_data[0].nlines = 5;

    for (int k = -2; k <= 2; ++k) {
        const int16_t y = int16_t(STAFF_MID + k * SPACE);
        GEline(0, STAFF_LEFT, y, 0, 0, STAFF_RIGHT, y, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
    }
    GEcharacter(0, STAFF_LEFT + 80, STAFF_MID - SPACE, 0, 112, 0, GP_CLEF, NIL);
    GEcharacter(0, STAFF_LEFT + 560, STAFF_MID, 0, 59, 0, GP_COMMON_TIME, NIL);
    const int16_t steps[4] = {-2, -1, 0, 1}; // E, F, G, A: half spaces from the middle line down
    for (int i = 0; i < 4; ++i) {
        const int16_t x = int16_t(2000 + 800 * i), y = int16_t(STAFF_MID - SPACE + steps[i] * SPACE / 2);
        GEcharacter(0, x, y, 0, 73, 0, GP_NOTE_HEAD, NIL);
        GEline(0, int16_t(x + 58), y, 0, 0, int16_t(x + 58), int16_t(y + 350), 0, 0, 10, 0, 0, 0, 0, 0, 0, 0,
               GP_STEM_UP, NIL);
    }
    GEline(0, STAFF_RIGHT, STAFF_MID - 2 * SPACE, 0, 0, STAFF_RIGHT, STAFF_MID + 2 * SPACE, 0, 0, 10, 0, 0, 0, 0,
           0, 0, 0, 26, NIL);
    GE_list_complete();
    redraw_music_window();

    // The page shown at 200 %, the part with the staff kept for inspection.
    const int top = page_py(STAFF_MID + 700), bottom = page_py(STAFF_MID - 500);
    QImage staff = page().copy(0, top, page().width(), bottom - top);
    EXPECT_TRUE(staff.save(QString::fromStdString(test_output_path("plot_treble_staff.png"))));

    // Staff lines lie on the rows of their page y raised one pixel, as wide
    // as their width in pixels (centred), and only there.
    std::set<int> line_rows;
    const int pen = conv(10);
    for (int k = -2; k <= 2; ++k)
        for (int r = 0; r < pen; ++r)
            line_rows.insert(page_py(STAFF_MID + k * SPACE + screen_scale) - pen / 2 + r);
    EXPECT_EQ(line_rows.size(), 10u);
    for (int y = page_py(STAFF_MID + 2 * SPACE + 40); y <= page_py(STAFF_MID - 2 * SPACE - 40); ++y) {
        SCOPED_TRACE(y);
        if (line_rows.count(y))
            EXPECT_GE(longest_run(y), (STAFF_RIGHT - STAFF_LEFT) / 5 - 2);
        else
            EXPECT_LT(longest_run(y), 100);
    }
    // Clef and note heads put ink off the lines.
    int clef_ink = 0, head_ink = 0;
    for (int y = page_py(STAFF_MID + 400); y <= page_py(STAFF_MID - 400); ++y) {
        if (line_rows.count(y))
            continue;
        for (int x = page_px(STAFF_LEFT + 60); x < page_px(STAFF_LEFT + 400); ++x)
            clef_ink += ink(x, y);
        for (int x = page_px(2000); x < page_px(2060); ++x)
            head_ink += ink(x, y);
    }
    EXPECT_GT(clef_ink, 200);
    EXPECT_GT(head_ink, 30);
}

} // namespace
