// The Parts and Voices dialog driven by item number on a piece built in code
// and shown in a window: the current row's fields are checked before the
// dialog lets go of it, and OK writes the rows into the voices as PRINTs and
// puts the voices in the rows' order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <cstring>
#include <string>
#include <vector>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/part_names.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "support/alert_answers.h"
#include "support/dialog_driver.h"
#include "support/internal_reports.h"
#include "support/piece_builder.h"
#include "support/window_fixture.h"
#include "support/round_trip.h"
#include "toolbox/events.h"

namespace {

// The tests queue steps on a DialogDriver first and then call parts_and_voices_dialog(), which
// plays them and comes back once the dialog is closed. They then read the result from the piece
// itself, through the PRINT found before a given note of each voice. The insertion point set
// beforehand decides where that arrangement is written. These constants number the items of the
// main dialog; bare numbers in a script, such as type(4, ...) after MOVE, belong to the smaller
// dialog a button opened on top of it.
enum : int16_t {
    OK = 1, CANCEL = 2, LIST = 4, NEW_PART = 5, START_VOICE = 8, STOP_VOICE = 9, SAME = 10, TOGETHER = 11, SEPARATE = 12, MOVE = 13, DONT_PRINT = 14, LINES = 16,
    SIZE = 19, TAB = 23, PIANO_RH = 25, PIANO_LH = 26, REMAINDER = 43
};

class PartsVoicesDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal assertion inside open_window would only leave that function, so it is wrapped to
        // end the setup as well. The opened piece just supplies the window; the builders below put
        // their own piece in its place.
        ASSERT_NO_FATAL_FAILURE(open_window({"Old"}, "parts.vrn"));
    }
    void TearDown() override
    {
        // The reopening check needs the piece the test left behind, so it comes before the cleanup
        // and the base teardown.
        expect_reopens_without_message();
        // Flashing stops while the node still belongs to a live piece, and before the insertion
        // point is dropped.
        if (flashing_node)
            stop_flashing(flashing_node);
        insertion_point = NIL;
        WindowTest::TearDown();
    }
    // Parts on the given staves, each a bar of two quarters and a half; the
    // insertion point is voice 0's note `at`.
    void build(std::initializer_list<std::pair<const char *, int>> parts, int at)
    {
        PieceBuilder &built = new_piece();
        for (const auto &[name, staff] : parts) {
            VoiceBuilder &v = built.voice(name, staff);
            rec(next(v.vinfo()))[1] = 1;
            // The bar has three notes, so `at` may be 0, 1 or 2; 1 is the second quarter.
            v.note(3).note(3).note(2).bar();
            set_xendpage(v.end(), 1);
        }
        // Runs after the last voice is added, when voice_count is final, and makes the shown page
        // begin where the piece does in each voice.
        for (int v = 0; v < voice_count; ++v)
            page_start[v] = piece_start[v];
        current_context = 1;
        set_selected_note((*piece)[0].notes[size_t(at)], 0);
    }
    // A grand staff of three systems of one bar each, the third on a page
    // of its own, every page formatted once; its staves are the two voices
    // of one part, or two parts.
    void build_grand_staff(const char *upper = "Piano", const char *lower = "Piano")
    {
        PieceBuilder &built = new_piece();
        for (int staff : {0, 1}) {
            VoiceBuilder &v = built.voice(staff ? lower : upper, staff);
            // Equal names make the lower staff the second voice of one part, numbered 1 from zero.
            // With two different names both voices are number 0 of their own part.
            set_xvoiceOnPart(v.vinfo(), staff && !std::strcmp(upper, lower) ? 1 : 0);
            rec(next(v.vinfo()))[1] = 1;
            // Each system holds three notes, so a voice's notes 0 to 2, 3 to 5 and 6 to 8 are the
            // first, second and third system.
            v.note(3).note(3).note(2).bar().system().note(3).note(3).note(2).bar().page();
            v.note(3).note(3).note(2).bar();
            set_xendpage(v.end(), 1);
        }
        current_context = 1;
        for (int16_t page : {1, 2})
            show_page(page);
    }
    // The PRINT just before the voice's note.
    static Node print_before(int voice, int note_index)
    {
        // Counts NOTE records from zero: for index 1 the first note compares 0 and raises the
        // count, the second one matches. NIL means either too few notes or no PRINT found, so
        // tests that expect a PRINT assert it before reading its fields.
        int seen = 0;
        for (Node p = piece_start[voice]; p; p = next(p))
            if (raw_kind(p) == NOTE && seen++ == note_index)
                return findfirst(PRINT, p, 0);
        return NIL;
    }
    static DialogDriver::Step pick_row(int row)
    {
        // The list is looked up when the step runs, since no dialog exists while the script is
        // being queued. The row is captured by value because this call has returned by then.
        return [row] {
            auto *box = qobject_cast<QListWidget *>(DialogDriver::item(LIST));
            ASSERT_NE(box, nullptr);
            ASSERT_LT(row, box->count());
            box->item(row)->setSelected(true);
        };
    }
    static DialogDriver::Step expect_rows(std::vector<std::string> rows)
    {
        return [rows] {
            auto *box = qobject_cast<QListWidget *>(DialogDriver::item(LIST));
            ASSERT_NE(box, nullptr);
            std::vector<std::string> shown;
            for (int i = 0; i < box->count(); ++i)
                shown.push_back(box->item(i)->text().toStdString());
            // Comparing whole vectors checks the number of rows and their order along with the
            // texts.
            EXPECT_EQ(shown, rows);
        };
    }
};

