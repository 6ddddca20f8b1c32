// Giving notation contexts parts and taking them away: staff order follows
// the order parts are added, a part that alone prints at a bar stays, the
// Score keeps every part, and deleting a context moves the later ones down
// (nodes, names, options, print records and other windows on the piece).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/page_queries.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/notation_contexts.h"
#include "shell/shell_services.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"

namespace {

// Calls the context functions directly on a small piece with one voice per part and reads the
// result from the PRINT nodes in each voice. Context 1 is the Score; a further context has PRINT
// nodes of its own in the same voices, and their staff numbers give its layout. Questions are
// answered by a hook from alert_answer, so a test sets the answer before the call and then checks
// the recorded wording. After each test the piece must also reopen without a message.
int16_t alert_answer = 1; // really_alert: 1 Continue, 2 Cancel
// An empty list is a result too: it shows that a removal was refused before the user was asked.
std::vector<std::string> questions;

// Reads alert_answer at the moment of the question, so one test can cancel first and continue
// later without installing another hook.
AlertAnswer answer_alert(const AlertView &alert)
{
    questions.push_back(alert.text);
    return {alert_answer, false};
}

// Goes by position, not by kind: the third node of a voice is its PRINT only as the builder lays
// it out. Once contexts have been added, use print_of.
Node first_print(int voice) { return next(next(piece_start[voice])); }

// The PRINT of context c in voice v, NIL when it has none.
Node print_of(int voice, int context)
{
    // The first match wins, so when a context has further PRINT nodes later in the voice, this
    // still returns the one nearest the piece start.
    for (Node p = piece_start[voice]; p; p = next(p))
        if (raw_kind(p) == PRINT && raw_context(p) == context)
            return p;
    return NIL;
}

// Counts nodes of every kind, not just PRINT, so a node that the renumbering overlooked shows up
// as a wrong total.
int count_of_context(int context)
{
    int n = 0;
    for (int v = 0; v < voice_count; ++v)
        for (Node p = piece_start[v]; p; p = next(p))
            n += raw_context(p) == context;
    return n;
}

class ContextPartsTest : public PoolTest {
protected:
    // Parts A, B, C (and more), one voice each, on Score staves 0, 1, 2 ...
    // with two bars of quarter notes.
    void build(int parts)
    {
        static const char *const names[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < parts; ++i) {
            VoiceBuilder &v = piece.voice(names[i], i);
            rec(first_print(v.number()))[1] = 1; // the Score's own staff setting
            // Four notes precede the bar line, which makes notes[4] the first note of the second
            // bar; the hidden staff test relies on that index.
            v.note(3).note(3).note(3).note(3).bar().note(3).note(3).note(3).note(3);
        }
        context_count = 1;
        current_context = 1;
        // The names are copied without a terminator, so the zeros written first are what ends
        // them.
        std::memset(ncontext_name, 0, sizeof ncontext_name);
        std::memcpy(ncontext_name[1], "Score", 5);
    }
    // A new empty context, made current.
    int16_t new_empty_context(const char *name)
    {
        // Numbers run on from the last context: after build the first call returns 2, the number
        // the tests pass to print_of.
        int16_t c = ++context_count;
        std::memset(ncontext_name[c], 0, CONTEXT_NAME_SIZE);
        std::memcpy(ncontext_name[c], name, std::strlen(name));
        set_option_word(c, OPT_FIRST_BAR_NUMBER, 1);
        current_context = c;
        // Cleared so that a 1 seen afterwards can only come from adding a part.
        new_context_pending = 0;
        return c;
    }
    void SetUp() override
    {
        PoolTest::SetUp();
        saved_hook = alert_hook;
        alert_hook = answer_alert;
        alert_answer = 1;
        questions.clear();
    }
    void TearDown() override
    {
        // Has to run before the base class takes the piece down.
        expect_reopens_without_message();
        alert_hook = saved_hook;
        current_context = 1;
        PoolTest::TearDown();
    }
    PieceBuilder piece;
    AlertHook saved_hook = nullptr;
};

TEST_F(ContextPartsTest, PartsAddedInTheOrderCABGetStavesInThatOrder)
{
    build(3);
    new_empty_context("Parts");
    // A context without parts has no first voice and answers -10. After the additions the answer
    // is 0, the lowest voice number, although staff 0 belongs to voice 2.
    EXPECT_EQ(first_context_voice(), -10);
    for (const char *part : {"C", "A", "B"})
        ASSERT_EQ(add_part_to_context(part), 1u) << part;
    EXPECT_EQ(new_context_pending, 1) << "the first part makes the context's systems pending";
    EXPECT_EQ(xsstaff(print_of(2, 2)), 0);
    EXPECT_EQ(xsstaff(print_of(0, 2)), 1);
    EXPECT_EQ(xsstaff(print_of(1, 2)), 2);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(xsstaff(print_of(v, 1)), v) << "the Score keeps its staves";
    EXPECT_EQ(first_context_voice(), 0);
}

TEST_F(ContextPartsTest, BracketsOfAnAddedPartFollowThoseAlreadyThere)
{
    build(2);
    // Both Score brackets carry number 1. In the new context B arrives first and keeps 1; A then
    // finds 1 in use and is moved on to 2.
    set_print_bracket(print_of(0, 1), 1);
    set_print_bracket(print_of(1, 1), 1);
    new_empty_context("Brackets");
    ASSERT_EQ(add_part_to_context("B"), 1u);
    ASSERT_EQ(add_part_to_context("A"), 1u);
    EXPECT_EQ(print_bracket(print_of(1, 2)), 1);
    EXPECT_EQ(print_bracket(print_of(0, 2)), 2);
    EXPECT_EQ(xsstaff(print_of(0, 2)), 1);
}

TEST_F(ContextPartsTest, RemovingPartsIsRefusedWhereItWouldLeaveNothingOrTouchTheScore)
{
    build(3);
    // build leaves the Score current, so this call meets the Score refusal.
    EXPECT_EQ(remove_part_from_context("A"), 0u);
    EXPECT_TRUE(reports.contains("You cannot remove parts from the 'Score' notation context."));

    new_empty_context("Solo");
    ASSERT_EQ(add_part_to_context("B"), 1u);
    EXPECT_EQ(part_alone_at_system("B", print_of(1, 2)), 1u);
    EXPECT_EQ(remove_part_from_context("B"), 0u);
    EXPECT_TRUE(reports.contains("This part cannot be removed, because it is the only thing printing at bar 1!"));
    EXPECT_TRUE(print_of(1, 2));
    EXPECT_TRUE(questions.empty()) << "refused before the question";
}

TEST_F(ContextPartsTest, RemovingAPartClosesTheGapInStaffNumbers)
{
    build(3);
    new_empty_context("Trio");
    for (const char *part : {"A", "B", "C"})
        ASSERT_EQ(add_part_to_context(part), 1u);

    // The cancelled run must leave everything in place, so the same context can serve for the
    // confirmed removal below.
    alert_answer = 2; // Cancel
    EXPECT_EQ(remove_part_from_context("A"), 0u);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Completely remove part 'A' from notation context 'Trio'?");
    EXPECT_TRUE(print_of(0, 2));

    alert_answer = 1;
    ASSERT_EQ(remove_part_from_context("A"), 1u);
    EXPECT_FALSE(print_of(0, 2));
    // Staves were 0, 1, 2 for A, B, C. With A's staff 0 gone, B moves from 1 to 0 and C from 2 to
    // 1.
    EXPECT_EQ(xsstaff(print_of(1, 2)), 0);
    EXPECT_EQ(xsstaff(print_of(2, 2)), 1);
    EXPECT_EQ(xsstaff(print_of(0, 1)), 0) << "the Score is untouched";
}

TEST_F(ContextPartsTest, DeletingAMiddleContextMovesTheLaterOnesDown)
{
    build(2);
    // Even contexts get part B and odd ones part A, so neighbours differ and a context that took
    // over the wrong nodes is noticed.
    for (int c = 2; c <= 5; ++c) {
        std::string name = "Ctx" + std::to_string(c);
        new_empty_context(name.c_str());
        ASSERT_EQ(add_part_to_context(c % 2 ? "A" : "B"), 1u);
        // Options and print record are stamped with the context's own number. After context 3 is
        // deleted, slot 3 must hold 4 and slot 4 must hold 5.
        options_struct[c][0] = uint8_t(c);
        std::memset(&print_record[c], c, sizeof print_record[c]);
    }
    // Two other windows on the same piece: one shows context 5, one context 3.
    clear_view_table();
    // The three table entries share this piece state. Entry 0 is the current window and has no
    // ViewState here; its context is the global current_context.
    auto piece_state = std::make_unique<PieceState>();
    piece_state->document_spec = document_spec;
    auto on_five = std::make_unique<ViewState>(), on_three = std::make_unique<ViewState>();
    on_five->current_context = 5;
    on_three->current_context = 3;
    current_view_index = 0;
    view_array[0] = {piece_state.get(), nullptr, 1};
    view_array[1] = {piece_state.get(), on_five.get(), 1};
    view_array[2] = {piece_state.get(), on_three.get(), 1};

    // Taken before the deletion, since the nodes counted under 4 and 5 must be found under 3 and 4
    // afterwards.
    int before4 = count_of_context(4), before5 = count_of_context(5);
    current_context = 3;
    ASSERT_EQ(delete_notation_context(1), 1u);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Are you sure you want to delete the 'Ctx3' notation context?");
    EXPECT_EQ(context_count, 4);
    EXPECT_EQ(current_context, 1);
    EXPECT_EQ(count_of_context(3), before4);
    EXPECT_EQ(count_of_context(4), before5);
    EXPECT_EQ(count_of_context(5), 0);
    EXPECT_TRUE(print_of(1, 3)) << "context 4 showed part B";
    EXPECT_TRUE(print_of(0, 4)) << "context 5 showed part A";
    EXPECT_STREQ(std::string(ncontext_name[3], 4).c_str(), "Ctx4");
    EXPECT_STREQ(std::string(ncontext_name[4], 4).c_str(), "Ctx5");
    EXPECT_EQ(options_struct[3][0], 4);
    EXPECT_EQ(options_struct[4][0], 5);
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&print_record[3])[0], 4);
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&print_record[4])[0], 5);
    EXPECT_EQ(on_five->current_context, 4) << "the window on context 5 still shows it, now numbered 4";
    EXPECT_EQ(on_three->current_context, 1) << "the window on the deleted context shows the Score";
    // The table holds plain pointers into objects owned by this function, so it is emptied while
    // they still exist.
    clear_view_table();

    current_context = 1;
    EXPECT_EQ(delete_notation_context(1), 0u);
    EXPECT_TRUE(reports.contains("You cannot delete the 'Score' notation context."));
}

