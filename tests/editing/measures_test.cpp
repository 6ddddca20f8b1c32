// Measures of rests inserted (Insert Measures and the first measures of a
// new piece) and whole measures deleted, through their dialogs on pieces
// built in code; each command undone in one step.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "editing/measures.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "piece_command_fixture.h"
#include "support/alert_answers.h"

namespace {

// Exercises the measure insertion and deletion commands end to end. A test builds voices in code,
// sets the insertion point on a note, queues answers for the alerts it expects, and runs the
// command with a callback that fills in the dialog by the item numbers below. The result is read
// back by walking the node lists into short strings, which are compared along with page counts,
// alert texts and what undo restores. Much of the state is global (voice count, page starts,
// remembered dialog answers), so the fixture resets part of it before each test.
enum : int16_t { OK = 1, CANCEL = 2, END_OF_SYSTEM = 5, CURRENT_STAFF = 6, MEASURES = 9 };
enum : int16_t { BEATS = 11, BEAT_VALUE = 12, PER_SYSTEM = 14, PER_PAGE = 16, PART_NAME = 19, GRAND_STAFF = 22 };
enum : int16_t { NEW_SYSTEMS = 19 };

// The voice as letters: n<value> a note, r<value>[.] a rest, b a bar, | a
// system end, P a page end.
std::string shape(Node head)
{
    // Pieces are joined by single spaces with none in front, so an expected string must match to
    // the character. An empty voice gives an empty string.
    std::string s;
    auto add = [&](const std::string &t) { s += (s.empty() ? "" : " ") + t; };
    for (Node n = head; n; n = next(n)) {
        switch (raw_kind(n)) {
        // The value is a logarithm: 1 is a whole note, 2 a half, 3 a quarter. A dotted half rest
        // thus reads "r2."; a double dot would still show as one point.
        case NOTE:
            add((xrest(n) ? "r" : "n") + std::to_string(xlgval(n)) + (xdots(n) ? "." : ""));
            break;
        case BAR: add("b"); break;
        case ENDSYST:
            // The system ends that mark the start and the end of the piece are left out, so a mark
            // appears just where one system or page gives way to another. Expected strings
            // therefore never end in P or |.
            if (!xstartpiece(n) && !xendpiece(n))
                add(xendpage(n) ? "P" : "|");
            break;
        // Time signatures, text and layout nodes fall through here, so a matching shape says
        // nothing about them; tests that care check those nodes themselves.
        default: break;
        }
    }
    return s;
}

// What a measures dialog shows as it opens.
struct Shown {
    std::string measures, beats, value, per_system, per_page, name;
    bool grand;
    // Comparing all fields at once lets a test state a whole dialog as one expected value, and the
    // printer below makes a mismatch readable in the test output.
    bool operator==(const Shown &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Shown &s)
    {
        return out << s.measures << " measures of " << s.beats << "/" << s.value << ", " << s.per_system
                   << " a system, " << s.per_page << " a page, \"" << s.name << "\" on "
                   << (s.grand ? "a grand staff" : "one staff");
    }
};

// Adds to the command fixture the steps that several tests share: reading all voices back, running
// the insertion as one undo step, and setting up and running the new-piece form of the dialog.
class Measures : public PieceCommandTest {
protected:
    void SetUp() override
    {
        PieceCommandTest::SetUp();
        // The two request globals hold the answers given last and feed the next dialog. Without
        // this reset the defaults a test sees would depend on which test ran before it.
        measure_request = MeasureRequest{};
        delete_request = DeleteRequest{};
        page_count = 1;
    }
    // Reads the global voice count and voice starts afresh at each call, so it follows a command,
    // an undo or a redo that changes them.
    std::vector<std::string> shapes()
    {
        std::vector<std::string> s;
        for (int v = 0; v < voice_count; ++v)
            s.push_back(shape(piece_start[v]));
        return s;
    }
    // Opens the undo group itself, so that one undo takes back the whole insertion. The deletion
    // command is passed to the dialog runner directly, and its tests open the group on their own.
    static void insert()
    {
        char name[17] = {};
        start_undo_group(0);
        insert_measures(NIL, 0, name);
    }
    // A new piece's two unnamed parts on one page, and the 4/4 time
    // signature New offers its dialog (the caller destroys it).
    static Node new_piece_parts()
    {
        voice_count = 2;
        for (int16_t v = 0; v < 2; ++v)
            new_unnamed_part(v, 1);
        page_count = 1;
        Node time = newOrlan(TIMESIG, 0);
        set_xbpm(time, 4);
        set_xbeat(time, 4);
        return time;
    }
    // New's dialog for a piece of two unnamed parts, every alert answered
    // Continue; the alerts' texts.
    static std::vector<std::string> new_piece_alerts(const std::function<void(DialogDriver &)> &answer)
    {
        Node time = new_piece_parts();
        char name[17] = {};
        ScriptedAlerts alerts;
        alerts.answer(2); // Continue
        run([&] { EXPECT_EQ(insert_measures(time, 1, name), 1); }, answer);
        destroyOrlan(time);
        std::vector<std::string> texts;
        for (const ShownAlert &a : alerts.shown)
            texts.push_back(a.text);
        return texts;
    }
};

TEST_F(Measures, OneMeasureOfRestsFollowsTheTimeSignature)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    struct Case {
        int16_t beats, value;
        std::vector<std::pair<int, int>> rests; // value, dots
    };
    // The rests must add up to the measure: 7/8 gives two dotted quarters and an eighth, 3/8 + 3/8
    // + 1/8. Equal lengths may be split differently by meter: 6/8 is two dotted quarters, while
    // 12/16 is a half and a quarter.
    const Case cases[] = {
        {4, 4, {{1, 0}}},         {3, 4, {{2, 1}}}, {6, 8, {{3, 1}, {3, 1}}}, {5, 4, {{1, 0}, {3, 0}}},
        {3, 8, {{3, 1}}},         {2, 2, {{1, 0}}}, {7, 8, {{3, 1}, {3, 1}, {4, 0}}},
        {12, 16, {{2, 0}, {3, 0}}},
    };
    for (const Case &c : cases) {
        MeasureRest rests[16];
        const int n = make_measure_rests(c.beats, c.value, rests);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i)
            got.emplace_back(rests[i].lgval, rests[i].dots);
        EXPECT_EQ(got, c.rests) << c.beats << "/" << c.value;
    }
    ScriptedAlerts alerts;
    alerts.answer(2); // Continue
    MeasureRest rests[16];
    // A refusal is reported both ways, by a count of 0 and by one alert, so a caller can stop
    // without looking at the array.
    EXPECT_EQ(make_measure_rests(4, 6, rests), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "Insert measures: beat value must be a power of two");
    // 64 is the shortest beat a measure of rests is made of; 128 is refused.
    EXPECT_EQ(make_measure_rests(1, 64, rests), 1);
    // Value 1 is a whole note and each step halves it, so 7 stands for 1/64, since 2 to the 6th is
    // 64.
    EXPECT_EQ(rests[0].lgval, 7);
    alerts.answer(2);
    EXPECT_EQ(make_measure_rests(1, 128, rests), 0);
    // The alert record keeps growing within the test, which is why the second refusal is looked up
    // at index 1.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].text, "Insert measures: beat value must be a power of two");
}

