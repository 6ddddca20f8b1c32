// The mapping from page units to pixels and the colours of the drawing.
#include "engine/screen_map.h"

#include "engine/engine_services.h"
#include "shell/shell_services.h"

#include <algorithm>

// Turns page units into pixel sizes and rectangles and picks drawing colours. Colour setters
// change the current port's foreground and leave it changed, so a caller pairs set_element_color
// with restore_foreground_color when it returns true.
int16_t saved_screen_scale = 10;
RGBColor foreground_color = {0, 0, 0};

RGBColor element_rgb(int16_t colour)
{
    // Only the low four bits count: 17 selects colour 1, and 16 the foreground colour.
    colour &= 15;
    return colour == 0 ? foreground_color : prefs_color(colour);
}

bool element_colours_off = false;

bool set_element_color(int16_t colour)
{
    if ((colour & 15) == 0 || element_colours_off)
        return false;
    RGBColor c = element_rgb(colour);
    RGBForeColor(&c);
    return true;
}

void restore_foreground_color()
{
    RGBForeColor(&foreground_color);
}

void offscreen_page_pixels(int16_t divisor, int16_t width, int16_t height, int32_t *out_width,
                           int32_t *out_height)
{
    // At divisor 10, 85 by 110 tenths gives 612 by 792 pixels; the width then rounds up to 624.
    auto pixels = [divisor](int16_t tenths) { return int32_t(tenths / 10.0 * 72.0 * (10.0 / divisor)); };
    *out_width = (pixels(width) + 15) / 16 * 16;
    *out_height = pixels(height);
}

void bytes_needed_for_offscreen_bitmap(int32_t width, int32_t height, int32_t *row_bytes, int64_t *size)
{
    // The page is held as 32-bit pixels whatever the screen's depth.
    constexpr int32_t bits_per_pixel = 32;
    int32_t rb = (width * bits_per_pixel + 31) / 32 * 4;
    if (row_bytes)
        *row_bytes = rb;
    // Widened before multiplying, so a large page's size doesn't overflow 32 bits.
    if (size)
        *size = int64_t(rb) * height;
}

void page_rect_to_screen(Rect *out, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Point a{page_px(left), page_py(top)}, b{page_px(right), page_py(bottom)};
    // Pt2Rect orders the corners, which the y flip may have swapped.
    Pt2Rect(a, b, out);
}

void invert_page_rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!offscreen_bits)
        return;
    Rect r{conv(left), page_pixels.height - conv(bottom), conv(right), page_pixels.height - conv(top)};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    // With XOR, inverting the same rectangle again restores its pixels.
    PenMode(patXor);
    PaintRect(&r);
    // The pen belongs to the current port, so it is restored before switching back.
    SetPenState(&pen);
    SetPort(saved);
    offscreen_to_window();
}
