// Page units to pixels, the offscreen page's size and its refusals, and the
// copies from the offscreen page.
#include "plot_fixture.h"

#include "engine/engine_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "shell/shell_services.h"
#include "toolbox/port_paint.h"

#include <QImage>

namespace {

// Checks the mapping from page units, with y upward, to pixels, with y downward, then the size of
// the offscreen page, the requests it refuses, and the copies made from it. The tests share global
// state: set_up_offscreen_grafport sets the scale and page size that page_px and page_py then work
// with, so it has to run before them. Drawing goes to the offscreen page first, and
// redraw_music_window then carries it to the port that MusicWindow points to.
struct Mapping {
    int16_t scale;
    int32_t x, y;     // page units
    int32_t px, py;   // pixels on a page 11 inches high
};

TEST_F(PlotTest, PageUnitsToPixelsAndBackAtEachScale)
{
    // Halves round up: at scale 10, 14 units give pixel 1 and 15 give pixel 2. Rows count down
    // from the page height, so y = 15 lands on 792 - 2 = 790.
    const Mapping cases[] = {
        {10, 0, 0, 0, 792},       {10, 14, 14, 1, 791},     {10, 15, 15, 2, 790},
        {10, 6120, 7920, 612, 0}, {5, 2, 2, 0, 1584},       {5, 3, 3, 1, 1583},
        {5, 720, 720, 144, 1440}, {20, 9, 9, 0, 396},       {20, 10, 10, 1, 395},
        {20, 720, 7920, 36, 0},
    };
    for (const Mapping &m : cases) {
        ASSERT_EQ(set_up_offscreen_grafport(m.scale, 85, 110), 1);
        SCOPED_TRACE(testing::Message() << "scale " << m.scale << " at " << m.x << "," << m.y);
        EXPECT_EQ(page_px(m.x), m.px);
        EXPECT_EQ(page_py(m.y), m.py);
        // Back: a pixel covers `scale` page units centred on its page point.
        EXPECT_NEAR(m.px * m.scale, m.x, m.scale / 2 + 1);
        // Subtracting from the height undoes the upward y before scaling back.
        EXPECT_NEAR((page_pixels.height - m.py) * m.scale, m.y, m.scale / 2 + 1);
    }
}

// Sizes are in tenths of an inch at 720 units an inch: 85 is 6120 units, or 612 pixels at scale
// 10, rounded up to 624. The height stays unrounded, as 54 at scale 40 shows.
TEST_F(PlotTest, PageWidthRoundsUpToSixteenPixels)
{
    struct Size {
        int16_t scale, width, height;
        int32_t px_w, px_h;
    } sizes[] = {{10, 85, 110, 624, 792}, {5, 85, 110, 1232, 1584}, {20, 85, 110, 320, 396},
                 {10, 80, 30, 576, 216},  {40, 30, 30, 64, 54}};
    for (const Size &s : sizes) {
        int32_t w, h;
        offscreen_page_pixels(s.scale, s.width, s.height, &w, &h);
        EXPECT_EQ(w, s.px_w);
        EXPECT_EQ(h, s.px_h);
        ASSERT_EQ(set_up_offscreen_grafport(s.scale, s.width, s.height), 1);
        EXPECT_EQ(page().width(), s.px_w);
        EXPECT_EQ(page().height(), s.px_h);
        int32_t row_bytes;
        int64_t size;
        bytes_needed_for_offscreen_bitmap(w, h, &row_bytes, &size);
        EXPECT_EQ(row_bytes % 4, 0);
        // The computed row length must match the stride QImage really uses.
        EXPECT_EQ(row_bytes, page().bytesPerLine());
        EXPECT_EQ(size, int64_t(row_bytes) * h);
    }
}

TEST_F(PlotTest, WildScalesAndPageSizesAreRefusedAndKeepThePage)
{
    // The last entry asks for 28800 pixels each way, so its size is what gets it refused.
    const int16_t bad[][3] = {{0, 85, 110}, {41, 85, 110}, {-10, 85, 110}, {10, 29, 110},
                              {10, 85, 401}, {10, -85, 110}, {1, 400, 400}};
    for (const auto &b : bad) {
        reports.reports.clear();
        EXPECT_EQ(set_up_offscreen_grafport(b[0], b[1], b[2]), 0);
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].level, 2);
        EXPECT_EQ(screen_scale, 10);
        EXPECT_EQ(page_pixels.width, 624);
        ASSERT_NE(offscreen_bits, nullptr);
        EXPECT_EQ(offscreen_bits->image->width(), 624);
    }
    // The reports are cleared on each pass, so this sees the last case alone.
    EXPECT_TRUE(reports.contains("not enough memory"));
    EXPECT_EQ(offscreen_changesize(0, 85, 110), 0);
}

// Right and bottom edges are exclusive: pixel 29 is inverted and 30 is not. The upper page y, 500,
// becomes the top row, 742.
TEST_F(PlotTest, InvertedPageRectUndoesItself)
{
    QImage before = page().copy();
    invert_page_rect(100, 200, 300, 500);
    Rect r;
    page_rect_to_screen(&r, 100, 200, 300, 500);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, 792 - 50);
    EXPECT_EQ(r.bottom, 792 - 20);
    EXPECT_TRUE(ink(10, 792 - 50));
    EXPECT_TRUE(ink(29, 792 - 21));
    EXPECT_FALSE(ink(30, 792 - 21));
    EXPECT_FALSE(ink(10, 792 - 20));
    invert_page_rect(100, 200, 300, 500);
    EXPECT_EQ(page(), before);
}

// A music window as the view code makes it: a port with an image.
struct FakeMusicWindow {
    GrafPort port;
    FakeMusicWindow(int w, int h)
    {
        std::memset(static_cast<void *>(&port), 0, sizeof port);
        init_port_record(&port, nullptr, new QImage(w, h, QImage::Format_RGB32), 'M');
        port.image->fill(Qt::gray);
        port.portRect = {0, 0, w, h};
        MusicWindow = &port;
    }
    // The global pointer is cleared before the port's objects go, so it never points at a disposed
    // port.
    ~FakeMusicWindow()
    {
        MusicWindow = nullptr;
        dispose_port_objects(&port);
    }
};

TEST_F(PlotTest, RedrawCopiesTheOffscreenPageIntoTheWindow)
{
    FakeMusicWindow window(400, 400);
    line(1000, 5000, 3000, 5000);
    page_origin = {20, 10};
    redraw_music_window();
    const QImage &shown = *window.port.image;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            // Window pixel (x, y) shows page pixel (x - 20, y - 10); the strips left of and above
            // the origin keep the gray fill.
            QRgb want = x < 20 || y < 10 ? QColor(Qt::gray).rgb() : page().pixel(x - 20, y - 10);
            ASSERT_EQ(shown.pixel(x, y), want) << x << "," << y;
        }
    // The line (5000 + 10 raised one pixel) is on screen at its page row.
    EXPECT_TRUE(ink(150, page_py(5010)));
    // Page column 150 appears at window column 170, and the mask drops the alpha byte before
    // comparing with white.
    EXPECT_NE(shown.pixel(170, page_py(5010) + 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PlotTest, CopyToAnotherViewNeedsItsRecord)
{
    offscreen_copy_view(3);
    EXPECT_TRUE(reports.contains("Call to offscreen_copy_view for view 3; ViewData pointer is NIL!"));
}

} // namespace
