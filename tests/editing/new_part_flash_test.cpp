// Voice > Parts and Voices... on a piece just made with File > New, as a
// user does it: new parts are added while the insertion point blinks on
// the page, what the dialog sets for one staff shows on the page at once on
// that staff only, and nothing reports a fault.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"
#include "support/test_frame.h"

namespace {

enum : int16_t {
    OK = 1, NEW_PART = 5, NAME = 5, STAVES = 4, MEASURES = 9, PER_SYSTEM = 14, LINES = 16, SINGLE_STAFF = 21,
    GRAND_STAFF = 22, TAB = 23, REMAINDER = 43
};

class NewPartTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
    }
    void TearDown() override
    {
        expect_reopens_without_message();
        close_all_views_unsaved();
        PoolTest::TearDown();
    }
};

// File > New answered: one staff or two, and the measures (none: as many
// as offered), four to a system.
void open_new_piece(int staves, const char *measures = nullptr)
{
    std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
    document_spec.vRefNum = 77;
    DialogDriver answer;
    if (measures)
        answer.type(MEASURES, measures).type(PER_SYSTEM, "4");
    answer.click(staves == 1 ? SINGLE_STAFF : GRAND_STAFF).click(OK);
    ASSERT_EQ(open_view(1), 1);
}

// The first note or rest of the voice placed on the shown page.
Node first_placed_note(int voice)
{
    for (Node n = page_start[voice]; n; n = next(n))
        if (is_placed_note(n))
            return n;
    return NIL;
}

// The New Part answers: the name, and one staff or two.
void answer_new_part(DialogDriver &driver, const char *name, int staves)
{
    driver.click(NEW_PART).then([staves] {
        auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(STAVES));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(staves == 2 ? 1 : 0);
    });
    driver.type(NAME, name).click(OK);
}

TEST_F(NewPartTest, PartsOfOneAndTwoStavesJoinPiecesOfOneAndTwoStaves)
{
    for (int piece_staves : {1, 2})
        for (int part_staves : {1, 2}) {
            SCOPED_TRACE("a part of " + std::to_string(part_staves) + " staves added to a piece of " +
                         std::to_string(piece_staves));
            reports.reports.clear();
            open_new_piece(piece_staves);
            const int voices = voice_count;
            ASSERT_EQ(voices, piece_staves);
            Node first = first_placed_note(0);
            ASSERT_NE(first, NIL);
            set_selected_note(first, 0);
            // Two parts in one visit of the dialog, then one more in another.
            {
                DialogDriver driver;
                answer_new_part(driver, "Violin", part_staves);
                answer_new_part(driver, "Viola", part_staves);
                driver.click(OK);
                do_menu_item(VOICE_MENU, voice_item::PARTS_AND_VOICES, LOOP_MODE);
                EXPECT_EQ(driver.pending(), 0u);
            }
            {
                DialogDriver driver;
                answer_new_part(driver, "Cello", part_staves);
                driver.click(OK);
                do_menu_item(VOICE_MENU, voice_item::PARTS_AND_VOICES, LOOP_MODE);
            }
            EXPECT_EQ(voice_count, voices + 3 * part_staves);
            for (const Report &r : reports.reports)
                ADD_FAILURE() << r.level << ": " << r.message;
            expect_reopens_without_message();
            close_all_views_unsaved();
        }
}

// The program's own calls may move the insertion point without moving the
// blink with it (a paste that joins notes to a chord does): adding a part
// then stops the note that blinks, and no fault is reported.
TEST_F(NewPartTest, APartIsAddedWhileAnotherNoteThanTheInsertionPointBlinks)
{
    open_new_piece(2);
    // The first note of each staff: the lower one blinks.
    const std::vector<Node> placed = {first_placed_note(0), first_placed_note(1)};
    ASSERT_NE(placed[0], NIL);
    ASSERT_NE(placed[1], NIL);
    set_selected_note(placed[1], 0);
    ASSERT_EQ(flashing_node, placed[1]);
    insertion_point = placed[0];
    reports.reports.clear();
    DialogDriver driver;
    answer_new_part(driver, "Violin", 1);
    driver.click(OK);
    do_menu_item(VOICE_MENU, voice_item::PARTS_AND_VOICES, LOOP_MODE);
    EXPECT_EQ(voice_count, 3);
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.level << ": " << r.message;
}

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
TEST_F(NewPartTest, TheChangedStaffAloneShowsTheNewArrangement)
{
    open_new_piece(2, "8");
    ASSERT_EQ(voice_count, 2);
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
        Node first = first_placed_note(0);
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
