/*
 * Builds short voices, changes them through the recording calls, then replays the history and
 * compares snapshots node by node. A change lands in undo_list_head[0] as UNDO records between
 * MARK nodes; undoing moves its reverse to undo_list_head[1], and redoing moves it back.
 * start_undo_group has to come before a change for it to form a command of its own, and
 * menu_undo_redo opens one more group so that the list ends in a MARK. Other cases feed in damaged
 * histories or unusable arguments and check both the report and what remains of the piece and the
 * history.
 */
#include "undo_fixture.h"

#include "model/changed_flags.h"

namespace {

// Three notes (each with its NTDATA) linked after place as one command.
Node insert_three_notes(Node place)
{
    Node d1, d2, d3;
    Node n1 = make_note(1, &d1), n2 = make_note(2, &d2), n3 = make_note(3, &d3);
    // make_note returns NOTE and NTDATA already linked, so the units are joined from one NTDATA to
    // the next NOTE, in both directions because snapshot checks back links too.
    set_next(d1, n2), set_back(n2, d1);
    set_next(d2, n3), set_back(n3, d2);
    start_undo_group(0);
    // NIL as the last node takes the run to its end, here all six nodes.
    insertvc_list_with_undo(n1, NIL, place);
    return n1;
}

} // namespace

TEST_F(UndoTest, UndoOfAnInsertRemovesTheNotesWithTheirLayoutNodesAndRedoPutsThemBack)
{
    Node end;
    Node voice = make_voice(&end);
    Node clef = newOrlan(CLEF, 0);
    insertvc(clef, next(voice));
    auto before = snapshot(voice);
    // Nodes in use, not freeCount alone, so that the figure stays comparable if the pool grows in
    // between.
    int32_t used_before = total_Orlan_count - freeCount;

    insert_three_notes(clef);
    auto after = snapshot(voice);
    ASSERT_EQ(after.size(), before.size() + 6);
    expect_history_count();

    // Cleared first, so that the values of 1 below can only come from the replay.
    OrlanDirty = PARTIALLY_FORMATTED = 0;
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(voice), before);
    EXPECT_EQ(OrlanDirty, 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 1);
    EXPECT_FALSE(undo_list_head[0]) << "the only group is gone with both its MARKs";
    expect_history_count();

    menu_undo_redo(0);
    EXPECT_EQ(snapshot(voice), after);
    EXPECT_FALSE(undo_list_head[1]);
    expect_history_count();

    // This second Undo replays the records that Redo wrote, not those of the original insert.
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(voice), before);
    // History records occupy pool nodes as well, so they must be released before the count can
    // match used_before.
    forget_undo(1);
    EXPECT_EQ(undo_node_count, 0);
    EXPECT_EQ(total_Orlan_count - freeCount, used_before);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(UndoTest, UndoOfAFieldChangeRestoresPayloadAndContextButNotTheKind)
{
    Node voice = make_voice(nullptr);
    Node note = make_note(5);
    insertvc_list(note, NIL, next(voice));
    set_xcontext(note, 0);
    auto before = snapshot(voice);

    start_undo_group(0);
    modifyvc_with_undo(note);
    // Overwrites bytes 2 to 23 of the 24-byte record; the kind in front of them has to survive.
    std::memset(rec(note) + 2, 0xA5, 22);
    // Replay brings a note back unselected, so a snapshot with the flag set could not match after
    // Redo.
    set_xselected(note, 0);
    set_xcontext(note, 1); // still seen in the score, so Redo can check it
    auto changed = snapshot(voice);
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(voice), before);

    menu_undo_redo(0);
    EXPECT_EQ(snapshot(voice), changed);

    // The kind byte is never written back, and a note comes back unselected.
    start_undo_group(0);
    modifyvc_with_undo(note);
    set_xselected(note, 1);
    menu_undo_redo(1);
    EXPECT_EQ(raw_kind(note), NOTE);
    EXPECT_EQ(xselected(note), 0u);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(UndoTest, ARecordWhoseReferenceWasOfAnotherContextDiscardsTheHistory)
{
    Node voice = make_voice(nullptr);
    Node clef = newOrlan(CLEF, 3); // seen as NA in the score
    insertvc(clef, next(voice));
    start_undo_group(0);
    // The record refers to the clef, whose context 3 makes the replay refuse it.
    insertvc_with_undo(newOrlan(BAR, 0), clef);
    auto before = snapshot(voice);
    menu_undo_redo(1);
    EXPECT_TRUE(reports.contains("Sorry, due to a program problem, you cannot Undo."));
    // The bar is still in the voice: the reference is checked before anything is unlinked.
    EXPECT_EQ(snapshot(voice), before);
    EXPECT_FALSE(undo_list_head[0]);
    EXPECT_FALSE(undo_list_head[1]);
    EXPECT_EQ(undo_node_count, 0);
}