TEST_F(PartsVoicesDialogTest, TheCurrentRowsFieldsAreCheckedAndTheDialogStaysOpen)
{
    build({{"Flute", 0}, {"Horn", 1}}, 1);
    struct Case {
        std::vector<std::pair<int16_t, const char *>> typed; // item, text
        int16_t radio;                                       // 0: none
        const char *refusal;
        // Cases that leave this out get 0, and the keyboard check is skipped for them.
        int16_t refused = 0; // the field that takes the keys back, when one does
    } cases[] = {
        {{{LINES, "13"}}, 0, "Illegal staff lines; please use an integer between 0 and 12.", LINES},
        {{{LINES, "5"}, {SIZE, "1.5"}}, 0, "Illegal staff size; please use a number between 2 and 12.", SIZE},
        {{{SIZE, "13"}}, 0, "Illegal staff size", SIZE},
        {{{LINES, "8"}}, TAB, "For tablature you must have between 1 and 7 staff lines!"},
        {{{LINES, "0"}}, TAB, "For tablature you must have between 1 and 7 staff lines!"},
        {{{LINES, "8"}}, PIANO_RH, "For right hand piano tab you must have 7 staff lines, for left hand you must have 8!"},
        {{{LINES, "7"}}, PIANO_LH, "For right hand piano tab you must have 7 staff lines, for left hand you must have 8!"},
    };
    DialogDriver driver;
    driver.then(expect_rows({"Staff 1:  Flute", "Staff 2:  Horn"}));
    for (const Case &c : cases) {
        // The radio button goes before the typing, so the typed line count is the last change OK
        // meets.
        if (c.radio)
            driver.click(c.radio);
        for (const auto &[item, text] : c.typed)
            driver.type(item, text);
        // The step keeps a reference to its case, so the array must outlive the dialog call below.
        driver.press(OK).then([&c, this] {
            EXPECT_TRUE(reports.contains(c.refusal)) << c.refusal;
            EXPECT_NE(DialogDriver::front(), nullptr) << c.refusal;
            if (c.refused) {
                EXPECT_TRUE(DialogDriver::has_keys(c.refused)) << c.refusal;
            }
            // Neighbouring cases expect the same sentence; without clearing, the second would pass
            // on the first one's report.
            reports.reports.clear();
        });
    }
    // Switching rows checks the fields too.
    driver.then(pick_row(1)).then([this] {
        // The last case left the left hand piano tab with 7 lines instead of 8, so this report
        // comes from picking the other row, not from OK.
        EXPECT_TRUE(reports.contains("For right hand piano tab")) << "the row stays current";
    });
    // One line lies within tablature's 1 to 7, so the fields no longer hold the row back.
    driver.click(TAB).type(LINES, "1").then(pick_row(1)).click(CANCEL);
    parts_and_voices_dialog();
    // Zero pending steps proves that the script ran to its end; a dialog that closed early would
    // leave some over.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(print_before(0, 1), NIL) << "Cancel writes nothing";
}

