// Dialogs driven by item number as a user would: the reserved items, alerts
// before and after the event loop starts, parameter texts, item text and
// types, and clicks reaching a modeless dialog.
#include "toolbox_session.h"

#include "support/dialog_driver.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/widgets.h"

#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using K = ItemKind;

// Each row gives the item number, kind, place, text and flags. A place is left, top, width and
// height, not a second corner: item 4 at {10, 60, 100, 22} comes back from GetDItem with right 110
// and bottom 82. The tests below count on these numbers, so renumbering or moving an item changes
// their expected values.
constexpr DialogItemTemplate all_kinds[] = {
    {3, K::static_text, {10, 10, 360, 40}, "^0 and ^1", item_plain},
    {4, K::edit_text, {10, 60, 100, 22}, "", item_plain},
    {5, K::edit_text, {120, 60, 150, 50}, "", item_multi_line},
    {6, K::check_box, {10, 120, 100, 22}, "Check", item_plain},
    {7, K::radio_button, {120, 120, 100, 22}, "Radio", item_plain},
    {8, K::edit_text, {230, 120, 60, 22}, "", item_disabled},
    {9, K::group_box, {4, 150, 380, 40}, "Group", item_plain},
    {10, K::list_box, {10, 200, 120, 80}, "", item_plain},
    {11, K::list_box, {140, 200, 120, 80}, "", item_multiple_selection},
    {12, K::combo_box, {270, 200, 100, 24}, "a\nb\nc", item_plain},
    {13, K::user_item, {270, 240, 100, 40}, "", item_plain},
    {1, K::push_button, {200, 290, 80, 26}, "OK", item_plain},
    {2, K::push_button, {290, 290, 80, 26}, "Cancel", item_plain},
};

// A small dialog with one reserved item each (none for 910).
#define SMALL_DIALOG(name, reserved)                                                                               \
    constexpr DialogItemTemplate name[] = {                                                                        \
        {4, K::edit_text, {10, 10, 100, 22}, "", item_plain},                                                      \
        {1, K::push_button, {10, 40, 80, 26}, "OK", item_plain},                                                   \
        {2, K::push_button, {100, 40, 80, 26}, "Cancel", item_plain},                                              \
        {reserved, K::static_text, {10, 200, 10, 10}, "", item_plain},                                             \
    }
// The number -1 stands for no reserved item, so dialog 910 is the baseline the other four are
// compared with. In these five templates the extra static text sits at y 200 of a dialog 80 high,
// out of view: its presence counts, not its look.
SMALL_DIALOG(plain_items, -1);
// With item 100 present, typing in the edit field ends the dialog, and the answer is the field's
// own number, 4, not 100.
SMALL_DIALOG(edit_items, 100);
// With item 101 present, the menu bar stays enabled and a menu command ends the dialog with 101.
SMALL_DIALOG(menu_items, 101);
// With item 102 present, the palette stays enabled and a mouse press on it ends the dialog with
// 102.
SMALL_DIALOG(palette_items, 102);
// Item 103 lets the space bar through to the document while G->bSpaceToClient is set; other keys
// still go to the dialog.
SMALL_DIALOG(skim_items, 103);
#undef SMALL_DIALOG

constexpr DialogItemTemplate palette_buttons[] = {
    {1, K::push_button, {4, 4, 40, 30}, "P", item_plain},
};

// The two numbers after the title are width and height. Of the next two, the first is the item
// that Return presses, item 1 for dialog 910; the palette has 0 for both.
constexpr DialogTemplate test_dialogs[] = {
    {900, "All kinds", 380, 324, 1, 2, all_kinds},
    {910, "Plain", 200, 80, 1, 2, plain_items},
    {911, "Edit", 200, 80, 1, 2, edit_items},
    {912, "Menu", 200, 80, 1, 2, menu_items},
    {913, "Palette", 200, 80, 1, 2, palette_items},
    {914, "Skim", 200, 80, 1, 2, skim_items},
    {920, "", 100, 60, 0, 0, palette_buttons},
};

