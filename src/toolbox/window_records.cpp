// The list of window records: one port record per window the layer knows,
// headed by the frame's record, each carrying its index in refCon.
#include "toolbox/startup.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

// Head of a singly linked list that the rest of the code walks from here. The frame's record comes
// first with index 0 and new records go on at the tail, so refCon matches a record's position in
// the list. Lookups compare widget addresses and never dereference them, which lets a widget
// already being destroyed still be matched to its record.
GrafPtr frame_record = nullptr;
int16_t record_count = 0;

// Keeps the low 32 bits of the address, so the value fits the %X in the messages.
unsigned window_id(QWidget *hwnd)
{
    return unsigned(reinterpret_cast<uintptr_t>(hwnd) & 0xFFFFFFFFu);
}

QRect screen_rect(QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

}  // namespace

// The old pixels stay at the top left: growing leaves white to the right and below, shrinking cuts
// off what lies outside. When the size already matches, portRect is left as it is.
void fit_port_image(GrafPtr port, QSize size)
{
    // An image with no width or height would be a null QImage that nothing can be painted on, so 0
    // x 0 becomes 1 x 1.
    if (size.width() < 1)
        size.setWidth(1);
    if (size.height() < 1)
        size.setHeight(1);
    if (port->image && port->image->size() == size)
        return;
    QImage *image = new QImage(size, QImage::Format_RGB32);
    image->fill(Qt::white);
    if (port->image) {
        QPainter p(image);
        p.drawImage(0, 0, *port->image);
    }
    // Freed only after its pixels are copied; portBits.image holds the same pointer and has to be
    // replaced along with it.
    delete port->image;
    port->image = image;
    port->portBits.image = image;
    port->portBits.bounds = {0, 0, size.width(), size.height()};
    port->portRect = {0, 0, size.width(), size.height()};
}

namespace {

// Builds a record without linking it into the list; that is left to the caller. Without pixels,
// the port gets its rectangles but no image.
GrafPtr new_record(QWidget *hwnd, int32_t index, bool pixels)
{
    if (!hwnd) {
        OutputMsg(nullptr, "create_new_WindowRecord():\nA NULL HWND was passed to this function.");
        return nullptr;
    }
    GrafPtr record = new GrafPort{};
    init_port_record(record, hwnd, nullptr, 'X');
    if (pixels)
        fit_port_image(record, hwnd->size());
    else
        record->portRect = record->portBits.bounds = {0, 0, std::max(hwnd->width(), 1), std::max(hwnd->height(), 1)};
    record->windowKind = 0;
    record->nextWindow = nullptr;
    record->refCon = index;
    record->portOffset = {0, 0, 0, 0};
    ++record_count;
    return record;
}

} // namespace

GrafPtr create_new_WindowRecord(QWidget *hwnd, int32_t index)
{
    return new_record(hwnd, index, true);
}

GrafPtr create_frame_record(QWidget *hwnd)
{
    // The document area covers the frame, which never shows its port's
    // pixels: the port has the frame's size and draws nowhere, and the start
    // does not fill an image of the whole screen for nothing.
    frame_record = new_record(hwnd, 0, false);
    if (frame_record) {
        frame_record->filler = 'F';
        frame_record->windowKind = userKind;
    }
    return frame_record;
}

// Creating needs the frame's record to be in the list already, since a new record is hung on the
// last one found; with an empty list the call reports and returns null even when create is set.
GrafPtr hwnd_to_window(QWidget *hwnd, bool create)
{
    if (!hwnd) {
        OutputMsg(nullptr, "hwnd_to_window():\nA NULL HWND was passed to this function.");
        return nullptr;
    }
    GrafPtr last = nullptr;
    for (GrafPtr r = frame_record; r; r = r->nextWindow) {
        if (r->hwnd == hwnd)
            return r;
        last = r;
    }
    if (!create || !last) {
        OutputMsg(nullptr, "hwnd_to_window():\nA WindowRecord does not exist for hwnd = 0x%04X!\nNULL will be returned.",
                  window_id(hwnd));
        return nullptr;
    }
    GrafPtr record = create_new_WindowRecord(hwnd, last->refCon + 1);
    last->nextWindow = record;
    return record;
}

