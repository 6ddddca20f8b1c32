// The menu enabling pass over a formatted two-voice piece: which items each
// state of the program enables, the texts and marks it sets, and the key
// permissions it gives.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/text_edit.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/report_watch.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/alert_answers.h"
#include "support/test_frame.h"
#include "support/window_fixture.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"
#include "toolbox/textedit.h"

namespace {

struct Item {
    int16_t menu, item;
};

// Stands in for the keyboard: SetUp points menu_shift_down at held_shift, so a test holds or
// releases Shift by changing this flag and running the pass again.
bool shift_held = false;
bool held_shift() { return shift_held; }

// The tests share one formatted piece and drive the pass through globals such as MODE,
// insertion_point and PARTIALLY_FORMATTED. Those globals outlive a test, so TearDown puts them
// back; a test that changes a global not listed there has to restore it itself.
class MenuStates : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A fatal failure inside a helper returns only from that helper. The wrapper makes SetUp
        // stop too, so build() does not run without a window.
        ASSERT_NO_FATAL_FAILURE(open_window({"A", "B"}, "states.vrn"));
        build();
        rebuild_test_menus();
        menu_shift_down = held_shift;
    }
    void TearDown() override
    {
        menu_shift_down = shift_key_seen_down;
        shift_held = false;
        // Only the text tests create a record. Clearing the pointer after disposal keeps the next
        // test from using or disposing of freed text.
        if (text_record) {
            TEDispose(text_record);
            text_record = nullptr;
        }
        MODE = MUSIC_MODE;
        group_selected = 0;
        insertion_point = flashing_node = NIL;
        PARTIALLY_FORMATTED = 0;
        // Done before the base TearDown, while current_context still refers to the window opened
        // in SetUp.
        set_option_word(current_context, OPT_EDIT_GUARD, 0);
        WindowTest::TearDown();
        menus_reset();
    }

    // Voice A: a quarter, a quarter rest, two eighths, then a whole note on
    // a second system. Voice B on a tablature staff: two whole notes.
    void build()
    {
        PieceBuilder &built = new_piece();
        VoiceBuilder &a = built.voice("A", 0), &b = built.voice("B", 1);
        for (VoiceBuilder *v : {&a, &b})
            rec(next(next(v->head())))[1] = 1;
        a.clef(TREBLE_CLEF).time(4, 4).note(3, 35).rest(3).note(4, 36).note(4, 37).note(2, 35);
        a.bar().system().note(1, 35).bar();
        b.clef(TREBLE_CLEF).time(4, 4).note(1, 30).bar().system().note(1, 30).bar();
        // Both voices must end on page 1, the page shown next.
        for (VoiceBuilder *v : {&a, &b})
            set_xendpage(v->end(), 1);
        show_page(1);
    }
    VoiceBuilder &voice(int v) { return (*piece)[v]; }

    // The buffer starts empty, so a call that writes nothing gives an empty string. GetItem is not
    // told the size, so an item's text has to fit in 256 bytes with its terminator.
    static std::string text_of(int16_t menu, int16_t item)
    {
        char text[256] = "";
        GetItem(menu_handles[menu], item, text);
        return text;
    }
    // The result is 0 for no mark, otherwise the mark's character, such as '?' for a mixed
    // selection.
    static int16_t mark_of(int16_t menu, int16_t item)
    {
        int16_t mark = 0;
        GetItemMark(menu_handles[menu], item, &mark);
        return mark;
    }
    static bool title_enabled(int menu) { return (*menu_handles[menu])->hMenu->menuAction()->isEnabled(); }

};

// One state of the program and what the menus show in it.
struct StateCase {
    const char *name;
    // Changes the state only; the loop runs the pass afterwards, so a case cannot forget to.
    std::function<void(MenuStates &)> set_up;
    // Items in neither list are not checked, so a case names just those that tell its state from
    // the others.
    std::vector<Item> on, off;
    KeyPermissions keys;
};

