// Level and upright lines are filled rather than stroked where that covers
// the same pixels; in a run of drawings on screen the fill goes straight to
// the page's pixels in the modes that lay ink over it or AND it in. Each case
// is plotted and compared with the stroke of its outline drawn directly, in
// the same clip and mode, on the same picture.
#include "plot_fixture.h"

#include "engine/engine_services.h"
#include "engine/screen_map.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

struct SegmentCase {
    const char *what;
    int32_t x1, y1, x2, y2, width; // page units; the page is at scale 10
    bool clipped;                  // a clip box that cuts the stroke
};

const SegmentCase segment_cases[] = {
    {"upright, one pixel", 1000, 3000, 1000, 3500, 10, false},
    {"upright, two pixels", 1000, 3000, 1000, 3500, 20, false},
    {"upright, three pixels", 1000, 3000, 1000, 3500, 30, false},
    {"upright, four pixels, drawn upwards", 1205, 3500, 1205, 3000, 40, false},
    {"level, one pixel", 1000, 3000, 2000, 3000, 10, false},
    {"level, two pixels, drawn leftwards", 2000, 3004, 1000, 3004, 20, false},
    {"level, six pixels", 1000, 3000, 2000, 3000, 60, false},
    {"no length", 1000, 3000, 1000, 3000, 20, false},
    {"one pixel long", 1000, 3000, 1010, 3000, 20, false},
    {"at the page's left edge", 0, 3000, 0, 3500, 20, false},
    {"at the page's top edge", 1000, 7900, 2000, 7900, 40, false},
    {"level, cut by the clip", 1000, 3000, 2000, 3000, 20, true},
    {"upright, cut by the clip", 1500, 2500, 1500, 3600, 40, true},
    {"sloped", 1000, 3000, 2000, 3100, 20, false},
};

TEST_F(PlotTest, LevelAndUprightLinesCoverWhatTheirStrokeCovers)
{
    const Rect clip{120, 470, 170, 520}; // pixels: it cuts both clipped lines
    for (const SegmentCase &c : segment_cases) {
        SCOPED_TRACE(c.what);
        for (int16_t mode : {patCopy, patOr, patXor}) {
            // Some picture under the line, for the inverting mode to show.
            page().fill(Qt::white);
            {
                QPainter stripes(&page());
                for (int x = 0; x < page().width(); x += 3)
                    stripes.fillRect(x, 0, 1, page().height(), Qt::black);
            }
            QImage want = page().copy();
            {
                // As the plotting places it: a line 15 units or wider is
                // given by its edge, and the screen drops lines a pixel.
                const bool level = std::abs(c.x2 - c.x1) > std::abs(c.y2 - c.y1);
                const int32_t over = c.width >= 15 ? c.width / 2 : 0;
                const int32_t dx = level ? 0 : over, dy = (level ? over : 0) + screen_scale;
                const QPointF from(page_px(c.x1 + dx), page_py(c.y1 + dy));
                const QPointF to(page_px(c.x2 + dx), page_py(c.y2 + dy));
                QPainter p(&want);
                p.setRenderHint(QPainter::Antialiasing, false);
                if (c.clipped)
                    p.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
                p.setCompositionMode(pen_composition(mode));
                QPen pen(Qt::black);
                pen.setWidth(std::max<int32_t>(1, conv(c.width)));
                pen.setCapStyle(Qt::FlatCap);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
                QPainterPath path(from);
                path.lineTo(to);
                p.drawPath(path);
            }
            {
                PortBatch one_painter(&offscreen_port);
                offscreen_port.clipOn = c.clipped;
                offscreen_port.clip = clip;
                PenMode(mode);
                plot_line(c.x1, c.y1, c.x2, c.y2, c.width, 0, 0, 0.0, 0);
                offscreen_port.clipOn = 0;
                PenMode(patCopy);
            }
            EXPECT_TRUE(page() == want) << "pen mode " << mode;
        }
    }
}

} // namespace
