// The Parameters dialog driven by item number on pieces built in code: what
// it stores before the note, in which voices, what it refuses, and that the
// note's size flags come back however it ends. Also its lists in the mode
// that shows only what is changed at the insertion point.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QListWidget>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../model/undo_fixture.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "params/parameters_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_enabling.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/parameters_dialog.h"
#include "shell/startup.h"
#include "toolbox/menus.h"
#include "model/alerts.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/window_fixture.h"
#include "toolbox/events.h"

namespace {

// Each test builds a piece, queues its steps on a DialogDriver and only then calls
// parameters_dialog, which plays them while the dialog is open. The results are read back
// afterwards from the PARAM nodes in the voice lists, the note's flags and the captured reports.
// What a test must see while the dialog is up, such as a lent font or a cleared flag, is copied
// into a local by a queued step. The tests share globals with the dialog, above all
// insertion_point and parameter_changes_only, so the fixture resets these two after each test.
enum : int16_t {
    SAVE = 1, QUIT = 2, NORMAL = 4, CUE = 5, VALUE = 7, X_OFFSET = 12, Y_OFFSET = 13, HEADINGS = 14, THIS_VOICE = 15, ALL_VOICES = 16,
    ALL_CONTEXTS = 19, PARAMETERS = 20,
};

// An item that is missing or is no button also counts as off, so a negative answer alone does not
// prove that the button is there.
bool is_on(int16_t item)
{
    auto *b = qobject_cast<QAbstractButton *>(DialogDriver::item(item));
    return b && b->isChecked();
}

// Chooses a row of a list box, as a click on it does.
DialogDriver::Step pick(int16_t item, int row)
{
    // Item and row are captured by value because the step runs long after pick has returned. The
    // box is looked up only then, since its rows depend on what earlier steps chose.
    return [item, row] {
        auto *box = qobject_cast<QListWidget *>(DialogDriver::item(item));
        ASSERT_NE(box, nullptr);
        ASSERT_LT(row, box->count());
        box->item(row)->setSelected(true);
    };
}

// The first parameter of a type and its heading and parameter rows as the
// dialog lists them in its ordinary mode.
struct Located {
    // Number 0 with both rows -1 means that nothing was found; callers assert a number above 0
    // before they use the rows.
    int16_t number = 0, heading_row = -1, row = -1;
};
Located first_of_type(ParamType type)
{
    // The rows must match the full lists of the ordinary mode. The flag is a global and stays
    // false after the search.
    parameter_changes_only = false;
    // Index -1 asks for the count instead of an entry, here and in find_parameter_edit.
    const int16_t headings = find_parameter_heading(-1);
    for (int16_t h = 0; h < headings; ++h) {
        const int16_t at = find_parameter_heading(h);
        int16_t position = at;
        const int16_t count = find_parameter_edit(-1, &position);
        for (int16_t i = 0; i < count; ++i) {
            // The call moves position on to the entry it found, so each lookup has to start again
            // from the heading.
            position = at;
            const int16_t number = find_parameter_edit(i, &position);
            if (param_array[number].type == type)
                return {number, h, i};
        }
    }
    return {};
}

// Answers questions with one button while reports still go to the test's
// capture.
struct QuestionAnswered {
    explicit QuestionAnswered(int16_t button) : saved(alert_hook)
    {
        // The hook lambda captures nothing, so the button and the questions are static members.
        // Clearing the list here lets a test count only the questions asked since this object was
        // made.
        chosen = button;
        asked.clear();
        alert_hook = [](const AlertView &alert) {
            asked.push_back(alert.text);
            return AlertAnswer{chosen, false};
        };
    }
    // Putting the hook back in the destructor also covers a test that leaves early through a
    // failed ASSERT.
    ~QuestionAnswered() { alert_hook = saved; }
    QuestionAnswered(const QuestionAnswered &) = delete;
    QuestionAnswered &operator=(const QuestionAnswered &) = delete;
    AlertHook saved;
    static inline int16_t chosen = 0;
    static inline std::vector<std::string> asked;
};

// The PARAM nodes of a list, with their numbers and first value words.
std::vector<std::pair<int16_t, int16_t>> changes_in(Node head)
{
    std::vector<std::pair<int16_t, int16_t>> found;
    for (Node n = head; n; n = next(n))
        if (raw_kind(n) == PARAM) {
            // Only the first 16-bit word is read, so for a coordinate pair the second value is not
            // compared. The bytes are copied with memcpy, which needs no particular alignment.
            int16_t value = 0;
            std::memcpy(&value, xparam_value_bytes(n), sizeof value);
            found.emplace_back(xparam_index(n), value);
        }
    return found;
}

class ParametersDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A failed ASSERT inside open_window returns only from that function; this wrapper makes
        // SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(open_window({"Flute", "Oboe"}, "parameters.vrn"));
        // The refill comes before the two searches, which read the parameter types from the table.
        refill_param_table();
        coord = first_of_type(PARAM_COORD_PAIR);
        integer = first_of_type(PARAM_INT);
        ASSERT_GT(coord.number, 0);
        ASSERT_GT(integer.number, 0);
    }
    void TearDown() override
    {
        // Both are globals that would outlive the test: insertion_point names a node of this
        // test's piece, and the mode would change what the next test sees listed.
        insertion_point = NIL;
        parameter_changes_only = false;
        WindowTest::TearDown();
    }
    // Flute: three quarters; Oboe: one quarter.
    void two_voices()
    {
        PieceBuilder &p = new_piece();
        flute = &p.voice("Flute");
        flute->note(3).note(3).note(3);
        oboe = &p.voice("Oboe", 1);
        oboe->note(3);
        // The flute's second note starts a quarter into the piece, where the oboe's single quarter
        // is over. Tests that need a note in both voices move the point to notes[0].
        insertion_point = flute->notes[1];
    }
    // The coordinate parameter chosen, typed and saved in the given scope.
    DialogDriver &save_coord(DialogDriver &d, const char *value, int16_t scope)
    {
        // The heading goes first because the parameter row counts within that heading. The chain
        // ends with the dialog still open, so callers must add a QUIT click.
        return d.then(pick(HEADINGS, coord.heading_row))
            .then(pick(PARAMETERS, coord.row))
            .click(scope)
            .click(ALL_CONTEXTS)
            .type(VALUE, value)
            .click(SAVE);
    }
    Node add_change_before(Node note, int16_t number, int16_t value)
    {
        // The value goes in as stored, in tenths of what is typed: 77 here is what typing 7.7
        // would store. Inserting after the note's predecessor puts the node directly before the
        // note.
        Node p = newOrlan(PARAM, 0);
        set_xparam_index(p, number);
        std::memcpy(xparam_value_bytes(p), &value, sizeof value);
        insertvc(p, back(note));
        return p;
    }

    std::vector<std::string> storing_reports() const
    {
        std::vector<std::string> found;
        for (const Report &r : reports.reports)
            found.push_back(r.message);
        return found;
    }

    // Null until a test builds its piece; a test with one voice sets only flute.
    VoiceBuilder *flute = nullptr, *oboe = nullptr;
    Located coord, integer;
};

} // namespace

