// The scaled drawing primitives: text, characters, lines (solid, wide,
// dashed) and Bezier curves (thin, thick-centre, dashed), in page units on
// the current port.
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

bool plot_without_paths = false;

namespace {

// plot_string's memory of the previous text, so that a continued text
// (position -1111) goes on where it ended.
struct TextMemory {
    int32_t base_y = 0;
    int32_t yshift = 0;
    int32_t xshift = 0;
    int32_t pixel_y = 0;
} text_memory;

constexpr int16_t CONTINUE_TEXT = -1111;

// What the drawings have touched while a DrawnArea gathers it.
bool gathering_drawn = false;
QRect drawn_pixels;

void note_drawn(const QRect &box)
{
    if (gathering_drawn)
        drawn_pixels |= box.normalized();
}

// A text's pixels: its pen travel with the font's height, and room for
// glyphs that reach out of their advance (italics, music symbols).
void note_text_drawn(Point start, int32_t end_h)
{
    if (!gathering_drawn)
        return;
    FontInfo info;
    GetFontInfo(&info);
    const int height = info.ascent + info.descent, margin = height / 2 + 2;
    note_drawn(QRect(QPoint(std::min(start.h, end_h) - margin, start.v - info.ascent - margin / 2),
                     QPoint(std::max(start.h, end_h) + margin, start.v + info.descent + margin / 2)));
}

// The pen and brush of the last stroke or fill, kept while the ink and
// width stay the same, so that a page of lines of a few kinds does not
// make a pen for each.
const QPen &stroke_pen(const QColor &ink, int32_t width)
{
    static QPen pen = [] {
        QPen made;
        made.setCapStyle(Qt::FlatCap);
        made.setJoinStyle(Qt::MiterJoin);
        made.setWidth(1);
        return made;
    }();
    if (pen.color() != ink)
        pen.setColor(ink);
    if (pen.width() != width)
        pen.setWidth(width); // 0: one pixel whatever the mapping
    return pen;
}

const QBrush &fill_brush(const QColor &ink)
{
    static QBrush brush(Qt::black);
    if (brush.color() != ink)
        brush = QBrush(ink);
    return brush;
}

// Strokes (or fills) a path with the port's pen colour and pen mode.
void draw_path(const QPainterPath &path, int32_t pen_width, bool fill)
{
    const int reach = std::max<int32_t>(pen_width, 1) / 2 + 2;
    note_drawn(path.boundingRect().toAlignedRect().adjusted(-reach, -reach, reach, reach));
    GrafPtr port = G->qd.thePort;
    const QColor ink = to_qcolor(port->penColor);
    const QPainter::CompositionMode op = pen_composition(port->pnMode);
    PortPainter p(port, plain_ink(ink, op));
    if (!p.active())
        return;
    p->setCompositionMode(op);
    if (fill) {
        p->setPen(Qt::NoPen);
        p->setBrush(fill_brush(ink));
        p->drawPath(path);
        p->setBrush(Qt::NoBrush);
    }
    if (pen_width >= 0) {
        p->setPen(stroke_pen(ink, pen_width));
        p->drawPath(path);
    }
}

// The pixels the stroke of a level or upright segment covers, filled
// instead of stroked (stroking builds and rasterises an outline): from the
// start up to, not including, the end along it, and across it the pen's
// width, centred with the odd pixel after the line. Only where that is
// exactly what the stroke covers: one pixel or an even number wide (an odd
// width puts the edges on pixel centres, where the stroker may take a row
// more), with no mapping, and well inside a device of that size.
bool segment_box(QSize device, QPoint from, QPoint to, int32_t width, QRect *box)
{
    if ((from.x() != to.x() && from.y() != to.y()) || (width != 1 && width % 2 != 0))
        return false;
    if (from.x() == to.x())
        *box = QRect(from.x() - width / 2, std::min(from.y(), to.y()), width, std::abs(to.y() - from.y()));
    else
        *box = QRect(std::min(from.x(), to.x()), from.y() - width / 2, std::abs(to.x() - from.x()), width);
    const QRect page(QPoint(0, 0), device);
    return page.adjusted(1, 1, -1, -1).contains(box->adjusted(-1, -1, 1, 1));
}

bool segment_box(const QPainter &p, QPoint from, QPoint to, int32_t width, QRect *box)
{
    return p.worldTransform().isIdentity() && !p.testRenderHint(QPainter::Antialiasing) && p.device() &&
           segment_box(QSize(p.device()->width(), p.device()->height()), from, to, width, box);
}

// Strokes one straight segment with the port's pen colour and pen mode.
void draw_segment(QPoint from, QPoint to, int32_t pen_width)
{
    if (from == to)
        return; // a stroke of no length leaves nothing (a dash may end where it starts)
    const int reach = pen_width / 2 + 2;
    note_drawn(QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach));
    GrafPtr port = G->qd.thePort;
    {
        const QColor ink = to_qcolor(port->penColor);
        const QPainter::CompositionMode op = pen_composition(port->pnMode);
        if (plain_ink(ink, op) && gather_stroke(port, from, to, stroke_pen(ink, pen_width)))
            return;
        QRect box;
        if (port->image && segment_box(port->image->size(), from, to, pen_width, &box) &&
            fill_pixels(port, box, ink, op))
            return;
        PortPainter p(port, plain_ink(ink, op));
        if (!p.active())
            return;
        if (segment_box(*p, from, to, pen_width, &box)) {
            p->setCompositionMode(op);
            p->fillRect(box, ink);
            return;
        }
    }
    QPainterPath path(from);
    path.lineTo(to);
    draw_path(path, pen_width, false);
}