// All the cases run in turn on one piece, each judged by what a single pass makes of its state.
// The nodes are picked out first because the cases capture them.
TEST_F(MenuStates, EachStateEnablesItsItems)
{
    // The node is captured by value because the returned function outlives this call's parameter.
    auto point_at = [](Node n) {
        return [n](MenuStates &) { insertion_point = n; };
    };
    // A rest takes a place in notes as a note does, so index 1 is the rest and index 2 the first
    // of the two eighths.
    const Node quarter = voice(0).notes[0], rest = voice(0).notes[1], eighth = voice(0).notes[2];
    const Node tab = voice(1).notes[0];
    const StateCase cases[] = {
        {"nothing selected",
         [](MenuStates &) {},
         {{FILE_MENU, 7}, {FILE_MENU, 5}, {EDIT_MENU, 19}, {PAGE_MENU, 5}, {VOICE_MENU, 11}, {NOTE_MENU, 17},
          {NOTE_MENU, 6}, {CLEAR_MENU, 13}, {EDIT_MENU, 7}, {SYMBOL_MENU, 10}},
         {{EDIT_MENU, 5}, {EDIT_MENU, 6}, {NOTE_MENU, 8}, {STEM_MENU, 1}, {VOICE_MENU, 4}, {PAGE_MENU, 11},
          {HEAR_MENU, 1}, {EDIT_MENU, 8}, {CLEAR_MENU, 1}, {PAGE_MENU, 9}},
         {false, false, false, false, false, true}},
        {"insertion point on the first note",
         [quarter](MenuStates &) { insertion_point = quarter; },
         {{NOTE_MENU, 8}, {NOTE_MENU, 4}, {NOTE_MENU, 2}, {STEM_MENU, 1}, {STEM_MENU, 12}, {EDIT_MENU, 5},
          {EDIT_MENU, 8}, {SYMBOL_MENU, 1}, {SYMBOL_MENU, 3}, {PAGE_MENU, 11}, {PAGE_MENU, 13}, {HEAR_MENU, 1},
          {HEAR_MENU, 6}, {MODIFY_MENU, 1}, {VOICE_MENU, 4}, {VOICE_MENU, 1}, {CLEAR_MENU, 1}},
         {{NOTE_MENU, 1}, {NOTE_MENU, 14}, {NOTE_MENU, 10}, {STEM_MENU, 15}, {PAGE_MENU, 7}, {PAGE_MENU, 9},
          {STEM_MENU, 17}, {STEM_MENU, 18}},
         {false, true, true, true, true, true}},
        {"insertion point on a rest",
         point_at(rest),
         {{NOTE_MENU, 14}, {NOTE_MENU, 15}, {NOTE_MENU, 1}, {NOTE_MENU, 2}, {PAGE_MENU, 9}},
         {{NOTE_MENU, 4}, {NOTE_MENU, 11}, {STEM_MENU, 3}, {HEAR_MENU, 9}, {MODIFY_MENU, 1}, {STEM_MENU, 4}},
         {true, true, true, true, true, true}},
        {"insertion point on an eighth",
         point_at(eighth),
         {{STEM_MENU, 15}},
         {{NOTE_MENU, 14}},
         {true, true, true, true, true, true}},
        {"insertion point on a tablature staff",
         [tab](MenuStates &) {
             insertion_point = tab;
             // These two settings are not among those reset at the end of the loop. The cases
             // after this one put the insertion point or the selection in voice A, or use neither.
             set_xtabtyp(ntdata_of(tab), 1);
             set_xtablature(next(next(piece_start[1])), 1);
         },
         {{NOTE_MENU, 10}, {NOTE_MENU, 11}, {SYMBOL_MENU, 5}},
         {{SYMBOL_MENU, 1}, {SYMBOL_MENU, 2}},
         {false, true, true, true, true, true}},
        {"a range of notes",
         [quarter, rest](MenuStates &) {
             // A range needs both parts: the flag on each selected node and group_selected for the
             // whole. The end of the loop clears both.
             set_xselected(quarter, 1);
             set_xselected(rest, 1);
             group_selected = 1;
         },
         {{STEM_MENU, 1}, {STEM_MENU, 17}, {SLUR_MENU, 1}, {NOTE_MENU, 8}, {NOTE_MENU, 14}, {PAGE_MENU, 9},
          {PAGE_MENU, 10}, {SYMBOL_MENU, 1}, {CLEAR_MENU, 1}, {CLEAR_MENU, 9}, {EDIT_MENU, 5}, {TABSTRING_MENU, 1}},
         {{PAGE_MENU, 11}, {NOTE_MENU, 17}, {VOICE_MENU, 4}, {HEAR_MENU, 1}, {EDIT_MENU, 19}, {FILE_MENU, 15},
          {EDIT_MENU, 6}, {FILE_MENU, 7}},
         {false, false, false, false, true, false}},
        {"line annotation mode",
         [](MenuStates &) { MODE = LINE_MODE; },
         {{STYLE_MENU, 5}, {STYLE_MENU, 13}, {STYLE_MENU, 17}, {BRACKET_MENU, 1}},
         {{FONT_MENU, 1}, {STYLE_MENU, 1}, {EDIT_MENU, 4}, {CLEAR_MENU, 1}},
         {false, false, false, false, false, true}},
        {"an annotation group",
         [](MenuStates &) {
             MODE = LINE_MODE;
             // The same flag stands for a range of notes in music mode, and MODE decides which
             // reading applies. Compared with the case before, the group turns Bracket item 1 off.
             group_selected = 1;
         },
         {{EDIT_MENU, 10}, {STYLE_MENU, 14}, {STYLE_MENU, 5}},
         {{STYLE_MENU, 15}, {BRACKET_MENU, 1}, {FILE_MENU, 7}, {EDIT_MENU, 19}},
         {false, false, false, false, false, false}},
        {"a pending reformat",
         [quarter](MenuStates &) {
             insertion_point = quarter;
             // The insertion point is on the same quarter as in the second case, so the
             // differences come from the flag: Clear item 1 was on there and is off here, while
             // Page item 11 stays on.
             PARTIALLY_FORMATTED = 1;
         },
         {{EDIT_MENU, 19}, {PAGE_MENU, 1 + 10}},
         {{FILE_MENU, 2}, {FILE_MENU, 5}, {FILE_MENU, 7}, {FILE_MENU, 8}, {FILE_MENU, 14}, {FILE_MENU, 15},
          {FILE_MENU, 16}, {CONTEXT_MENU, 4}, {CLEAR_MENU, 1}},
         {false, true, true, true, false, false}},
        {"the editing guard",
         [quarter](MenuStates &) {
             insertion_point = quarter;
             // Again the quarter of the second case: Note items 8 and 4 and Stem item 1, on there,
             // are now off, while Hear item 1, Page item 11 and Edit item 5 stay on.
             set_option_word(current_context, OPT_EDIT_GUARD, 1);
         },
         {{NOTE_MENU, 9}, {HEAR_MENU, 1}, {PAGE_MENU, 11}, {EDIT_MENU, 5}},
         {{NOTE_MENU, 8}, {NOTE_MENU, 4}, {STEM_MENU, 1}, {VOICE_MENU, 5}, {VOICE_MENU, 4}, {PAGE_MENU, 13},
          {SYMBOL_MENU, 1}, {MODIFY_MENU, 1}, {CLEAR_MENU, 1}, {NOTE_MENU, 18}},
         {false, true, true, true, false, true}},
    };
    for (const StateCase &c : cases) {
        // Names the state in every failure message below, since the item numbers alone do not tell
        // which case failed.
        SCOPED_TRACE(c.name);
        c.set_up(*this);
        adjust_menus(LOOP_MODE);
        for (const Item &i : c.on)
            EXPECT_TRUE(menu_item_enabled(i.menu, i.item)) << i.menu << "/" << i.item;
        for (const Item &i : c.off)
            EXPECT_FALSE(menu_item_enabled(i.menu, i.item)) << i.menu << "/" << i.item;
        const KeyPermissions &k = key_permissions;
        EXPECT_EQ(k.left, c.keys.left);
        EXPECT_EQ(k.right, c.keys.right);
        EXPECT_EQ(k.up, c.keys.up);
        EXPECT_EQ(k.down, c.keys.down);
        EXPECT_EQ(k.delete_, c.keys.delete_);
        EXPECT_EQ(k.close_box, c.keys.close_box);
        // The enabled state the user sees is the one the pass answers.
        for (const Item &i : c.on)
            EXPECT_EQ(menu_item_action(menu_handles[i.menu], i.item)->isEnabled(), menu_item_enabled(i.menu, i.item));
        // Brings the shared state back to that of the first case, so that a case does not inherit
        // the one before it. A new case that changes something else the pass reads needs its reset
        // here too.
        insertion_point = NIL;
        group_selected = 0;
        set_xselected(quarter, 0);
        set_xselected(rest, 0);
        MODE = MUSIC_MODE;
        PARTIALLY_FORMATTED = 0;
        set_option_word(current_context, OPT_EDIT_GUARD, 0);
    }
}