// The search starts after the frame's record, so the frame's own widget is reported as not found
// and gives 0.
int destroy_invalid_WindowRecord(QWidget *hwnd)
{
    GrafPtr before = frame_record;
    for (GrafPtr r = frame_record ? frame_record->nextWindow : nullptr; r; before = r, r = r->nextWindow) {
        if (r->hwnd != hwnd)
            continue;
        before->nextWindow = r->nextWindow;
        // Closes the gap in the numbering: with indexes 0, 1, 2, 3, removing 1 turns 2 and 3 into
        // 1 and 2.
        for (GrafPtr later = r->nextWindow; later; later = later->nextWindow)
            --later->refCon;
        // The current port must not be left pointing at a record about to be deleted, so drawing
        // falls back to the frame's port.
        if (G->qd.thePort == r)
            G->qd.thePort = frame_record;
        dispose_port_objects(r);
        delete r;
        --record_count;
        return 1;
    }
    OutputMsg(nullptr, "destroy_invalid_WindowRecord():\nUnable to locate WindowRecord for hwnd = 0x%04X to be destroyed.",
              window_id(hwnd));
    return 0;
}

GrafPtr find_dialog_record()
{
    GrafPtr found = nullptr;
    // Runs to the end without stopping, so of several dialogs the one added last is returned.
    for (GrafPtr r = frame_record; r; r = r->nextWindow)
        if (r->filler == 'D')
            found = r;
    return found;
}

bool is_dialog_window(QWidget *hwnd)
{
    if (!hwnd)
        return false;
    for (GrafPtr r = frame_record; r; r = r->nextWindow)
        if (r->hwnd == hwnd)
            return r->windowKind == dialogKind;
    return false;
}

void set_window_insets(GrafPtr record, bool)
{
    // The document window's image covers its scroll bars, so the insets are
    // those of the frame around it alone.
    QWidget *outer = record->hwnd->parentWidget() ? record->hwnd->parentWidget() : record->hwnd;
    // Both rectangles are in the same coordinates. An outer window at x 100, 408 wide, around
    // contents at x 104, 400 wide, gives left 100 - 104 = -4 and right 507 - 503 = 4.
    QRect window = outer == record->hwnd ? record->hwnd->frameGeometry() : outer->geometry();
    QRect client = outer == record->hwnd ? record->hwnd->geometry()
                                         : QRect(outer->mapToParent(record->hwnd->pos()), record->hwnd->size());
    record->portOffset = {window.left() - client.left(), window.top() - client.top(),
                          window.right() - client.right(), window.bottom() - client.bottom()};
}

void update_screen_bounds()
{
    FrameWindow *frame = frame_window();
    if (!frame)
        return;
    QRect desk = screen_rect(frame->centralWidget() ? frame->centralWidget() : frame);
    if (G->desktopRgn && *G->desktopRgn) {
        Region *rgn = reinterpret_cast<Region *>(*G->desktopRgn);
        // QRect's right() and bottom() name the last pixel inside, so one is added: a desk at 0
        // and 800 wide has right() 799 and is stored as 800.
        rgn->rgnBBox = {desk.left(), desk.top(), desk.right() + 1, desk.bottom() + 1};
    }
    if (G->wmgrPort && *G->wmgrPort) {
        GrafPort *port = reinterpret_cast<GrafPort *>(*G->wmgrPort);
        int menuHeight = frame->menuBar() ? frame->menuBar()->height() : 0;
        port->portRect = {desk.left(), desk.top() - menuHeight, desk.right() + 1, desk.bottom() + 1};
    }
}

int16_t window_record_count()
{
    return record_count;
}

// Frees every record but the frame's (at the end of the program).
void free_window_records()
{
    GrafPtr r = frame_record;
    while (r) {
        // Read before the record is deleted, as the link goes with it.
        GrafPtr next = r->nextWindow;
        dispose_port_objects(r);
        delete r;
        r = next;
    }
    frame_record = nullptr;
    record_count = 0;
}

// Climbs from the widget through its parents and returns the nearest one's record. A child of the
// frame with no record of its own therefore gives the frame's, so a caller wanting an exact match
// must compare hwnd itself.
GrafPtr record_of(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        for (GrafPtr r = frame_record; r; r = r->nextWindow)
            if (r->hwnd == widget)
                return r;
    return nullptr;
}

// Exact match only and silent when there is none, so it suits asking whether a window still has
// its record.
GrafPtr record_for(const QWidget *hwnd)
{
    for (GrafPtr r = frame_record; r; r = r->nextWindow)
        if (r->hwnd == hwnd)
            return r;
    return nullptr;
}