TEST_F(Measures, ANewPieceGetsItsMeasuresSystemsAndPagesAndPartName)
{
    struct Case {
        const char *measures, *beats, *value, *per_system, *per_page;
        bool grand;
        const char *expect;
        int voices, pages;
    };
    // In the second case 5 measures at 2 a system make systems of 2, 2 and 1. Two systems fill a
    // page, so a system end follows measure 2, a page end follows measure 4, and measure 5 stands
    // alone on page 2.
    const Case cases[] = {
        {"8", "3", "4", "4", "1", true, "r2. b r2. b r2. b r2. b P r2. b r2. b r2. b r2. b", 2, 2},
        {"5", "4", "4", "2", "2", false, "r1 b r1 b | r1 b r1 b P r1 b", 1, 2},
        {"3", "6", "8", "3", "4", true, "r3. r3. b r3. r3. b r3. r3. b", 2, 1},
    };
    for (const Case &c : cases) {
        PieceBuilder fresh;
        Node time = new_piece_parts();
        char name[17] = {};
        run([&] { EXPECT_EQ(insert_measures(time, 1, name), 1); },
            [&](DialogDriver &d) {
                d.type(MEASURES, c.measures).type(BEATS, c.beats).type(BEAT_VALUE, c.value);
                d.type(PER_SYSTEM, c.per_system).type(PER_PAGE, c.per_page).type(PART_NAME, "Flute");
                // Item 21 is the single-staff choice, the counterpart of the grand staff button.
                // It leaves one of the two parts that were set up, hence one voice in that case
                // and two on a grand staff.
                d.click(c.grand ? GRAND_STAFF : 21).click(OK);
            });
        // A wrong count stops the test here, before the loops below use it to walk the voice
        // starts.
        ASSERT_EQ(voice_count, c.voices) << c.expect;
        for (int v = 0; v < voice_count; ++v)
            EXPECT_EQ(shape(piece_start[v]), c.expect) << v;
        EXPECT_EQ(page_count, c.pages) << c.expect;
        // No staff of a new piece stands in a bracket; a grand staff is
        // braced from its upper staff.
        for (int v = 0; v < voice_count; ++v) {
            // The staff's print node is expected as the second node after the voice's head. Its
            // kind is asserted first because the bracket and brace fields read next belong to that
            // kind of node.
            Node print = next(next(piece_start[v]));
            ASSERT_EQ(raw_kind(print), PRINT);
            EXPECT_EQ(int(xfirst_bracket(print)), 2) << c.expect << " voice " << v;
            EXPECT_EQ(int(xfirst_brace(print)), c.grand && v == 0 ? 1 : 0) << c.expect << " voice " << v;
        }
        EXPECT_STREQ(name, "Flute");
        // The time signature was handed over as 4/4, so this shows that the command writes the
        // beats typed in the dialog back into the caller's node.
        EXPECT_EQ(xbpm(time), std::stoi(c.beats));
        destroyOrlan(time);
    }
}