TEST_F(MenuStates, TextModeOffersTheTextClipboard)
{
    MODE = TEXT_MODE;
    // The clipboard belongs to the whole program, so text left there by an earlier test would
    // enable Paste in the first check.
    QGuiApplication::clipboard()->clear();
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(menu_bar_state, 6);
    EXPECT_TRUE(title_enabled(FONT_MENU));
    for (int16_t item : {4, 5, 6})
        EXPECT_FALSE(menu_item_enabled(EDIT_MENU, item)) << item;
    EXPECT_FALSE(menu_item_enabled(CLEAR_MENU, 2)) << "no text selected";

    QGuiApplication::clipboard()->setText("forte");
    adjust_menus(LOOP_MODE);
    EXPECT_TRUE(menu_item_enabled(EDIT_MENU, 6)) << "text to paste";
    EXPECT_EQ(text_of(EDIT_MENU, 6), "Paste");

    Rect r{0, 0, 40, 200};
    // The record is not disposed of here; TearDown does it, also when an assertion ends the test
    // early.
    text_record = TEStylNew(&r, &r);
    TEInsert("mf", 2, text_record);
    // Inserting leaves the caret after the text with nothing selected. Selecting 0 to 2 covers
    // both letters, which is what enables Cut and Copy.
    TESetSelect(0, 2, text_record);
    adjust_menus(LOOP_MODE);
    for (int16_t item : {4, 5, 7})
        EXPECT_TRUE(menu_item_enabled(EDIT_MENU, item)) << item;
    EXPECT_TRUE(menu_item_enabled(CLEAR_MENU, 2));
    EXPECT_EQ(text_of(EDIT_MENU, 4), "Cut");
    // Keeps "forte" from reaching later tests.
    QGuiApplication::clipboard()->clear();
}