TEST_F(ParametersDialog, CoordinatesRoundHalfAwayFromZeroAndReplaceTheChangeBeforeTheNote)
{
    two_voices();
    std::vector<std::pair<int16_t, int16_t>> after_first;
    DialogDriver d;
    // The first result is copied between the two saves, because the second save replaces it. The
    // second round types only a new value and relies on the parameter and scope staying chosen.
    save_coord(d, "2.25", THIS_VOICE)
        .then([&] { after_first = changes_in(flute->head()); })
        .type(VALUE, "-2.25")
        .click(SAVE)
        .click(QUIT);
    parameters_dialog(insertion_point, false);
    // Nothing pending shows that every queued step ran, so the results below do not come from a
    // dialog that closed early.
    EXPECT_EQ(d.pending(), 0u);
    using Changes = std::vector<std::pair<int16_t, int16_t>>;
    // 2.25 is stored in tenths: 22.5 rounds to 23, and -22.5 to -23. Rounding halves upward would
    // give -22 for the second.
    EXPECT_EQ(after_first, (Changes{{coord.number, 23}}));
    EXPECT_EQ(changes_in(flute->head()), (Changes{{coord.number, -23}})) << "the earlier change is replaced";
    EXPECT_TRUE(changes_in(oboe->head()).empty());
    EXPECT_EQ(storing_reports(), std::vector<std::string>{});
    EXPECT_EQ(round_to_int(-0.5), -1);
    EXPECT_EQ(round_to_int(0.49), 0);
}