// The New Piece dialog opens with every answer given to it last (at first
// one measure of 4/4 on a grand staff), though New offers it a 4/4 time
// signature each time; Insert Measures offers the meter in force at the
// note, and its Cancel leaves the last answers as they were.
TEST_F(Measures, TheNewPieceDialogOpensWithTheLastAnswers)
{
    auto shown = [] {
        auto *grand = qobject_cast<QAbstractButton *>(DialogDriver::item(GRAND_STAFF));
        return Shown{DialogDriver::text(MEASURES),   DialogDriver::text(BEATS),    DialogDriver::text(BEAT_VALUE),
                     DialogDriver::text(PER_SYSTEM), DialogDriver::text(PER_PAGE), DialogDriver::text(PART_NAME),
                     grand && grand->isChecked()};
    };
    // Returns what the dialog showed on opening, not what was typed. The command's result is
    // ignored because one use of this helper cancels the dialog.
    auto new_piece = [&](const std::function<void(DialogDriver &)> &answer) {
        PieceBuilder fresh;
        Node time = new_piece_parts();
        char name[17] = {};
        Shown seen;
        run([&] { insert_measures(time, 1, name); },
            [&](DialogDriver &d) {
                // Queued ahead of the caller's steps, so the fields are read before any of them is
                // typed over.
                d.then([&] { seen = shown(); });
                answer(d);
            });
        destroyOrlan(time);
        return seen;
    };
    // The first opening must show the defaults; the values typed here are what the last check of
    // this test expects to find again.
    EXPECT_EQ(new_piece([](DialogDriver &d) {
                  d.type(MEASURES, "17").type(BEATS, "3").type(BEAT_VALUE, "8").type(PER_SYSTEM, "5");
                  d.type(PER_PAGE, "2").type(PART_NAME, "Flute").click(21).click(OK);
              }),
              (Shown{"1", "4", "4", "4", "6", "", true}));
    EXPECT_EQ(voice_count, 1) << "Single Staff";

    VoiceBuilder &a = piece.voice("A");
    a.time(6, 8).note(3).note(3).bar();
    whole_page();
    at(a.notes[0]);
    Shown inserting;
    char unused[17] = {};
    // Passing the time signature found by searching back from the note is what makes the dialog
    // offer 6/8 instead of the remembered 3/8.
    run([&] { insert_measures(findprev_until(TIMESIG, a.notes[0], 0, 0), 0, unused); },
        [&](DialogDriver &d) { d.then([&] { inserting = shown(); }).click(CANCEL); });
    EXPECT_EQ(inserting.beats + "/" + inserting.value, "6/8") << "the meter in force at the note";

    // Still 3/8 and 17 measures: neither the cancelled insertion in 6/8 nor the 4/4 signature that
    // every new piece brings along has replaced the accepted answers.
    EXPECT_EQ(new_piece([](DialogDriver &d) { d.click(CANCEL); }), (Shown{"17", "3", "8", "5", "2", "Flute", false}));
}

