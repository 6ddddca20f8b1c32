/*
 * Checks the main frame by sending it synthetic keys, activations and mouse moves and reading back
 * the queued events, the enabled states and the window positions. Dialogs and palettes are stood
 * in for by plain widgets that carry a window record, made by layer_window and given up through
 * drop. Modal behaviour is steered by setting modal_state by hand before the frame is told or
 * activated, so no dialog loop runs.
 */
#include "toolbox_session.h"

#include "toolbox/event_input.h"
#include "toolbox/menus.h"
#include "toolbox/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace {

class FrameTest : public ToolboxSession {
protected:
    void key(QWidget *w, QEvent::Type type, int k, const QString &text = {})
    {
        // sendEvent delivers before it returns, so the event can live on the stack and its results
        // are ready for take().
        QKeyEvent e(type, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &e);
    }
    // A top-level window with a record of the given kind, as the dialog
    // layer makes them.
    QWidget *layer_window(char kind)
    {
        auto *w = new QWidget;
        w->setGeometry(300, 200, 120, 80);
        // The record is made and marked before show(), so whatever runs from then on finds the
        // window's kind already set. The caller owns the widget and hands it to drop().
        GrafPtr record = hwnd_to_window(w, true);
        record->filler = kind;
        record->windowKind = dialogKind;
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    void drop(QWidget *w)
    {
        // The record goes first, while the widget it belongs to still exists.
        destroy_invalid_WindowRecord(w);
        delete w;
    }
};

TEST_F(FrameTest, KeysWithoutADocumentWindowGoToTheDocumentArea)
{
    key(G->hwndFrame, QEvent::KeyPress, Qt::Key_A, "a");
    key(G->hwndFrame, QEvent::KeyRelease, Qt::Key_A, "a");
    key(G->hwndMDIClient, QEvent::KeyPress, Qt::Key_Delete);
    key(G->hwndFrame, QEvent::KeyPress, Qt::Key_Shift);
    auto events = take();
    ASSERT_EQ(events.size(), 3u) << "Shift alone makes no event";
    EXPECT_EQ(events[0].event.what, keyDown);
    // The text sent was "a", but the message carries the key's code, 65, not the typed character.
    EXPECT_EQ(events[0].event.message, uintptr_t('A'));
    EXPECT_EQ(events[1].event.what, keyUp);
    EXPECT_EQ(events[2].event.message, 46u);
    for (const ReceivedEvent &e : events)
        EXPECT_EQ(e.msg.hwnd, G->hwndMDIClient);

    // A document window's keys stay its own.
    WindowPtr w = open_window("doc");
    key(w->hwnd, QEvent::KeyPress, Qt::Key_B, "b");
    events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].msg.hwnd, w->hwnd);
}

TEST_F(FrameTest, ModalDialogsDisableTheFrameOrOnlyItsDocumentArea)
{
    auto *frame = static_cast<QMainWindow *>(G->hwndFrame);
    // With hasMenuItem set, only the central widget is disabled. The second round below clears it,
    // and the menu bar goes too.
    modal_state.modal = true;
    modal_state.hasMenuItem = true;
    frame_modal_begin();
    EXPECT_TRUE(frame->menuBar()->isEnabled()) << "menus stay usable with item 101";
    EXPECT_FALSE(frame->centralWidget()->isEnabled());
    frame_modal_end();
    EXPECT_TRUE(frame->centralWidget()->isEnabled());

    // A menu the program disabled as a whole keeps its title disabled after
    // the dialog, and an enabled one stays enabled.
    menus_reset();
    MenuHandle on = NewMenu(40, "On"), off = NewMenu(41, "Off");
    __InsertMenu(on, 0);
    __InsertMenu(off, 0);
    // Item 0 stands for the whole menu. This state has to survive the begin and end pair that
    // follows.
    DisableItem(off, 0);
    modal_state.hasMenuItem = false;
    frame_modal_begin();
    EXPECT_FALSE(frame->menuBar()->isEnabled()) << "no menu command arrives without it";
    frame_modal_end();
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(frame->menuBar()->isEnabled());
    EXPECT_TRUE((*on)->hMenu->menuAction()->isEnabled());
    EXPECT_FALSE((*off)->hMenu->menuAction()->isEnabled()) << "the dialog's end enabled a disabled menu";
    menus_reset();
}

TEST_F(FrameTest, FrameHandsActivationBackToTheModalDialog)
{
    QWidget *dialog = layer_window('D');
    G->hwndFrame->activateWindow();
    QCoreApplication::processEvents();
    // The frame can take activation while nothing is modal, so the dialog's return further down is
    // due to modal_state alone.
    ASSERT_EQ(QApplication::activeWindow(), G->hwndFrame) << "no dialog runs yet";

    modal_state.modal = true;
    modal_state.hasMenuItem = true;
    dialog->activateWindow();
    QCoreApplication::processEvents();
    G->hwndFrame->activateWindow();
    QCoreApplication::processEvents();
    // A second round, since handing activation back can itself queue events.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    drop(dialog);
}

TEST_F(FrameTest, PaletteFollowsTheMouseWhileDragged)
{
    QWidget *palette = layer_window('P');
    GrafPtr record = record_for(palette);
    QPoint start = palette->pos() + QPoint(10, 10);
    QCursor::setPos(start);

    // The mouse-down in the palette that the application answers with DragWindow.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(palette, &press);
    // The point is packed with y in the high word and x in the low one, matching the press at (10,
    // 10).
    dispatch_event(palette, WM_LBUTTONDOWN, 0, (10 << 16) | 10);

    QPoint end = start + QPoint(40, 25);
    // Both timers are set before DragWindow because it blocks, and they fire inside its own event
    // handling. The move at 20 ms comes ahead of the release at 60 ms that ends the drag.
    QTimer::singleShot(20, [end] { QCursor::setPos(end); });
    QTimer::singleShot(60, [palette, end] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The local point is still (10, 10) because the palette has moved along with the pointer.
        QCoreApplication::sendEvent(palette, &release);
    });
    QPoint before = palette->pos();
    DragWindow(record, {start.x(), start.y()}, nullptr);
    // From (300, 200), the pointer goes from (310, 210) to (350, 235) and the palette ends at
    // (340, 225).
    EXPECT_EQ(palette->pos(), before + QPoint(40, 25));
    EXPECT_TRUE(messages.empty());
    drop(palette);
}

TEST_F(FrameTest, EveryWindowShowsTheProgramsIcon)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The drawing itself: a dark note head on a light tile with round,
    // see-through corners.
    const QImage drawn = icon.pixmap(64, 64).toImage();
    ASSERT_EQ(drawn.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    EXPECT_GT(qGray(drawn.pixel(10, 10)), 200);
    EXPECT_LT(qGray(drawn.pixel(20, 48)), 60);

    WindowPtr document = open_window("Icon");
    QWidget *dialog = layer_window('D');
    // Equal cache keys mean the same icon data, not just a similar picture. For a document the
    // icon is read from the parent of its content widget, the subwindow.
    for (QWidget *w : {static_cast<QWidget *>(G->hwndFrame), document->hwnd->parentWidget(), dialog})
        EXPECT_EQ(w->windowIcon().cacheKey(), icon.cacheKey()) << w->metaObject()->className();
    drop(dialog);
    DisposeWindow(document);
}

}  // namespace
