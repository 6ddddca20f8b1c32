/*
 * Drives modal dialogs from inside their own loop: the constructor puts a static function in
 * modal_idle_hook, and each call of it runs one step from the queue. The queueing methods only
 * store closures, so an item is looked up when its step runs, in whatever dialog is then in front.
 * An empty queue leads to a single test failure, then to dismissals, and past the limit to an
 * exception. The destructor restores the hook and, if an exception is unwinding, closes what was
 * opened since construction.
 */
#include "support/dialog_driver.h"

#include "toolbox/code_page.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

namespace {
// The hook is a plain function pointer without arguments, so idle() finds its driver here.
DialogDriver *active = nullptr;

// Dismissals of dialogs the test left unanswered before the driver gives up
// on the program's loop.
constexpr int MAX_DISMISSALS = 8;

std::string dialog_name(const DialogWindow *window)
{
    const DialogTemplate &t = window->source();
    return "dialog " + std::to_string(t.id) + (*t.title ? std::string(" \"") + t.title + "\"" : std::string());
}

// As a user would: Cancel where the dialog has one, else its first item;
// a dialog that waits on after that gets the other of the two next time.
void dismiss(DialogWindow *window, int attempt)
{
    const int16_t escape = window ? window->escape_item() : 0;
    // Attempts count from 1: odd ones take the escape item, even ones item 1. Without an escape
    // item each attempt takes item 1.
    const int16_t item = escape && attempt % 2 == 1 ? escape : 1;
    auto *button = window ? qobject_cast<QAbstractButton *>(window->item(item)) : nullptr;
    if (button && button->isEnabled()) {
        button->click();
        return;
    }
    // With no enabled button to click, the hit is written straight into the modal state, in both
    // fields, as nothing here tells a dialog from an alert.
    modal_state.hit = item;
    modal_state.alertHit = item;
}

// sendEvent delivers before it returns and takes no ownership, so the events can live on the stack
// and one key is handled before the next is sent.
void press_key(QWidget *target, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}
} // namespace

// The number of exceptions in flight is kept so that the destructor can tell a new one from one
// already unwinding: if it was 1 here, only 2 or more there counts.
DialogDriver::DialogDriver()
    : saved_(modal_idle_hook), exceptions_(std::uncaught_exceptions()), dialog_before_(find_dialog_record())
{
    active = this;
    modal_idle_hook = &DialogDriver::idle;
}

DialogDriver::~DialogDriver()
{
    modal_idle_hook = saved_;
    active = nullptr;
    // Left by an exception (DialogLeftWaiting, or a failure in the program
    // under test): the modal loop that owned the dialog is gone, and the
    // dialog would stand in front of every later test of the run.
    if (std::uncaught_exceptions() > exceptions_)
        close_dialogs_left_open(dialog_before_, "the test ended by an exception");
}

std::vector<std::string> close_dialogs_left_open(const void *kept, const std::string &reason)
{
    std::vector<std::string> closed;
    // The front record is asked for anew on each turn, because disposing of one changes the
    // answer. The kept pointer is only compared, never read through.
    for (GrafPtr d = find_dialog_record(); d && d != kept; d = find_dialog_record()) {
        const DialogWindow *window = dialog_window_of(d);
        closed.push_back(window ? dialog_name(window) : std::string("dialog"));
        std::fprintf(stderr, "%s: closing the %s it left open\n", reason.c_str(), closed.back().c_str());
        DisposeDialog(d);
        // A record still in front after its disposal would be found again without end, so the loop
        // stops here.
        if (find_dialog_record() == d)
            break;
    }
    // A modal state can outlast its dialog, so the reset below also runs when nothing was closed
    // but the state is still set.
    if (closed.empty() && !modal_state.modal)
        return closed;
    // What ModalDialog would have undone on its way out.
    modal_state = ModalState{};
    frame_modal_end();
    if (G->hwndPalette)
        G->hwndPalette->setEnabled(true);
    // Widgets handed to deleteLater wait for an event loop; this destroys them now, before another
    // test runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
}