TEST_F(Measures, ABeatValueThatIsNoPowerOfTwoKeepsTheDialogOpen)
{
    EXPECT_EQ(new_piece_alerts([](DialogDriver &d) {
                  // After the refusal just the beat value is typed again, so the 1 measure and 3
                  // beats must have survived in the open dialog. The result is 3/8, one dotted
                  // quarter rest.
                  d.type(MEASURES, "1").type(BEATS, "3").type(BEAT_VALUE, "6").click(OK);
                  d.type(BEAT_VALUE, "8").click(OK);
              }),
              std::vector<std::string>{"The beat value must be a power of two (2, 4, 8, 16)."});
    EXPECT_EQ(shape(piece_start[0]), "r3. b");
}

// One past the end of each field's range is refused by the field's name,
// and the dialog stays open for a good value.
TEST_F(Measures, ANewPiecesFieldsRefuseTheFirstValuePastTheirRange)
{
    // 128 is itself a power of two, so that row can be refused by the range alone and not by the
    // power-of-two rule.
    const struct {
        int16_t item;
        const char *value, *message;
    } cases[] = {
        {MEASURES, "0", "Illegal number of measures; please use an integer between 1 and 900."},
        {MEASURES, "901", "Illegal number of measures; please use an integer between 1 and 900."},
        {BEATS, "101", "Illegal number of beats per measure; please use an integer between 1 and 100."},
        {BEAT_VALUE, "128", "Illegal beat value; please use an integer between 1 and 64."},
        {PER_SYSTEM, "901", "Illegal measures per system; please use an integer between 1 and 900."},
        {PER_PAGE, "65", "Illegal systems per page; please use an integer between 1 and 64."},
    };
    const std::pair<int16_t, const char *> good[] = {
        {MEASURES, "1"}, {BEATS, "4"}, {BEAT_VALUE, "4"}, {PER_SYSTEM, "1"}, {PER_PAGE, "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        PieceBuilder fresh;
        EXPECT_EQ(new_piece_alerts([&](DialogDriver &d) {
                      // The first pass fills each field with a good value except the one under
                      // test, and the second pass corrects that one field. A single expected
                      // message then shows that nothing else was refused, and the finished measure
                      // "r1 b" that the correction was taken.
                      for (const auto &[item, value] : good)
                          d.type(item, item == c.item ? c.value : value);
                      d.click(OK);
                      for (const auto &[item, value] : good)
                          if (item == c.item)
                              d.type(item, value);
                      d.click(OK);
                  }),
                  std::vector<std::string>{c.message});
        EXPECT_EQ(shape(piece_start[0]), "r1 b");
    }
}

TEST_F(Measures, InsertGoesBeforeTheNoteOrAtTheEndOfTheSystem)
{
    VoiceBuilder &a = piece.voice("A");
    a.time(4, 4).note(1).bar().note(1).bar().system().note(1).bar();
    VoiceBuilder &b = piece.voice("B", 1);
    b.time(4, 4).note(1).bar().note(1).bar().system().note(1).bar();
    whole_page();
    const std::vector<std::string> before = shapes();
    struct Case {
        bool at_end;
        const char *expect;
    };
    // The selected note begins the second measure. Two measures of rests go in front of it, or,
    // with the end of the system chosen, after its bar but still before the system end, so the
    // next system is untouched.
    const Case cases[] = {
        {false, "n1 b r1 b r1 b n1 b | n1 b"},
        {true, "n1 b n1 b r1 b r1 b | n1 b"},
    };
    for (const Case &c : cases) {
        at(a.notes[1]);
        run(insert, [&](DialogDriver &d) {
            d.type(MEASURES, "2");
            if (c.at_end)
                d.click(END_OF_SYSTEM);
            d.click(OK);
        });
        // Both voices must change alike, because no staff choice is made in the dialog and the
        // insertion then covers all staves.
        EXPECT_EQ(shapes(), (std::vector<std::string>{c.expect, c.expect}));
        // Besides checking undo, this puts the piece back as it was built, which the next case
        // relies on.
        menu_undo_redo(1);
        EXPECT_EQ(shapes(), before);
    }
}

TEST_F(Measures, InsertAsksAboutOneStaffAndAboutAMeasureNotAtItsStart)
{
    VoiceBuilder &a = piece.voice("A");
    a.time(4, 4).note(2).note(2).bar().note(1).bar();
    piece.voice("B", 1).time(4, 4).note(1).bar().note(1).bar();
    whole_page();
    const std::vector<std::string> before = shapes();
    {
        // This note opens the second measure, so the question about the measure's first note does
        // not arise and just the one-staff question is answered.
        at(a.notes[2]);
        ScriptedAlerts alerts;
        alerts.answer(2); // Cancel
        run(insert, [](DialogDriver &d) { d.click(CURRENT_STAFF).click(OK); });
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].text,
                  "Are you sure you want to insert measures on one staff only?  If you want voices to start and stop "
                  "printing, you should use the Parts and Voices... menu option instead.");
        EXPECT_EQ(shapes(), before);
    }
    {
        // The second half note stands in mid-measure, so both questions come, in this order. Once
        // confirmed, the rest and its bar go directly before the note: "n2 b" at the end of the
        // measure is left behind the new bar, and voice B keeps its shape.
        at(a.notes[1]);
        ScriptedAlerts alerts;
        alerts.answer(1).answer(1); // one staff, then not the measure's first note
        run(insert, [](DialogDriver &d) { d.click(CURRENT_STAFF).click(OK); });
        ASSERT_EQ(alerts.shown.size(), 2u);
        EXPECT_EQ(alerts.shown[1].text,
                  "You do not have the first note in the measure selected.  Are you sure you want to insert measures "
                  "here?");
        EXPECT_EQ(shapes(), (std::vector<std::string>{"n2 r1 b n2 b n1 b", before[1]}));
    }
}

