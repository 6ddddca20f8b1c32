// Level and upright lines and text cells written straight into a port's
// pixels (see direct_pixels). They give the pixels the painter gives: a fill
// in opaque ink is that colour, opaque; ANDing (the pattern and text modes
// that lay black on white) keeps the port's colour where the source is
// white, and leaves every pixel opaque as the raster operation does.
#include "toolbox/port_paint.h"

#include <algorithm>
#include <cstdint>

bool fill_pixels(GrafPtr port, const QRect &box, const QColor &ink, QPainter::CompositionMode op)
{
    const bool plain = plain_ink(ink, op) != nullptr, and_ink = op == QPainter::RasterOp_SourceAndDestination;
    DirectPixels to;
    if ((!plain && !and_ink) || !direct_pixels(port, &to))
        return false;
    const int left = std::max(box.left(), to.clip_left), right = std::min(box.right() + 1, to.clip_right);
    const int top = std::max(box.top(), to.clip_top), bottom = std::min(box.bottom() + 1, to.clip_bottom);
    const uint32_t pixel = ink.rgba() | 0xFF000000u;
    for (int y = top; y < bottom; ++y) {
        uint32_t *row = to.row(y);
        if (plain)
            std::fill(row + left, row + std::max(left, right), pixel);
        else
            for (int x = left; x < right; ++x)
                row[x] &= pixel;
    }
    port_changed(port);
    return true;
}

bool and_pixels(GrafPtr port, QPoint at, const QImage &source, const QRect &part)
{
    DirectPixels to;
    if (source.format() != QImage::Format_RGB32 || !source.rect().contains(part) || !direct_pixels(port, &to))
        return false;
    const int left = std::max(at.x(), to.clip_left), right = std::min(at.x() + part.width(), to.clip_right);
    const int top = std::max(at.y(), to.clip_top), bottom = std::min(at.y() + part.height(), to.clip_bottom);
    const int dx = part.left() - at.x(), dy = part.top() - at.y();
    for (int y = top; y < bottom; ++y) {
        uint32_t *row = to.row(y);
        const auto *in = reinterpret_cast<const uint32_t *>(source.constScanLine(y + dy)) + dx;
        for (int x = left; x < right; ++x)
            row[x] = (row[x] & in[x]) | 0xFF000000u;
    }
    port_changed(port);
    return true;
}
