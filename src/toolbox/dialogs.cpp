// Dialog Manager over the dialog windows: opening and closing by number,
// the modal loops of ModalDialog and __Alert, and item access.
#include "toolbox/dialogs.h"

#include "toolbox/code_page.h"
#include "toolbox/dialog_window.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/pass_guard.h"
#include "toolbox/segload.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

void port_window_key(QWidget *window, QKeyEvent *e, bool down);

ModalIdleHook modal_idle_hook = nullptr;
PlainAlertRunner plain_alert_runner = nullptr;

namespace {

// While a dialog with item 103 is open: the space bar may go to the
// document, and every key pressed is remembered.
class SkimHook : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        bool down = type == QEvent::KeyPress;
        if (down)
            G->lastKeyDown = virtual_key(key->key(), key->modifiers() & Qt::KeypadModifier);
        if (key->key() == Qt::Key_Space && G->bSpaceToClient && G->hwndMDIClient) {
            port_window_key(G->hwndMDIClient, key, down);
            return true;
        }
        return false;
    }
};
SkimHook *skim_hook = nullptr;

void centre_on_frame(QWidget *window)
{
    if (!G->hwndFrame)
        return;
    QRect frame = G->hwndFrame->geometry();
    window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
}

// The parameter texts in place of "^0".."^3".
std::string substitute_param_texts(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += G->paramText[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A static text filled from the parameter texts shows every line of them:
// where its box is too short for the text at its width, the box grows down,
// the items below it move down with it, and the window grows as much.
void fit_text_item(DialogWindow *window, QLabel *label)
{
    const int needed = label->heightForWidth(label->width());
    const int grow = needed - label->height();
    if (grow <= 0)
        return;
    const int below = label->geometry().bottom();
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != label && w->y() > below)
            w->move(w->x(), w->y() + grow);
    label->resize(label->width(), needed);
    const int old_height = window->height();
    window->setFixedSize(window->width(), old_height + grow);
    if (!window->isVisible())
        window->move(window->x(), window->y() - grow / 2);
    if (GrafPtr port = record_for(window); port && port->image) {
        fit_port_image(port, window->size());
        QPainter(port->image).fillRect(0, old_height, window->width(), grow, window->palette().color(QPalette::Window));
    }
}

// Before a dialog or alert is shown: the focus, and the parameter texts in
// the static items.
void prepare_items(DialogWindow *window)
{
    bool focusSet = window->focusWidget() != nullptr;
    for (const DialogItemTemplate &t : window->source().items) {
        QWidget *item = window->item(t.number);
        if (!item)
            continue;
        if (!focusSet && window->kind() != 'P' && t.kind != ItemKind::static_text &&
            item->focusPolicy() != Qt::NoFocus && item->isEnabled()) {
            item->setFocus();
            focusSet = true;
        }
        if (auto *label = qobject_cast<QLabel *>(item)) {
            // The stored text is the program's bytes; only the shown text is Unicode.
            QByteArray raw = label->property("vornBytes").toByteArray();
            std::string bytes = label->property("vornBytes").isValid() ? raw.toStdString() : std::string(t.text);
            std::string shown = substitute_param_texts(bytes);
            label->setProperty("vornBytes", QByteArray(shown.data(), qsizetype(shown.size())));
            label->setText(display_text(shown.data(), qsizetype(shown.size())));
            if (label->wordWrap() && t.text && std::strchr(t.text, '^'))
                fit_text_item(window, label);
        }
    }
}

DialogPtr open_dialog(int16_t id, void *dStorage, char kind, const char *routine)
{
    if (dStorage) {
        OutputMsg("Zivu?", "%s():\nThe second argument, dStorage, must be NULL.", routine);
        return nullptr;
    }
    const DialogTemplate *source = find_dialog_template(id);
    if (!source) {
        OutputMsg("Zivu?", kind == 'P' ? "%s():\nSorry, a new palette dialog couldn't be created!"
                                       : "%s():\nSorry, a new dialog couldn't be created!",
                  routine);
        return nullptr;
    }
    auto *window = new DialogWindow(*source, kind);
    // A dialog that holds the whole program is modal to the window manager
    // too, which then keeps it above the frame and gives it the keys when
    // the frame is clicked; one that leaves the menus or the palette usable
    // is not. Modality is taken before the first show.
    if (kind == 'D' && !window->has_item(special_menu_item) && !window->has_item(special_palette_item))
        window->setWindowModality(Qt::ApplicationModal);
    centre_on_frame(window);
    // Window records hang off the frame's: before the frame exists (or
    // after it is gone) there is nowhere to keep one.
    GrafPtr record = window_record_count() > 0 ? hwnd_to_window(window, true) : nullptr;
    if (!record) {
        delete window;
        OutputMsg("Zivu?", kind == 'P' ? "%s():\nSorry, a new palette dialog couldn't be created!"
                                       : "%s():\nSorry, a new dialog couldn't be created!",
                  routine);
        return nullptr;
    }
    record->filler = kind;
    record->windowKind = dialogKind;
    set_window_insets(record, false);
    QColor face = window->palette().color(QPalette::Window);
    record->image->fill(face);
    record->rgbBkColor = {uint16_t(face.red()), uint16_t(face.green()), uint16_t(face.blue())};
    QObject::connect(window, &QObject::destroyed, [window] {
        if (record_for(window))
            destroy_invalid_WindowRecord(window);
    });
    if (kind == 'P')
        G->hwndPalette = window;
    if (kind == 'D' && window->has_item(special_skim_item) && !skim_hook) {
        skim_hook = new SkimHook;
        qApp->installEventFilter(skim_hook);
    }
    if (QWidget *focus = window->focusWidget())
        focus->clearFocus();
    SetPort(record);
    return record;
}

// Runs the window system until word is set, the events made meanwhile
// routed as given. False when nobody could answer.
bool wait_for(const int16_t &word, RouteEvents events)
{
    if (!modal_idle_hook && !can_show_message_box())
        return false;
    PassGuard guard;
    EventRoute route(events);
    QEventLoop loop;
    while (word == 0) {
        if (loop.processEvents(QEventLoop::AllEvents) || word != 0)
            continue;
        if (modal_idle_hook)
            modal_idle_hook();
        else
            QThread::msleep(50);
    }
    return true;
}

struct EnabledStates {
    bool frame, central, palette;
};

// A widget's own enabled state, not the one it takes from a disabled
// parent: an alert during printing meets the document area disabled with
// the frame, and restoring that as its own would leave it dead after the
// frame comes back.
bool enabled_itself(const QWidget *w)
{
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

EnabledStates enabled_states()
{
    QWidget *central = frame_window() ? frame_window()->centralWidget() : nullptr;
    return {enabled_itself(G->hwndFrame), enabled_itself(central), enabled_itself(G->hwndPalette)};
}

void restore_enabled(const EnabledStates &s)
{
    if (G->hwndFrame)
        set_enabled_apart_from_menus(G->hwndFrame, s.frame);
    if (frame_window() && frame_window()->centralWidget())
        frame_window()->centralWidget()->setEnabled(s.central);
    if (G->hwndPalette)
        G->hwndPalette->setEnabled(s.palette);
}

int16_t plain_alert()
{
    const char *text = G->paramText[0];
    bool ok;
    if (plain_alert_runner) {
        ok = plain_alert_runner(text);
    } else if (can_show_message_box()) {
        QMessageBox box(QMessageBox::NoIcon, "Vorn", display_text(text), QMessageBox::Ok | QMessageBox::Cancel,
                        G->hwndFrame);
        own_by_frame(&box);
        HeldLoop held;
        ok = box.exec() == QMessageBox::Ok;
    } else {
        std::fprintf(stderr, "Vorn: %s\n", text);
        return -1;
    }
    if (!ok)
        ExitToShell();
    return 2;
}

}  // namespace

void ParamText(MacString s0, MacString s1, MacString s2, MacString s3)
{
    const MacString texts[4] = {s0, s1, s2, s3};
    for (int i = 0; i < 4; ++i)
        ValidatePascalString(G->paramText[i], sizeof G->paramText[i], texts[i]);
}

DialogPtr GetNewDialog(int16_t id, void *dStorage, WindowPtr)
{
    return open_dialog(id, dStorage, 'D', "GetNewDialog");
}

DialogPtr GetNewPaletteDialog(int16_t id, void *dStorage, WindowPtr)
{
    return open_dialog(id, dStorage, 'P', "GetNewPaletteDialog");
}

DialogPtr palette_dialog()
{
    return G->hwndPalette ? record_for(G->hwndPalette) : nullptr;
}

void DisposeDialog(DialogPtr dialog)
{
    DialogWindow *window = dialog_window_of(dialog);
    if (!window)
        return;
    bool wasCurrent = G->qd.thePort == dialog;
    if (window->kind() == 'D' && window->has_item(special_skim_item) && skim_hook) {
        qApp->removeEventFilter(skim_hook);
        delete skim_hook;
        skim_hook = nullptr;
    }
    if (G->hwndFrame)
        G->hwndFrame->activateWindow();
    if (G->hwndPalette == window)
        G->hwndPalette = nullptr;
    // The window itself goes once the input being handled is done with it.
    window->hide();
    destroy_invalid_WindowRecord(window);
    window->deleteLater();
    if (!wasCurrent)
        return;
    if (GrafPtr last = find_dialog_record()) {
        SetPort(last);
        last->hwnd->activateWindow();
        if (QWidget *focus = last->hwnd->focusWidget())
            focus->clearFocus();
    } else if (G->hwndFrame) {
        SetPort(record_of(G->hwndFrame));
    }
}

void DrawDialog(DialogPtr dialog)
{
    DialogWindow *window = dialog_window_of(dialog);
    if (!window)
        return;
    prepare_items(window);
    window->show();
    window->activateWindow();
    SetPort(dialog);
    PenPat(black);
    window->update();
}

void ModalDialog(ModalFilterProc, int16_t *itemHit)
{
    GrafPtr dialog = find_dialog_record();
    DialogWindow *window = dialog_window_of(dialog);
    modal_state.hasMenuItem = window && window->has_item(special_menu_item);
    modal_state.hasEditItem = window && window->has_item(special_edit_item);
    modal_state.hasPaletteItem = window && window->has_item(special_palette_item);
    frame_modal_begin();
    if (!modal_state.hasPaletteItem && G->hwndPalette)
        G->hwndPalette->setEnabled(false);
    modal_state.modal = true;
    modal_state.hit = 0;
    if (!window) {
        OutputMsg(nullptr, "ModalDialog():\nUnable to determine dialog's handle.");
    } else {
        if (!window->isVisible())
            DrawDialog(dialog);
        if (!wait_for(modal_state.hit, RouteEvents::deliver))
            modal_state.hit = window->escape_item() ? window->escape_item() : 1;
    }
    if (itemHit)
        *itemHit = modal_state.hit;
    modal_state.modal = false;
    if (G->hwndPalette)
        G->hwndPalette->setEnabled(true);
    bool menus = modal_state.hasMenuItem;
    modal_state.hasMenuItem = modal_state.hasEditItem = modal_state.hasPaletteItem = false;
    frame_modal_end();
    // What the menus sent while the dialog ran arrives now.
    if (menus && G->hwndFrame)
        QCoreApplication::sendPostedEvents(G->hwndFrame);
}

int16_t __Alert(AlertIcon iconName, int16_t alertID, ModalFilterProc)
{
    if (!events_started)
        return plain_alert();
    const DialogTemplate *source = find_dialog_template(alertID);
    if (!source) {
        OutputMsg(nullptr, "__Alert():\nUnable to load dialog resource #%d.", alertID);
        return -1;
    }
    if (!modal_idle_hook && !can_show_message_box()) {
        // Nobody could answer: the alert is not drawn.
        std::fprintf(stderr, "Vorn alert %d: %s%s\n", alertID, G->paramText[0], G->paramText[1]);
        return -1;
    }
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focus = QApplication::focusWidget();
    DialogWindow alert(*source, 'A', iconName);
    // The window manager keeps a modal alert above the frame and gives it
    // the keys when the frame is clicked.
    alert.setWindowModality(Qt::ApplicationModal);
    centre_on_frame(&alert);
    prepare_items(&alert);
    if (QWidget *f = alert.focusWidget())
        f->clearFocus();
    DialogWindow *outer = running_alert;
    running_alert = &alert;
    alert.show();
    alert.activateWindow();
    alert.setFocus();

    EnabledStates before = enabled_states();
    // Apart from the menus: each would take its title's state from the
    // frame's and keep it after, whatever the enabling pass had set.
    if (G->hwndFrame)
        set_enabled_apart_from_menus(G->hwndFrame, false);
    if (G->hwndPalette)
        G->hwndPalette->setEnabled(false);
    ModalState saved = modal_state;
    modal_state = {true, false, false, false, saved.hit, 0};
    // An alert may come from inside any work (a report in a format): what
    // the windows make meanwhile waits for the next pass.
    bool answered = wait_for(modal_state.alertHit, RouteEvents::hold);
    int16_t answer = answered ? modal_state.alertHit : int16_t(-1);
    modal_state = saved;
    restore_enabled(before);
    running_alert = outer;
    alert.hide();
    if (active)
        active->activateWindow();
    if (focus)
        focus->setFocus();
    return answer;
}

Boolean IsDialogEvent(const EventRecord *event)
{
    if (!event || event->what != mouseDown || !G->hwndPalette)
        return false;
    GrafPtr palette = record_for(G->hwndPalette);
    return palette && reinterpret_cast<uintptr_t>(palette) == event->message;
}

Boolean DialogSelect(const EventRecord *event, DialogPtr *dialog, int16_t *itemHit)
{
    if (!event || event->what != mouseDown)
        return false;
    auto *record = reinterpret_cast<DialogPtr>(event->message);
    if (dialog)
        *dialog = record;
    if (G->msg.message == WM_COMMAND) {
        if (itemHit)
            *itemHit = int16_t(G->msg.wParam & 0xFFFF);
        return true;
    }
    DialogWindow *window = dialog_window_of(record);
    if (!window)
        return false;
    QWidget *child = window->childAt(window->mapFromGlobal(QPoint(event->where.h, event->where.v)));
    int16_t number = window->number_of(child);
    if (!number || !window->item(number)->isEnabled())
        return false;
    if (itemHit)
        *itemHit = number;
    return true;
}

void GetDItem(DialogPtr dialog, int16_t item, int16_t *type, Handle *handle, Rect *rect)
{
    G->lastDItem = item;
    DialogWindow *window = dialog_window_of(dialog);
    QWidget *widget = window ? window->item(item) : nullptr;
    int16_t t = 0;
    Rect r{0, 0, 0, 0};
    if (widget) {
        switch (window->item_kind(item)) {
        case ItemKind::push_button:
        case ItemKind::radio_button: t = ctrlItem + radCtrl; break;
        case ItemKind::check_box:
        case ItemKind::group_box: t = ctrlItem + chkCtrl; break;
        case ItemKind::edit_text: t = int16_t(widget->isEnabled() ? editText : editText + itemDisable); break;
        default: t = editText; break;
        }
        QRect g = widget->geometry();
        r = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    if (type)
        *type = t;
    if (handle)
        *handle = reinterpret_cast<Handle>(widget);
    if (rect)
        *rect = r;
}

void SetDItem(DialogPtr dialog, int16_t item, int16_t, Handle, const Rect *rect)
{
    DialogWindow *window = dialog_window_of(dialog);
    QWidget *widget = window ? window->item(item) : nullptr;
    if (widget && rect)
        widget->setGeometry(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

void GetIText(Handle item, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    text[0] = '\0';
    QWidget *widget = item_widget(item);
    if (!widget)
        return;
    QString shown = item_qtext(widget);
    shown.remove('\r');
    shown.replace('\n', QChar(3));
    QByteArray bytes = qstring_to_code_page(shown);
    size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(text, bytes.constData(), n);
    text[n] = '\0';
}

void SetIText(Handle item, MacString text)
{
    QWidget *widget = item_widget(item);
    if (!widget)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(code_page_text(text.text, -1));
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        edit->setProperty("vornSetByProgram", true);
        edit->setPlainText(code_page_text(text.text, -1));
        edit->setProperty("vornSetByProgram", false);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setProperty("vornBytes", QByteArray(text.text));
        label->setText(display_text(text.text));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(display_text(text.text));
    }
}

void SelIText(DialogPtr dialog, int16_t item, int16_t start, int16_t end)
{
    DialogWindow *window = dialog_window_of(dialog);
    QWidget *widget = window ? window->item(item) : nullptr;
    if (!widget)
        return;
    widget->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        int length = int(edit->text().size());
        int from = std::clamp(int(start), 0, length);
        int to = std::clamp(int(end), from, length);
        edit->setSelection(from, to - from);
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
        QTextCursor cursor = edit->textCursor();
        int length = int(edit->toPlainText().size());
        int from = std::clamp(int(start), 0, length);
        cursor.setPosition(from);
        cursor.setPosition(std::clamp(int(end), from, length), QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

bool item_out_of_sight(Handle item)
{
    QWidget *widget = item_widget(item);
    return widget && widget->property("vornOutOfSight").toBool();
}

void set_item_out_of_sight(Handle item, bool hidden)
{
    if (QWidget *widget = item_widget(item))
        widget->setProperty("vornOutOfSight", hidden);
}

void set_item_fill(DialogPtr dialog, int16_t item, const RGBColor &color)
{
    DialogWindow *window = dialog_window_of(dialog);
    QWidget *widget = window ? window->item(item) : nullptr;
    if (!widget)
        return;
    widget->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
                              .arg(color.red & 255)
                              .arg(color.green & 255)
                              .arg(color.blue & 255));
}