TEST_F(Measures, DeleteRemovesWholeMeasuresOrRefusesBeforeAnythingGoes)
{
    struct Case {
        int note;
        const char *count;
        const char *message; // nullptr: deleted
        std::vector<std::string> expect;
    };
    VoiceBuilder &a = piece.voice("A");
    a.note(1).bar().note(1).bar().note(1).bar();
    VoiceBuilder &b = piece.voice("B", 1);
    b.note(1).bar().note(1).bar().note(1).bar();
    whole_page();
    const std::vector<std::string> before = shapes();
    // With three measures in the piece, two remain from note 1: a count of 2 fits and 3 does not.
    // From note 0 a count of 3 would fit, but it would empty the piece, so it is refused with a
    // message of its own.
    const Case cases[] = {
        {1, "1", nullptr, {"n1 b n1 b", "n1 b n1 b"}},
        {0, "2", nullptr, {"n1 b", "n1 b"}},
        {1, "5", "There are only 2 measures until the end of the piece.", before},
        // The last count that fits and the first that does not.
        {1, "2", nullptr, {"n1 b", "n1 b"}},
        {1, "3", "There are only 2 measures until the end of the piece.", before},
        {0, "3", "You cannot delete all the measures in the piece!", before},
    };
    for (const Case &c : cases) {
        at(a.notes[size_t(c.note)]);
        ScriptedAlerts alerts;
        if (c.message)
            alerts.answer(2); // Continue
        start_undo_group(0);
        run(do_delete_measures, [&](DialogDriver &d) { d.type(MEASURES, c.count).click(OK); });
        EXPECT_EQ(shapes(), c.expect) << c.count;
        // A refusal has changed nothing, so undo is tried just after a real deletion, which also
        // restores the three measures for the next case.
        if (c.message) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_EQ(alerts.shown[0].text, c.message);
        } else {
            menu_undo_redo(1);
            EXPECT_EQ(shapes(), before);
        }
    }
}