// A decimal field refused on Save takes the keys back from the button, its
// text selected to be typed over; nothing is stored.
TEST_F(ParametersDialog, ARefusedDecimalFieldTakesTheKeysBack)
{
    two_voices();
    const Located character = first_of_type(PARAM_CHAR);
    ASSERT_GT(character.number, 0);
    // The first text is not a single number, the second is no number at all, and 4000 lies beyond
    // the limit of 3200.
    const struct {
        Located where;
        int16_t item;
        const char *typed, *refusal;
    } cases[] = {
        {coord, VALUE, "1 2", "Illegal value; please use a number between -3200 and 3200."},
        {character, Y_OFFSET, "y", "Illegal y offset; please use a number between -3200 and 3200."},
        {character, X_OFFSET, "4000", "Illegal x offset; please use a number between -3200 and 3200."},
    };
    // All three cases run in one dialog, so each refusal must also leave it open and usable for
    // the next. The three messages differ, so a report from an earlier case cannot pass for a
    // later one.
    DialogDriver d;
    for (const auto &c : cases)
        d.then(pick(HEADINGS, c.where.heading_row))
            .then(pick(PARAMETERS, c.where.row))
            .type(c.item, c.typed)
            .press(SAVE)
            .expect_keys(c.item)
            .then([&c, this] { EXPECT_TRUE(reports.contains(c.refusal)) << c.typed; });
    d.click(QUIT);
    parameters_dialog(insertion_point, false);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_TRUE(changes_in(flute->head()).empty());
}

TEST_F(ParametersDialog, AllPartsAndVoicesStoresInEveryVoiceAndOneUndoRemovesIt)
{
    two_voices();
    // On the first note both voices still have music, so the wide scope can be carried out.
    insertion_point = flute->notes[0];
    const auto before_flute = snapshot(flute->head()), before_oboe = snapshot(oboe->head());
    DialogDriver d;
    save_coord(d, "1", ALL_VOICES).click(QUIT);
    parameters_dialog(insertion_point, false);
    EXPECT_EQ(changes_in(flute->head()).size(), 1u);
    EXPECT_EQ(changes_in(oboe->head()).size(), 1u);
    EXPECT_TRUE(param_array[coord.number].changed);
    EXPECT_EQ(storing_reports(), std::vector<std::string>{});
    // The change lives in the notes' parameter annotations: Undo takes them
    // away, and the formatter's reading of them back leaves no change.
    menu_undo_redo(1);
    parse_param_anno(flute->notes[0]);
    parse_param_anno(oboe->notes[0]);
    // The whole voice is compared, not just its PARAM nodes, so anything else the save or the undo
    // left behind would show.
    EXPECT_EQ(snapshot(flute->head()), before_flute);
    EXPECT_EQ(snapshot(oboe->head()), before_oboe);
}

TEST_F(ParametersDialog, AllPartsAndVoicesIsRefusedWhereAVoiceHasEnded)
{
    two_voices(); // the oboe has ended by the flute's second note
    DialogDriver d;
    save_coord(d, "1", ALL_VOICES).click(QUIT);
    parameters_dialog(insertion_point, false);
    // The flute could have taken the change, but one ended voice refuses the save for all of them.
    EXPECT_TRUE(changes_in(flute->head()).empty());
    EXPECT_TRUE(changes_in(oboe->head()).empty());
    EXPECT_TRUE(reports.contains(std::string("because \r'") + voice_label(1) + "' has no notes beyond this point!"));
}

TEST_F(ParametersDialog, TheAnswerAboutLaterChangesDecidesWhetherTheyStay)
{
    static const struct {
        int16_t button;
        std::vector<int16_t> values; // of the coordinate's changes in the voice, in order
    } cases[] = {
        {1, {10, 77}}, // Yes: the later change stays
        {3, {10}},     // No: it goes
        {2, {77}},     // Cancel: nothing is stored
    };
    // Each answer gets a fresh piece, since the one before may have stored or removed changes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        flute = &new_piece().voice("Flute");
        flute->note(3).note(3).note(3);
        // The later change sits before the third note, past the insertion point at the second.
        // That is what makes the dialog ask.
        add_change_before(flute->notes[2], coord.number, 77);
        insertion_point = flute->notes[1];
        QuestionAnswered alerts(c.button);
        DialogDriver d;
        save_coord(d, "1", THIS_VOICE).click(QUIT);
        parameters_dialog(insertion_point, false);
        std::vector<int16_t> values;
        for (auto [number, value] : changes_in(flute->head()))
            if (number == coord.number)
                values.push_back(value);
        // The order counts as well: the typed 1 is stored as 10 before the second note and so
        // comes ahead of the 77.
        EXPECT_EQ(values, c.values);
        ASSERT_EQ(alerts.asked.size(), 1u);
        EXPECT_NE(alerts.asked[0].find("changed again later in this voice"), std::string::npos);
    }
}

