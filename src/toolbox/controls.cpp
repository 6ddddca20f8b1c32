// Control Manager over the dialog items' widgets and the document windows'
// scroll bars.
#include "toolbox/controls.h"

#include "toolbox/dialog_window.h"
#include "toolbox/fonts.h"
#include "toolbox/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// The bar of the current port's window a scroll handle stands for.
QScrollBar *port_bar(ControlHandle control)
{
    // Null when there is no port or its window is not a PortWindow; callers must test for it.
    GrafPtr port = G->qd.thePort;
    auto *window = port ? dynamic_cast<PortWindow *>(port->hwnd) : nullptr;
    if (!window)
        return nullptr;
    return control == G->hScrollControl ? window->hScroll() : window->vScroll();
}

bool is_scroll_message()
{
    return G->msg.message == WM_HSCROLL || G->msg.message == WM_VSCROLL;
}

// The window system's scroll code of the current message.
int scroll_code()
{
    // wParam packs two values: the code in the low 16 bits and the thumb position in the next 16.
    // 0x00780005 is code 5 at position 120.
    return int(G->msg.wParam & 0xFFFF);
}

int16_t part_of_scroll_code(int code)
{
    switch (code) {
    case 0: return inUpButton;
    case 1: return inDownButton;
    case 2: return inPageUp;
    case 3: return inPageDown;
    case 4:  // thumb released
    case 5:  // thumb dragged
        return inThumb;
    // Other codes have no part, and 0 keeps TrackControl from calling the action procedure.
    default: return 0;
    }
}

// A list box's selection without the window system telling the dialog.
class ProgramSelection {
public:
    // The property is set for the object's lifetime, so it must be declared before the selection
    // changes. Two of them on one widget must not nest, as the inner one clears the flag for both.
    explicit ProgramSelection(QWidget *w) : widget(w) { widget->setProperty("vornSetByProgram", true); }
    ~ProgramSelection() { widget->setProperty("vornSetByProgram", false); }

private:
    QWidget *widget;
};

}  // namespace

int16_t FindControl(Point, WindowPtr, ControlHandle *control)
{
    if (!is_scroll_message()) {
        if (control)
            *control = nullptr;
        return 0;
    }
    if (control)
        *control = G->msg.message == WM_HSCROLL ? G->hScrollControl : G->vScrollControl;
    return part_of_scroll_code(scroll_code());
}

int16_t TrackControl(ControlHandle control, Point, ControlActionProc actionProc)
{
    if (!is_scroll_message())
        return 0;
    int code = scroll_code();
    int16_t part = part_of_scroll_code(code);
    if (actionProc && part) {
        // The procedure takes over the whole message, thumb drags included; the bar is not moved
        // here afterwards.
        actionProc(control, part);
        return part;
    }
    if (code == 4 || code == 5)
        SetCtlValue(control, int16_t((G->msg.wParam >> 16) & 0xFFFF));
    return part;
}

int16_t GetCtlValue(ControlHandle control)
{
    if (QWidget *item = item_widget(control)) {
        // QCheckBox is also a QAbstractButton, so it must be tested first, or the undecided state
        // would be lost.
        if (auto *box = qobject_cast<QCheckBox *>(item)) {
            switch (box->checkState()) {
            case Qt::Checked: return 1;
            case Qt::PartiallyChecked: return 2;
            default: return 0;
            }
        }
        if (auto *button = qobject_cast<QAbstractButton *>(item))
            return button->isChecked() ? 1 : 0;
        // Qt counts rows from 0 and uses -1 for no choice, so adding 1 makes no choice 0 and the
        // first row 1.
        if (auto *combo = qobject_cast<QComboBox *>(item))
            return int16_t(combo->currentIndex() + 1);
        if (auto *list = qobject_cast<QListWidget *>(item)) {
            QList<QListWidgetItem *> chosen = list->selectedItems();
            return chosen.isEmpty() ? int16_t(0) : int16_t(list->row(chosen.first()) + 1);
        }
        // A dialog item of another kind ends here, so its handle is never taken for a scroll bar.
        return 0;
    }
    QScrollBar *bar = port_bar(control);
    return bar ? int16_t(bar->value()) : int16_t(0);
}

void SetCtlValue(ControlHandle control, int16_t value)
{
    if (QWidget *item = item_widget(control)) {
        if (auto *box = qobject_cast<QCheckBox *>(item)) {
            // The box stays three-state afterwards, so the user's clicks can reach undecided
            // again.
            if (value == 2)
                box->setTristate(true);
            box->setCheckState(value == 2 ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked);
        } else if (auto *button = qobject_cast<QAbstractButton *>(item)) {
            button->setChecked(value != 0);
        } else if (auto *combo = qobject_cast<QComboBox *>(item)) {
            // Value 0 becomes index -1, which leaves the combo box without a choice.
            combo->setCurrentIndex(value - 1);
        } else if (auto *list = qobject_cast<QListWidget *>(item)) {
            // The inverse of GetCtlValue: row value - 1 becomes the choice.
            ProgramSelection quiet(list);
            // Clearing comes first, so a value of 0 or past the last row leaves nothing chosen,
            // and a multiple selection shrinks to one row.
            list->clearSelection();
            if (value >= 1 && value <= list->count()) {
                list->item(value - 1)->setSelected(true);
                list->scrollToItem(list->item(value - 1));
            }
        }
        return;
    }
    if (QScrollBar *bar = port_bar(control))
        bar->setValue(value);
}

int16_t GetCtlMin(ControlHandle control)
{
    QScrollBar *bar = port_bar(control);
    return bar ? int16_t(bar->minimum()) : int16_t(0);
}

int16_t GetCtlMax(ControlHandle control)
{
    QScrollBar *bar = port_bar(control);
    return bar ? int16_t(bar->maximum()) : int16_t(0);
}

void SetCtlMax(ControlHandle control, int16_t max)
{
    if (QScrollBar *bar = port_bar(control))
        bar->setRange(0, std::max<int>(1, max));
}

void HiliteControl(ControlHandle control, int16_t state)
{
    if (QWidget *item = item_widget(control)) {
        // Only 0 enables, so a part code passed as the state disables the whole control.
        item->setEnabled(state == 0);
        return;
    }
    if (QScrollBar *bar = port_bar(control))
        bar->setEnabled(state == 0);
}

void MoveControl(ControlHandle, int16_t, int16_t) {}

void ResetComboBox(ControlHandle control)
{
    // The cast gives null both for a handle without an item and for another kind of widget, and
    // the call then does nothing.
    if (auto *combo = qobject_cast<QComboBox *>(item_widget(control)))
        combo->clear();
}

void AddComboString(ControlHandle control, const char *text)
{
    // Null text still adds an entry, so row numbers keep in step with the calls.
    if (auto *combo = qobject_cast<QComboBox *>(item_widget(control)))
        combo->addItem(code_page_text(text ? text : "", -1));
}