QPointF device_point(int32_t x, int32_t y)
{
    return QPointF(page_px(x), page_py(y));
}

// The state of one subdivided curve.
struct Subdivision {
    int32_t thick;       // T: twice the thickness control for a thick-centre curve, else 0
    int32_t curve_width;
    int16_t dash, gap, colour;
    double phase;
    int counter;
    int32_t cur_x, cur_y;
} sub;

int32_t segment_width()
{
    const int32_t s = screen_scale;
    if (sub.thick == 0)
        return sub.curve_width;
    if (sub.thick < 2 * s + screen_scale_half)
        return sub.counter >= 2 && sub.counter <= 5 ? 2 * s : s;
    int32_t w = sub.counter < 4 ? s * (sub.counter + 1) : s * (8 - sub.counter);
    return std::min(w, sub.thick);
}

void curve_subdivide(const int32_t (&p0)[2], const int32_t (&p1)[2], const int32_t (&p2)[2],
                     const int32_t (&p3)[2], int depth)
{
    int32_t m01[2], m012[2], mid[2], m123[2], m23[2];
    for (int i = 0; i < 2; ++i) {
        m01[i] = (p0[i] + p1[i] + 1) >> 1;
        m23[i] = (p2[i] + p3[i] + 1) >> 1;
        m012[i] = (p0[i] + 2 * p1[i] + p2[i] + 2) >> 2;
        m123[i] = (p1[i] + 2 * p2[i] + p3[i] + 2) >> 2;
        mid[i] = (p0[i] + 3 * p1[i] + 3 * p2[i] + p3[i] + 4) >> 3;
    }
    if (depth < 2)
        curve_subdivide(p0, m01, m012, mid, depth + 1);
    int32_t width = segment_width();
    sub.counter++;
    int32_t x = mid[0] + screen_scale_half, y = mid[1] + screen_scale_half;
    sub.phase = plot_line(sub.cur_x, sub.cur_y, x, y, width, sub.dash, sub.gap, sub.phase, sub.colour);
    sub.cur_x = x;
    sub.cur_y = y;
    if (depth < 2)
        curve_subdivide(mid, m123, m23, p3, depth + 1);
}

// Runs a drawing in the offscreen port and makes the previous port current again.
template <class Draw> void in_offscreen_port(Draw draw)
{
    if (!offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    draw();
    SetPort(saved);
}

}  // namespace