TEST_F(ParametersDialog, ANonPairParameterForcesNormalSizeAndTheFlagsComeBack)
{
    two_voices();
    const Node note = insertion_point;
    // Both flags start set, so flags that were merely cleared on closing would fail the checks at
    // the end.
    set_xcue(note, 1);
    set_xgrace(note, 1);
    bool cleared = false, forced = false, cue_dimmed = false;
    DialogDriver d;
    d.then(pick(HEADINGS, coord.heading_row))
        .then(pick(PARAMETERS, coord.row))
        .click(CUE)
        .then([&] { cleared = xgrace(note) == 0 && xcue(note) == 1; })
        .then(pick(HEADINGS, integer.heading_row))
        .then(pick(PARAMETERS, integer.row))
        .then([&] {
            // This has to be read while the dialog is open, because the note's own flags are back
            // once it closes.
            forced = is_on(NORMAL) && !is_on(CUE) && xcue(note) == 0;
            cue_dimmed = !DialogDriver::item(CUE)->isEnabled();
        })
        .click(QUIT);
    parameters_dialog(note, false);
    EXPECT_TRUE(cleared) << "the size radio drives the cue flag, the grace flag is clear";
    EXPECT_TRUE(forced);
    EXPECT_TRUE(cue_dimmed);
    EXPECT_EQ(xcue(note), 1u);
    EXPECT_EQ(xgrace(note), 1u);

    // A save in between does not keep the dialog's flags either.
    DialogDriver again;
    save_coord(again, "3", THIS_VOICE).click(QUIT);
    parameters_dialog(note, false);
    EXPECT_EQ(xcue(note), 1u);
    EXPECT_EQ(xgrace(note), 1u);
}

TEST_F(ParametersDialog, ChangesOnlyModeListsWhatIsChangedHereAndRefusesWhereNothingIs)
{
    two_voices();
    // No driver is set up here: the call has to report and return by itself.
    parameters_dialog(flute->notes[1], true); // no dialog opens: nothing is changed here
    EXPECT_TRUE(reports.contains("There are no parameter changes at this point in the piece."));

    add_change_before(flute->notes[1], integer.number, 5);
    // The mode is set by hand so that the list functions can be called directly, without a dialog.
    parameter_changes_only = true;
    ASSERT_EQ(find_parameter_heading(-1), 1);
    const int16_t at = find_parameter_heading(0);
    int16_t position = at;
    ASSERT_EQ(find_parameter_edit(-1, &position), 1);
    position = at;
    bool changed = false;
    EXPECT_EQ(find_parameter_edit(0, &position, &changed), integer.number);
    EXPECT_TRUE(changed);
    // After the call, position is the entry's index in param_display_order, not its row under the
    // heading.
    EXPECT_EQ(param_display_order[position], integer.number);

    // Out of range: reported, and the first is given.
    position = at;
    // Row 3 of a list of one is out of range, yet the answer is still a valid parameter, the one
    // at row 0.
    EXPECT_EQ(find_parameter_edit(3, &position), integer.number);
    EXPECT_EQ(find_parameter_heading(2), at);
    EXPECT_TRUE(reports.contains("Parameter list number 3 >= 1 in find_parameter_edit()!"));
    EXPECT_TRUE(reports.contains("Heading number 2 >= 1 in find_parameter_heading()!"));
}