// Text selected in the edited text (a drag or Shift+arrow reaches the
// widget alone) enables Cut, Copy and Clear > Text at the event loop's next pass,
// and its end greys them again.
TEST_F(MenuStates, TextSelectedWhileTypedReachesTheMenusAtTheNextPass)
{
    MODE = TEXT_MODE;
    Rect r{0, 0, 40, 200};
    text_record = TEStylNew(&r, &r);
    TEInsert("Hi", 2, text_record);
    // Empty and non-empty selections take turns, so the items have to change in both directions:
    // 2-2 is a bare caret, 0-2 is both letters, 1-1 is a caret again and 1-2 is the second letter.
    const struct {
        int16_t start, end;
        bool on;
    } cases[] = {{2, 2, false}, {0, 2, true}, {1, 1, false}, {1, 2, true}};
    for (const auto &c : cases) {
        TESetSelect(c.start, c.end, text_record);
        // Nothing here tells the menus of the new selection. This call has to notice it by itself,
        // where adjust_menus would run the pass in any case.
        adjust_menus_if_changed();
        for (int16_t item : {4, 5})
            EXPECT_EQ(menu_item_enabled(EDIT_MENU, item), c.on) << c.start << "-" << c.end << " item " << item;
        EXPECT_EQ(menu_item_enabled(CLEAR_MENU, 2), c.on) << c.start << "-" << c.end;
    }
}

TEST_F(MenuStates, ShiftShowsTheAlternateTextsUntilReleased)
{
    // This list and alternates below go by the same index: entry 1, File item 7, must read
    // "Graphics Save". An item added to one needs its text at the same place in the other, as the
    // loops are bounded by this list alone.
    const Item items[] = {{FILE_MENU, 2}, {FILE_MENU, 7}, {FILE_MENU, 8}, {CLEAR_MENU, 9}, {STEM_MENU, 15}, {HEAR_MENU, 7}};
    std::vector<std::string> plain;
    adjust_menus(LOOP_MODE);
    // The plain texts are read before Shift goes down and compared after its release, so the test
    // need not spell them out.
    for (const Item &i : items)
        plain.push_back(text_of(i.menu, i.item));
    shift_held = true;
    adjust_menus(LOOP_MODE);
    const char *alternates[] = {"Open Any...", "Graphics Save", "Graphics Save As...", "All Staff Drags in Piece",
                                "Swing All Eighths", "Recompute All Playback..."};
    for (size_t i = 0; i < std::size(items); ++i)
        EXPECT_EQ(text_of(items[i].menu, items[i].item), alternates[i]);
    EXPECT_EQ(menu_alternate_text, 1);
    shift_held = false;
    adjust_menus(LOOP_MODE);
    for (size_t i = 0; i < std::size(items); ++i)
        EXPECT_EQ(text_of(items[i].menu, items[i].item), plain[i]);
}

