#pragma once
// Drawing on a port: a painter set up with the port's clip, without
// antialiasing, so that inverting modes undo themselves exactly.
#include "toolbox/quickdra.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <vector>

class QGlyphRun;
class QPolygonF;

QPainter::CompositionMode pen_composition(int16_t penMode);
// The operation of a source transfer mode (CopyBits, text); false for an unknown mode.
bool source_composition(int16_t mode, QPainter::CompositionMode *out);
QColor to_qcolor(const RGBColor &c);
QBrush pattern_brush(int16_t index);

class PortPainter {
public:
    // ink: what is drawn is that colour, opaque, laid over the port (a
    // plain stroke or fill): ink gathered in the same colour may then wait
    // (see gather_glyphs).
    explicit PortPainter(GrafPtr port, const QColor *ink = nullptr);
    ~PortPainter();
    PortPainter(const PortPainter &) = delete;
    PortPainter &operator=(const PortPainter &) = delete;

    QPainter *operator->() { return painter; }
    QPainter &operator*() { return *painter; }
    bool active() const { return painter != nullptr; }
    // The drawing touched only this rectangle of the port: a window shows
    // that much again, not its whole image.
    void changed_only(const QRect &area) { changed = area; }

private:
    GrafPtr port;
    QPainter own;
    QPainter *painter = nullptr;
    bool batched = false;
    QRect changed; // null: all of the port
};

// One painter kept open on a port's image for a run of drawings, such as a
// whole element list: beginning a painter, or saving and restoring one, for
// each element costs more than drawing most elements. Inside the run each
// drawing starts with no brush and sets the composition and pen it draws
// with (elements in a row mostly share them, so the painter keeps its
// state), and the port's clip is applied only when it changed. On the print
// port the run uses the job's own painter.
class PortBatch {
public:
    explicit PortBatch(GrafPtr port);
    ~PortBatch();
    PortBatch(const PortBatch &) = delete;
    PortBatch &operator=(const PortBatch &) = delete;

private:
    GrafPtr port;
    QPainter painter;
    QPainter *adopted = nullptr; // the printer's painter, when the run is on the print port
};

// Whether a run of drawings is open on the port.
bool port_in_batch(GrafPtr port);

// The pixels of a port whose drawing in a run may go straight to them, and
// the part of them the port's clip leaves ([left, right) x [top, bottom)).
// A page on screen is mostly level and upright lines and note heads: for
// them the painter's setting up costs more than the pixels.
struct DirectPixels {
    uchar *bits;
    qsizetype stride;
    int width, height;
    int clip_left, clip_top, clip_right, clip_bottom;
    uint32_t *row(int y) const { return reinterpret_cast<uint32_t *>(bits + y * stride); }
};
// False where the drawing must go through the painter: outside a run, on
// the printer, on a mapped image or one of another pixel format.
bool direct_pixels(GrafPtr port, DirectPixels *out);
// The box filled with ink under op, as a painter's fillRect draws it, for
// opaque ink laid over (plain_ink) and for RasterOp_SourceAndDestination;
// false where the painter must draw it.
bool fill_pixels(GrafPtr port, const QRect &box, const QColor &ink, QPainter::CompositionMode op);
// The part of an image of 32-bit pixels ANDed into the port with its corner
// at `at`, as a painter's drawImage under RasterOp_SourceAndDestination draws
// it (white leaves the port as it is); false where the painter must draw it.
bool and_pixels(GrafPtr port, QPoint at, const QImage &source, const QRect &part);

// Ink gathered in a run of drawings on the print port (gathered_ink.cpp):
// the glyph runs of a text placed at `at`, a straight stroke or a filled
// shape wait to be drawn with others in the same ink; false when they are
// to be drawn now.
bool gather_glyphs(GrafPtr port, const std::vector<QGlyphRun> &runs, QPointF at, const QColor &ink);
bool gather_stroke(GrafPtr port, QPointF from, QPointF to, const QPen &pen);
// Shapes gathered are filled together by winding: they must all turn the
// same way (as strokes cut to a box do), or an overlap would stay empty.
bool gather_fill(GrafPtr port, const QPolygonF &shape, const QColor &ink);
// Draws what waits; drawing anything else on the port, and the end of the
// run, do it first.
void draw_gathered_ink();
// Whether what waits on the port is in the ink given.
bool gathered_ink_is(GrafPtr port, const QColor &ink);
// The ink for a PortPainter of a drawing in the port's pen colour under
// op, or null when op lets what lies below show through or change it.
const QColor *plain_ink(const QColor &pen, QPainter::CompositionMode op);

// The port's text settings as the layer's requested font.
void select_requested_font();
// Shows a window port's image again after drawing outside an update; with
// an area, only that rectangle of it.
void port_changed(GrafPtr port);
void port_changed(GrafPtr port, const QRect &area);