TEST_F(ParametersDialog, OnlyTheFontAndStyleCommandsRunWhileItIsOpen)
{
    two_voices();
    rebuild_test_menus();
    const Node note = insertion_point;
    set_xgrace(note, 1);
    // The replacement handlers capture nothing, so the log and the note they look at are static.
    // Being static they survive the test, hence the clear.
    static std::vector<std::pair<int16_t, uint32_t>> ran; // menu, the note's grace flag then
    static Node seen;
    ran.clear();
    seen = note;
    const MenuHandler saved_file = menu_handlers[FILE_MENU], saved_style = menu_handlers[STYLE_MENU];
    menu_handlers[FILE_MENU] = [](int16_t, int16_t) { ran.emplace_back(FILE_MENU, xgrace(seen)); };
    menu_handlers[STYLE_MENU] = [](int16_t, int16_t) { ran.emplace_back(STYLE_MENU, xgrace(seen)); };
    // As a shortcut reaches an item whose menu the dialog greys.
    auto choose = [](int16_t menu, int16_t item) {
        return [menu, item] {
            QAction *action = menu_item_action(menu_handles[menu], item);
            ASSERT_NE(action, nullptr);
            // Qt ignores trigger() on a disabled action, so without this line the command would
            // never reach the dialog's own check.
            action->setEnabled(true);
            action->trigger();
        };
    };
    bool open_after = false;
    DialogDriver d;
    d.then(choose(FILE_MENU, file_item::SAVE))
        .then(choose(STYLE_MENU, style_item::PLAIN))
        .then([&] { open_after = DialogDriver::front() != nullptr; })
        .click(QUIT);
    parameters_dialog(note, false);
    // The handler table is global; later tests need the real handlers back.
    menu_handlers[FILE_MENU] = saved_file;
    menu_handlers[STYLE_MENU] = saved_style;
    menus_reset();
    // The save would have written the dialog's flags: it is refused.
    using Ran = std::vector<std::pair<int16_t, uint32_t>>;
    // The File command never reached its handler. The Style command did, and saw a grace flag of 0
    // although the note had 1, so the dialog's own flags were in force at that moment.
    EXPECT_EQ(ran, (Ran{{STYLE_MENU, 0}}));
    EXPECT_TRUE(open_after);
    EXPECT_EQ(xgrace(note), 1u);
}

TEST_F(ParametersDialog, TheTextTemplateComesBackHoweverTheDialogEnds)
{
    two_voices();
    const Located character = first_of_type(PARAM_CHAR);
    ASSERT_GT(character.number, 0);
    const Node t = template_text_anno, note = insertion_point;
    ASSERT_TRUE(t);
    // A user's text settings: a text font at 14 points, italic.
    const struct Ending {
        const char *how;
        std::function<void(DialogDriver &)> steps;
    } endings[] = {
        {"Quit", [](DialogDriver &d) { d.click(QUIT); }},
        {"Escape", [](DialogDriver &d) { d.key(Qt::Key_Escape); }},
        {"Bold from the Style menu, then Quit",
         [](DialogDriver &d) {
             d.then([] { do_style_menu(style_item::BOLD, 'n'); }).click(QUIT);
         }},
        {"Save Change, then Quit",
         [](DialogDriver &d) { d.click(THIS_VOICE).type(9, "x").click(SAVE).click(QUIT); }},
    };
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.how);
        // The template is set anew for each ending, so one that failed to restore it cannot affect
        // the next.
        set_xtextfont(t, 0);
        set_xcharset(t, 0);
        set_xtextsize(t, 14);
        set_xtextface(t, 2);
        // The whole record is copied, so a change to any of its bytes is caught, not just one to
        // the four fields set above.
        const auto before = std::vector<uint8_t>(rec(t), rec(t) + sizeof(TEMPOrlan::rec));
        // It starts at 0, the same font the template was given, so the check below passes only if
        // the step ran and found another font in place.
        int16_t lent_font = 0;
        DialogDriver d;
        d.then(pick(HEADINGS, character.heading_row))
            .then(pick(PARAMETERS, character.row))
            .then([&] { lent_font = int16_t(xtextfont(t)); });
        // The steps are added after the font has been read and must close the dialog themselves.
        e.steps(d);
        parameters_dialog(note, false);
        EXPECT_EQ(d.pending(), 0u) << testing::PrintToString(storing_reports());
        EXPECT_NE(lent_font, 0) << "the dialog shows the character in its own font";
        EXPECT_EQ(std::vector<uint8_t>(rec(t), rec(t) + sizeof(TEMPOrlan::rec)), before);
    }
    EXPECT_EQ(storing_reports(), std::vector<std::string>{});
}
