// Voice > Parts and Voices... on a piece just made with File > New: what
// the dialog sets for one staff shows on the page at once, on that staff
// only.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "editing/editing_services.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "shell/views.h"

#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"

namespace {

enum : int16_t { OK = 1, MEASURES = 9, PER_SYSTEM = 14, GRAND_STAFF = 22, LINES = 16, TAB = 23, REMAINDER = 43 };

class ArrangementPageTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
        document_spec.vRefNum = 77;
        DialogDriver answer;
        answer.type(MEASURES, "8").type(PER_SYSTEM, "4").click(GRAND_STAFF).click(OK);
        ASSERT_EQ(open_view(1), 1);
        ASSERT_EQ(voice_count, 2);
    }
    void TearDown() override
    {
        close_all_views_unsaved();
        PoolTest::TearDown();
    }
};

// Per page staff (the dump's ps): its staff lines, bar lines and rests.
struct StaffDrawing {
    int lines = 0, bars = 0, rests = 0;
    bool operator==(const StaffDrawing &) const = default;
};

std::map<int, StaffDrawing> drawn_staves()
{
    std::map<int, StaffDrawing> staves;
    for (const std::string &l : ge_dump()) {
        int code = 0, ps = 0;
        if (std::sscanf(l.c_str(), "%*s p%d %*s ps%d", &code, &ps) != 2)
            continue;
        if (code == GP_STAFF_LINES)
            ++staves[ps].lines;
        else if (code == GP_BAR_LINE_FIRST)
            ++staves[ps].bars;
        else if (code == GP_REST)
            ++staves[ps].rests;
    }
    return staves;
}

// The upper staff of a grand staff changed at its first rest: the page shows
// the change on that staff in every system, and the lower staff keeps its
// lines, bar lines and rests.
TEST_F(ArrangementPageTest, TheChangedStaffAloneShowsTheNewArrangement)
{
    const std::map<int, StaffDrawing> before = drawn_staves();
    ASSERT_EQ(before.size(), 4u) << "two systems of two staves";
    for (const auto &[ps, staff] : before)
        ASSERT_EQ(staff, (StaffDrawing{5, 1, 1})) << ps;
    struct Case {
        const char *what;
        int16_t type_radio; // 0: the staff type stays
        const char *lines;  // nullptr: as the staff type sets them
        bool remainder;
        int upper_lines, upper_type;
        StaffDrawing upper; // the upper staff of each system
    } cases[] = {
        {"three lines for the remainder", 0, "3", true, 3, 0, {3, 1, 1}},
        // A tablature staff draws no rest.
        {"tablature here", TAB, nullptr, false, 6, 2, {6, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Node first = NIL;
        for (Node n = page_start[0]; n && !first; n = next(n))
            if (is_placed_note(n))
                first = n;
        ASSERT_NE(first, NIL);
        set_selected_note(first, 0);
        DialogDriver driver;
        if (c.type_radio)
            driver.click(c.type_radio);
        if (c.lines)
            driver.type(LINES, c.lines);
        if (c.remainder)
            driver.click(REMAINDER);
        driver.click(OK);
        do_menu_item(VOICE_MENU, voice_item::PARTS_AND_VOICES, LOOP_MODE);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(PARTIALLY_FORMATTED, 0) << "the page is formatted when the dialog closes";
        for (int v = 0; v < 2; ++v) {
            Node print = findnext(PRINT, piece_start[v]);
            ASSERT_NE(print, NIL);
            EXPECT_EQ(xsstaff(print), v);
            EXPECT_EQ(xslines(print), v == 0 ? c.upper_lines : 5) << v;
            EXPECT_EQ(int(xtablature(print)), v == 0 ? c.upper_type : 0) << v;
        }
        const std::map<int, StaffDrawing> after = drawn_staves();
        EXPECT_EQ(after.size(), 4u);
        for (const auto &[ps, staff] : after)
            EXPECT_EQ(staff, ps % 2 == 0 ? c.upper : (StaffDrawing{5, 1, 1})) << "page staff " << ps;
        for (const Report &r : reports.reports)
            ADD_FAILURE() << r.level << ": " << r.message;
        reports.reports.clear();
    }
}

} // namespace
