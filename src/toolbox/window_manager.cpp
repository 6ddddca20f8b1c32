// Window Manager: document windows in the frame's document area, and the
// calls that answer the user's moves, resizes and closes, which reach the
// application as mouse-downs with the window-system message still current.
#include "toolbox/windows.h"

#include "toolbox/event_input.h"
#include "toolbox/frame_placement.h"
#include "toolbox/memory.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// What BeginUpdate keeps for EndUpdate.
struct UpdateSave {
    GrafPort fields;
    GrafPtr port;
    bool active;
};
UpdateSave update_save{};

QWidget *outer_of(WindowPtr window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->hwnd->parentWidget()))
        return sub;
    return window->hwnd;
}

unsigned port_id(const void *p)
{
    return unsigned(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu);
}

class ProgramGeometry {
public:
    ProgramGeometry() { ++geometry_by_program; }
    ~ProgramGeometry() { --geometry_by_program; }
};

class CallbackOff {
public:
    CallbackOff() { event_callback_enabled = false; }
    ~CallbackOff() { event_callback_enabled = true; }
};

bool usable(WindowPtr window)
{
    return window && window->hwnd;
}

// A document window maximised in the document area keeps the area's size
// and place: the program's own sizes and moves are for its normal place.
bool maximised_document(WindowPtr window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->hwnd->parentWidget());
    return sub && sub->isMaximized();
}

}  // namespace

void InitWindows()
{
    update_screen_bounds();
    G->vScrollControl = reinterpret_cast<ControlHandle>(NewHandle(2096));
    G->hScrollControl = reinterpret_cast<ControlHandle>(NewHandle(2096));
}

WindowPtr NewWindow(void *, const Rect *bounds, MacString title, Boolean visible, int16_t, WindowPtr, Boolean,
                    int32_t)
{
    FrameWindow *frame = frame_window();
    if (!frame) {
        OutputMsg("Error", "NewWindow():\nSorry, a new window couldn't be created!");
        return nullptr;
    }
    CallbackOff off;
    ProgramGeometry programmed;
    QMdiArea *area = frame->mdi();
    // A window made while the one in front is maximised opens maximised in
    // its turn, as its neighbour is.
    QMdiSubWindow *front = area->activeSubWindow();
    const bool maximised = visible && front && front->isMaximized();
    auto *content = new PortWindow(true);
    QMdiSubWindow *sub = area->addSubWindow(content);
    // The window's own system menu binds Close to Ctrl+W, which would take
    // the key from the application's bindings: the application's keys are
    // the only ones in a document window.
    if (QMenu *system = sub->systemMenu())
        for (QAction *action : system->actions())
            action->setShortcuts({});
    // Compared by address only: the widget is half destroyed by then.
    QObject::connect(content, &QObject::destroyed, [content] {
        if (record_for(content))
            destroy_invalid_WindowRecord(content);
    });

    GrafPtr record = hwnd_to_window(content, true);
    record->filler = 'M';
    record->windowKind = userKind;
    SetWTitle(record, title);

    // bounds is the content in screen coordinates; the window around it
    // grows by the frame of the document window.
    QMargins frameMargins = sub->contentsMargins();
    QPoint topLeft = area->viewport()->mapFromGlobal(QPoint(bounds->left, bounds->top));
    QSize contentSize(std::max(1, bounds->right - bounds->left), std::max(1, bounds->bottom - bounds->top));
    // The title bar stays inside the document area, where the user can
    // reach it to move or close the window.
    QPoint frameTopLeft = topLeft - QPoint(frameMargins.left(), frameMargins.top());
    frameTopLeft.setX(std::max(0, frameTopLeft.x()));
    frameTopLeft.setY(std::max(0, frameTopLeft.y()));
    sub->setGeometry(QRect(frameTopLeft, contentSize.grownBy(frameMargins)));
    fit_port_image(record, content->size());
    take_document_insets(record, sub);
    if (visible) {
        if (maximised) {
            sub->showMaximized();
            fit_port_image(record, content->size());
            take_document_insets(record, sub);
        } else {
            sub->show();
        }
        content->setFocus();
    }
    return record;
}

void take_document_insets(GrafPtr record, const QMdiSubWindow *sub)
{
    const QMargins frame = sub->contentsMargins();
    record->portOffset = {-frame.left(), -frame.top(), frame.right(), frame.bottom()};
}

void DisposeWindow(WindowPtr window)
{
    if (!usable(window))
        return;
    CallbackOff off;
    if (window->offscreenPort)
        dispose_port_objects(window->offscreenPort);
    // The application often disposes a window while handling that window's
    // own close or click, so the window goes now and its widget is deleted
    // once that handling has returned.
    QWidget *content = window->hwnd;
    QWidget *outer = outer_of(window);
    outer->hide();
    destroy_invalid_WindowRecord(content);
    outer->deleteLater();
}

void __ShowWindow(WindowPtr window)
{
    if (!usable(window))
        return;
    outer_of(window)->show();
    SetPort(window);
    PenPat(black);
}

