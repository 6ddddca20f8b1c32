// The music window's rulers and guide lines under the offscreen platform,
// read from the window's own pixels: ticks an eighth of an inch apart at
// each scale, numbers kept clear of a ruler's start, the mouse mark, guides
// set by a click and a drag that keep their page place at another scale,
// snapping, and the page staying put inside the rulers.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <vector>

#include "documents/header.h"
#include "engine/screen_map.h"
#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/rulers.h"
#include "shell/shell_services.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"

namespace {

std::vector<Point> drag_path;
size_t drag_step = 0;
bool scripted_still_down() { return drag_step < drag_path.size(); }
void scripted_mouse(Point *pt) { *pt = drag_path[std::min(drag_step++, drag_path.size() - 1)]; }

class Rulers : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        saved_input = guide_drag_input;
        guide_drag_input = {scripted_still_down, scripted_mouse};
        drag_path.clear();
        drag_step = 0;
        size_music_window(400, 320);
        show_rulers(1, 1);
    }
    void TearDown() override
    {
        show_rulers(0, 1);
        guide_drag_input = saved_input;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    static const QImage &window() { return *MusicWindow->image; }
    static bool dark(int32_t x, int32_t y) { return qGray(window().pixel(x, y)) < 128; }
    // The columns of row y from x0 up to x1 that are dark.
    static std::vector<int32_t> dark_columns(int32_t y, int32_t x0, int32_t x1)
    {
        std::vector<int32_t> out;
        for (int32_t x = x0; x < x1; ++x)
            if (dark(x, y))
                out.push_back(x);
        return out;
    }
    static bool any_dark(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (dark(x, y))
                    return true;
        return false;
    }
    // Dark pixels of column x over the music's height.
    static int dark_in_column(int32_t x)
    {
        const Rect m = music_rect();
        int n = 0;
        for (int32_t y = m.top; y < m.bottom; ++y)
            n += dark(x, y);
        return n;
    }
    static void set_scale(int16_t scale)
    {
        ASSERT_EQ(offscreen_changesize(scale, option_word(current_context, OPT_PAGE_WIDTH),
                                       option_word(current_context, OPT_PAGE_HEIGHT)),
                  1);
    }
    static void keep_picture(const char *name)
    {
        EXPECT_TRUE(window().save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath(QString(name) + ".png")));
    }
    static EventRecord mouse_down(int32_t h, int32_t v)
    {
        QPoint global = MusicWindow->hwnd->mapToGlobal(QPoint(h, v));
        return {mouseDown, reinterpret_cast<uintptr_t>(MusicWindow), TickCount(), {global.x(), global.y()}, 0};
    }

    GuideDragInput saved_input{};
};

} // namespace

// Row 11 of the top ruler and column 11 of the left one cross every tick
// and no number. Row 4 of the top ruler meets the inch ticks alone (and
// numbers, which stand left of their ticks, clear of the ticks at these
// scales).
TEST_F(Rulers, TicksAreAnEighthOfAnInchApartAtEachScale)
{
    const struct {
        int16_t scale;
        double step;
    } scales[] = {{5, 18.0}, {10, 9.0}, {17, 90.0 / 17}};
    for (const auto &s : scales) {
        SCOPED_TRACE(s.scale);
        set_scale(s.scale);
        const Rect m = music_rect();
        ASSERT_EQ(m.left, RULER_WIDTH);
        ASSERT_EQ(m.top, RULER_WIDTH);
        ASSERT_EQ(page_origin.h, m.left);
        for (bool top : {true, false}) {
            const int32_t origin = top ? page_origin.h : page_origin.v;
            const int32_t from = top ? m.left : m.top, to = top ? m.right : m.bottom;
            std::vector<int32_t> ticks;
            for (int32_t p = from; p < to; ++p)
                if (top ? dark(p, 11) : dark(11, p))
                    ticks.push_back(p);
            ASSERT_GT(ticks.size(), 20u);
            for (size_t i = 0; i < ticks.size(); ++i)
                EXPECT_EQ(ticks[i], origin + int32_t(double(i) * s.step)) << "tick " << i;
            if (!top || s.scale == 17)
                continue;
            std::vector<int32_t> inches, every_eighth;
            for (int32_t x : ticks)
                if (dark(x, 4))
                    inches.push_back(x);
            for (size_t i = 0; i < ticks.size(); i += 8)
                every_eighth.push_back(ticks[i]);
            EXPECT_EQ(inches, every_eighth);
        }
        if (s.scale == 17)
            keep_picture("rulers_scale_17");
    }
}

