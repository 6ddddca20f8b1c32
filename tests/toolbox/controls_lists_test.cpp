// Controls and lists: the values of dialog controls, list boxes with one and
// with several rows chosen, and the scroll bars of a document window with
// their part codes.
#include "toolbox_session.h"

#include "support/dialog_driver.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/lists.h"
#include "toolbox/widgets.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstring>
#include <vector>

namespace {

using K = ItemKind;

// Each row starts with the item number the tests use, which is not its place in the table. The two
// list boxes differ in their selection flag, and that alone decides how many rows each lets a test
// choose.
constexpr DialogItemTemplate list_items[] = {
    {6, K::check_box, {10, 10, 100, 22}, "Check", item_three_state},
    {7, K::radio_button, {120, 10, 100, 22}, "Radio", item_plain},
    {10, K::list_box, {10, 40, 120, 100}, "", item_plain},
    {11, K::list_box, {140, 40, 120, 100}, "", item_multiple_selection},
    {12, K::combo_box, {270, 40, 100, 24}, "a\nb\nc", item_plain},
    {1, K::push_button, {200, 150, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate list_dialog[] = {{930, "Lists", 380, 184, 1, 0, list_items}};

// Gives each test the dialog 930 above and helpers that reach its controls and lists by item
// number. Tests may leave their dialog open.
class ControlsTest : public ToolboxSession {
protected:
    void SetUp() override
    {
        ToolboxSession::SetUp();
        add_dialog_templates(list_dialog);
    }
    void TearDown() override
    {
        // The loop ends only when no dialog record is found, so a test that stops at a failed
        // assertion leaves no dialog to the next one.
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        ToolboxSession::TearDown();
    }
    // GetDItem hands every item back as a plain Handle; the cast is right only for items that are
    // controls.
    static ControlHandle control(DialogPtr d, int16_t item)
    {
        int16_t type;
        Handle h;
        Rect r;
        GetDItem(d, item, &type, &h, &r);
        return reinterpret_cast<ControlHandle>(h);
    }
    // The list has one column and a row per string, and cells are written column first: row 2 is
    // Cell{0, 2}. The item's own rectangle is passed to LNew, which is how the list comes to lie
    // on that item.
    static ListHandle new_list(DialogPtr d, int16_t item, std::vector<const char *> rows)
    {
        int16_t type;
        Handle h;
        Rect r;
        GetDItem(d, item, &type, &h, &r);
        Rect bounds{0, 0, 1, int32_t(rows.size())};
        ListHandle list = LNew(&r, &bounds, Point{0, 0}, 0, d, true, false, false, true);
        for (size_t i = 0; i < rows.size(); ++i)
            LSetCell(rows[i], int16_t(std::strlen(rows[i])), Cell{0, int32_t(i)}, list);
        return list;
    }
    // A one-only list: its chosen row, -1 for none.
    static int chosen_row(ListHandle list)
    {
        // With true, LGetSelect searches and moves c to the row it finds, so c.v is the answer and
        // not the start.
        Cell c{0, 0};
        return LGetSelect(true, &c, list) ? c.v : -1;
    }
    // A list of several rows: its chosen rows, walked from the first.
    static std::vector<int> chosen_rows(ListHandle list)
    {
        std::vector<int> rows;
        Cell c{0, 0};
        while (LGetSelect(true, &c, list)) {
            rows.push_back(c.v);
            // Stepping past the row just found keeps the search from returning it forever. With
            // rows 1 and 3 chosen, the search from 0 finds 1, from 2 finds 3, and from 4 finds
            // nothing.
            ++c.v;
        }
        return rows;
    }
};

TEST_F(ControlsTest, ButtonAndComboValues)
{
    DialogPtr d = GetNewDialog(930, nullptr, nullptr);
    ControlHandle check = control(d, 6), radio = control(d, 7), combo = control(d, 12);
    // The value 2 is the third state, which this check box has through item_three_state.
    for (int16_t v : {1, 2, 0}) {
        SetCtlValue(check, v);
        EXPECT_EQ(GetCtlValue(check), v);
    }
    // A radio button has only two states, so 5 reads back as 1.
    SetCtlValue(radio, 5);
    EXPECT_EQ(GetCtlValue(radio), 1);
    // Combo values count from 1: the first line "a" is chosen at the start, and 3 stands for "c".
    EXPECT_EQ(GetCtlValue(combo), 1);
    SetCtlValue(combo, 3);
    EXPECT_EQ(GetCtlValue(combo), 3);
    // 255 disables the control and 0 enables it again, which shows on the widget itself.
    HiliteControl(check, 255);
    EXPECT_FALSE(dialog_window_of(d)->item(6)->isEnabled());
    HiliteControl(check, 0);
    EXPECT_TRUE(dialog_window_of(d)->item(6)->isEnabled());
}

TEST_F(ControlsTest, AOneOnlyListKeepsOneRowChosen)
{
    DialogPtr d = GetNewDialog(930, nullptr, nullptr);
    ListHandle list = new_list(d, 10, {"Clefs", "Keys", "Times", "Notes"});
    // new_list passes LNew no item number and no selection flags, so both values checked here were
    // worked out from the dialog item.
    EXPECT_EQ((*list)->dItemNum, 10);
    EXPECT_EQ((*list)->selFlags, lOnlyOne);
    auto *box = static_cast<QListWidget *>(dialog_window_of(d)->item(10));
    // Writing to a filled cell replaces "Times" and adds no row, so the count stays 4.
    LSetCell("Meters", 6, Cell{0, 2}, list);
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->item(2)->text(), "Meters");

    LSetSelect(true, Cell{0, 2}, list);
    // Choosing row 1 drops row 2, chosen just before.
    LSetSelect(true, Cell{0, 1}, list);
    EXPECT_EQ(chosen_row(list), 1);
    Cell c{0, 3};
    EXPECT_TRUE(LGetSelect(true, &c, list)) << "a one-only list gives its row from any start";
    EXPECT_EQ(c.v, 1);
    // With false, LGetSelect asks about this one cell and does not search; row 2 is not the chosen
    // one.
    c.v = 2;
    EXPECT_FALSE(LGetSelect(false, &c, list));
    // The control's value is the row plus one: row 1 reads as 2, which leaves 0 for no choice.
    EXPECT_EQ(GetCtlValue(control(d, 10)), 2);

    // Setting the control's value chooses row value - 1, as reading gives it.
    SetCtlValue(control(d, 10), 4);
    EXPECT_EQ(chosen_row(list), 3);
    SetCtlValue(control(d, 10), 0);
    EXPECT_EQ(chosen_row(list), -1);

    // The user's click on a row ends the dialog with the list's item.
    DrawDialog(d);
    DialogDriver driver;
    // The click is queued before ModalDialog, since that call returns only once an item is hit.
    // The events go to the viewport, because visualItemRect gives viewport coordinates and that
    // widget receives an item view's mouse input.
    driver.then([box] {
        QPoint at = box->visualItemRect(box->item(2)).center();
        QMouseEvent down(QEvent::MouseButtonPress, at, box->viewport()->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, box->viewport()->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &up);
    });
    int16_t item = 0;
    ModalDialog(nullptr, &item);
    EXPECT_EQ(item, 10);
    EXPECT_EQ(chosen_row(list), 2);

    // Disposing of the list empties the box while the dialog still stands.
    LDispose(list);
    EXPECT_EQ(box->count(), 0);
}

TEST_F(ControlsTest, AListOfSeveralRowsGivesItsChoiceInRowOrder)
{
    DialogPtr d = GetNewDialog(930, nullptr, nullptr);
    ListHandle list = new_list(d, 11, {"Flute", "Oboe", "Horn", "Viola", "Cello"});
    EXPECT_EQ((*list)->selFlags, 0);
    // Rows are chosen out of order and 4 is dropped again, so 1, 3 shows that the walk follows row
    // order and not the order of choosing.
    for (int row : {3, 1, 4})
        LSetSelect(true, Cell{0, row}, list);
    LSetSelect(false, Cell{0, 4}, list);
    EXPECT_EQ(chosen_rows(list), (std::vector<int>{1, 3}));
    Cell c{0, 3};
    EXPECT_TRUE(LGetSelect(false, &c, list));
    // Row 2 is not chosen, so the search moves on to 3 and writes it into c.
    c.v = 2;
    EXPECT_TRUE(LGetSelect(true, &c, list));
    EXPECT_EQ(c.v, 3) << "the next chosen row from the start";
    LDispose(list);
}

// Records what FindControl and TrackControl report for each scroll bar event. The members are
// static because track and action are passed as plain function pointers, which carry no object.
class ScrollTest : public ToolboxSession {
protected:
    static inline int16_t found_part, tracked_part, action_part;
    static inline ControlHandle found_control, action_control;
    static inline bool use_action;

    static void action(ControlHandle c, int16_t part)
    {
        action_control = c;
        action_part = part;
    }
    // Runs as the session's event handler: the control found under the event is the one tracked,
    // so found_control must be set first.
    static void track()
    {
        found_part = FindControl(G->event.where, nullptr, &found_control);
        tracked_part = TrackControl(found_control, G->event.where, use_action ? action : nullptr);
    }
    void SetUp() override
    {
        ToolboxSession::SetUp();
        // Static members outlive a test, so each one starts by clearing what the last recorded.
        found_part = tracked_part = action_part = 0;
        found_control = action_control = nullptr;
        use_action = false;
    }
};

TEST_F(ScrollTest, PartCodesAndTheThumb)
{
    WindowPtr w = open_window("scrolled");
    SetPort(w);
    auto *doc = static_cast<PortWindow *>(w->hwnd);
    SetCtlMax(G->vScrollControl, 100);
    EXPECT_EQ(GetCtlMin(G->vScrollControl), 0);
    EXPECT_EQ(GetCtlMax(G->vScrollControl), 100);
    // The minimum is 0, so a maximum of 0 would leave no range; it is raised to 1.
    SetCtlMax(G->hScrollControl, 0);
    EXPECT_EQ(GetCtlMax(G->hScrollControl), 1) << "a range is never empty";
    SetCtlMax(G->hScrollControl, 100);
    SetCtlValue(G->vScrollControl, 30);
    EXPECT_EQ(doc->vScroll()->value(), 30);
    EXPECT_EQ(GetCtlValue(G->vScrollControl), 30);

    on_event = track;
    struct Case {
        QScrollBar *bar;
        QAbstractSlider::SliderAction act;
        int16_t part;
    } cases[] = {
        {doc->vScroll(), QAbstractSlider::SliderSingleStepSub, inUpButton},
        {doc->vScroll(), QAbstractSlider::SliderSingleStepAdd, inDownButton},
        {doc->vScroll(), QAbstractSlider::SliderPageStepSub, inPageUp},
        {doc->hScroll(), QAbstractSlider::SliderPageStepAdd, inPageDown},
    };
    // Three cases use the vertical bar and one the horizontal, so the control found must follow
    // the bar and not just the part.
    for (const Case &c : cases) {
        c.bar->triggerAction(c.act);
        EXPECT_EQ(found_part, c.part);
        EXPECT_EQ(tracked_part, c.part);
        EXPECT_EQ(found_control, c.bar == doc->hScroll() ? G->hScrollControl : G->vScrollControl);
    }

    // A thumb dragged to 40: without an action procedure the bar follows.
    dispatch_event(w->hwnd, WM_VSCROLL, 5 | (40u << 16), reinterpret_cast<intptr_t>(doc->vScroll()));
    // The message carries the thumb position in its high word: 40u << 16 puts 40 there, above the
    // scroll code in the low word.
    EXPECT_EQ(tracked_part, inThumb);
    EXPECT_EQ(GetCtlValue(G->vScrollControl), 40);
    // With one, the procedure is told and moves the bar itself if it wants.
    use_action = true;
    dispatch_event(w->hwnd, WM_VSCROLL, 4 | (70u << 16), reinterpret_cast<intptr_t>(doc->vScroll()));
    EXPECT_EQ(action_part, inThumb);
    EXPECT_EQ(action_control, G->vScrollControl);
    // The message asked for 70, but action only records its arguments, so the bar keeps the 40
    // from before.
    EXPECT_EQ(GetCtlValue(G->vScrollControl), 40);

    // Any other message names no control.
    dispatch_event(w->hwnd, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(found_part, 0);
    EXPECT_EQ(found_control, nullptr);
}

}  // namespace
