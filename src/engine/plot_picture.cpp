// The clipboard picture of a selection: the element list plotted as SVG in
// page units (1/720 inch), and the same elements plotted into an image of
// the offscreen page's pixels as PNG for programs that take no SVG. Both
// show the page as printed: what the screen lays over it (the marked
// rectangle's inversion, highlights, the insertion point) is not theirs.
// The PNG is drawn as the screen draws, at the screen's scale: the page's
// hairlines (staff and ledger lines, stems, thin bar lines) scaled down to
// its pixels would be fractions of a pixel, grey or gone.
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "toolbox/globals.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstring>

namespace {

// The rectangle's elements plotted for a medium through a painter on its
// device, whose extent is port_rect.
void plot_through(QPainter &painter, const Rect &r, const Rect &port_rect, int16_t mode)
{
    GrafPort picture;
    std::memset(static_cast<void *>(&picture), 0, sizeof picture);
    init_port_record(&picture, nullptr, nullptr, 'O');
    picture.painter = &painter;
    picture.portRect = port_rect;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&picture);
    plot_GE_list(r.left, r.top, r.right, r.bottom, mode);
    SetPort(saved);
    dispose_port_objects(&picture);
}

} // namespace

bool plot_picture(const Rect &r, QByteArray *svg, QByteArray *png, const char *title, const char *description)
{
    if (!offscreen_bits || r.right <= r.left || r.bottom <= r.top)
        return false;
    const int32_t s = screen_scale;
    const QRect page_units(r.left * s, r.top * s, (r.right - r.left) * s, (r.bottom - r.top) * s);

    QBuffer svg_buffer(svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg_buffer);
    generator.setResolution(720);
    generator.setSize(page_units.size());
    generator.setViewBox(page_units);
    generator.setTitle(title ? QString::fromUtf8(title) : QStringLiteral("Vorn selection"));
    if (description)
        generator.setDescription(QString::fromUtf8(description));
    {
        QPainter painter(&generator);
        plot_through(painter, r, r, PLOT_PICTURE);
    }

    // White paper of the page's pixels, of which the rectangle is cut.
    QImage page(page_pixels.width, page_pixels.height, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        plot_through(painter, r, {0, 0, page_pixels.width, page_pixels.height}, PLOT_PICTURE_PIXELS);
    }
    QBuffer png_buffer(png);
    png_buffer.open(QIODevice::WriteOnly);
    page.copy(r.left, r.top, r.right - r.left, r.bottom - r.top).save(&png_buffer, "PNG");
    return true;
}
