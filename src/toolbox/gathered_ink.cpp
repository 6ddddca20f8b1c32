// Ink gathered in a run of drawings on the print port: the PDF output writes
// every draw call with its colour, pen and state set again, and every text
// as a text object of its own, so a page of note heads, stems and staff
// lines drawn one by one is mostly settings. Glyphs and straight strokes in
// one opaque ink under one clip wait instead, by face and by pen, and go out
// as a few calls. Ink over ink of one colour shows the same in either order;
// anything else drawn on the port draws what waits first, so what lies above
// what stays as it was.
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRawFont>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct GatheredInk {
    struct Glyphs {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Strokes {
        QPen pen;
        QPainterPath path;
        // The last level stroke gathered on each line (by its y): where its
        // two points are in the path and how far it reaches.
        struct Level {
            int at;
            qreal left, right;
        };
        std::unordered_map<qreal, Level> levels;
    };
    GrafPtr port = nullptr;
    QColor ink;
    Boolean clipOn = 0;
    Rect clip{};
    std::vector<Glyphs> glyphs;   // one a face
    std::vector<Strokes> strokes; // one a pen
    QPainterPath fills;           // filled by winding: shapes overlapping stay filled
    bool empty() const { return glyphs.empty() && strokes.empty() && fills.isEmpty(); }
} gathered;

bool same_clip(const GatheredInk &g, GrafPtr port)
{
    return g.clipOn == port->clipOn && (!g.clipOn || std::memcmp(&g.clip, &port->clip, sizeof g.clip) == 0);
}

// The gathering for ink on the port, begun afresh when what waits is in
// another ink or under another clip; null where nothing is gathered.
GatheredInk *gathering(GrafPtr port, const QColor &ink)
{
    if (!port || port != print_port || !port_in_batch(port) || ink.alpha() != 255)
        return nullptr;
    GatheredInk &g = gathered;
    if (!g.empty() && (g.port != port || g.ink != ink || !same_clip(g, port)))
        draw_gathered_ink();
    if (g.empty()) {
        g.port = port;
        g.ink = ink;
        g.clipOn = port->clipOn;
        g.clip = port->clip;
    }
    return &g;
}

// The element of items whose key matches, appended when none does.
template <typename Item, typename Same> Item &entry(std::vector<Item> &items, Same same, Item made)
{
    auto found = std::find_if(items.begin(), items.end(), same);
    return found != items.end() ? *found : items.emplace_back(std::move(made));
}

} // namespace

bool gather_glyphs(GrafPtr port, const std::vector<QGlyphRun> &runs, QPointF at, const QColor &ink)
{
    // Runs with lines of their own (underlines and the like) are drawn as they come.
    for (const QGlyphRun &run : runs)
        if (run.flags() != QGlyphRun::GlyphRunFlags())
            return false;
    GatheredInk *g = gathering(port, ink);
    if (!g)
        return false;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        auto &face = entry(g->glyphs, [&](const GatheredInk::Glyphs &e) { return e.font == font; },
                           GatheredInk::Glyphs{font, {}, {}});
        face.indexes.append(run.glyphIndexes());
        for (const QPointF &p : run.positions())
            face.positions.append(p + at);
    }
    return true;
}

bool gather_stroke(GrafPtr port, QPointF from, QPointF to, const QPen &pen)
{
    GatheredInk *g = gathering(port, pen.color());
    if (!g)
        return false;
    auto &strokes = entry(g->strokes, [&](const GatheredInk::Strokes &e) { return e.pen == pen; },
                          GatheredInk::Strokes{pen, {}, {}});
    if (from.y() != to.y() || pen.style() != Qt::SolidLine) {
        strokes.path.moveTo(from);
        strokes.path.lineTo(to);
        return true;
    }
    // A level stroke that begins on the last one of its line, or touches
    // its end, lengthens it: with a solid pen one stroke covers what the two
    // cover, whatever its caps. Ledger lines of notes side by side overlap
    // so, and the page has that many fewer points to write.
    const qreal y = from.y(), left = std::min(from.x(), to.x()), right = std::max(from.x(), to.x());
    const auto [found, fresh] = strokes.levels.try_emplace(y, GatheredInk::Strokes::Level{0, left, right});
    GatheredInk::Strokes::Level &level = found->second;
    if (!fresh && level.left <= left && left <= level.right) {
        if (right > level.right) {
            level.right = right;
            strokes.path.setElementPositionAt(level.at + 1, right, y);
        }
        return true;
    }
    level = {int(strokes.path.elementCount()), left, right};
    strokes.path.moveTo(left, y);
    strokes.path.lineTo(right, y);
    return true;
}

bool gather_fill(GrafPtr port, const QPolygonF &shape, const QColor &ink)
{
    GatheredInk *g = gathering(port, ink);
    if (!g)
        return false;
    if (g->fills.isEmpty())
        g->fills.setFillRule(Qt::WindingFill);
    g->fills.addPolygon(shape);
    g->fills.closeSubpath();
    return true;
}

bool gathered_ink_is(GrafPtr port, const QColor &ink)
{
    return !gathered.empty() && gathered.port == port && gathered.ink == ink;
}

const QColor *plain_ink(const QColor &pen, QPainter::CompositionMode op)
{
    const bool over = op == QPainter::CompositionMode_Source || op == QPainter::CompositionMode_SourceOver;
    return over && pen.alpha() == 255 ? &pen : nullptr;
}

void draw_gathered_ink()
{
    if (gathered.empty())
        return;
    // Taken out first: the painter below draws whatever is gathered.
    GatheredInk g;
    std::swap(g, gathered);
    GrafPtr port = g.port;
    const Boolean kept_on = port->clipOn;
    const Rect kept_clip = port->clip;
    port->clipOn = g.clipOn;
    port->clip = g.clip;
    {
        PortPainter p(port);
        if (p.active()) {
            p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            p->setBackgroundMode(Qt::TransparentMode);
            for (const GatheredInk::Strokes &s : g.strokes) {
                p->setPen(s.pen);
                p->drawPath(s.path);
            }
            if (!g.fills.isEmpty()) {
                p->setPen(Qt::NoPen);
                p->setBrush(g.ink);
                p->drawPath(g.fills);
                p->setBrush(Qt::NoBrush);
            }
            p->setPen(g.ink);
            for (const GatheredInk::Glyphs &face : g.glyphs) {
                QGlyphRun run;
                run.setRawFont(face.font);
                run.setGlyphIndexes(face.indexes);
                run.setPositions(face.positions);
                p->drawGlyphRun(QPointF(), run);
            }
        }
    }
    port->clipOn = kept_on;
    port->clip = kept_clip;
}
