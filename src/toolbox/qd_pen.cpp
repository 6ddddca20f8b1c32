// QuickDraw pen, lines and rectangles. The pen is kept as values in the port
// (brush pattern, pen colour and style, size, mode), so a saved pen state can
// always be put back.
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"
#include "toolbox/utility.h"

#include <QPen>
#include <QWidget>

#include <algorithm>

namespace {

// Draws lines and rectangles in the current port, with the pen held as plain fields of that port.
// The setters only write these fields; brushes and QPen objects are made from them when something
// is drawn. Drawing goes through a PortPainter, which applies the port's clip and reports the
// change when it goes out of scope. Lines take their colour and mode from the pen, while
// rectangles take the brush pattern and use the pen colour only under patXor. PenPat overwrites
// colour, dotting and width, so RGBForeColor and PenSize have to follow it to have an effect.
constexpr RGBColor black_rgb{0, 0, 0};
constexpr RGBColor white_rgb{255, 255, 255};

// 8x8 opaque patterns, one byte per row, set bits black.
QBrush make_pattern(const uint8_t (&rows)[8])
{
    // RGB32 has no transparency, so the clear bits paint white instead of letting the port show
    // through.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? 0xFF000000u : 0xFFFFFFFFu);
    return QBrush(image);
}

QPen port_pen(GrafPtr port)
{
    QPen pen(to_qcolor(port->penColor));
    // Only the horizontal size sets the line width; zero or negative sizes draw as 1.
    pen.setWidth(std::max<int32_t>(1, port->pnSize.h));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    if (port->penDotted)
        pen.setStyle(Qt::DotLine);
    return pen;
}

QRect to_qrect(const Rect *r)
{
    // The right and bottom edges are excluded: left 10 and right 15 give width 5, columns 10 to
    // 14.
    return QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

// Pixels of a line whose last point is left out, as a pen line draws them.
void pen_line(QPainter &p, GrafPtr port, Point from, Point to)
{
    if (from.h == to.h && from.v == to.v)
        return;
    p.setPen(port_pen(port));
    p.setCompositionMode(pen_composition(port->pnMode));
    p.drawLine(QPoint(from.h, from.v), QPoint(to.h, to.v));
}

}  // namespace

QBrush pattern_brush(int16_t index)
{
    // The pattern brushes are built once, on the first call, and then reused.
    static const QBrush dark_gray = make_pattern({0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77});
    static const QBrush gray_brush = make_pattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    static const QBrush striped_brush = make_pattern({0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11});
    switch (index) {
    case dkGray: return dark_gray;
    case ltGray:
    case gray: return gray_brush;
    case striped: return striped_brush;
    case white:
    case reallyWhite: return QBrush(Qt::white);
    default: return QBrush(Qt::black);
    }
}

void PenPat(int16_t index)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    port->pnPat = index;
    port->brushPat = index;
    // Relies on the enum order: dkGray to striped are 0 to 3, so black and both whites stay solid.
    port->penDotted = index >= dkGray && index <= striped;
    port->penColor = (index == white || index == reallyWhite) ? white_rgb : black_rgb;
    port->pnSize.h = 1;
}

void PenSize(int16_t w, int16_t h)
{
    GrafPtr port = G->qd.thePort;
    if (!port) {
        OutputMsg(nullptr, "PenSize():\nUnable to obtain current pen.");
        return;
    }
    // A sized pen is solid, in the colour the pen had.
    port->penDotted = 0;
    port->pnSize = {w, h};
}

void PenMode(int16_t mode)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    // Source modes (0 to 7) are refused too, and a refused mode leaves the old one in force.
    if (mode < patCopy || mode > notPatBic) {
        OutputMsg(nullptr, "PenMode():\nUnrecognized drawing mode: %d", mode);
        return;
    }
    port->pnMode = mode;
}

void PenNormal()
{
    PenSize(1, 1);
    PenMode(patCopy);
    // Black also sets the pen colour back to black, which the two calls before do not touch.
    PenPat(black);
}

// The pen's fields, between a port and a saved pen state in either direction.
template <class To, class From>
void copy_pen(To &to, const From &from)
{
    // Both structs use the same field names, so one body serves both directions. A new pen field
    // must be added here as well, or __FillRect will not restore it.
    to.brushPat = from.brushPat;
    to.penColor = from.penColor;
    to.penDotted = from.penDotted;
    to.pnLoc = from.pnLoc;
    to.pnSize = from.pnSize;
    to.pnMode = from.pnMode;
    to.pnPat = from.pnPat;
}

void GetPenState(PenState *ps)
{
    // Without a current port *ps is left unwritten.
    if (GrafPtr port = G->qd.thePort)
        copy_pen(*ps, *port);
}

void SetPenState(const PenState *ps)
{
    if (GrafPtr port = G->qd.thePort)
        copy_pen(*port, *ps);
}

void RGBForeColor(const RGBColor *color)
{
    GrafPtr port = G->qd.thePort;
    if (!port) {
        OutputMsg(nullptr, "RGBForeColor():\nUnable to obtain current pen.");
        return;
    }
    // The pen keeps the low byte of each component (0x1234 becomes 0x34), while rgbFgColor keeps
    // the value as given. The brush pattern is unchanged, so opaque rectangles do not take this
    // colour.
    port->penColor = {uint16_t(color->red & 0xFF), uint16_t(color->green & 0xFF), uint16_t(color->blue & 0xFF)};
    port->rgbFgColor = *color;
}