// Moving a node to another context and back: Undo, Redo and Undo again,
// although Undo recorded its reverse while the node was of the other context.
TEST_F(UndoTest, ANodeMovedToAnotherContextIsUndoneAndRedone)
{
    Node voice = make_voice(nullptr);
    Node note = make_note(5);
    insertvc_list(note, NIL, next(voice));
    Node text = newOrlan(TPARAM, 0);
    // The node before the note is the VINFO, so the text lands between the two.
    insertvc(text, back(note));
    auto before = snapshot(voice);
    start_undo_group(0);
    modifyvc_with_undo(text);
    set_xcontext(text, 3); // "Only in" another context: NA in the score
    auto moved = snapshot(voice);
    // The second round runs entirely on records written by replays.
    for (int round = 0; round < 2; ++round) {
        menu_undo_redo(1);
        EXPECT_EQ(snapshot(voice), before) << round;
        menu_undo_redo(0);
        EXPECT_EQ(snapshot(voice), moved) << round;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(UndoTest, AnUnknownOperationAnywhereInTheGroupLeavesThePieceUntouched)
{
    Node voice = make_voice(nullptr);
    Node clef = newOrlan(CLEF, 0);
    insertvc(clef, next(voice));
    start_undo_group(0);
    insertvc_with_undo(newOrlan(BAR, 0), clef);
    modifyvc_with_undo(clef);
    set_xclef(clef, 7);
    insertvc_with_undo(newOrlan(KEYSIG, 0), clef);
    // Corrupt the group's first record: a replay from the end would have
    // undone the two later records before meeting it.
    Node first_record = next(undo_list_head[0]);
    set_xundo_op(first_record, 9);
    // Taken with both inserts and the clef change in place, so equality afterwards shows that none
    // of them was undone.
    auto before = snapshot(voice);
    menu_undo_redo(1);
    EXPECT_TRUE(reports.contains("Unexpected Undo/Redo operation = 9"));
    EXPECT_EQ(snapshot(voice), before);
    EXPECT_FALSE(undo_list_head[0]);
    EXPECT_EQ(undo_node_count, 0);
}

TEST_F(UndoTest, AHistoryNotEndingInAMarkIsDiscarded)
{
    Node voice = make_voice(nullptr);
    start_undo_group(0);
    insertvc_with_undo(newOrlan(BAR, 0), next(voice));
    ASSERT_EQ(raw_kind(undo_list_tail[0]), UNDO);
    // Called directly because menu_undo_redo would first open a group and so supply the missing
    // MARK.
    undo_redo(1);
    EXPECT_TRUE(reports.contains("Undo does not end with a MARK node!  Cannot undo."));
    EXPECT_FALSE(undo_list_head[0]);
}

TEST_F(UndoTest, ANewChangeAfterAnUndoEmptiesTheRedoList)
{
    Node voice = make_voice(nullptr);
    start_undo_group(0);
    insertvc_with_undo(newOrlan(BAR, 0), next(voice));
    start_undo_group(0);
    menu_undo_redo(1);
    ASSERT_TRUE(undo_list_head[1]);
    start_undo_group(0);
    // The recorded change has to empty the redo list, not the opening of a group, since
    // menu_undo_redo opens one before a Redo too.
    insertvc_with_undo(newOrlan(CLEF, 0), next(voice));
    EXPECT_FALSE(undo_list_head[1]);
    expect_history_count();
}

TEST_F(UndoTest, TrimmingDropsTheOldestGroupAndASingleGroupWhole)
{
    Node voice = make_voice(nullptr);
    Node bars[3];
    for (Node &b : bars) {
        start_undo_group(0);
        b = newOrlan(BAR, 0);
        insertvc_with_undo(b, next(voice));
    }
    start_undo_group(0);
    // MARK u MARK u MARK u MARK
    ASSERT_EQ(list_length(undo_list_head[0]), 7);
    // One step passes the oldest MARK, the next its single record.
    Node second_mark = next(next(undo_list_head[0]));
    EXPECT_TRUE(trim_undo_history());
    EXPECT_EQ(undo_list_head[0], second_mark);
    EXPECT_EQ(list_length(undo_list_head[0]), 5);
    expect_history_count();
    // Five nodes become three, MARK u MARK, and the next call takes all three at once.
    EXPECT_TRUE(trim_undo_history());
    EXPECT_TRUE(trim_undo_history());
    EXPECT_FALSE(undo_list_head[0]) << "the last group goes with both MARKs";
    EXPECT_EQ(undo_node_count, 0);
    EXPECT_FALSE(trim_undo_history());
}

TEST_F(UndoTest, AnEmptyGroupIsDroppedButNotTheListsOnlyMark)
{
    Node voice = make_voice(nullptr);
    start_undo_group(1);
    remove_empty_undo_group();
    EXPECT_EQ(list_length(undo_list_head[0]), 1);
    insertvc_with_undo(newOrlan(BAR, 0), next(voice));
    start_undo_group(0);
    Node mark = undo_list_tail[0];
    start_undo_group(0); // reuses the open MARK
    EXPECT_EQ(undo_list_tail[0], mark);
    remove_empty_undo_group();
    EXPECT_EQ(raw_kind(undo_list_tail[0]), UNDO);
    expect_history_count();
}

TEST_F(UndoTest, BadCallsAreReportedAndTheChangeIsMadeWithoutARecord)
{
    Node end;
    Node voice = make_voice(&end);
    // Read before the bar is allocated, so an equal count later means that the bar was freed and
    // no record kept a node.
    int32_t free_before = freeCount;
    // A run at the very end of a list has no node after it.
    Node bar = newOrlan(BAR, 0);
    insertvc(bar, end);
    removevc_list_with_undo(bar, bar);
    EXPECT_TRUE(reports.contains("Bad call to removevc_list_with_undo!"));
    EXPECT_EQ(next(end), NIL);
    EXPECT_EQ(freeCount, free_before);

    insertvc_list_with_undo(NIL, NIL, voice);
    EXPECT_TRUE(reports.contains("Bad call to insertvc_with_undo!"));
    modifyvc_with_undo(NIL);
    EXPECT_TRUE(reports.contains("Bad call to modifyvc_with_undo!"));

    Node d = newOrlan(NTDATA, 0);
    insertvc_with_undo(d, next(voice));
    EXPECT_TRUE(reports.contains("Call to insertvc_with_undo without permanent nodes! First node"));
    EXPECT_TRUE(reports.contains("NIL search result in find_perm_node(xxx,TRUE)"));
    EXPECT_EQ(next(next(voice)), d);
    modifyvc_with_undo(d);
    EXPECT_TRUE(reports.contains("Temporary node for modifyvc_with_undo"));
    // No group was opened in this test, so a MARK or record here could only come from one of the
    // refused calls.
    EXPECT_FALSE(undo_list_head[0]);
}

TEST_F(UndoTest, PermanentNodesAndNoteAttributes)
{
    Node voice = make_voice(nullptr);
    Node d;
    Node note = make_note(0, &d);
    insertvc_list(note, NIL, next(voice));
    Node cd = newOrlan(CDDATA, 0), param = newOrlan(PARAM, 0), line = newOrlan(LINE, 0);
    rec(line)[11] = 1; // a later piece of a line annotation
    insertvc(cd, d);
    insertvc(param, cd);
    insertvc(line, param);
    // From a NOTE the skip passes NTDATA and stops on CDDATA, the last attribute; the PARAM behind
    // it is not included.
    EXPECT_EQ(skip_note_attributes(note), cd);
    EXPECT_EQ(skip_note_attributes(d), d);
    EXPECT_EQ(find_perm_node(param, true), note);
    // With true the later piece counts as permanent itself; with false the search goes on back to
    // the NOTE.
    EXPECT_EQ(find_perm_node(line, true), line);
    EXPECT_EQ(find_perm_node(line, false), note);
    // Cuts the way back to the NOTE, so the search from cd runs out of nodes.
    set_back(d, NIL);
    EXPECT_EQ(find_perm_node(cd, true), NIL);
    EXPECT_TRUE(reports.contains("NIL search result in find_perm_node(xxx,TRUE)"));
}

TEST_F(UndoTest, CopiesMadeInAPartsViewTakeThatContext)
{
    Node voice = make_voice(nullptr);
    Node a = newOrlan(CLEF, 1), b = newOrlan(BAR, 0), c = newOrlan(KEYSIG, -1);
    insertvc(c, next(voice));
    insertvc(b, next(voice));
    insertvc(a, next(voice));
    current_context = 4;
    start_undo_group(0);
    Node last = copyvc_list_with_undo(a, c, c);
    EXPECT_EQ(raw_kind(last), KEYSIG);
    // Only the copy of a changes context, from 1 to 4; the 0 of b and the -1 of c carry over as
    // they are.
    EXPECT_EQ(raw_context(back(back(last))), 4);
    EXPECT_EQ(raw_context(back(last)), 0);
    EXPECT_EQ(raw_context(last), -1);
    // An empty run copies nothing and returns the place it was given.
    EXPECT_EQ(copyvc_list_with_undo(NIL, NIL, b), b);
    // clear_history_globals does not reset this global.
    current_context = 1;
}

TEST_F(UndoTest, MarksKeepTheInsertionPointAndUndoLeavesNoteModeWithoutOne)
{
    Node voice = make_voice(nullptr);
    Node d;
    Node note = make_note(2, &d);
    insertvc_list(note, NIL, next(voice));
    set_xscrhdx(d, 1200);
    set_xscrhdy(d, -340);
    insertion_point = note;
    start_flashing(note);
    current_context = 2;
    start_undo_group(1);
    // Set back after the MARK is made, so the 2 read below must have been stored in it.
    current_context = 1;
    Node mark = undo_list_head[0];
    // The position comes from the NTDATA behind the insertion point's NOTE.
    EXPECT_EQ(xmark_insx(mark), 1200);
    EXPECT_EQ(xmark_insy(mark), -340);
    EXPECT_EQ(xmark_context(mark), 2u);

    insertvc_with_undo(newOrlan(BAR, 0), d);
    MODE = TEXT_MODE;
    menu_undo_redo(1);
    // With no voice selected and no page start, Undo finds no note to put the insertion point on,
    // so the flashing stops and MODE falls back from TEXT_MODE.
    EXPECT_FALSE(insertion_point);
    EXPECT_FALSE(flashing_node);
    EXPECT_EQ(MODE, MUSIC_MODE);
    EXPECT_TRUE(reports.reports.empty());
}