// The number of an inch tick less than 9 pixels from the ruler's start
// would run into the corner: it is left out, and the next inch's number is
// drawn.
TEST_F(Rulers, NumbersStayClearOfTheRulersStart)
{
    const Rect m = music_rect();
    EXPECT_FALSE(any_dark(0, 0, RULER_WIDTH, RULER_WIDTH - 6)) << "no 0 in the corner";
    // Inch 1 scrolled to 5 pixels inside the top ruler's start; inch 2's
    // tick lies 72 pixels further.
    int32_t dh = -(72 - 5), dv = -(72 - 4);
    scroll_music_window(&dh, &dv);
    ASSERT_EQ(dh, -67);
    ASSERT_EQ(dv, -68);
    const int32_t inch1 = m.left + 5, inch2 = inch1 + 72;
    ASSERT_TRUE(dark(inch1, 3) && dark(inch2, 3));
    EXPECT_FALSE(any_dark(inch1 - 12, 0, inch1, 10)) << "inch 1 unnumbered";
    EXPECT_TRUE(any_dark(inch2 - 12, 0, inch2, 10)) << "inch 2 numbered";
    const int32_t left1 = m.top + 4, left2 = left1 + 72;
    EXPECT_FALSE(any_dark(0, left1 - 12, 8, left1)) << "left ruler: inch 1 unnumbered";
    EXPECT_TRUE(any_dark(0, left2 - 12, 8, left2)) << "left ruler: inch 2 numbered";
}

// The marks are gray (dotted) lines: each crosses its ruler, so some of
// the pixels of its row or column in the ruler change.
TEST_F(Rulers, TheMouseMarkFollowsThePointerInsideTheMusic)
{
    const QImage plain = window().copy();
    auto marked = [&](int32_t x, int32_t y) {
        int top = 0, left = 0;
        for (int32_t i = 0; i < RULER_WIDTH - 4; ++i) {
            top += window().pixel(x, i) != plain.pixel(x, i);
            left += window().pixel(i, y) != plain.pixel(i, y);
        }
        return top > 2 && left > 2;
    };
    Point a{120, 150}, b{200, 90}, outside{6, 6};
    track_ruler_marks(&a);
    EXPECT_TRUE(marked(120, 150));
    track_ruler_marks(&b);
    EXPECT_FALSE(marked(120, 150)) << "the old mark is gone";
    EXPECT_TRUE(marked(200, 90));
    track_ruler_marks(&b); // the same point draws nothing again
    EXPECT_TRUE(marked(200, 90));
    track_ruler_marks(&outside);
    EXPECT_EQ(window(), plain);
}

TEST_F(Rulers, AGuideFromAClickFollowsTheDragAndKeepsItsPagePlace)
{
    const Rect m = music_rect();
    const int32_t untouched_x = dark_in_column(180 - RULER_WIDTH);
    // A click in the top ruler at x 150 dragged to 180; one in the left
    // ruler at y 100 dragged to 140.
    drag_path = {{160, 8}, {180, 8}};
    EventRecord click = mouse_down(150, 6);
    content_click(&click);
    drag_path = {{6, 120}, {6, 140}};
    drag_step = 0;
    click = mouse_down(6, 100);
    content_click(&click);
    EXPECT_EQ(guide_x, (180 - page_origin.h) * screen_scale);
    EXPECT_EQ(guide_y, (page_pixels.height + page_origin.v - 140) * screen_scale);
    // Guides are gray (dotted) lines: a third of their pixels are dark.
    EXPECT_GT(dark_in_column(180), (m.bottom - m.top) / 4);
    EXPECT_LT(dark_in_column(150), (m.bottom - m.top) / 10) << "the line left its first place";
    EXPECT_GT(int(dark_columns(140, m.left, m.right).size()), (m.right - m.left) / 4);
    keep_picture("rulers_and_guides");

    // At 200 % the guides stand at the same page place, twice as far in.
    const int32_t gx = guide_x, gy = guide_y;
    set_scale(5);
    EXPECT_EQ(guide_x, gx);
    EXPECT_EQ(guide_y, gy);
    const int32_t x5 = gx / 5 + page_origin.h;
    EXPECT_EQ(x5 - page_origin.h, 2 * (180 - RULER_WIDTH));
    ASSERT_LT(x5, music_rect().right);
    EXPECT_GT(dark_in_column(x5), (music_rect().bottom - music_rect().top) / 4);

    // Hiding the rulers removes both guides.
    set_scale(10);
    show_rulers(0, 1);
    EXPECT_EQ(guide_x, -1);
    EXPECT_EQ(guide_y, -1);
    EXPECT_LE(dark_in_column(180 - RULER_WIDTH), untouched_x + 2);
}