TEST_F(ContextPartsTest, HiddenStaffSettingsGoExceptAtThePieceStart)
{
    build(2);
    new_empty_context("Hidden");
    ASSERT_EQ(add_part_to_context("A"), 1u);
    ASSERT_EQ(add_part_to_context("B"), 1u);
    // Every voice hidden from the second bar on, and at the very start.
    Node second_bar_a = piece[0].notes[4], second_bar_b = piece[1].notes[4];
    // Staff -1 marks a voice as hidden. Each new PRINT goes directly before the first note of bar
    // two and so governs the voice from there on.
    for (Node note : {second_bar_a, second_bar_b}) {
        Node p = newOrlan(PRINT, current_context);
        set_xsstaff(p, -1);
        insertvc(p, back(note));
    }
    set_xsstaff(print_of(0, 2), -1);
    set_xsstaff(print_of(1, 2), -1);

    remove_all_hidden_staff_nodes();
    // Searching back from bar two now reaches the PRINT at the piece start, which is possible only
    // if the inserted one was removed.
    EXPECT_EQ(findprev_until(PRINT, second_bar_a, 0, 0), print_of(0, 2)) << "the hidden setting went";
    EXPECT_EQ(findprev_until(PRINT, second_bar_b, 0, 0), print_of(1, 2));
    // One visible staff is enough at the start: voice 0 is raised from -1 to 0, and voice 1 stays
    // hidden.
    EXPECT_EQ(xsstaff(print_of(0, 2)), 0) << "the piece starts with a staff";
    EXPECT_EQ(xsstaff(print_of(1, 2)), -1);
}

} // namespace