// Fixture that registers the templates above for a test and removes whatever dialogs it left open,
// so a test that stops at a failed ASSERT does not hand an open dialog to the next one.
class DialogsTest : public ToolboxSession {
protected:
    void SetUp() override
    {
        ToolboxSession::SetUp();
        add_dialog_templates(test_dialogs);
    }
    void TearDown() override
    {
        // Disposing changes what find_dialog_record returns, so the loop asks again until no
        // dialog is left. This has to happen while the session still exists, hence before the base
        // TearDown.
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        // The palette is reached through its own global rather than through the search above, so
        // it is looked up and disposed of separately.
        if (G->hwndPalette)
            DisposeDialog(record_for(G->hwndPalette));
        ToolboxSession::TearDown();
    }
    // Callers cast the result to the Qt class they expect without a check, so the item's kind in
    // the template must match the cast.
    static QWidget *widget(DialogPtr d, int16_t item) { return dialog_window_of(d)->item(item); }
    // No dialog is passed: the driver finds the item itself. The item must be a button, because
    // the cast is unchecked.
    static void click_item(int16_t item) { static_cast<QAbstractButton *>(DialogDriver::item(item))->click(); }
    // The events received, without the program's own activation changes
    // (the window system decides when those come).
    std::vector<ReceivedEvent> program_events()
    {
        // take() hands over the events gathered so far and leaves the list empty, so a second call
        // reports just what came in between.
        std::vector<ReceivedEvent> kept;
        for (const ReceivedEvent &e : take())
            if (e.event.what != appActivateEvt && e.event.what != appDeactivateEvt)
                kept.push_back(e);
        return kept;
    }
    static void press_on(QWidget *w)
    {
        // A press near the widget's corner, with no release after it. sendEvent delivers it before
        // returning, so its effects can be checked on the next line and the event can live on the
        // stack.
        QPointF local(3, 3);
        QMouseEvent down(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    }
};

// Runs one dialog per reserved item with the palette open, samples what is enabled while the
// dialog runs, and then checks the answer and that everything is enabled again.
TEST_F(DialogsTest, ReservedItemsDecideWhatStaysUsableAndWhatEndsTheDialog)
{
    DialogPtr palette = GetNewPaletteDialog(920, nullptr, nullptr);
    ASSERT_NE(palette, nullptr);
    palette->hwnd->show();
    struct Case {
        int16_t id;
        bool frame, menus, palette;  // usable while the dialog runs
        std::function<void()> act;
        int16_t ends_with;
        size_t events;  // reaching the program's handler
    } cases[] = {
        {910, false, false, false, [] { click_item(1); }, 1, 0},
        {911, false, false, false, [] {}, 4, 0},
        {912, false, true, false, [] { frame_command(0x0203); }, 101, 0},
        {913, false, false, true, [] { press_on(G->hwndPalette); }, 102, 0},
        {914, false, false, false, [] { click_item(1); }, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        DialogPtr d = GetNewDialog(c.id, nullptr, nullptr);
        ASSERT_NE(d, nullptr);
        DrawDialog(d);
        // Opening and drawing the dialog may have produced events of their own; they are dropped
        // so that the count below covers the modal run alone.
        received.clear();
        // These start as true so that a sampling step that did not run shows up: dialog 910
        // expects all three to be false.
        bool frame = true, menus = true, pal = true;
        DialogDriver driver;
        // ModalDialog blocks until the dialog ends, so whatever must happen during it is queued on
        // the driver beforehand. The sampling step goes first, since the later step ends the
        // dialog.
        driver.then([&] {
            // The frame counts as usable only if its document area is enabled too. For dialog 912
            // the menus need an enabled frame window, so the expected false for the frame must
            // come from the document area being disabled.
            frame = G->hwndFrame->isEnabled() && frame_window()->mdi()->isEnabled();
            menus = G->hMenuBar->isEnabled() && G->hwndFrame->isEnabled();
            pal = G->hwndPalette->isEnabled();
        });
        // Dialog 911 is ended by a keystroke in item 4, which the driver sends itself; the case's
        // own action is empty.
        if (c.id == 911)
            driver.type(4, "5");
        else
            driver.then(c.act);
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        EXPECT_EQ(item, c.ends_with);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(menus, c.menus);
        EXPECT_EQ(pal, c.palette);
        EXPECT_EQ(program_events().size(), c.events);
        EXPECT_TRUE(G->hwndFrame->isEnabled() && frame_window()->mdi()->isEnabled()) << "usable again after";
        EXPECT_TRUE(G->hwndPalette->isEnabled());
        // The answer 101 says just that some menu command was chosen. Which one is read from the
        // message left in G->msg.
        if (c.id == 912) {
            EXPECT_EQ(G->msg.wParam, 0x0203u) << "the program reads the command it ended with";
        }
        if (c.id == 913) {
            EXPECT_EQ(G->event.message, reinterpret_cast<uintptr_t>(palette)) << "the click is the current event";
        }
        // The palette stays open for the next case; TearDown disposes of it.
        DisposeDialog(d);
    }
}

// Return and Enter are the default item's keys wherever the focus is: a
// modeless dialog gives the focus to its first button when it shows, and
// Return then pressed that button instead of OK. Space presses the button
// that has the focus.
TEST_F(DialogsTest, ReturnPressesTheDefaultItemWhileAnotherButtonHasTheFocus)
{
    struct Case {
        const char *how;
        int qt_key;
        const char *text;
        int16_t answer;
    } cases[] = {
        {"Return", Qt::Key_Return, "\r", 1},
        {"Enter", Qt::Key_Enter, "\r", 1},
        {"Space", Qt::Key_Space, " ", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        DialogPtr d = GetNewDialog(910, nullptr, nullptr);
        DrawDialog(d);
        DialogDriver driver;
        // The focus is put on Cancel first. Return and Enter answering 1 therefore cannot come
        // from the focused button, and Space answering 2 confirms that Cancel did have the focus.
        driver.then([] { DialogDriver::item(2)->setFocus(Qt::TabFocusReason); });
        driver.key(c.qt_key, c.text);
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        EXPECT_EQ(item, c.answer);
        DisposeDialog(d);
    }
}

TEST_F(DialogsTest, WithTheSkimItemTheSpaceBarGoesToTheDocumentAndKeysAreRemembered)
{
    DialogPtr d = GetNewDialog(914, nullptr, nullptr);
    DrawDialog(d);
    // The flag alone is not enough: the dialog must also have item 103, as the second half of this
    // test shows with dialog 910.
    G->bSpaceToClient = 1;
    DialogDriver driver;
    driver.type(4, " ").type(4, "q").click(1);
    int16_t item = 0;
    ModalDialog(nullptr, &item);
    // The flag is a global, so it is cleared before the checks; the ASSERT below could otherwise
    // leave the test with it still set.
    G->bSpaceToClient = 0;
    EXPECT_EQ(item, 1);
    auto events = program_events();
    // The q adds nothing to this count, since it went into the edit field.
    ASSERT_EQ(events.size(), 2u) << "the space bar's down and up";
    EXPECT_EQ(events[0].event.what, keyDown);
    EXPECT_EQ(events[0].event.message, 32u);
    EXPECT_EQ(events[0].msg.hwnd, G->hwndMDIClient);
    // The remembered value is the key's code, a capital Q, although the text typed was a small q.
    EXPECT_EQ(G->lastKeyDown, 'Q');
    EXPECT_EQ(static_cast<QLineEdit *>(widget(d, 4))->text(), "q") << "the space was not typed";

    // Once the dialog is gone, the space bar is typed again.
    DisposeDialog(d);
    // Dialog 910 has no item 103, so the space lands in its edit field even with the flag set.
    DialogPtr plain = GetNewDialog(910, nullptr, nullptr);
    DrawDialog(plain);
    G->bSpaceToClient = 1;
    DialogDriver again;
    again.type(4, " ").click(1);
    ModalDialog(nullptr, &item);
    G->bSpaceToClient = 0;
    EXPECT_EQ(static_cast<QLineEdit *>(widget(plain, 4))->text(), " ");
}

TEST_F(DialogsTest, AlertBeforeTheEventLoopIsAPlainBoxWhoseCancelEndsTheProgram)
{
    // In this style the child process starts the test program afresh and runs this test again up
    // to the EXPECT_EXIT, instead of forking a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This flag decides the route: while it is false, __Alert hands the text to plain_alert_runner
    // instead of opening a dialog.
    events_started = false;
    // Static because the runner is a plain function pointer, and a lambda that captures locals
    // does not convert to one.
    static std::string shown;
    plain_alert_runner = [](const char *text) {
        shown = text;
        return true;
    };
    ParamText("Disk full", "", "", "");
    // A runner that returns true makes the alert answer 2; one that returns false, below, ends the
    // process with exit code 0.
    EXPECT_EQ(__Alert(INFORMATION_ICON, 20062, nullptr), 2);
    EXPECT_EQ(shown, "Disk full");
    EXPECT_EXIT(
        {
            events_started = false;
            plain_alert_runner = [](const char *) { return false; };
            __Alert(NO_ICON, 20062, nullptr);
        },
        ::testing::ExitedWithCode(0), "");
    // The runner is a global that outlives the test, so it is taken out again.
    plain_alert_runner = nullptr;
}

TEST_F(DialogsTest, AlertAfterTheEventLoopStartsAnswersWithTheButtonsItemNumber)
{
    struct Case {
        const char *how;
        std::function<void(DialogDriver &)> act;
        int16_t answer;
    } cases[] = {
        {"click No", [](DialogDriver &d) { d.click(3); }, 3},
        {"Return", [](DialogDriver &d) { d.key(Qt::Key_Return, "\r"); }, 1},
        {"Escape", [](DialogDriver &d) { d.key(Qt::Key_Escape); }, 2},
    };
    // The alert's text, item 4, joins the first two parameter texts into one sentence.
    ParamText("Save changes to ", "'Etude'?", "", "");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        std::string text;
        bool frame_usable = true;
        DialogDriver driver;
        // Sampled while the alert is up, ahead of the step that closes it; once __Alert returns,
        // the frame is enabled again.
        driver.then([&] {
            text = DialogDriver::text(4);
            frame_usable = G->hwndFrame->isEnabled();
        });
        c.act(driver);
        EXPECT_EQ(__Alert(NO_ICON, 20062, nullptr), c.answer);
        EXPECT_EQ(text, "Save changes to 'Etude'?");
        EXPECT_FALSE(frame_usable);
        EXPECT_TRUE(G->hwndFrame->isEnabled());
        EXPECT_FALSE(modal_state.modal);
    }
    // An unknown alert number answers -1, which is no item number, and leaves a message.
    EXPECT_EQ(__Alert(NO_ICON, 31999, nullptr), -1);
    EXPECT_EQ(messages.back(), "__Alert():\nUnable to load dialog resource #31999.");
}

TEST_F(DialogsTest, StaticTextsTakeTheParameterTextsWhateverTheirLength)
{
    // A counted-string literal shows without its "p"; run-time text is never cut.
    std::string long_text(3000, 'x');
    // The first text is a marked literal and loses its leading p; the second is ordinary text and
    // keeps it, so "piano" stays whole. The label's "^0 and ^1" becomes "Number and piano".
    ParamText("pNumber"_p, "piano", "", "");
    DialogPtr d = GetNewDialog(900, nullptr, nullptr);
    DrawDialog(d);
    EXPECT_EQ(static_cast<QLabel *>(widget(d, 3))->text(), "Number and piano");
    DisposeDialog(d);

    ParamText(long_text.c_str(), long_text.c_str(), "", "");
    d = GetNewDialog(900, nullptr, nullptr);
    DrawDialog(d);
    QString shown = static_cast<QLabel *>(widget(d, 3))->text();
    // The 5 is the length of " and ", so the label holds 4094 + 5 = 4099 characters. Both
    // 3000-character texts are cut before they are put in; the joined label is not cut again.
    EXPECT_EQ(shown.size(), 2047 * 2 + 5) << "each parameter text holds 2047 characters";
    EXPECT_TRUE(shown.endsWith(QString(2047, 'x')));
}

TEST_F(DialogsTest, ItemTypesTextsAndPlaces)
{
    DialogPtr d = GetNewDialog(900, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(G->qd.thePort, d) << "a new dialog is the current port";
    // Check box and group box answer 5, push and radio button 6, and the other kinds 16. A
    // disabled item adds 128, so the disabled edit field 8 answers 16 + 128 = 144.
    struct Case {
        int16_t item;
        int16_t type;
    } cases[] = {{1, 6}, {6, 5}, {7, 6}, {9, 5}, {4, 16}, {8, 144}, {3, 16}, {10, 16}, {12, 16}, {13, 16}};
    for (const Case &c : cases) {
        int16_t type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDItem(d, c.item, &type, &h, &r);
        EXPECT_EQ(type, c.type) << "item " << c.item;
        EXPECT_NE(h, nullptr);
        EXPECT_EQ(G->lastDItem, c.item);
    }
    int16_t type;
    Handle edit;
    Rect r;
    GetDItem(d, 4, &type, &edit, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 82);
    // The value 255 dims the control and 0 enables it again. The type is worked out from the
    // present state, so the same field changes from 16 to 144.
    HiliteControl(reinterpret_cast<ControlHandle>(edit), 255);
    GetDItem(d, 4, &type, &edit, &r);
    EXPECT_EQ(type, 144) << "a dimmed edit field";
    HiliteControl(reinterpret_cast<ControlHandle>(edit), 0);

    // Unlike a template's place, a Rect holds edges: this one is 120 wide and 30 high.
    Rect moved{20, 70, 140, 100};
    SetDItem(d, 4, 0, nullptr, &moved);
    GetDItem(d, 4, &type, &edit, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 100);

    // Left without a value on purpose: the null checked below must have been written by GetDItem.
    Handle none;
    GetDItem(d, 77, &type, &none, &r);
    EXPECT_EQ(none, nullptr) << "no such item";

    // Two lines come back joined by byte 3, cut to the caller's buffer.
    Handle lines;
    GetDItem(d, 5, &type, &lines, &r);
    SetIText(lines, "one\ntwo");
    char text[32];
    GetIText(lines, text, sizeof text);
    EXPECT_STREQ(text, "one\x03two");
    // Five bytes hold four characters and the closing zero, so "one", byte 3 and "two" are cut
    // right after byte 3.
    char small[5];
    GetIText(lines, small, sizeof small);
    EXPECT_STREQ(small, "one\x03");
    SetIText(edit, "pCaf\xe9"_p);
    GetIText(edit, text, sizeof text);
    EXPECT_STREQ(text, "Caf\xe9") << "the program's code page both ways";
    GetIText(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "");

    // The end is exclusive: from 1 to 3 selects the second and third characters of the four in the
    // field.
    SelIText(d, 4, 1, 3);
    EXPECT_EQ(static_cast<QLineEdit *>(widget(d, 4))->selectedText(), "af");
}

TEST_F(DialogsTest, AModelessDialogReportsClicksAsMouseDownsThatDialogSelectNames)
{
    DialogPtr d = GetNewDialog(900, nullptr, nullptr);
    DrawDialog(d);
    received.clear();
    static_cast<QAbstractButton *>(widget(d, 6))->click();
    auto events = program_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, mouseDown);
    DialogPtr which = nullptr;
    int16_t item = 0;
    EXPECT_TRUE(DialogSelect(&events[0].event, &which, &item));
    EXPECT_EQ(which, d);
    EXPECT_EQ(item, 6);
    // A plain Qt check box would toggle itself on click(); here the value stays 0 until the
    // program changes it.
    EXPECT_EQ(GetCtlValue(reinterpret_cast<ControlHandle>(widget(d, 6))), 0)
        << "a check box waits for the program to set it";
    EXPECT_FALSE(IsDialogEvent(&events[0].event));

    // A click on a static text: the item under the point.
    press_on(widget(d, 3));
    events = program_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(DialogSelect(&events[0].event, &which, &item));
    EXPECT_EQ(item, 3);
    // On a dimmed item: nothing.
    widget(d, 3)->setEnabled(false);
    press_on(widget(d, 3));
    events = program_events();
    // The press on the dimmed item still arrives as an event; it is DialogSelect that declines it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(DialogSelect(&events[0].event, &which, &item));
}

TEST_F(DialogsTest, OpeningAndClosingDialogs)
{
    // Its value is not used; any address that is not null is refused as storage.
    int dummy;
    EXPECT_EQ(GetNewDialog(900, &dummy, nullptr), nullptr);
    EXPECT_EQ(messages.back(), "GetNewDialog():\nThe second argument, dStorage, must be NULL.");
    EXPECT_EQ(GetNewDialog(31999, nullptr, nullptr), nullptr);
    EXPECT_EQ(messages.back(), "GetNewDialog():\nSorry, a new dialog couldn't be created!");

    DialogPtr first = GetNewDialog(910, nullptr, nullptr);
    DialogPtr second = GetNewDialog(900, nullptr, nullptr);
    EXPECT_EQ(first->windowKind, dialogKind);
    // With two dialogs open, the search finds the one opened last.
    EXPECT_EQ(find_dialog_record(), second);
    DisposeDialog(second);
    EXPECT_EQ(G->qd.thePort, first) << "the dialog left becomes current";
    DisposeDialog(first);
    EXPECT_EQ(G->qd.thePort, record_of(G->hwndFrame));
    EXPECT_EQ(find_dialog_record(), nullptr);

    // Starts at 5 so that the 0 checked below must have been written by ModalDialog, even though
    // it found no dialog to run.
    int16_t item = 5;
    ModalDialog(nullptr, &item);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(messages.back(), "ModalDialog():\nUnable to determine dialog's handle.");
    EXPECT_TRUE(G->hwndFrame->isEnabled());
}

// The driver's way out of a dialog that never lets go: the test fails, and
// the dialog and the modal state its loop left go with the driver, so that
// the tests after it in the same program find no dialog in front.
TEST_F(DialogsTest, ADialogTheDriverGivesUpOnGoesWithIt)
{
    // A lambda of its own, because a failed ASSERT returns from the function it stands in. The
    // driver has no steps and the loop has no exit, so the way out is the exception the driver
    // throws when it gives up.
    auto refuse_every_answer = [] {
        DialogDriver driver;
        ASSERT_NE(GetNewDialog(910, nullptr, nullptr), nullptr);
        for (int16_t item = 0;;)
            ModalDialog(nullptr, &item);
    };
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(&failures);
        EXPECT_THROW(refuse_every_answer(), DialogLeftWaiting);
    }
    // The reporter's scope has ended, so checks from here on count for this test again, while the
    // driver's own failure was caught in the array and is examined as data.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("(dialog 910 \"Plain\")"), std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_EQ(find_dialog_record(), nullptr);
    EXPECT_FALSE(modal_state.modal);

    // A second, ordinary run shows that neither the abandoned dialog nor its modal state gets in
    // the way.
    DialogDriver driver;
    driver.click(2);
    DialogPtr d = GetNewDialog(910, nullptr, nullptr);
    int16_t item = 0;
    ModalDialog(nullptr, &item);
    EXPECT_EQ(item, 2) << "the next dialog runs as ever";
    DisposeDialog(d);
}

}  // namespace

namespace {

// Run in a fresh copy of the test program, where no frame has been made: a
// dialog asked for before the frame exists is refused with a message.
TEST(DialogWithoutFrame, IsRefusedNotACrash)
{
    // The exit code carries the verdict: 0 if the dialog was refused and no window record was left
    // behind, 2 otherwise. A crash gives neither, so it fails too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DialogPtr d = GetNewDialog(914, nullptr, nullptr);
            std::exit(d == nullptr && window_record_count() == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "a new dialog couldn't be created");
}

} // namespace
