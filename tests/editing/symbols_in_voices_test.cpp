// Clefs, bar lines, time signatures with their beaming, and brackets put
// into every voice at a time point through their commands and dialogs, on
// pieces built in code; each command undone.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "editing/all_voices.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "piece_command_fixture.h"
#include "support/alert_answers.h"

namespace {

// Runs the editing commands through a scripted dialog and checks the result on a text picture of
// each voice. shape() writes one voice as letters, shapes() does so for all voices, and undo_to()
// takes back one step and compares with a picture kept from before. A test builds its voices,
// calls whole_page(), places the insertion point or range, and only then runs a command. Nodes
// without a letter, such as PRINT, do not show in the picture, so the bracket test reads its
// fields directly.
enum : int16_t { OK = 1, DELETE = 3, AT_END = 5 };

// The voice as letters: n a note, | a system end, c<code>[s] a clef (s
// small), b a bar, t<n>/<d> a time signature, g<group> a beaming rule.
std::string shape(Node head)
{
    std::string s;
    auto add = [&](const std::string &t) { s += (s.empty() ? "" : " ") + t; };
    for (Node n = head; n; n = next(n)) {
        switch (raw_kind(n)) {
        case NOTE: add("n"); break;
        case BAR: add("b"); break;
        case CLEF: add("c" + std::to_string(xclef(n)) + (xsmallclef(n) ? "s" : "")); break;
        case TIMESIG: add("t" + std::to_string(xbpm(n)) + "/" + std::to_string(xbeat(n))); break;
        case BEAMING: add("g" + std::to_string(xbvalue(n, 0)) + "/" + std::to_string(xsbvalue(n))); break;
        case ENDSYST:
            // The ends that open and close the piece are left out, so a voice of two systems shows
            // a single system mark.
            if (!xstartpiece(n) && !xendpiece(n))
                add("|");
            break;
        default: break;
        }
    }
    return s;
}

class SymbolsInVoices : public PieceCommandTest {
protected:
    std::vector<std::string> shapes()
    {
        std::vector<std::string> s;
        for (int v = 0; v < voice_count; ++v)
            s.push_back(shape(piece_start[v]));
        return s;
    }
    void undo_to(const std::vector<std::string> &before)
    {
        // One step must take back the whole command, in all voices.
        menu_undo_redo(1);
        EXPECT_EQ(shapes(), before);
    }
};

TEST_F(SymbolsInVoices, BarLinesSkipAVoiceHoldingANoteAndAskOnce)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(3).note(3).note(3).note(3);
    piece.voice("B", 1).note(1);
    whole_page();
    range({a.notes[1], a.notes[2]});
    const std::vector<std::string> before = shapes();
    {
        ScriptedAlerts alerts;
        alerts.answer(2); // Cancel
        // Cancel ends the whole command, so the second note is not asked about and nothing needs
        // undoing before the next run.
        run(insert_bar, [](DialogDriver &d) { d.click(OK); });
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].text,
                  "The bar line is not at a timing boundary for all voices; are you sure you want to put it here?");
        EXPECT_EQ(shapes(), before);
    }
    ScriptedAlerts alerts;
    alerts.answer(1); // Continue, once for both notes
    run(insert_bar, [](DialogDriver &d) { d.click(OK); });
    EXPECT_EQ(alerts.shown.size(), 1u);
    // A bar goes before each of the two selected notes of A. B's single note is still sounding at
    // both times, so B gets none.
    EXPECT_EQ(shapes(), (std::vector<std::string>{"n b n b n n", "n"}));
    undo_to(before);
}

TEST_F(SymbolsInVoices, ClefsAreFullSizeAtASystemStartAndCanHoldForTheRest)
{
    struct Case {
        int note;
        bool remainder;
        const char *expect;
    };
    // At note 0 the system's own clef is replaced at full size; at note 1, inside the system, a
    // small clef is put in. With the remainder set, the next system's opening clef becomes bass
    // and the later small treble clef goes, giving c1 n n.
    const Case cases[] = {
        {0, false, "c1 n n | c0 n c0s n"},
        {1, false, "c0 n c1s n | c0 n c0s n"},
        {1, true, "c0 n c1s n | c1 n n"},
    };
    VoiceBuilder &v = piece.voice("A");
    v.clef(TREBLE_CLEF).note(3).note(3).system().clef(TREBLE_CLEF).note(3).clef(TREBLE_CLEF).with([](Node c) {
        set_xsmallclef(c, 1);
    });
    v.note(3);
    whole_page();
    const std::vector<std::string> before = shapes();
    ASSERT_EQ(before[0], "c0 n n | c0 n c0s n");
    for (const Case &c : cases) {
        at(v.notes[size_t(c.note)]);
        run(insert_clef, [&](DialogDriver &d) {
            d.click(10); // the bass clef, code 1
            if (c.remainder)
                d.click(22);
            d.click(OK);
        });
        EXPECT_EQ(shapes()[0], c.expect) << c.note << c.remainder;
        undo_to(before);
    }
}