void plot_char_at(int16_t x, int16_t y, int16_t font, uint8_t charset, int16_t size, int16_t style,
                  int16_t colour, uint8_t character)
{
    TextFont2(font, charset);
    TextSize(size);
    TextFace(style);
    bool coloured = set_element_color(colour);
    MoveTo(int16_t(page_px(x)), int16_t(page_py(y)));
    const Point start = G->qd.thePort->pnLoc;
    DrawChar(char(character));
    note_text_drawn(start, G->qd.thePort->pnLoc.h);
    if (coloured)
        restore_foreground_color();
}

void plot_string(int16_t x, int16_t y, int16_t xshift, int16_t yshift, int16_t font, uint8_t charset,
                 int16_t size, int16_t style, int16_t colour, const char *text)
{
    TextFont2(font, charset);
    TextSize(size);
    TextFace(style);
    bool coloured = set_element_color(colour);
    TextMemory &m = text_memory;
    if (x != CONTINUE_TEXT && y != CONTINUE_TEXT) {
        m.base_y = y;
        m.pixel_y = page_py(y + yshift);
        MoveTo(int16_t(page_px(x + xshift)), int16_t(m.pixel_y));
    } else if (xshift != 0 || yshift != m.yshift) {
        int32_t pixel_y = page_py(m.base_y + yshift);
        Move(int16_t(conv(xshift != 0 ? xshift : m.xshift)), int16_t(pixel_y - m.pixel_y));
        m.pixel_y = pixel_y;
    }
    m.yshift = yshift;
    m.xshift = xshift;
    const Point start = G->qd.thePort->pnLoc;
    if (font != 0 && font == platform_fonts.sonata) {
        // The face clips the last glyph unless blanks follow it.
        std::string padded = std::string(text) + "    ";
        DrawString(padded.c_str());
        Move(int16_t(-StringWidth("    ")), 0);
    } else {
        DrawString(text);
    }
    note_text_drawn(start, G->qd.thePort->pnLoc.h);
    if (coloured)
        restore_foreground_color();
}

namespace {

// A wide line's given coordinates are its edge, not its middle: moved
// across the line by half its width.
void to_middle(int32_t &x1, int32_t &y1, int32_t &x2, int32_t &y2, int32_t width)
{
    if (width < 15)
        return;
    const bool flat = std::abs(x2 - x1) > std::abs(y2 - y1);
    (flat ? y1 : x1) += width / 2;
    (flat ? y2 : x2) += width / 2;
}

} // namespace

void plot_thick_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    const bool flat = std::abs(x2 - x1) > std::abs(y2 - y1);
    if (plot_without_paths) {
        const int reach = conv(width) + 2;
        note_drawn(QRect(QPoint(page_px(x1), page_py(y1)), QPoint(page_px(x2), page_py(y2)))
                       .normalized()
                       .adjusted(-reach, -reach, reach, reach));
        MoveTo(int16_t(page_px(x1)), int16_t(page_py(y1)));
        LineTo(int16_t(page_px(x2)), int16_t(page_py(y2)));
        for (int32_t left = width; left >= screen_scale + screen_scale_half; left -= screen_scale) {
            (flat ? y1 : x1) += screen_scale;
            (flat ? y2 : x2) += screen_scale;
            MoveTo(int16_t(page_px(x1)), int16_t(page_py(y1)));
            LineTo(int16_t(page_px(x2)), int16_t(page_py(y2)));
        }
        return;
    }
    to_middle(x1, y1, x2, y2, width);
    draw_segment(QPoint(page_px(x1), page_py(y1)), QPoint(page_px(x2), page_py(y2)),
                 std::max<int32_t>(1, conv(width)));
}

namespace {

// The part of a convex polygon on the inner side of one edge of a box:
// the points whose x (axis 0) or y (axis 1) lies on the side of bound that
// sign points to.
QPolygonF cut(const QPolygonF &shape, int axis, double bound, double sign)
{
    auto beyond = [&](QPointF p) { return sign * ((axis == 0 ? p.x() : p.y()) - bound); };
    QPolygonF kept;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const QPointF a = shape[i], b = shape[(i + 1) % shape.size()];
        const double da = beyond(a), db = beyond(b);
        if (da >= 0)
            kept << a;
        if ((da >= 0) != (db >= 0))
            kept << a + (b - a) * (da / (da - db));
    }
    return kept;
}

