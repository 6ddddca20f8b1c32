// The Symbol menu through do_menu_item on two voices built in code: each
// symbol item puts its symbol in every voice and one Undo takes it away;
// Parameters... asks before a change mid-chord or mid-system, and Cancel
// ends the command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/window_fixture.h"
#include "toolbox/events.h"

namespace {

enum : int16_t { OK = 1, ALL_STAVES = 7 };

// Answers the questions in turn (1 Continue, 2 Cancel) and keeps their
// texts; reports still go to the test's capture.
struct Questions {
    explicit Questions(std::vector<int16_t> to_give) : saved(alert_hook)
    {
        answers = std::move(to_give);
        asked.clear();
        alert_hook = [](const AlertView &alert) {
            asked.push_back(alert.text);
            const int16_t button = answers.empty() ? 2 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return AlertAnswer{button, false};
        };
    }
    ~Questions() { alert_hook = saved; }
    Questions(const Questions &) = delete;
    Questions &operator=(const Questions &) = delete;
    AlertHook saved;
    static inline std::vector<int16_t> answers;
    static inline std::vector<std::string> asked;
};

class SymbolMenu : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(open_window({"A", "B"}, "symbols.vrn"));
        refill_param_table();
    }
    void TearDown() override
    {
        insertion_point = NIL;
        group_selected = 0;
        WindowTest::TearDown();
    }
    // Two voices of two quarters on one page, the second quarter of the
    // first voice the insertion point.
    void two_voices()
    {
        new_piece();
        VoiceBuilder &a = piece->voice("A");
        a.note(3, 35).note(3, 36);
        VoiceBuilder &b = piece->voice("B", 1);
        b.note(3, 28).note(3, 28);
        for (int v = 0; v < voice_count; ++v) {
            page_start[v] = piece_start[v];
            set_xendpage((*piece)[v].end(), 1);
            for (Node n : (*piece)[v].notes)
                set_xscrhdx(ensure_ntdata(n), 100);
        }
        at_second_note();
    }
    // Undo puts back copies of the nodes it restores: the insertion point
    // is found again, the second note of the first voice.
    static void at_second_note()
    {
        int seen = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            if (raw_kind(n) == NOTE && seen++ == 1) {
                insertion_point = n;
                return;
            }
    }
    static int count_of(int kind, int voice)
    {
        int count = 0;
        for (Node n = piece_start[voice]; n; n = next(n))
            count += raw_kind(n) == kind;
        return count;
    }
};

TEST_F(SymbolMenu, EachSymbolGoesInEveryVoiceAndOneUndoTakesItAway)
{
    two_voices();
    // What the item placed in a voice: nodes of its kind, or for the
    // bracket the one the voice's first system keeps.
    auto nodes_of = [](int kind) { return [kind](int voice) { return count_of(kind, voice); }; };
    auto bracket = [](int voice) { return int(xfirst_bracket(findnext(PRINT, piece_start[voice]))); };
    const struct {
        int16_t item;
        std::function<void(DialogDriver &)> answer;
        std::function<int(int)> placed;
        size_t asked = 0; // questions, each answered Continue
    } cases[] = {
        {symbol_item::CLEF, [](DialogDriver &d) { d.click(ALL_STAVES).click(OK); }, nodes_of(CLEF)},
        // OK, then Continue past the question about the staves' keys.
        {symbol_item::KEY_SIGNATURE, [](DialogDriver &d) { d.type(9, "2").click(ALL_STAVES).click(OK); },
         nodes_of(KEYSIG), 1},
        {symbol_item::TIME_SIGNATURE, [](DialogDriver &d) { d.type(8, "3").click(ALL_STAVES).click(OK); },
         nodes_of(TIMESIG)},
        {symbol_item::BAR_LINE, [](DialogDriver &d) { d.click(ALL_STAVES).click(OK); }, nodes_of(BAR)},
        {symbol_item::SYSTEM_BRACKET, [](DialogDriver &d) { d.click(8).click(ALL_STAVES).click(OK); }, bracket},
    };
    for (const auto &c : cases) {
        at_second_note();
        const int before_a = c.placed(0), before_b = c.placed(1);
        questions.clear();
        {
            DialogDriver d;
            c.answer(d);
            do_menu_item(SYMBOL_MENU, c.item, LOOP_MODE);
            EXPECT_EQ(d.pending(), 0u) << c.item;
        }
        EXPECT_EQ(questions.size(), c.asked) << c.item;
        EXPECT_GT(c.placed(0), before_a) << "item " << c.item;
        EXPECT_GT(c.placed(1), before_b) << "item " << c.item;
        menu_undo_redo(1);
        EXPECT_EQ(c.placed(0), before_a) << "item " << c.item << " undone";
        EXPECT_EQ(c.placed(1), before_b) << "item " << c.item << " undone";
    }
}

TEST_F(SymbolMenu, ParametersAsksOffAChordStartOrASystemStart)
{
    const std::string mid_chord = "You do not have the first note in the chord selected; are you sure you want a "
                                  "Parameter change in the middle of a chord?  (See the manual for more information.)";
    const std::string mid_system = "You do not have the first note on the system selected; are you sure you want a "
                                   "Parameter change in the middle of a system?  (See the manual for more "
                                   "information.)";
    VoiceBuilder &v = new_piece().voice();
    v.note(3).chord(3, 2).note(3);
    page_start[0] = piece_start[0];
    const Node chord_start = v.notes[0], in_chord = v.notes[1], later = v.notes[2];
    const struct {
        Node at;
        std::vector<int16_t> answers; // 1 Continue, 2 Cancel
        std::vector<std::string> asked;
        bool opened;
    } cases[] = {
        {chord_start, {}, {}, true},
        {in_chord, {2}, {mid_chord}, false},
        {in_chord, {1}, {mid_chord}, true},
        {later, {2}, {mid_system}, false},
        {later, {1}, {mid_system}, true},
    };
    for (const auto &c : cases) {
        insertion_point = c.at;
        Questions questions(c.answers);
        bool opened = false;
        DialogDriver d;
        if (c.opened)
            d.then([&] { opened = DialogDriver::front() != nullptr; }).click(2); // Quit
        do_menu_item(SYMBOL_MENU, symbol_item::PARAMETERS, LOOP_MODE);
        EXPECT_EQ(Questions::asked, c.asked);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(d.pending(), 0u);
    }
}

} // namespace
