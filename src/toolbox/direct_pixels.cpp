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
    if (!plain && !and_ink)
        return false;
    QRect clip;
    QImage *image = direct_pixels(port, &clip);
    if (!image)
        return false;
    const QRect area = box & clip;
    if (area.isEmpty())
        return true;
    const uint32_t pixel = ink.rgba() | 0xFF000000u;
    const qsizetype stride = image->bytesPerLine();
    uchar *row = image->bits() + area.top() * stride;
    for (int y = area.top(); y <= area.bottom(); ++y, row += stride) {
        uint32_t *to = reinterpret_cast<uint32_t *>(row) + area.left();
        if (plain)
            std::fill_n(to, area.width(), pixel);
        else
            for (int x = 0; x < area.width(); ++x)
                to[x] &= pixel;
    }
    port_changed(port);
    return true;
}

bool and_pixels(GrafPtr port, QPoint at, const QImage &source, const QRect &part)
{
    if (source.format() != QImage::Format_RGB32 || !source.rect().contains(part))
        return false;
    QRect clip;
    QImage *image = direct_pixels(port, &clip);
    if (!image)
        return false;
    const QRect area = QRect(at, part.size()) & clip;
    if (area.isEmpty())
        return true;
    const QPoint from = part.topLeft() - at;
    const qsizetype stride = image->bytesPerLine();
    uchar *row = image->bits() + area.top() * stride;
    for (int y = area.top(); y <= area.bottom(); ++y, row += stride) {
        uint32_t *to = reinterpret_cast<uint32_t *>(row) + area.left();
        const uint32_t *in = reinterpret_cast<const uint32_t *>(source.constScanLine(y + from.y())) + area.left() + from.x();
        for (int x = 0; x < area.width(); ++x)
            to[x] = (to[x] & in[x]) | 0xFF000000u;
    }
    port_changed(port);
    return true;
}