// Nine measures go at once; from ten on, the user is asked first.
TEST_F(Measures, DeletingTenMeasuresOrMoreAsksFirst)
{
    // Of twelve measures, deleting 9 leaves 3 without a question. Deleting 10 leaves all 12 when
    // cancelled and 2 when confirmed.
    const struct {
        const char *count;
        int16_t answer; // 0: no question; 1 Continue, 2 Cancel
        int left;
    } cases[] = {{"9", 0, 3}, {"10", 2, 12}, {"10", 1, 2}};
    VoiceBuilder &a = piece.voice("A");
    for (int m = 0; m < 12; ++m)
        a.note(1).bar();
    whole_page();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " answered " << c.answer);
        at(a.notes[0]);
        ScriptedAlerts alerts;
        if (c.answer)
            alerts.answer(c.answer);
        start_undo_group(0);
        run(do_delete_measures, [&](DialogDriver &d) { d.type(MEASURES, c.count).click(OK); });
        // This local string hides the function of the same name inside the loop, so the voices are
        // read through the plural helper below.
        std::string shape;
        for (int m = 0; m < c.left; ++m)
            shape += m ? " n1 b" : "n1 b";
        EXPECT_EQ(shapes(), std::vector<std::string>{shape});
        ASSERT_EQ(alerts.shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(alerts.shown[0].text, "Are you sure you want to delete 10 measures?");
        }
        // The cancelled case deleted nothing, so there is no step to take back; the other two are
        // undone to give the next case its twelve measures.
        if (c.left != 12)
            menu_undo_redo(1);
    }
}

TEST_F(Measures, DeleteRefusesAVoiceWhoseNoteCrossesTheEnd)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(1).bar().note(1).bar().note(1).bar();
    VoiceBuilder &b = piece.voice("B", 1);
    // Voice B's second measure is a dotted whole and a half. Counted in whole notes, the deletion
    // runs from 1 to 2, while the dotted note lasts from 1 to 2.5 and so crosses the end.
    b.note(1).bar().note(1).dots(1).note(2).bar();
    whole_page();
    const std::vector<std::string> before = shapes();
    at(a.notes[1]);
    ScriptedAlerts alerts;
    alerts.answer(2); // Continue
    run(do_delete_measures, [](DialogDriver &d) { d.type(MEASURES, "1").click(OK); });
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "The end of this deletion is in the middle of a note on voice 'B'!");
    // Voice A could have lost its measure cleanly, so its unchanged shape shows that all voices
    // are checked before any is cut.
    EXPECT_EQ(shapes(), before) << "no voice loses anything";
}