TEST_F(SymbolsInVoices, TimeSignaturesBringTheirBeamingAndTakeItAway)
{
    struct Case {
        const char *num, *den, *expect;
    };
    // Groups are stored as 8192 to an eighth: 6/8 gets 3 * 8192 = 24576, 5/8 gets 5 * 8192 =
    // 40960, 4/8 gets 2 * 8192 = 16384. There is no undo between cases, so each one must replace
    // the signature and rule before it instead of adding a second pair.
    const Case cases[] = {
        {"6", "8", "t6/8 g24576/8192 n n n n"},
        {"5", "8", "t5/8 g40960/8192 n n n n"},
        {"4", "8", "t4/8 g16384/8192 n n n n"},
    };
    VoiceBuilder &v = piece.voice("A");
    v.note(3).note(3).note(3).note(3);
    whole_page();
    at(v.notes[0]);
    const std::vector<std::string> before = shapes();
    for (const Case &c : cases) {
        run(edit_tsig, [&](DialogDriver &d) { d.type(8, c.num).type(9, c.den).click(OK); });
        EXPECT_EQ(shapes()[0], c.expect);
    }
    // Delete takes the time signature and its beaming rule.
    run(edit_tsig, [](DialogDriver &d) { d.click(DELETE); });
    EXPECT_EQ(shapes(), before);
    // Only the deletion is taken back, so the last case's 4/8 returns, not the empty start.
    undo_to({"t4/8 g16384/8192 n n n n"});
}

// Stem > Beaming Rule... opens on the rule in force at the insertion point,
// in eighths: at the note it stands before, at a later one and at one of
// the next system (the default rule where there is none). OK without a
// change keeps that rule.
TEST_F(SymbolsInVoices, TheBeamingRuleDialogOpensOnTheRuleInForce)
{
    enum : int16_t { FIRST_GROUP = 9, SUB_BEAM = 14 };
    auto rule_values = [](Node rule) {
        std::vector<int32_t> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(xbvalue(rule, i));
        values.push_back(xsbvalue(rule));
        return values;
    };
    VoiceBuilder &v = piece.voice("A");
    v.note(4).note(4).note(4).note(4).note(4).note(4).note(4).note(4).system().note(4).note(4);
    whole_page();
    at(v.notes[0]);
    // No rule yet: the default one, groups of two eighths with sub-beams of one.
    run(edit_beaming, [](DialogDriver &d) {
        // This check runs before the typing, so it sees what the dialog opened with.
        d.then([] {
             EXPECT_EQ(DialogDriver::text(FIRST_GROUP), "2");
             EXPECT_EQ(DialogDriver::text(SUB_BEAM), "1");
         })
            .type(FIRST_GROUP, "3")
            .type(FIRST_GROUP + 1, "1")
            .type(SUB_BEAM, "0")
            .click(OK);
    });
    // The typed 3, 1 and 0 are eighths, stored times 8192; the last two groups are 0.
    const std::vector<int32_t> rule{3 * 8192, 8192, 0, 0, 0};
    ASSERT_EQ(shapes()[0], "g24576/0 n n n n n n n n | n n");
    ASSERT_EQ(rule_values(back(v.notes[0])), rule);
    // Notes 0 to 7 are in the first system, so note 9 is the second note of the next one and the
    // rule must carry over the break.
    const struct {
        Node note;
        const char *where;
    } rows[] = {{v.notes[0], "at the rule's note"}, {v.notes[4], "at a later note"}, {v.notes[9], "in the next system"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.where);
        at(row.note);
        run(edit_beaming, [](DialogDriver &d) {
            d.then([] {
                 EXPECT_EQ(DialogDriver::text(FIRST_GROUP), "3");
                 EXPECT_EQ(DialogDriver::text(FIRST_GROUP + 1), "1");
                 EXPECT_EQ(DialogDriver::text(FIRST_GROUP + 2), "0");
                 EXPECT_EQ(DialogDriver::text(SUB_BEAM), "0");
             }).click(OK);
        });
        // The number of BEAMING nodes is not checked, only that each one in the voice has the same
        // values.
        for (Node n = piece_start[0]; n; n = next(n)) {
            if (kind(n) == BEAMING) {
                EXPECT_EQ(rule_values(n), rule) << "OK without a change keeps the rule";
            }
        }
    }
}