// The cursor shows whether the page is up to date; other modes set the bar
// for the dialogs that run them.
TEST_F(MenuStates, ModesAndTheCursorSetTheBar)
{
    PARTIALLY_FORMATTED = 1;
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(current_cursor, FORMAT_CURSOR);
    PARTIALLY_FORMATTED = 0;
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(current_cursor, ARROW_CURSOR);
    EXPECT_EQ(menu_bar_state, 5);

    // The Parameters dialog offers Font and Style for the text template and
    // nothing that would write the piece.
    adjust_menus('n');
    EXPECT_TRUE(menu_item_enabled(FONT_MENU, 1));
    EXPECT_TRUE(menu_item_enabled(STYLE_MENU, 2));
    EXPECT_FALSE(menu_item_enabled(FILE_MENU, 7));
    EXPECT_FALSE(menu_item_enabled(NOTE_MENU, 8));

    const struct {
        int16_t mode, state;
        // Titles not listed must be greyed, so the empty list of mode 92 means that no title from
        // File to Style is enabled.
        std::vector<int16_t> titles_on;
    } modes[] = {
        {'n', 4, {FONT_MENU, STYLE_MENU}},
        {92, 3, {}},
        {-22, 0, {FILE_MENU, EDIT_MENU, CONTEXT_MENU, PAGE_MENU, VOICE_MENU, NOTE_MENU, STEM_MENU, SYMBOL_MENU,
                  HEAR_MENU, FONT_MENU, STYLE_MENU}},
    };
    // The bar stays as the last mode left it, and the checks after this loop rely on that being
    // -22. A mode added to the table belongs before it.
    for (const auto &m : modes) {
        adjust_menus(m.mode);
        EXPECT_EQ(menu_bar_state, m.state) << m.mode;
        for (int16_t menu = FILE_MENU; menu <= STYLE_MENU; ++menu) {
            bool on = std::find(m.titles_on.begin(), m.titles_on.end(), menu) != m.titles_on.end();
            EXPECT_EQ(title_enabled(menu), on) << m.mode << " title " << menu;
        }
    }
    // The Control Keys dialog may bind any item, even one greyed otherwise.
    for (Item i : std::initializer_list<Item>{{PAGE_MENU, 15}, {FONT_MENU, 1}, {EDIT_MENU, 1}, {DUPLICATE_MENU, 3}})
        EXPECT_TRUE(menu_item_enabled(i.menu, i.item)) << i.menu << "/" << i.item;
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(menu_bar_state, 5);
    // The same item was enabled under -22 a moment ago, so this shows that the normal pass takes
    // the wider permission back.
    EXPECT_FALSE(menu_item_enabled(PAGE_MENU, 15));
}

// An alert greys the whole bar while it is up; answered, the bar shows the
// titles of the program's state again (Font and Style stay greyed in music
// mode), as the pass left them.
TEST_F(MenuStates, AnAlertLeavesTheTitlesAsThePassSetThem)
{
    auto titles = [] {
        std::vector<bool> on;
        // A title is usable only if its own action and the frame are both enabled, so greying by
        // either way counts.
        for (int16_t menu = FILE_MENU; menu <= STYLE_MENU; ++menu)
            on.push_back(title_enabled(menu) && G->hwndFrame->isEnabled());
        return on;
    };
    // The two modes leave opposite titles greyed: Font and Style in music mode, and all but those
    // two under 'n'. Simply enabling every title after the alert would fail in both.
    for (int16_t mode : {int16_t(LOOP_MODE), int16_t('n')}) {
        SCOPED_TRACE(mode);
        adjust_menus(mode);
        const std::vector<bool> before = titles();
        // Starts empty, so if the driver's step never ran, the comparison with a full list of
        // false values fails rather than passes.
        std::vector<bool> during;
        DialogDriver driver;
        // The steps are set up before the alert opens, because __Alert does not return until it is
        // answered. The first samples the titles while it is up, and the Return key then dismisses
        // it.
        driver.then([&] { during = titles(); }).key(Qt::Key_Return, "\r");
        ParamText("Saved?", "", "", "");
        __Alert(NO_ICON, 16841, nullptr);
        EXPECT_EQ(during, std::vector<bool>(before.size(), false)) << "a title usable while the alert is up";
        adjust_menus(mode);
        EXPECT_EQ(titles(), before) << "the titles after the alert";
    }
    adjust_menus(LOOP_MODE);
}