TEST_F(Measures, DeleteAcrossAPageEndLowersThePageCount)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(1).bar().note(1).bar().page().note(1).bar();
    whole_page();
    // Set by hand to agree with the page end built into the voice, since the fixture starts each
    // test with one page.
    page_count = 2;
    at(a.notes[1]);
    start_undo_group(0);
    // The two measures lie on either side of the page end, so it goes with them and the piece
    // shrinks to one page.
    run(do_delete_measures, [](DialogDriver &d) { d.type(MEASURES, "2").click(OK); });
    EXPECT_EQ(shape(piece_start[0]), "n1 b");
    EXPECT_EQ(page_count, 1);
}

TEST_F(Measures, DeletingASystemOrPageStartKeepsThePagesRightAndUndoBringsThemBack)
{
    // Page 1: one system; page 2: two systems. Two voices on two staves.
    const std::string before = "n1 b P n1 b | n1 b";
    struct Case {
        int note;       // where the deletion of one measure starts
        int shown_page; // 1 or 2
        std::string expect;
        int16_t pages, page; // the count and the shown page after it
        bool moves;          // the shown page started inside the deletion
    };
    const Case cases[] = {
        // The first system of page 2 goes with the page end before it: the
        // page before is shown.
        {1, 2, "n1 b | n1 b", 1, 1, true},
        // The last system goes with its start; the pages stay.
        {2, 2, "n1 b P n1 b", 2, 2, false},
        // Nothing before the piece's first system: it takes the page end
        // after it.
        {0, 1, "n1 b | n1 b", 1, 1, false},
    };
    for (const Case &c : cases) {
        PieceBuilder built;
        VoiceBuilder &a = built.voice("A");
        a.note(1).bar().page().note(1).bar().system().note(1).bar();
        built.voice("B", 1).note(1).bar().page().note(1).bar().system().note(1).bar();
        a.layout();
        Node page_ends[2] = {}, shown[2] = {};
        for (int v = 0; v < 2; ++v) {
            page_ends[v] = findnext_until(ENDSYST, built[v].notes[0], 0, 0);
            // A page is known by a start node in each voice: the head of the voice for page 1, and
            // the system end that closes page 1 for page 2. The nodes are kept to compare with
            // later.
            page_start[v] = shown[v] = c.shown_page == 1 ? piece_start[v] : page_ends[v];
        }
        page_count = 2;
        current_page = int16_t(c.shown_page);
        at(a.notes[size_t(c.note)]);
        start_undo_group(0);
        run(do_delete_measures, [](DialogDriver &d) { d.type(MEASURES, "1").click(OK); });
        // Used after the deletion and again after the redo, since both must leave the same shapes,
        // page count, shown page and page starts.
        const auto after = [&](const char *when) {
            EXPECT_EQ(shapes(), (std::vector<std::string>{c.expect, c.expect})) << when << c.note;
            EXPECT_EQ(page_count, c.pages) << when << c.note;
            EXPECT_EQ(current_page, c.page) << when << c.note;
            // When the shown page's start was deleted, each voice's page start must fall back to
            // its head; otherwise it must still be the very same node, not just an equal position.
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ(page_start[v], c.moves ? piece_start[v] : shown[v]) << when << c.note;
        };
        after("deleted at ");
        if (c.moves) {
            // These are voice A's two surviving notes; a layout node would stand directly after
            // its note, so its absence there means the page has to be laid out again.
            for (Node n : {a.notes[0], a.notes[2]})
                EXPECT_NE(raw_kind(next(n)), NTDATA) << "the shown page's layout goes";
        }

        menu_undo_redo(1);
        EXPECT_EQ(shapes(), (std::vector<std::string>{before, before})) << c.note;
        EXPECT_EQ(page_count, 2) << c.note;
        EXPECT_EQ(current_page, c.shown_page) << c.note;
        // Undo must bring back the identical start nodes, because the page start refers to the
        // node itself.
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(page_start[v], shown[v]) << c.note;
        menu_undo_redo(0);
        after("redone at ");
        // Drops the undo record while this case's piece still exists, before the builder goes out
        // of scope and the next case makes another.
        forget_undo(1);
    }
}

