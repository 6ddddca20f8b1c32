// QuickDraw ports: records, offscreen ports, copies and clipping.
#include "toolbox/globals.h"
#include "toolbox/memory.h"
#include "toolbox/port_paint.h"
#include "toolbox/utility.h"
#include "toolbox/widgets.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>

GrafPtr print_port = nullptr;

namespace {
// The text raster operation is one for the whole layer (TextMode sets it).
}

QPainter::CompositionMode pen_composition(int16_t penMode)
{
    // QuickDraw's pattern modes, as the inverted operations on white paper:
    // black ink is the pen's colour, white leaves the destination.
    switch (penMode) {
    case patOr: return QPainter::RasterOp_SourceAndDestination;
    case patXor: return QPainter::RasterOp_NotSourceXorDestination;
    case patBic: return QPainter::RasterOp_NotSourceOrDestination;
    case notPatCopy: return QPainter::RasterOp_NotSource;
    case notPatOr: return QPainter::RasterOp_NotSourceAndDestination;
    case notPatXor: return QPainter::RasterOp_SourceXorDestination;
    case notPatBic: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

bool source_composition(int16_t mode, QPainter::CompositionMode *out)
{
    if (mode < srcCopy || mode > notSrcBic) {
        *out = QPainter::CompositionMode_Source;
        return false;
    }
    *out = mode == srcCopy ? QPainter::CompositionMode_Source : pen_composition(int16_t(mode + patCopy));
    return true;
}

QColor to_qcolor(const RGBColor &c)
{
    return QColor(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF);
}

namespace {

// The run of drawings in progress, and the clip its painter has now.
struct Batch {
    GrafPtr port = nullptr;
    QPainter *painter = nullptr;
    bool clipped = false;
    Rect clip{};
    // The pixels of a screen run's image, where drawings may go straight to
    // them (see direct_pixels): found once when the run begins.
    DirectPixels pixels{};
    const QImage *pixels_of = nullptr;
} batch;

// The screen run's image as 32-bit pixels, or none: its painter paints the
// port's own image without mapping (the painter began on it, so it is not
// shared, and its pixels stay where they are while the painter is open).
DirectPixels pixels_of_run(GrafPtr port, QPainter &painter)
{
    QImage *image = port->image;
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) || !image->isDetached() ||
        !painter.transform().isIdentity() || painter.testRenderHint(QPainter::Antialiasing))
        return {};
    return {image->bits(), image->bytesPerLine(), image->width(), image->height(), 0, 0, 0, 0};
}

void set_port_clip(QPainter &painter, GrafPtr port)
{
    painter.setClipRect(QRect(port->clip.left, port->clip.top, port->clip.right - port->clip.left,
                              port->clip.bottom - port->clip.top));
}

void set_port_hints(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

bool same_rect(const Rect &a, const Rect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

PortPainter::PortPainter(GrafPtr p, const QColor *ink) : port(p)
{
    if (!port)
        return;
    if (!ink || !gathered_ink_is(port, *ink))
        draw_gathered_ink();
    if (port->painter && port->painter == batch.painter && port == batch.port) {
        painter = port->painter;
        batched = true;
        painter->setBrush(Qt::NoBrush);
        if (port->clipOn && !(batch.clipped && same_rect(batch.clip, port->clip))) {
            set_port_clip(*painter, port);
            batch.clipped = true;
            batch.clip = port->clip;
        } else if (!port->clipOn && batch.clipped) {
            painter->setClipping(false);
            batch.clipped = false;
        }
        return;
    }
    if (port->painter) {
        painter = port->painter;
        painter->save();
    } else if (port->image && !port->image->isNull()) {
        own.begin(port->image);
        painter = &own;
    } else {
        return;
    }
    set_port_hints(*painter);
    if (port->clipOn)
        set_port_clip(*painter, port);
}

PortPainter::~PortPainter()
{
    if (!painter)
        return;
    if (painter == &own)
        own.end();
    else if (!batched)
        painter->restore();
    if (changed.isNull())
        port_changed(port);
    else
        port_changed(port, changed);
}

PortBatch::PortBatch(GrafPtr p) : port(p)
{
    if (!port || batch.port)
        return;
    if (port->painter && port == print_port) {
        // The print job keeps its painter open from page to page: one save
        // for the run, not one per element, which the PDF output would
        // otherwise carry as a state push and pop around every element.
        adopted = port->painter;
        adopted->save();
        set_port_hints(*adopted);
        batch = {port, adopted, false, {}, {}, nullptr};
        return;
    }
    if (port->painter || !port->image || port->image->isNull() || !painter.begin(port->image))
        return;
    set_port_hints(painter);
    port->painter = &painter;
    batch = {port, &painter, false, {}, pixels_of_run(port, painter), port->image};
}

bool port_in_batch(GrafPtr port)
{
    return port && batch.port == port && port->painter == batch.painter;
}

bool direct_pixels(GrafPtr port, DirectPixels *out)
{
    if (!port || port != batch.port || port->painter != batch.painter || !batch.pixels.bits ||
        port->image != batch.pixels_of)
        return false;
    *out = batch.pixels;
    // The part the port's clip leaves, as [left, right) x [top, bottom).
    out->clip_left = 0;
    out->clip_top = 0;
    out->clip_right = out->width;
    out->clip_bottom = out->height;
    if (port->clipOn) {
        out->clip_left = std::max<int>(out->clip_left, port->clip.left);
        out->clip_top = std::max<int>(out->clip_top, port->clip.top);
        out->clip_right = std::min<int>(out->clip_right, port->clip.right);
        out->clip_bottom = std::min<int>(out->clip_bottom, port->clip.bottom);
    }
    return true;
}

PortBatch::~PortBatch()
{
    if (batch.port != port)
        return;
    draw_gathered_ink();
    if (adopted && batch.painter == adopted) {
        batch = {};
        adopted->restore();
        return;
    }
    if (batch.painter != &painter)
        return;
    port->painter = nullptr;
    batch = {};
    painter.end();
}

void port_changed(GrafPtr port)
{
    if (port->hwnd && !port->inUpdate)
        update_window_image(port->hwnd);
}

void port_changed(GrafPtr port, const QRect &area)
{
    // A redraw the window still owes paints its whole image, so the whole
    // of it must reach the screen then.
    if (port->updatePending)
        port_changed(port);
    else if (port->hwnd && !port->inUpdate)
        update_window_image(port->hwnd, &area);
}

void init_port_record(GrafPtr port, QWidget *hwnd, QImage *image, char kind)
{
    port->hwnd = hwnd;
    port->image = image;
    port->painter = nullptr;
    port->bNewFontPending = 0;
    port->hFont = nullptr;
    port->offscreenPort = nullptr;
    port->portBits.hPixMap = &port->portBits.pPixMap;
    port->portBits.pPixMap = &port->portBits;
    port->portBits.image = image;
    port->clipOn = 0;
    port->rgbFgColor = {0, 0, 0};
    port->rgbBkColor = {255, 255, 255};
    port->brushPat = white;
    port->penColor = {0, 0, 0};
    port->penDotted = 0;
    port->pnLoc = {0, 0};
    port->pnSize = {1, 1};
    port->pnMode = patCopy;
    port->pnPat = black;
    port->txFont = 0;
    port->txCharset = 0;
    port->txFace = 0;
    port->txMode = 0;
    port->txSize = 16;
    port->filler = kind;
}

void dispose_port_objects(GrafPtr port)
{
    if (!port)
        return;
    port->hFont = nullptr;
    if (port->image && port->filler != 'R') {
        delete port->image;
        port->image = nullptr;
        port->portBits.image = nullptr;
    }
}

void GetPort(GrafPtr *port)
{
    *port = G->qd.thePort;
}

void SetPort(GrafPtr port)
{
    G->qd.thePort = port;
}

void OpenPort(GrafPtr port)
{
    GrafPtr current = G->qd.thePort;
    if (!current) {
        OutputMsg(nullptr, "OpenPort():\nThere is no current port.");
        return;
    }
    std::memset(static_cast<void *>(port), 0, sizeof *port);
    init_port_record(port, nullptr, nullptr, 'O');
    current->offscreenPort = port;
}

void ClosePort(GrafPtr) {}

void PortSize(int16_t w, int16_t h)
{
    GrafPtr current = G->qd.thePort;
    GrafPtr off = current ? current->offscreenPort : nullptr;
    if (!off || off->filler != 'O') {
        OutputMsg(nullptr, "PortSize():\nThe current port has no offscreen port.");
        return;
    }
    QImage *image = new QImage(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32);
    image->fill(Qt::white);
    delete off->image;
    off->image = image;
    off->portBits.image = image;
    off->portBits.baseAddr = reinterpret_cast<Ptr>(image->bits());
    off->portBits.rowBytes = int32_t(image->bytesPerLine());
    off->portBits.bounds = {0, 0, w, h};
    off->portRect.right = off->portRect.left + w;
    off->portRect.bottom = off->portRect.top + h;
}

void CopyBits(const PixMap *srcBits, const PixMap *, const Rect *srcRect, const Rect *dstRect, int16_t mode,
              RgnHandle)
{
    QPainter::CompositionMode op;
    if (!source_composition(mode, &op))
        OutputMsg(nullptr, "CopyBits():\nUnrecognized drawing mode: %d", mode);
    if (!srcBits || !srcBits->image)
        return;
    // Copying a port onto itself reads from a snapshot.
    QImage source = *srcBits->image;
    PortPainter p(G->qd.thePort);
    if (!p.active())
        return;
    p->setCompositionMode(op);
    const QRect target(dstRect->left, dstRect->top, dstRect->right - dstRect->left, dstRect->bottom - dstRect->top);
    p->drawImage(target.topLeft(), source, QRect(QPoint(srcRect->left, srcRect->top), target.size()));
    p.changed_only(target);
}

void ClipRect(const Rect *r)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    port->clipOn = 1;
    port->clip = *r;
}

RgnHandle NewRgn()
{
    return reinterpret_cast<RgnHandle>(NewHandle(sizeof(Region)));
}

void DisposeRgn(RgnHandle rgn)
{
    DisposeHandle(reinterpret_cast<Handle>(rgn));
}

// GetClip and SetClip bracket a temporary clip: the region keeps the clip
// that was in force.
void GetClip(RgnHandle rgn)
{
    GrafPtr port = G->qd.thePort;
    if (!rgn || !*rgn || !port)
        return;
    (*rgn)->iSaveDC = 1;
    (*rgn)->clipOn = port->clipOn;
    (*rgn)->clip = port->clip;
    (*rgn)->rgnBBox = port->clip;
}

void SetClip(RgnHandle rgn)
{
    GrafPtr port = G->qd.thePort;
    if (!rgn || !*rgn || !port || !(*rgn)->iSaveDC)
        return;
    port->clipOn = (*rgn)->clipOn;
    port->clip = (*rgn)->clip;
}

Boolean EmptyRgn(RgnHandle)
{
    GrafPtr port = G->qd.thePort;
    if (!port || !port->hwnd)
        return true;
    if (!port->hwnd->isVisible())
        return false;
    return !port->updatePending;
}

namespace {
QCursor *current_cursor = nullptr;

void set_layer_cursor(QCursor *cursor)
{
    current_cursor = cursor;
    if (G->hwndFrame && cursor)
        G->hwndFrame->setCursor(*cursor);
}
}  // namespace

void InitCursor()
{
    set_layer_cursor(G->qd.arrow.hCursor);
}

void __SetCursor(const Cursor *cursor)
{
    if (!cursor || !cursor->hCursor) {
        InitCursor();
        return;
    }
    if (cursor->hCursor == current_cursor)
        return;
    set_layer_cursor(cursor->hCursor);
}