// The part of a convex polygon inside a box.
QPolygonF clip_convex(QPolygonF shape, const QRectF &box)
{
    shape = cut(shape, 0, box.left(), 1);
    shape = cut(shape, 0, box.right(), -1);
    shape = cut(shape, 1, box.top(), 1);
    return cut(shape, 1, box.bottom(), -1);
}

// Fills a shape with the port's pen colour and pen mode.
void fill_polygon(const QPolygonF &shape)
{
    note_drawn(shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    GrafPtr port = G->qd.thePort;
    const QColor ink = to_qcolor(port->penColor);
    const QPainter::CompositionMode op = pen_composition(port->pnMode);
    if (plain_ink(ink, op) && gather_fill(port, shape, ink))
        return;
    QPainterPath path;
    path.addPolygon(shape);
    path.closeSubpath();
    draw_path(path, -1, true);
}

} // namespace

void plot_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t colour,
                       const Rect &clip)
{
    to_middle(x1, y1, x2, y2, width);
    const QPointF from(page_px(x1), page_py(y1)), to(page_px(x2), page_py(y2));
    if (from == to)
        return;
    // The stroke plot_thick_line draws: flat ends, half the pen's width to
    // either side of the segment.
    const QPointF along = to - from;
    const double half = std::max<int32_t>(1, conv(width)) / 2.0, length = std::hypot(along.x(), along.y());
    const QPointF across(-along.y() * half / length, along.x() * half / length);
    const QPolygonF shape = clip_convex(QPolygonF{from + across, to + across, to - across, from - across},
                                        QRectF(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    if (shape.size() < 3)
        return;
    const bool coloured = set_element_color(colour);
    fill_polygon(shape);
    if (coloured)
        restore_foreground_color();
}

double plot_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t dash, int16_t gap,
                 double phase, int16_t colour)
{
    if (screen_scale != 1) {
        y1 += screen_scale;
        y2 += screen_scale;
    }
    bool coloured = set_element_color(colour);
    double result = 0.0;
    if (dash == 0 || gap == 0) {
        plot_thick_line(x1, y1, x2, y2, width);
    } else {
        const double dx = x2 - x1, dy = y2 - y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0) {
            const double d = dash * 10 / length, g = gap * 10 / length, period = d + g;
            double t = -phase * period - period;
            for (;;) {
                double s = t + period, e = s + d;
                if (s > 1.0)
                    break;
                t = s;
                s = std::max(s, 0.0);
                e = std::min(e, 1.0);
                if (e < 0.0)
                    continue;
                plot_thick_line(int32_t(x1 + s * dx), int32_t(y1 + s * dy), int32_t(x1 + e * dx),
                                int32_t(y1 + e * dy), width);
            }
            result = (1.0 - t) / period;
        }
    }
    if (coloured)
        restore_foreground_color();
    return result;
}