void HideWindow(WindowPtr window)
{
    if (usable(window))
        outer_of(window)->hide();
}

void ShowHide(WindowPtr window, Boolean show)
{
    if (!usable(window))
        return;
    QWidget *outer = outer_of(window);
    if (show) {
        outer->setAttribute(Qt::WA_ShowWithoutActivating);
        outer->show();
        // The palette never takes the activation (nor the keys) from the
        // frame, where some window systems give it to a window shown.
        if (window->filler == 'P') {
            if (FrameWindow *frame = frame_window())
                frame->activateWindow();
            return;
        }
        outer->setAttribute(Qt::WA_ShowWithoutActivating, false);
    } else {
        outer->hide();
    }
}

void SetWTitle(WindowPtr window, MacString title)
{
    if (usable(window))
        outer_of(window)->setWindowTitle(QString::fromLatin1(title.text));
}

void __MoveWindow(WindowPtr window, int16_t h, int16_t v, Boolean front)
{
    if (!usable(window))
        return;
    if (maximised_document(window)) {
        if (front)
            outer_of(window)->raise();
        return;
    }
    ProgramGeometry programmed;
    QWidget *outer = outer_of(window);
    outer->move(h + window->portOffset.left, v + window->portOffset.top);
    // A place kept from a larger screen, or one along the frame's bottom,
    // must not leave the palette partly off the screen.
    if (window->filler == 'P')
        keep_on_screen(outer, frame_window());
    if (front)
        outer->raise();
}

void SizeWindow(WindowPtr window, int16_t w, int16_t h, Boolean)
{
    if (!usable(window))
        return;
    // The user is resizing this window: the size is already on its way.
    if (G->msg.message == WM_WINDOWPOSCHANGING && G->msg.hwnd == window->hwnd)
        return;
    if (maximised_document(window)) {
        const QSize shown = window->hwnd->size();
        window->portRect.right = window->portRect.left + shown.width();
        window->portRect.bottom = window->portRect.top + shown.height();
        return;
    }
    ProgramGeometry programmed;
    window->portRect.right = window->portRect.left + w;
    window->portRect.bottom = window->portRect.top + h;
    QWidget *outer = outer_of(window);
    const QSize size(w + window->portOffset.right - window->portOffset.left,
                     h + window->portOffset.bottom - window->portOffset.top);
    // A dialog is made at a fixed size, which a plain resize cannot leave:
    // it stays fixed, at the new size.
    if (outer->minimumSize() == outer->maximumSize())
        outer->setFixedSize(size);
    else
        outer->resize(size);
    // A dialog's pixels are its port image alone: it takes the new size at
    // once, so what is drawn next lands in the new area.
    if (window->hwnd && is_dialog_window(window->hwnd))
        fit_port_image(window, QSize(w, h));
}

void DragWindow(WindowPtr window, Point pt, const Rect *)
{
    if (G->event.what != mouseDown) {
        OutputMsg(nullptr, "DragWindow():\nThe last event was supposed to be a mouseDown event; it was not.");
        return;
    }
    if (!window || G->msg.hwnd != window->hwnd) {
        OutputMsg(nullptr, "DragWindow():\nThe HWND passed to DragWindow() does not agree with the HWND of the last message.");
        return;
    }
    if (G->msg.message == WM_MOVE)
        return;  // the window has moved already
    if (window->filler == 'P') {
        // The palette has no caption of the window system's: it is dragged
        // from a click in it, and the frame stays the active window.
        drag_top_level_window(window->hwnd, pt);
        if (FrameWindow *frame = frame_window())
            frame->activateWindow();
        return;
    }
    OutputMsg(nullptr, "DragWindow():\nExpected the last message to be WM_MOVE.");
}

void frame_bounds(Rect *frame, int16_t *menu_bar_height, int16_t *border)
{
    *frame = {};
    *menu_bar_height = *border = 0;
    FrameWindow *f = frame_window();
    if (!f)
        return;
    QRect outer = f->frameGeometry();
    *frame = {int16_t(outer.left()), int16_t(outer.top()), int16_t(outer.right() + 1), int16_t(outer.bottom() + 1)};
    *border = int16_t(std::max(0, f->geometry().left() - outer.left()));
    if (QWidget *bar = f->menuWidget())
        *menu_bar_height = int16_t(bar->height());
    // The title bar belongs above the menu bar.
    *menu_bar_height = int16_t(*menu_bar_height + f->geometry().top() - outer.top() - *border);
}

