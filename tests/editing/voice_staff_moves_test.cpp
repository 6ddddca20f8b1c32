// Voice to Staff Above and Below move a voice from a chord on by changing
// the PRINT in force there and the later ones on the same staff.
#include <gtest/gtest.h>

#include <vector>

#include "editing/editing_services.h"
#include "editing/parts_voices.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"

namespace {

class VoiceStaffMovesTest : public PoolTest {
protected:
    // Voice 0 on staff 1 (list position 2): a note, a chord, a PRINT that
    // keeps staff 1, a note, a PRINT to staff 3, a note.
    void SetUp() override
    {
        PoolTest::SetUp();
        VoiceBuilder &v = piece.voice("Flute", 1);
        set_xlist(next(v.vinfo()), 2);
        v.note(3).note(3).chord(3, 4).print(1).with([](Node p) { set_xlist(p, 2); }).note(3).print(3).note(3);
        notes = v.notes;
        head = v.head();
        // Voices on the other staves, so that the piece is one the program
        // could have made.
        for (auto [part, staff] : {std::pair{"Oboe", 0}, {"Horn", 2}, {"Tuba", 3}})
            piece.voice(part, staff).note(3).note(3).note(3).note(3);
        OrlanDirty = 0;
        start_undo_group(1);
    }
    void TearDown() override
    {
        expect_reopens_without_message();
        PoolTest::TearDown();
    }
    // Staff number and list position of every PRINT of the voice.
    std::vector<std::pair<int, int>> prints() const
    {
        std::vector<std::pair<int, int>> out;
        for (Node n = head; n; n = next(n))
            if (raw_kind(n) == PRINT)
                out.emplace_back(xsstaff(n), xlist(n));
        return out;
    }
    PieceBuilder piece;
    std::vector<Node> notes;
    Node head;
    using Prints = std::vector<std::pair<int, int>>;
};

TEST_F(VoiceStaffMovesTest, AChordWithoutItsOwnPrintGetsACopyAndLaterPrintsOnItsStaffFollow)
{
    const Prints before{{1, 2}, {1, 2}, {3, 0}};
    ASSERT_EQ(prints(), before);
    struct Case {
        int note;
        int16_t up;
        Prints after;
    } cases[] = {
        // From the chord (notes 1 and 2): a copy before it, the later PRINT
        // on staff 1 moves too, the one on staff 3 stays.
        {1, 0, {{1, 2}, {2, 3}, {2, 3}, {3, 0}}},
        {2, 1, {{1, 2}, {0, 1}, {0, 1}, {3, 0}}},
        // A note whose own run holds a PRINT moves that one.
        {3, 1, {{1, 2}, {0, 1}, {3, 0}}},
        // Under the staff-3 PRINT, which has no list position to move.
        {4, 0, {{1, 2}, {1, 2}, {4, 0}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(move_voice_staff(notes[size_t(c.note)], c.up), 1) << c.note;
        EXPECT_EQ(prints(), c.after) << "note " << c.note << (c.up ? " up" : " down");
        EXPECT_EQ(OrlanDirty, 1);
        start_undo_group(0);
        undo_redo(1);
        EXPECT_EQ(prints(), before) << "undone";
        start_undo_group(1);
        OrlanDirty = 0;
    }
}

TEST_F(VoiceStaffMovesTest, TheVoiceMenuMovesTheVoiceOfTheInsertionPoint)
{
    insertion_point = notes[3];
    do_voice_menu(voice_item::TO_STAFF_BELOW);
    EXPECT_EQ(prints(), (Prints{{1, 2}, {2, 3}, {3, 0}}));
    do_voice_menu(voice_item::TO_STAFF_ABOVE);
    do_voice_menu(voice_item::TO_STAFF_ABOVE);
    EXPECT_EQ(prints(), (Prints{{1, 2}, {0, 1}, {3, 0}}));
    insertion_point = NIL;
}

TEST_F(VoiceStaffMovesTest, NothingMovesAboveTheTopStaffOrForAVoiceThatDoesNotPrint)
{
    set_xsstaff(next(piece[0].vinfo()), 0);
    const Prints before = prints();
    int32_t undo_nodes = undo_node_count;
    EXPECT_EQ(voice_up_staff(notes[0]), 0);
    set_xsstaff(next(piece[0].vinfo()), -1);
    EXPECT_EQ(voice_down_staff(notes[0]), 0);
    set_xsstaff(next(piece[0].vinfo()), 0);
    EXPECT_EQ(prints(), before);
    EXPECT_EQ(undo_node_count, undo_nodes);
    EXPECT_EQ(OrlanDirty, 0);
}

TEST_F(VoiceStaffMovesTest, ThePrintBeforeAChordIsFoundOnlyFromItsFirstNote)
{
    EXPECT_EQ(find_PRINT_before_note(notes[0]), next(piece[0].vinfo())) << "the voice's first PRINT";
    EXPECT_FALSE(find_PRINT_before_note(notes[1]));
    Node own = find_PRINT_before_note(notes[3]);
    ASSERT_TRUE(own);
    EXPECT_EQ(xsstaff(own), 1);
    EXPECT_FALSE(find_PRINT_before_note(notes[2]));
    EXPECT_TRUE(reports.contains("Not at start of chord in find_PRINT_before_note"));
}

} // namespace