TEST_F(Measures, DeleteOnOneStaffRefusesToTakeASystemStart)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(1).bar().system().note(1).bar().system().note(1).bar();
    piece.voice("B", 1).note(1).bar().system().note(1).bar().system().note(1).bar();
    whole_page();
    const std::vector<std::string> before = shapes();
    // The middle system holds a single measure, so deleting it takes that system's start. On one
    // staff this would leave voice A with fewer systems than voice B.
    at(a.notes[1]);
    ScriptedAlerts alerts;
    alerts.answer(2); // Continue
    start_undo_group(0);
    run(do_delete_measures, [](DialogDriver &d) { d.type(MEASURES, "1").click(CURRENT_STAFF).click(OK); });
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "You cannot delete a system start on the current staff only; choose All Staves.");
    EXPECT_EQ(shapes(), before);
}

TEST_F(Measures, DeletingADynamicSetsTheVolumesAfterItAgain)
{
    header_defaults(); // the dynamic levels
    VoiceBuilder &a = piece.voice("A");
    // The volume is put on the notes by hand, so the 120 expected later has to come from the
    // deletion command.
    auto loud = [](Node n) { set_xvolume(n, 160); };
    a.note(1).bar();
    // The mark is built from the font and character in the parameter table, which is why the
    // header defaults must be loaded first. It stands after the first bar and before the second
    // note, and is deleted along with the first measure.
    a.node(TPARAM).with([](Node t) { set_xtextfont(t, param_array[48].normal.c.font); });
    a.node(TEXT).with([](Node t) { set_xtext(t, 0, uint32_t(param_array[48].normal.c.ch)); }); // ff
    a.note(1).with(loud).bar().note(1).with(loud).bar();
    whole_page();
    at(a.notes[0]);
    start_undo_group(0);
    run(do_delete_measures, [](DialogDriver &d) { d.type(MEASURES, "1").click(OK); });
    ASSERT_EQ(shape(piece_start[0]), "n1 b n1 b");
    EXPECT_EQ(xvolume(a.notes[1]), 120) << "mf, with the ff gone";
    EXPECT_EQ(xvolume(a.notes[2]), 120);
    menu_undo_redo(1);
    // The volumes must return in the same undo step as the deleted measure and its mark.
    EXPECT_EQ(xvolume(a.notes[1]), 160);
    EXPECT_EQ(xvolume(a.notes[2]), 160);
}

TEST_F(Measures, MeasureCommandsWorkOnlyInTheScore)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(1).bar().note(1).bar();
    whole_page();
    at(a.notes[0]);
    std::strcpy(ncontext_name[1], "Score");
    current_context = 2;
    ScriptedAlerts alerts;
    alerts.answer(2).answer(2); // Continue
    // Both commands are called without the dialog runner, because outside the score they stop at
    // their alert and open no dialog.
    insert();
    do_delete_measures();
    // Put back before the assertions, since a failed one leaves the function at once and would
    // leave the global context at 2.
    current_context = 1;
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].text, "Measure insertion is possible only from notation context 'Score'.");
    EXPECT_EQ(alerts.shown[1].text, "Measure deletion is possible only from the 'Score' notation context.");
}

} // namespace
