// The Internal Fields dialog driven as a user would, on the note at the
// insertion point.
#include <gtest/gtest.h>

#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/internal_fields.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/globals.h"
#include "undo_fixture.h"

namespace {

// A voice of two notes with the insertion point on the second, whose pitch and volume are set to
// known values. The snapshot taken here is what a refused, cancelled or undone edit must give
// back.
class InternalFields : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        VoiceBuilder &v = piece.voice("Flute");
        v.note(3, 38).note(3, 40);
        piece_start[0] = v.head();
        note = v.notes[1];
        // Pitches are stored in 256ths, so the dialog shows this one as 64.
        set_xpitch(note, 64 * 256);
        set_xvolume(note, 100);
        insertion_point = note;
        head = v.head();
        before = snapshot(head);
        start_undo_group(0);
    }
    void TearDown() override
    {
        // These globals name nodes of the test's piece and must not outlive it.
        piece_start[0] = NIL;
        insertion_point = NIL;
        UndoTest::TearDown();
    }
    PieceBuilder piece;
    Node note, head;
    std::vector<NodeImage> before;
};

} // namespace

TEST_F(InternalFields, OkWithoutAChangeAndCancelLeaveThePieceAlone)
{
    {
        DialogDriver driver;
        std::string voice, pitch, layer;
        // The texts can be read only while the dialog is open, so the step runs inside the script,
        // before the click on OK.
        driver.then([&] {
                  voice = DialogDriver::text(60);
                  pitch = DialogDriver::text(41);
                  layer = DialogDriver::text(61);
              })
            .click(1);
        EXPECT_EQ(internal_fields(), 0);
        EXPECT_EQ(voice, "1");
        EXPECT_EQ(pitch, "64");
        EXPECT_EQ(layer, "Layer 0  Vop 1");
    }
    {
        DialogDriver driver;
        driver.type(6, "5").click(2);
        EXPECT_EQ(internal_fields(), 0);
    }
    EXPECT_EQ(snapshot(head), before);
    EXPECT_FALSE(undo_list_head[0]) << "no undo step";
    EXPECT_EQ(insertion_point, note);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(InternalFields, EditedCopyReplacesTheNoteAndUndoBringsItBack)
{
    DialogDriver driver;
    driver.type(60, "2")
        .click(1) // another voice: refused, the dialog stays
        .type(60, "1")
        .type(19, "1.5")
        .type(41, "60.5")
        .type(58, "40")
        .click(32) // Fermata
        .click(1);
    // Cleared so that the 1s checked below can come only from this edit.
    OrlanDirty = PARTIALLY_FORMATTED = 0;
    EXPECT_EQ(internal_fields(), 1);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Illegal voice; please use an integer between 1 and 1.");

    const Node copy = insertion_point;
    // The edit puts a new node in the note's place and moves the insertion point to it, so a Node
    // held from before the call is stale.
    ASSERT_NE(copy, note);
    // The 1.5 typed is stored in quarters: 1.5 * 4 = 6.
    EXPECT_EQ(xintimeof(copy), 6u);
    // The fraction .5 is stored as 100, not as half of 256: 60 * 256 + 100 = 15460.
    EXPECT_EQ(xpitch(copy), 60u * 256 + 100);
    EXPECT_EQ(xmodpitch(copy), 1u);
    // The 40 typed in item 58 is stored doubled.
    EXPECT_EQ(xvolume(copy), 80u);
    EXPECT_EQ(xmodvol(copy), 1u);
    EXPECT_EQ(xferm(copy), 1u);
    EXPECT_EQ(xmod7(copy), 40);
    EXPECT_EQ(OrlanDirty, 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 1) << "the element list named the old note";
    const auto after = snapshot(head);
    // Argument 1 undoes and 0 redoes; both must restore the voice exactly, node for node.
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(head), before);
    menu_undo_redo(0);
    EXPECT_EQ(snapshot(head), after);
}

TEST_F(InternalFields, ChordEndsAndGraceNotesCannotChange)
{
    static const struct {
        int16_t box;
        const char *message;
    } cases[] = {
        {48, "You cannot remove end-of-chord."},
        {30, "You cannot change non-grace notes to grace notes."},
    };
    for (const auto &c : cases) {
        reports.reports.clear();
        DialogDriver driver;
        // These refusals end the call with 0 after OK alone, while the illegal number below keeps
        // the dialog open until Cancel is clicked.
        driver.click(c.box).click(1);
        EXPECT_EQ(internal_fields(), 0);
        ASSERT_EQ(reports.reports.size(), 1u) << c.message;
        EXPECT_EQ(reports.reports[0].message, c.message);
    }
    {
        // A mod7 beyond the signed byte is refused in the dialog.
        reports.reports.clear();
        DialogDriver driver;
        driver.type(10, "200").click(1).click(2);
        EXPECT_EQ(internal_fields(), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].message, "Illegal mod7; please use an integer between 0 and 127.");
    }
    EXPECT_EQ(snapshot(head), before);
}