DialogDriver &DialogDriver::then(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

DialogDriver &DialogDriver::type(int16_t number, const std::string &text)
{
    // The step runs after this call has returned, so it holds copies of the number and the text.
    return then([number, text] {
        QWidget *w = item(number);
        // A failed ASSERT returns from this lambda alone; the steps queued behind it still run.
        ASSERT_NE(w, nullptr) << "no item " << number;
        w->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        else if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            edit->selectAll();
        // Qt's key codes for letters are those of the capitals: 'a' goes out as key 65 with the
        // text "a", so only the text carries the case.
        for (char c : text) {
            if (c == '\n')
                press_key(w, Qt::Key_Return, "\r");
            else
                press_key(w, QChar(c).toUpper().unicode(), QString(QChar(c)));
        }
    });
}

DialogDriver &DialogDriver::click(int16_t number)
{
    return then([number] {
        auto *button = qobject_cast<QAbstractButton *>(item(number));
        ASSERT_NE(button, nullptr) << "item " << number << " is no button";
        button->click();
    });
}

DialogDriver &DialogDriver::press(int16_t number)
{
    return then([number] {
        auto *button = qobject_cast<QAbstractButton *>(item(number));
        ASSERT_NE(button, nullptr) << "item " << number << " is no button";
        // click() alone leaves the focus where it was. A real mouse press moves it only if the
        // button's policy includes ClickFocus, hence the test.
        if (button->focusPolicy() & Qt::ClickFocus)
            button->setFocus(Qt::MouseFocusReason);
        button->click();
    });
}

DialogDriver &DialogDriver::expect_keys(int16_t number)
{
    return then([number] { EXPECT_TRUE(has_keys(number)); });
}

::testing::AssertionResult DialogDriver::has_keys(int16_t number)
{
    DialogWindow *window = front();
    QWidget *w = item(number);
    if (!w)
        return ::testing::AssertionFailure() << "no item " << number << " in front";
    if (window->focusWidget() != w)
        return ::testing::AssertionFailure() << "item " << number << " has not the keys; item "
                                             << window->number_of(window->focusWidget()) << " has";
    // Stays true for an item that is no edit field, where focus alone decides. An empty field
    // passes too, since its empty selection equals its whole text.
    bool all = true;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        all = edit->selectedText() == edit->text();
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
        const QTextCursor cursor = edit->textCursor();
        all = cursor.selectionStart() == 0 && cursor.selectionEnd() == edit->toPlainText().size();
    }
    if (!all)
        return ::testing::AssertionFailure() << "item " << number << " has the keys, its text not all selected";
    return ::testing::AssertionSuccess();
}

DialogDriver &DialogDriver::key(int qt_key, const std::string &text)
{
    return then([qt_key, text] {
        DialogWindow *window = front();
        ASSERT_NE(window, nullptr);
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        press_key(target, qt_key, QString::fromLatin1(text.c_str()));
    });
}

DialogWindow *DialogDriver::front()
{
    return front_dialog_window();
}

QWidget *DialogDriver::item(int16_t number)
{
    DialogWindow *window = front();
    return window ? window->item(number) : nullptr;
}

std::string DialogDriver::text(int16_t number)
{
    QWidget *w = item(number);
    return w ? qstring_to_code_page(item_qtext(w)).toStdString() : std::string();
}

std::vector<std::string> DialogDriver::clipped_texts()
{
    std::vector<std::string> clipped;
    DialogWindow *window = front();
    if (!window)
        return clipped;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        // Only direct children are visited, so each geometry is in the window's own coordinates
        // and can be compared with its rect.
        bool fits = window->rect().contains(w->geometry());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            // Height has 4 pixels of slack, width none: a button 20 high passes with a hint of 24
            // and fails with 25.
            fits = fits && button->sizeHint().width() <= button->width() &&
                   button->sizeHint().height() <= button->height() + 4;
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            // A wrapping label is judged by the height it needs at its present width, any other by
            // its width alone.
            text = label->text();
            fits = fits && (label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                              : label->sizeHint().width() <= label->width());
        }
        if (!fits)
            clipped.push_back(qstring_to_code_page(text.isEmpty() ? w->metaObject()->className() : text)
                                  .toStdString());
    }
    return clipped;
}

void DialogDriver::idle()
{
    if (!active->steps_.empty()) {
        active->unanswered_ = 0;
        // Taken off the queue before it runs: a step may open another dialog, whose loop calls
        // idle() again and must get the following step, not this one.
        Step step = std::move(active->steps_.front());
        active->steps_.pop_front();
        step();
        return;
    }
    DialogWindow *window = front();
    const std::string which = window ? dialog_name(window) : std::string("no dialog in front");
    // Once: a loop that asks again would otherwise add a failure on every
    // idle turn.
    if (!active->failed_) {
        active->failed_ = true;
        ADD_FAILURE() << "a dialog waits for an answer the test did not give (" << which << ")";
    }
    // Eight idle turns in a row without a step dismiss; the ninth throws. A step run in between
    // starts the count again.
    if (++active->unanswered_ > MAX_DISMISSALS)
        throw DialogLeftWaiting("a dialog waits on after " + std::to_string(MAX_DISMISSALS) + " dismissals (" +
                                which + ")");
    dismiss(window, active->unanswered_);
}