Point GrowWindow(WindowPtr window, Point, const Rect *sizeRect)
{
    if (G->event.what != mouseDown) {
        OutputMsg(nullptr, "GrowWindow():\nThe last event was supposed to be a mouseDown event; it was not.");
        return {0, 0};
    }
    if (!window || G->msg.hwnd != window->hwnd) {
        OutputMsg(nullptr, "GrowWindow():\nThe HWND passed to GrowWindow() does not agree with the HWND of the last message.");
        return {0, 0};
    }
    if (G->msg.message != WM_WINDOWPOSCHANGING) {
        OutputMsg(nullptr, "GrowWindow():\nExpected the last message to be WM_WINDOWPOSCHANGING.");
        return {0, 0};
    }
    if (window->hwnd == G->hwndFrame) {
        OutputMsg(nullptr, "GrowWindow():\nUnexpected condition: the passed window was G->hwndFrame.");
        return {0, 0};
    }
    int outerW = int(G->msg.wParam), outerH = int(G->msg.lParam);
    if (outerW == 0 && outerH == 0)
        return {0, 0};
    int frameW = window->portOffset.right - window->portOffset.left;
    int frameH = window->portOffset.bottom - window->portOffset.top;
    // A maximised window fills the document area, however small its page:
    // the limits are for the user's own resizes.
    const bool maximised = outer_of(window)->isMaximized();
    int limitedW = maximised ? outerW : std::min(outerW, sizeRect->right + frameW);
    int limitedH = maximised ? outerH : std::min(outerH, sizeRect->bottom + frameH);
    if (limitedW != outerW || limitedH != outerH) {
        // The window system finishes this resize first; the limit follows.
        QWidget *outer = outer_of(window);
        QTimer::singleShot(0, outer, [outer, limitedW, limitedH] {
            if (outer->isMaximized())
                return;
            ProgramGeometry programmed;
            outer->resize(limitedW, limitedH);
        });
    }
    window->portRect = {0, 0, limitedW - frameW, limitedH - frameH};
    return {limitedW - frameW, limitedH - frameH};
}

int16_t __FindWindow(Point pt, WindowPtr *window)
{
    if (pt.h != G->msg.pt.h || pt.v != G->msg.pt.v)
        OutputMsg(nullptr,
                  "__FindWindow():\nThe event is no longer current!\nPassed point = (%d, %d)\nGlobal saved point = (%d, %d)",
                  pt.h, pt.v, G->msg.pt.h, G->msg.pt.v);
    GrafPtr record = G->msg.hwnd ? record_of(G->msg.hwnd) : nullptr;
    *window = record && record->hwnd == G->msg.hwnd ? record : nullptr;
    switch (G->msg.message) {
    case WM_WINDOWPOSCHANGING: return inGrow;
    case WM_MOVE: return inDrag;
    case WM_COMMAND: return inMenuBar;
    case WM_CLOSE: return inGoAway;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_LBUTTONDOWN: return inContent;
    default: return inDesk;
    }
}

WindowPtr FrontWindow()
{
    FrameWindow *frame = frame_window();
    if (!frame)
        return nullptr;
    GrafPtr frameRecord = record_of(frame);
    // The topmost document window that still has its record (a disposed
    // one may wait for deletion).
    QList<QMdiSubWindow *> stack = frame->mdi()->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (GrafPtr top = (*it)->widget() ? record_for((*it)->widget()) : nullptr)
            return top;
    return frameRecord;
}

void BeginUpdate(WindowPtr window)
{
    if (!window)
        return;
    GrafPtr current = G->qd.thePort;
    update_save.port = current;
    if (current)
        update_save.fields = *current;
    update_save.active = true;
    SetPort(window);
    window->inUpdate = 1;
    window->updatePending = 0;
}

void EndUpdate(WindowPtr window)
{
    GrafPtr current = G->qd.thePort;
    if (!window || current != window) {
        OutputMsg(nullptr, "EndUpdate():\nInternal disagreement over device contexts.\nqd.thePort->hdc = 0x%04X\ntheWindow->hdc = 0x%04X",
                  port_id(current ? current->image : nullptr), port_id(window ? window->image : nullptr));
        if (!window)
            return;
    }
    window->inUpdate = 0;
    update_window_image(window->hwnd);
    if (!update_save.active)
        return;
    update_save.active = false;
    GrafPtr saved = update_save.port;
    SetPort(saved);
    if (!saved)
        return;
    const GrafPort &f = update_save.fields;
    if (saved != window) {
        // Another port was current: it keeps its own objects and settings.
        saved->clipOn = f.clipOn;
        saved->clip = f.clip;
        return;
    }
    // The pen, brush, font and pixels drawn with stay; the other settings go
    // back to what they were before the update.
    bool textChanged = saved->txFont != f.txFont || saved->txSize != f.txSize || saved->txFace != f.txFace ||
                       saved->txCharset != f.txCharset;
    saved->clipOn = f.clipOn;
    saved->clip = f.clip;
    saved->rgbFgColor = f.rgbFgColor;
    saved->rgbBkColor = f.rgbBkColor;
    saved->pnLoc = f.pnLoc;
    saved->pnMode = f.pnMode;
    saved->pnVis = f.pnVis;
    saved->txFont = f.txFont;
    saved->txCharset = f.txCharset;
    saved->txFace = f.txFace;
    saved->txMode = f.txMode;
    saved->txSize = f.txSize;
    saved->spExtra = f.spExtra;
    if (textChanged)
        saved->bNewFontPending = 1;  // the font in hand no longer matches the settings
}
