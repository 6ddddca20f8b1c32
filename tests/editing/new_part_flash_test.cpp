// New parts added through Voice > Parts and Voices... to a piece just made
// with File > New, as a user does it: the insertion point blinks on the
// page while the dialog adds the parts, and nothing reports a fault.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdio>
#include <string>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"

namespace {

enum : int16_t { OK = 1, NEW_PART = 5, NAME = 5, STAVES = 4, SINGLE_STAFF = 21, GRAND_STAFF = 22 };

class NewPartTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
    }
    void TearDown() override
    {
        close_all_views_unsaved();
        PoolTest::TearDown();
    }
};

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
            std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
            document_spec.vRefNum = 77;
            {
                DialogDriver answer;
                answer.click(piece_staves == 1 ? SINGLE_STAFF : GRAND_STAFF).click(OK);
                ASSERT_EQ(open_view(1), 1);
            }
            const int voices = voice_count;
            ASSERT_EQ(voices, piece_staves);
            Node first = NIL;
            for (Node n = page_start[0]; n && !first; n = next(n))
                if (is_placed_note(n))
                    first = n;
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
            close_all_views_unsaved();
        }
}

// The program's own calls may move the insertion point without moving the
// blink with it (a paste that joins notes to a chord does): adding a part
// then stops the note that blinks, and no fault is reported.
TEST_F(NewPartTest, APartIsAddedWhileAnotherNoteThanTheInsertionPointBlinks)
{
    std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
    document_spec.vRefNum = 77;
    {
        DialogDriver answer;
        answer.click(GRAND_STAFF).click(OK);
        ASSERT_EQ(open_view(1), 1);
    }
    // The first note of each staff: the lower one blinks.
    std::vector<Node> placed;
    for (int v = 0; v < 2; ++v)
        for (Node n = page_start[v]; n && placed.size() == size_t(v); n = next(n))
            if (is_placed_note(n))
                placed.push_back(n);
    ASSERT_EQ(placed.size(), 2u);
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

} // namespace