TEST_F(PartsVoicesDialogTest, OkWritesEachRowsPrintsAndRefusesWhenNoRowPrints)
{
    build({{"Flute", 0}, {"Horn", 1}, {"Oboe", 1}}, 1);
    DialogDriver driver;
    // Horn and Oboe share a staff and so a row. Silencing Flute renumbers the printing rows, which
    // makes theirs Staff 1. With that row silenced too, OK is refused, and a second click on the
    // button brings it back. The 4 lines and size 6.5 are set before the split, so both halves
    // carry them. MOVE then asks for a position, and "1" puts Oboe on top.
    driver.then(expect_rows({"Staff 1:  Flute", "Staff 2:  Horn,Oboe"}))
        .click(DONT_PRINT)
        .then(expect_rows({"Staff -:  Flute", "Staff 1:  Horn,Oboe"}))
        .then(pick_row(1))
        .click(DONT_PRINT)
        .click(OK)
        .then([this] { EXPECT_TRUE(reports.contains("You have Don't Print selected for all of the parts!")); })
        .click(DONT_PRINT)
        .type(LINES, "4")
        .type(SIZE, "6.5")
        .click(SEPARATE)
        .then(expect_rows({"Staff -:  Flute", "Staff 1:  Horn", "Staff 2:  Oboe"}))
        .then(pick_row(2))
        .click(MOVE)
        .type(4, "1")
        .click(1)
        .then(expect_rows({"Staff 1:  Oboe", "Staff -:  Flute", "Staff 2:  Horn"}))
        .click(OK);
    parts_and_voices_dialog();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(DialogDriver::front(), nullptr);

    // The voices now stand in the rows' order: Oboe, Flute, Horn.
    ASSERT_EQ(voice_count, 3);
    const char *order[] = {"Oboe", "Flute", "Horn"};
    struct Expected {
        // Staves count from 0, with -1 for a row that doesn't print, while list is the row's place
        // counted from 1. Size is kept in tenths: the typed 6.5 becomes 65.
        int staff, list, lines, size;
    } expected[] = {{0, 1, 4, 65}, {-1, 2, 5, 50}, {1, 3, 4, 65}};
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(voice_part_name(int16_t(v)), order[v]);
        // All voices were built with the same rhythm, so index 1 is the insertion point's moment
        // in each of them.
        Node p = print_before(v, 1);
        ASSERT_TRUE(p) << order[v];
        EXPECT_EQ(xsstaff(p), expected[v].staff) << order[v];
        EXPECT_EQ(xlist(p), expected[v].list) << order[v];
        // Flute prints on no staff, so its lines and size are not compared.
        if (expected[v].staff >= 0) {
            EXPECT_EQ(xslines(p), expected[v].lines) << order[v];
            EXPECT_EQ(xstaffsize(p), expected[v].size) << order[v];
        }
    }
}

