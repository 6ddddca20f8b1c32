// The offscreen page: one bitmap of the whole page at the view's scale, and
// its copies into the music window.
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/screen_map.h"
#include "model/interrupt.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/port_paint.h"
#include "toolbox/widgets.h"
#include "toolbox/windows.h"

#include <QScrollBar>

#include <algorithm>
#include <new>

namespace {

// The widths of the music window's vertical and horizontal scroll bars,
// which lie over its image.
void scroll_bar_sizes(WindowPtr window, int32_t *vertical, int32_t *horizontal)
{
    *vertical = *horizontal = 0;
    auto *pw = dynamic_cast<PortWindow *>(window->hwnd);
    if (!pw)
        return;
    if (pw->vScroll())
        *vertical = pw->vScroll()->width();
    if (pw->hScroll())
        *horizontal = pw->hScroll()->height();
}

// The scale the music window showed when it was held; 0 while it is not.
int16_t held_window_scale = 0;

}  // namespace

bool offscreen_page_without_bitmap = false;

void hold_music_window(bool hold)
{
    if (hold) {
        held_window_scale = screen_scale;
        return;
    }
    const int16_t shown = held_window_scale;
    held_window_scale = 0;
    // Printing may leave the page at another scale than the window showed:
    // the window is then fitted to the page as for a new scale.
    if (MusicWindow && offscreen_bits && shown != 0 && shown != screen_scale) {
        size_music_window(0, 0);
        offscreen_topleft();
    }
}

bool music_window_held()
{
    return held_window_scale != 0;
}

int16_t set_up_offscreen_grafport(int16_t divisor, int16_t width, int16_t height)
{
    // The scale divides every coordinate and the page size is the bitmap's:
    // a damaged notation context must not reach either.
    if (divisor < MIN_SCREEN_SCALE || divisor > MAX_SCREEN_SCALE) {
        report_error(2, "The display scale %hd is out of range (%hd to %hd).", divisor, MIN_SCREEN_SCALE,
                     MAX_SCREEN_SCALE);
        return 0;
    }
    if (width < MIN_PAGE_TENTHS || width > MAX_PAGE_TENTHS || height < MIN_PAGE_TENTHS ||
        height > MAX_PAGE_TENTHS) {
        report_error(2, "The page size %hd.%hd by %hd.%hd inches is out of range (%d to %d inches).", width / 10,
                     width % 10, height / 10, height % 10, MIN_PAGE_TENTHS / 10, MAX_PAGE_TENTHS / 10);
        return 0;
    }
    int32_t w, h;
    offscreen_page_pixels(divisor, width, height, &w, &h);
    int32_t row_bytes;
    int64_t size;
    bytes_needed_for_offscreen_bitmap(w, h, &row_bytes, &size);
    if (offscreen_page_without_bitmap) {
        screen_scale = divisor;
        screen_scale_half = int16_t(divisor / 2);
        view_scale = divisor;
        page_pixels = {w, h};
        return 1;
    }
    // The new page is made before the old one goes, so a refusal leaves the
    // view as it was.
    QImage *image = size > MAX_OFFSCREEN_BYTES ? nullptr : new (std::nothrow) QImage(w, h, QImage::Format_RGB32);
    if (!image || image->isNull() || image->bytesPerLine() != row_bytes) {
        delete image;
        report_error(2, "There is not enough memory for a page of %d by %d pixels (%lld bytes).", int(w), int(h),
                     static_cast<long long>(size));
        return 0;
    }
    screen_scale = divisor;
    screen_scale_half = int16_t(divisor / 2);
    view_scale = divisor;
    page_pixels = {w, h};
    size_music_window(0, 0);

    dispose_port_objects(&offscreen_port);
    init_port_record(&offscreen_port, nullptr, image, 'O');
    offscreen_port.portRect = {0, 0, w, h};
    offscreen_port.portBits.baseAddr = reinterpret_cast<Ptr>(image->bits());
    offscreen_port.portBits.rowBytes = int32_t(image->bytesPerLine());
    offscreen_port.portBits.bounds = {0, 0, w, h};
    offscreen_port.rgbFgColor = foreground_color;
    offscreen_port.penColor = foreground_color;
    offscreen_bits = &offscreen_port.portBits;
    image->fill(Qt::white);
    if (MusicWindow)
        __ShowWindow(MusicWindow);
    offscreen_topleft();
    return 1;
}