TEST_F(SymbolsInVoices, AtEndOfSystemGoesBeforeTheClosingEndWithoutAQuestion)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(3).note(3).system().note(2);
    piece.voice("B", 1).note(1).system().note(2);
    whole_page();
    at(a.notes[1]); // no timing boundary for B
    const std::vector<std::string> before = shapes();
    {
        ScriptedAlerts none;
        // Only the numerator is typed; the 4 below it is what the dialog offers. The end of the
        // system is a boundary for both voices, so no question is asked.
        run(edit_tsig, [](DialogDriver &d) { d.type(8, "3").click(AT_END).click(OK); });
        EXPECT_TRUE(none.shown.empty());
    }
    EXPECT_EQ(shapes(), (std::vector<std::string>{"n n t3/4 g16384/8192 | n", "n t3/4 g16384/8192 | n"}));
    undo_to(before);
}

TEST_F(SymbolsInVoices, DeleteAtEndOfSystemRemovesTheClosingBarsOnly)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(3).bar().note(3).bar().system().note(2);
    VoiceBuilder &b = piece.voice("B", 1);
    b.note(3).bar().note(3).bar().system().note(2);
    whole_page();
    at(a.notes[0]); // no bar line before it: Delete is offered only at the end
    const std::vector<std::string> before = shapes();
    // Starts false, so the check after the run also fails if the script never reached its second
    // step.
    bool delete_offered = false;
    run(insert_bar, [&](DialogDriver &d) {
        // The end-of-system choice must come before Delete, which is disabled until then and acts
        // without an OK.
        d.then([&] { EXPECT_FALSE(DialogDriver::item(DELETE)->isEnabled()); })
            .click(AT_END)
            .then([&] { delete_offered = DialogDriver::item(DELETE)->isEnabled(); })
            .click(DELETE);
    });
    EXPECT_TRUE(delete_offered);
    EXPECT_EQ(shapes(), (std::vector<std::string>{"n b n | n", "n b n | n"}));
    undo_to(before);
}

TEST_F(SymbolsInVoices, BracketsGoToTheSystemAndOptionallyTheFollowingOnes)
{
    VoiceBuilder &v = piece.voice("A");
    v.note(3).system().note(3).system().note(3);
    whole_page();
    std::vector<Node> starts;
    // Each ENDSYST but the closing one begins a system, so three systems give three starts.
    for (Node n = v.head(); n; n = next(n))
        if (raw_kind(n) == ENDSYST && !xendpiece(n))
            starts.push_back(n);
    ASSERT_EQ(starts.size(), 3u);
    Node print = findnext(PRINT, v.head());
    auto brackets = [&] {
        // The first system's bracket is kept in the PRINT, the others in the ENDSYST that opens
        // their system, so starts[0] is not read.
        return std::vector<int>{int(xfirst_bracket(print)), int(xbracket(starts[1])), int(xbracket(starts[2]))};
    };
    at(v.notes[1]);
    run(insert_bracket, [](DialogDriver &d) { d.click(10).click(OK); });
    EXPECT_EQ(brackets(), (std::vector<int>{0, 2, 0}));
    menu_undo_redo(1);
    EXPECT_EQ(brackets(), (std::vector<int>{0, 0, 0}));

    at(v.notes[0]);
    // Item 11 extends the choice to the following systems; from the first note that covers all
    // three.
    run(insert_bracket, [](DialogDriver &d) { d.click(10).click(11).click(OK); });
    EXPECT_EQ(brackets(), (std::vector<int>{2, 2, 2}));
}

} // namespace