TEST_F(PartsVoicesDialogTest, ANewPartIsMadeOnlyAtTheStartOfASystem)
{
    build({{"Flute", 0}, {"Horn", 1}}, 1);
    DialogDriver driver;
    driver.click(NEW_PART)
        .then([this] {
            EXPECT_TRUE(reports.contains("You need to be at the beginning of a system to create a new part."));
        })
        .click(CANCEL);
    parts_and_voices_dialog();
    EXPECT_EQ(voice_count, 2);

    // The refusal above came at the second note; note 0 opens the system. The same driver serves
    // again, its earlier steps being used up.
    set_selected_note((*piece)[0].notes[0], 0);
    // The name and the click on 1 answer the new part's own dialog. Violin lands below Flute, the
    // current row, and pushes Horn to Staff 3.
    driver.click(NEW_PART)
        .type(5, "Violin")
        .click(1)
        .then(expect_rows({"Staff 1:  Flute", "Staff 2:  Violin", "Staff 3:  Horn"}))
        .then([] {
            EXPECT_FALSE(DialogDriver::item(CANCEL)->isEnabled()) << "no Cancel once a part was made";
            EXPECT_FALSE(DialogDriver::item(SAME)->isEnabled());
        })
        .click(OK);
    parts_and_voices_dialog();
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(voice_count, 3);
    EXPECT_EQ(voice_part_name(1), "Violin") << "the voices follow the rows";
    Node p = print_before(1, 0);
    ASSERT_TRUE(p);
    // Staff 1 counted from zero is the row shown as Staff 2.
    EXPECT_EQ(xsstaff(p), 1);
    EXPECT_EQ(xsstaff(print_before(2, 0)), 2) << "Horn moves down a staff";
}

TEST_F(PartsVoicesDialogTest, SameRemovesTheArrangementWrittenAtThisPointWithUndo)
{
    build({{"Flute", 0}, {"Horn", 1}}, 1);
    DialogDriver driver;
    // Plain OK with nothing changed still writes a PRINT into both voices, which gives SAME
    // something to remove.
    driver.click(OK);
    parts_and_voices_dialog();
    ASSERT_TRUE(print_before(0, 1));
    ASSERT_TRUE(print_before(1, 1));

    set_selected_note((*piece)[0].notes[1], 0);
    ScriptedAlerts alerts;
    alerts.answer(1);
    // No OK follows: answering the alert with 1 lets SAME finish the dialog by itself.
    driver.click(SAME);
    parts_and_voices_dialog();
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(print_before(0, 1), NIL);
    EXPECT_EQ(print_before(1, 1), NIL);

    // Undo brings the arrangement back.
    start_undo_group(0);
    undo_redo(1);
    EXPECT_TRUE(print_before(0, 1));
    EXPECT_TRUE(print_before(1, 1));
}

// Together at the first note of each system of a grand staff: from there
// on both voices print on one staff, and every page formats without an
// internal report, whether the change starts a page, a later system of a
// page or the piece.
TEST_F(PartsVoicesDialogTest, TogetherAtTheFirstNoteOfEachSystemOfAGrandStaff)
{
    for (int system : {0, 1, 2}) {
        SCOPED_TRACE(system);
        build_grand_staff();
        // Three notes to a system give 0, 3 and 6 as the first notes.
        const int first = 3 * system;
        set_selected_note((*piece)[0].notes[size_t(first)], 0);
        DialogDriver driver;
        driver.click(TOGETHER)
            .then([] {
                auto *box = qobject_cast<QListWidget *>(DialogDriver::item(LIST));
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->count(), 1) << "one row holds both voices";
            })
            .click(OK);
        parts_and_voices_dialog();
        EXPECT_EQ(driver.pending(), 0u);
        for (int v : {0, 1}) {
            Node p = print_before(v, first);
            ASSERT_TRUE(p) << "voice " << v;
            EXPECT_EQ(xsstaff(p), 0) << "voice " << v;
        }
        // Formats both pages again with the new arrangement, so that any internal report it causes
        // turns up here.
        for (int16_t page : {1, 2})
            show_page(page);
        // Ordinary messages are let through; just those of an internal level fail the test.
        for (const Report &r : reports.reports)
            EXPECT_FALSE(internal_report_level(int16_t(r.level))) << r.message;
        reports.reports.clear();
        // The next round builds a new piece, so nothing may go on flashing or pointing into this
        // one.
        if (flashing_node)
            stop_flashing(flashing_node);
        insertion_point = NIL;
    }
}