int16_t offscreen_changesize(int16_t divisor, int16_t width, int16_t height)
{
    if (!set_up_offscreen_grafport(divisor, width, height))
        return 0;
    disable_interrupt();
    marked_rect = {0, 0, 0, 0};
    offscreen_erase();
    return 1;
}

void offscreen_dispose()
{
    dispose_port_objects(&offscreen_port);
    offscreen_bits = nullptr;
}

void offscreen_erase()
{
    if (!MusicWindow || !offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    ClipRect(&offscreen_port.portRect);
    EraseRect(&offscreen_port.portRect);
    SetPort(saved);
}

namespace {

// Copies the page to the window's content (inside the rulers and the scroll
// bars), at the window's scroll position; only the part of it inside area
// (page pixels) when one is given.
void copy_page(WindowPtr window, GrafPtr source, int16_t mode, const Rect *area)
{
    if (!window || !source || !source->image || (window == MusicWindow && music_window_held()))
        return;
    Point origin = music_content_origin(window);
    int32_t vbar, hbar;
    scroll_bar_sizes(window, &vbar, &hbar);
    Rect dst{origin.h, origin.v, window->portRect.right - vbar + 1, window->portRect.bottom - hbar + 1};
    if (area) {
        dst = {std::max(dst.left, area->left + page_origin.h), std::max(dst.top, area->top + page_origin.v),
               std::min(dst.right, area->right + page_origin.h), std::min(dst.bottom, area->bottom + page_origin.v)};
        if (dst.left >= dst.right || dst.top >= dst.bottom)
            return;
    }
    Rect src{dst.left - page_origin.h, dst.top - page_origin.v, dst.right - page_origin.h,
             dst.bottom - page_origin.v};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(window);
    RGBColor white{255, 255, 255};
    RGBForeColor(&foreground_color);
    RGBBackColor(&white);
    CopyBits(&source->portBits, &window->portBits, &src, &dst, mode, nullptr);
    SetPort(saved);
}

} // namespace

void offscreen_blit(WindowPtr window, GrafPtr source, int16_t mode)
{
    copy_page(window, source, mode, nullptr);
}

void offscreen_to_window()
{
    offscreen_area_to_window(nullptr);
}

void offscreen_area_to_window(const Rect *area)
{
    draw_guides(1);
    copy_page(MusicWindow, &offscreen_port, srcCopy, area);
    draw_guides(1);
}

void offscreen_copy_view(int16_t view)
{
    if (view == current_view_index)
        report_error(4, "Call to offscreen_copy_view for current view!");
    Point origin;
    GrafPtr port;
    WindowPtr window;
    if (!view_offscreen(view, &origin, &port, &window)) {
        report_error(4, "Call to offscreen_copy_view for view %hd; ViewData pointer is NIL!", view);
        return;
    }
    Point kept = page_origin;
    page_origin = origin;
    offscreen_blit(window, port, srcCopy);
    page_origin = kept;
}

void offscreen_rect_to_window(const Rect *r)
{
    if (!MusicWindow || !offscreen_bits || music_window_held())
        return;
    Rect src{r->left - 3, r->top - 3, r->right + 3, r->bottom + 3};
    Rect dst{src.left + page_origin.h, src.top + page_origin.v, src.right + page_origin.h,
             src.bottom + page_origin.v};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    CopyBits(offscreen_bits, &MusicWindow->portBits, &src, &dst, srcOr, nullptr);
    SetPort(saved);
}

void offscreen_topleft()
{
    if (!MusicWindow || music_window_held())
        return;
    page_origin = music_content_origin(MusicWindow);
    reset_music_scroll_bars();
    draw_MusicWindow_controls(MusicWindow);
    offscreen_to_window();
    draw_rulers(1);
}