void RGBBackColor(const RGBColor *color)
{
    if (G->qd.thePort)
        G->qd.thePort->rgbBkColor = *color;
}

void Move(int16_t dh, int16_t dv)
{
    if (GrafPtr port = G->qd.thePort) {
        port->pnLoc.h += dh;
        port->pnLoc.v += dv;
    }
}

void MoveTo(int16_t h, int16_t v)
{
    if (GrafPtr port = G->qd.thePort)
        port->pnLoc = {h, v};
}

void LineTo(int16_t h, int16_t v)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    Point to{h, v};
    {
        PortPainter p(port);
        if (p.active())
            pen_line(*p, port, port->pnLoc, to);
    }
    // The pen moves even when the port has nothing to draw into, so later relative moves still
    // start from the right place.
    port->pnLoc = to;
}

void Line(int16_t dh, int16_t dv)
{
    if (GrafPtr port = G->qd.thePort)
        LineTo(int16_t(port->pnLoc.h + dh), int16_t(port->pnLoc.v + dv));
}

void PaintRect(const Rect *r)
{
    GrafPtr port = G->qd.thePort;
    PortPainter p(port);
    if (!p.active() || r->right <= r->left || r->bottom <= r->top)
        return;
    // Every mode but patXor paints opaquely here, in the pattern's own black and white.
    if (port->pnMode != patXor) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->fillRect(to_qrect(r), pattern_brush(port->brushPat));
        return;
    }
    // Inverting: the outline with the pen and the inside with the brush,
    // every pixel touched once, so painting twice restores the picture.
    int w = std::clamp<int>(port->pnSize.h, 1, std::min(r->right - r->left, r->bottom - r->top));
    QRect outer = to_qrect(r);
    // With a 10 by 6 rectangle and w = 2, the inside is 6 by 2. The strips cover 20 + 20 + 4 + 4
    // pixels and the inside 12, which makes all 60.
    QRect inner = outer.adjusted(w, w, -w, -w);
    p->setCompositionMode(pen_composition(patXor));
    QBrush penBrush(to_qcolor(port->penColor));
    p->fillRect(QRect(outer.left(), outer.top(), outer.width(), w), penBrush);
    // QRect::bottom() is the last row inside, hence the + 1: rows 0 to 5 with w = 2 start this
    // strip at row 4.
    p->fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), penBrush);
    p->fillRect(QRect(outer.left(), outer.top() + w, w, outer.height() - 2 * w), penBrush);
    p->fillRect(QRect(outer.right() - w + 1, outer.top() + w, w, outer.height() - 2 * w), penBrush);
    if (inner.isValid())
        p->fillRect(inner, pattern_brush(port->brushPat));
}

void __FrameRect(const Rect *r)
{
    GrafPtr port = G->qd.thePort;
    PortPainter p(port);
    if (!p.active() || r->right <= r->left || r->bottom <= r->top)
        return;
    // rr and b are the last column and row inside the rectangle.
    int l = r->left, t = r->top, rr = r->right - 1, b = r->bottom - 1;
    if (port->pnMode != patXor) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        QBrush brush = pattern_brush(port->brushPat);
        // The frame is one pixel thick whatever the pen size. The strips share their corners,
        // which does no harm when painting opaquely.
        p->fillRect(QRect(l, t, rr - l + 1, 1), brush);
        p->fillRect(QRect(l, b, rr - l + 1, 1), brush);
        p->fillRect(QRect(l, t, 1, b - t + 1), brush);
        p->fillRect(QRect(rr, t, 1, b - t + 1), brush);
        return;
    }
    // Four pen lines, each leaving out its last point, so the corners are
    // inverted once: up from the bottom-left, across, down and back.
    QBrush penBrush(to_qcolor(port->penColor));
    p->setCompositionMode(pen_composition(patXor));
    // In a single row or column, opposite sides would fall on the same pixels and invert them
    // back, so it is filled once.
    if (rr == l || b == t) {
        p->fillRect(QRect(l, t, rr - l + 1, b - t + 1), penBrush);
        return;
    }
    // For l = 0, t = 0, rr = 3, b = 2 the sides hold 2, 3, 2 and 3 pixels: the 10 border pixels of
    // a 4 by 3 rectangle.
    p->fillRect(QRect(l, t + 1, 1, b - t), penBrush);   // left, bottom-left up
    p->fillRect(QRect(l, t, rr - l, 1), penBrush);      // top
    p->fillRect(QRect(rr, t, 1, b - t), penBrush);      // right
    p->fillRect(QRect(l + 1, b, rr - l, 1), penBrush);  // bottom
}

void __FillRect(const Rect *r, int16_t pattern)
{
    GrafPtr port = G->qd.thePort;
    if (!port)
        return;
    PenState saved;
    // Must come before PenPat, which replaces the pattern, colour, dotting and width. The mode is
    // not changed, so a fill under patXor still inverts.
    GetPenState(&saved);
    PenPat(pattern);
    PaintRect(r);
    SetPenState(&saved);
}

void EraseRect(const Rect *r)
{
    GrafPtr port = G->qd.thePort;
    PortPainter p(port);
    if (!p.active())
        return;
    // The port's rgbBkColor and pen mode play no part: the paper is white, or the window's palette
    // colour in a dialog.
    QColor paper = Qt::white;
    if (port->windowKind == dialogKind && port->hwnd)
        paper = port->hwnd->palette().color(QPalette::Window);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(to_qrect(r), paper);
}