// A voice at a point where it prints on no staff, because it begins later
// or was stopped, gets a PRINT that keeps a usable staff: a row later built
// from it offers that staff again, and the piece reopens without a word
// (the fixture reopens it).
TEST_F(PartsVoicesDialogTest, AVoiceOnNoStaffKeepsAUsableStaff)
{
    auto expect_on_no_staff = [](Node print, const char *what) {
        ASSERT_TRUE(print) << what;
        // The staff is -1, yet size 50 (5.0) and 5 lines stay filled in for later use.
        EXPECT_EQ(xsstaff(print), -1) << what;
        EXPECT_EQ(xstaffsize(print), 50) << what;
        EXPECT_EQ(xslines(print), 5) << what;
    };
    {
        SCOPED_TRACE("a voice started in the third system, the arrangement written at the first note");
        build_grand_staff("Upper", "Lower");
        // Note 6 is the first of the third system, so the new voice begins there.
        set_selected_note((*piece)[0].notes[6], 0);
        DialogDriver driver;
        driver.then(pick_row(0)).click(START_VOICE).then(expect_rows({"Staff 1:  Upper-1,Upper-2", "Staff 2:  Lower"}))
            .click(OK);
        parts_and_voices_dialog();
        ASSERT_EQ(voice_count, 3);
        // The new voice takes index 1 beside Upper-1, and Lower moves on to 2.
        ASSERT_EQ(voice_label(1), std::string("Upper-2")) << "the part's voices together";
        // At note 0 Upper-2 has not begun, so the OK below has to write it a PRINT without a
        // staff.
        set_selected_note((*piece)[0].notes[0], 0);
        driver.click(OK);
        parts_and_voices_dialog();
        EXPECT_EQ(driver.pending(), 0u);
        Node first = NIL;
        // The loop stops at the voice's first NOTE; other records set `first` back to NIL and the
        // walk goes on.
        for (Node n = piece_start[1]; n && !first; n = next(n))
            first = raw_kind(n) == NOTE ? n : NIL;
        expect_on_no_staff(findfirst(PRINT, first, 0), "Upper-2 at the first note");
        // Checked here because the teardown sees just the last piece, and the second half builds
        // another.
        expect_reopens_without_message("a voice that begins later");
        if (flashing_node)
            stop_flashing(flashing_node);
        insertion_point = NIL;
    }
    SCOPED_TRACE("the first voice of a grand staff's upper staff stopped at its second note");
    build_grand_staff();
    set_selected_note((*piece)[0].notes[0], 0);
    DialogDriver driver;
    // A third voice joins the upper staff, so stopping Piano-1 later still leaves Piano-3 printing
    // there.
    driver.click(START_VOICE).click(OK);
    parts_and_voices_dialog();
    ASSERT_EQ(voice_count, 3);
    set_selected_note((*piece)[0].notes[1], 0);
    driver.click(STOP_VOICE)
        .then([] {
            // Item 4 is now the voice chooser of the dialog STOP_VOICE opened, not the main list.
            // It offers the row's two voices, and the text is checked before index 1 is chosen
            // because Piano-1 is not the first entry.
            auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(4));
            ASSERT_NE(combo, nullptr);
            ASSERT_EQ(combo->count(), 2);
            EXPECT_EQ(combo->itemText(1), "Piano-1");
            combo->setCurrentIndex(1);
        })
        .click(1)
        .then(expect_rows({"Staff 1:  Piano-3", "Staff 2:  Piano-2"}))
        .click(OK);
    parts_and_voices_dialog();
    EXPECT_EQ(driver.pending(), 0u);
    // The stopped voice keeps index 0 and its notes; just its PRINT at the second note changes.
    expect_on_no_staff(print_before(0, 1), "Piano-1 at its second note");
}

} // namespace