void quickdraw_curve(int32_t x1, int32_t y1, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x2,
                     int32_t y2, int16_t fat, int16_t dash, int16_t gap, int16_t colour)
{
    if (x1 == x2 && y1 == y2) {
        plot_line(x1, y1, x2, y2, 10, 0, 0, 0.0, colour);
        return;
    }
    const int32_t curve_width = fat ? screen_scale : xval_int(PARAM_CURVE_WIDTH, first_note_on_page, nullptr);
    const int32_t thickness = xval_int(PARAM_CURVE_THICKNESS, first_note_on_page, nullptr);
    if (!plot_without_paths && (dash == 0 || gap == 0)) {
        if (screen_scale != 1) {
            y1 += screen_scale;
            c1y += screen_scale;
            c2y += screen_scale;
            y2 += screen_scale;
        }
        bool coloured = set_element_color(colour);
        if (fat) {
            int32_t px = 0, py = 0;
            (std::abs(y2 - y1) >= std::abs(x2 - x1) ? px : py) = thickness;
            QPainterPath path(device_point(x1, y1));
            path.cubicTo(device_point(c1x + px, c1y + py), device_point(c2x + px, c2y + py), device_point(x2, y2));
            path.cubicTo(device_point(c2x - px, c2y - py), device_point(c1x - px, c1y - py), device_point(x1, y1));
            path.closeSubpath();
            draw_path(path, screen_scale != 1 ? 0 : -1, true);
        } else {
            QPainterPath path(device_point(x1, y1));
            path.cubicTo(device_point(c1x, c1y), device_point(c2x, c2y), device_point(x2, y2));
            draw_path(path, std::max<int32_t>(1, conv(curve_width)), false);
        }
        if (coloured)
            restore_foreground_color();
        return;
    }
    sub = {fat ? 2 * thickness : 0, curve_width, dash, gap, colour, 0.0, 0, x1, y1};
    const int32_t p0[2] = {x1, y1}, p1[2] = {c1x, c1y}, p2[2] = {c2x, c2y}, p3[2] = {x2, y2};
    curve_subdivide(p0, p1, p2, p3, 0);
    plot_line(sub.cur_x, sub.cur_y, x2, y2, curve_width, dash, gap, sub.phase, colour);
}

DrawnArea::DrawnArea()
{
    gathering_drawn = true;
    drawn_pixels = QRect();
}

DrawnArea::~DrawnArea()
{
    gathering_drawn = false;
}

Rect DrawnArea::area() const
{
    if (drawn_pixels.isEmpty())
        return {0, 0, 0, 0};
    return {drawn_pixels.left(), drawn_pixels.top(), drawn_pixels.right() + 1, drawn_pixels.bottom() + 1};
}

void offscreen_char(int16_t x, int16_t y, int16_t param, int16_t colour, Node node)
{
    if (!node || kind(node) != NOTE || !next(node) || kind(next(node)) != NTDATA) {
        const char *description = param >= 1 && param <= PARAM_MAX && param_array[param].description
                                      ? param_array[param].description
                                      : "";
        report_error(4, "Got a %s (%lx) for offscreen_char parameter %hd \"%s\". Should be a scr_vis_noterest.",
                     node ? node_kind_name(node) : "NIL", static_cast<unsigned long>(node_number(node)), param,
                     description);
        return;
    }
    ParamChar c = xval_char(param, node, nullptr);
    if (colour == -1)
        colour = node_color(node);
    in_offscreen_port([&] {
        plot_char_at(int16_t(x + c.x), int16_t(y + c.y), OrlanToMacFont(c.font), c.charset,
                     scaled_size(int8_t(c.size)), c.style, colour, c.ch);
    });
}

void offscreen_string(int16_t x, int16_t y, int16_t xshift, int16_t yshift, int16_t font, uint8_t charset,
                      int16_t size, int16_t style, int16_t colour, const char *text)
{
    in_offscreen_port([&] { plot_string(x, y, xshift, yshift, font, charset, size, style, colour, text); });
}

void offscreen_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t dash, int16_t gap,
                    int16_t colour)
{
    in_offscreen_port([&] { plot_line(x1, y1, x2, y2, width, dash, gap, 0.0, colour); });
}

void offscreen_curve(int32_t x1, int32_t y1, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x2,
                     int32_t y2, int16_t fat, int16_t dash, int16_t gap, int16_t colour)
{
    in_offscreen_port([&] { quickdraw_curve(x1, y1, c1x, c1y, c2x, c2y, x2, y2, fat, dash, gap, colour); });
}

Rect erased_band(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    const int32_t h = page_pixels.height;
    Rect box;
    Pt2Rect({conv(x1), h - conv(y1)}, {conv(x2), h - conv(y2 + width)}, &box);
    return box;
}

void offscreen_erase_band(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
    in_offscreen_port([&] {
        const Rect box = erased_band(x1, y1, x2, y2, width);
        note_drawn(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)));
        EraseRect(&box);
    });
}