TEST_F(Rulers, AnnotationsSnapWithinFivePixelsOfAGuide)
{
    guide_x = 1000;
    guide_y = 2000;
    const int32_t px = screen_scale; // page units of one pixel
    const struct {
        int32_t x, y, snapped_x, snapped_y;
    } cases[] = {
        {1000 + 4 * px, 2000 - 4 * px, 1000, 2000},
        {1000 - 5 * px, 2000 + 6 * px, 1000, 2000 + 6 * px},
        {1000 + 6 * px, 2000 + 5 * px, 1000 + 6 * px, 2000},
        {1000 - 6 * px, 500, 1000 - 6 * px, 500},
    };
    for (const auto &c : cases) {
        const Point p = snap_to_guides(c.x, c.y);
        EXPECT_EQ(p.h, c.snapped_x) << c.x << ", " << c.y;
        EXPECT_EQ(p.v, c.snapped_y) << c.x << ", " << c.y;
    }
    guide_x = guide_y = -1;
    const Point p = snap_to_guides(1001, 2001);
    EXPECT_EQ(p.h, 1001);
    EXPECT_EQ(p.v, 2001);
}

// Turning the rulers on or off leaves the page where it was inside the
// music rectangle: the scroll bars still say how far it is scrolled.
TEST_F(Rulers, TurningTheRulersOnOrOffKeepsThePageInItsPlace)
{
    int32_t dh = -40, dv = -30;
    scroll_music_window(&dh, &dv);
    auto inset = [] { return Point{page_origin.h - music_rect().left, page_origin.v - music_rect().top}; };
    const Point kept = inset();
    const Point origin = page_origin;
    show_rulers(0, 1);
    EXPECT_EQ(music_rect().left, 0);
    EXPECT_EQ(page_origin.h, origin.h - RULER_WIDTH);
    EXPECT_EQ(page_origin.v, origin.v - RULER_WIDTH);
    EXPECT_EQ(inset().h, kept.h);
    EXPECT_EQ(inset().v, kept.v);
    show_rulers(1, 1);
    EXPECT_EQ(page_origin.h, origin.h);
    EXPECT_EQ(page_origin.v, origin.v);
    EXPECT_EQ(rulers_setting(), 1);
}


// A window sized to the page with the rulers turned on shows the page's top
// left with both bars at their start: each bar's value is how far the page
// is scrolled, and its range what the window leaves unseen.
TEST_F(Rulers, ThePageTopShowsWithBothBarsAtTheirStart)
{
    auto bar = [](ControlHandle control, bool max) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(MusicWindow);
        const int32_t v = max ? GetCtlMax(control) : GetCtlValue(control);
        SetPort(saved);
        return v;
    };
    show_rulers(0, 1);
    size_music_window(0, 0);
    show_rulers(1, 1);
    const Rect m = music_rect();
    const Point origin = music_content_origin(MusicWindow);
    EXPECT_EQ(page_origin.h, origin.h);
    EXPECT_EQ(page_origin.v, origin.v);
    EXPECT_EQ(bar(G->vScrollControl, false), 0);
    EXPECT_EQ(bar(G->hScrollControl, false), 0);
    EXPECT_EQ(bar(G->vScrollControl, true), std::max<int32_t>(page_pixels.height - (m.bottom - m.top) + 1, 1));
    EXPECT_EQ(bar(G->hScrollControl, true), std::max<int32_t>(page_pixels.width - (m.right - m.left) + 1, 1));
}