TEST_F(MenuStates, MarksFollowTheSwitchesAndTheSelection)
{
    const int16_t saved_shift = keyboard_shift();
    // A shift of 12 belongs to item 3, so exactly that one of the seven may carry a mark.
    set_keyboard_shift(12);
    adjust_menus(LOOP_MODE);
    for (int16_t item = 1; item <= 7; ++item)
        EXPECT_EQ(mark_of(SHIFT_MENU, item) != 0, item == 3) << item;
    set_keyboard_shift(saved_shift);

    // A device the list no longer has checks nothing; the mapper is device -1.
    const int32_t saved_in = G->midiInDevice, saved_out = G->midiOutDevice;
    // Output -1 must check item 1 and nothing else, and output 200 must check nothing. The input
    // stays at 200 in both rounds, so no input item is checked either.
    for (int32_t out : {-1, 200}) {
        G->midiInDevice = 200;
        G->midiOutDevice = out;
        adjust_menus(LOOP_MODE);
        for (int16_t item = 1; item <= CountMItems(menu_handles[MIDI_OUTPUT_MENU]); ++item)
            EXPECT_EQ(mark_of(MIDI_OUTPUT_MENU, item) != 0, out == -1 && item == 1) << out << " " << item;
        for (int16_t item = 1; item <= CountMItems(menu_handles[MIDI_INPUT_MENU]); ++item)
            EXPECT_EQ(mark_of(MIDI_INPUT_MENU, item), 0) << item;
    }
    G->midiInDevice = saved_in;
    G->midiOutDevice = saved_out;

    // The selection's marks follow a command on the next pass.
    const Node quarter = voice(0).notes[0], rest = voice(0).notes[1];
    // Only the quarter gets direction 2 and the rest keeps the one it was built with, so the
    // selection is mixed and the mark is '?'.
    set_xdir(quarter, 2);
    set_xselected(quarter, 1);
    set_xselected(rest, 1);
    group_selected = 1;
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(mark_of(STEM_MENU, 1), '?') << "mixed stem directions";
    // The command gives both nodes one direction, but the mark is not looked at until the pass has
    // run again.
    do_menu_item(STEM_MENU, 1, LOOP_MODE);
    adjust_menus(LOOP_MODE);
    EXPECT_EQ(xdir(rest), xdir(quarter));
    EXPECT_NE(mark_of(STEM_MENU, 1), '?');
}

// A check of the pass that fails (here on a current annotation that is a
// note) raises its alert once, not again on every pass after Continue;
// the watch the tests fail by still hears it each time.
TEST_F(MenuStates, AFailingCheckOfThePassIsShownOnce)
{
    // Static so that the lambda below can count without a capture. It is set to 0 on each run
    // because a static keeps its value when the test is repeated.
    static int heard = 0;
    heard = 0;
    const ReportWatch saved_watch = report_error_watch;
    // Takes the place of the watch that would fail the test, since the reports are expected here.
    // Only level 4 reports naming this check are counted.
    report_error_watch = [](int16_t level, const char *message) {
        heard += level == 4 && std::string(message).find("in do_anno_field_check") != std::string::npos;
    };
    ScriptedAlerts alerts;
    alerts.answer(2);
    MODE = TEXT_MODE;
    // A note where the pass expects an annotation makes the check fail on each of the three
    // passes.
    current_anno = voice(0).notes[0];
    for (int pass = 0; pass < 3; ++pass)
        adjust_menus(LOOP_MODE);
    // TearDown does not clear current_anno or the watch, so both are put back here, before the
    // expectations.
    current_anno = NIL;
    report_error_watch = saved_watch;
    EXPECT_EQ(alerts.shown.size(), 1u);
    // Three passes must be heard at least three times but shown once. The lower bound leaves room
    // for a pass that reports more than once.
    EXPECT_GE(heard, 3);
}

} // namespace
