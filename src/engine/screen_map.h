#pragma once
// Page units to pixels, the offscreen page and the scaled drawing
// primitives. A view's page is plotted once into the offscreen page at the
// view's display scale and copied from there into the music window, so
// scrolling, window updates and highlighting never plot the music again.
//
// Page units are 1/720 inch with y upward from the page bottom; a pixel of
// the offscreen page is `screen_scale` page units. While printing the scale
// is 1 and the half 0, and the printer's mapping does the rest.
#include <cstdint>

#include "engine/engine_services.h"
#include "model/node.h"
#include "model/view_state.h"
#include "toolbox/quickdra.h"

// The scale, the page size, the scroll origin and the offscreen page are
// the view's (model/view_state.def).
extern int16_t saved_screen_scale; // screen_scale kept while printing
extern RGBColor foreground_color; // colour of normal drawing (element colour 0)

// Scales and page sizes (tenths of an inch) the offscreen page accepts: a
// scale is a divisor and a page size a bitmap size, so neither may be wild.
constexpr int16_t MIN_SCREEN_SCALE = 1, MAX_SCREEN_SCALE = 40;
constexpr int16_t MIN_PAGE_TENTHS = 30, MAX_PAGE_TENTHS = 400;
// The largest offscreen page made: a big page at the largest zoom would
// otherwise take gigabytes.
constexpr int64_t MAX_OFFSCREEN_BYTES = int64_t(1) << 30;

// A page length to pixels: (v + half) / scale, truncating toward zero.
inline int32_t conv(int32_t v)
{
    return (v + screen_scale_half) / screen_scale;
}
// A page point to a pixel of the current page (y flipped).
inline int32_t page_px(int32_t x)
{
    return conv(x);
}
inline int32_t page_py(int32_t y)
{
    return page_pixels.height - conv(y);
}

// The RGB triple of an element colour index: 0 the foreground colour, 1..15
// the preferences' colour table.
RGBColor element_rgb(int16_t colour);
// Sets the pen and text colour for a colour index; returns whether it set one
// (a non-zero index), so the caller restores the foreground colour.
bool set_element_color(int16_t colour);
void restore_foreground_color();
// While set, every element is drawn in the foreground colour whatever its
// own: erasing in white must take away a red text's pixels too.
extern bool element_colours_off;

// --- offscreen page ---
// set_up_offscreen_grafport is declared with the engine services.
// Pixels for a page of width x height tenths of an inch at a divisor; the
// width rounded up to a multiple of 16.
void offscreen_page_pixels(int16_t divisor, int16_t width, int16_t height, int32_t *out_width,
                           int32_t *out_height);
// Row bytes (padded to 32 bits) and bitmap size at the screen's depth; either
// out-parameter may be null.
void bytes_needed_for_offscreen_bitmap(int32_t width, int32_t height, int32_t *row_bytes, int64_t *size);
int16_t offscreen_changesize(int16_t divisor, int16_t width, int16_t height);
// Set by programs that read documents without ever showing them: the page's
// scale and size are still checked and kept, but no bitmap is made.
extern bool offscreen_page_without_bitmap;
void offscreen_dispose();
void offscreen_erase();
void offscreen_blit(WindowPtr window, GrafPtr source, int16_t mode);
void offscreen_to_window();
// Only the part of the page inside area (page pixels) reaches the window.
void offscreen_area_to_window(const Rect *area);
void offscreen_copy_view(int16_t view);
void offscreen_rect_to_window(const Rect *r);
void offscreen_topleft();
// While held (printing formats and plots other pages and scales in the
// offscreen page), the music window keeps its size, its scroll position and
// the picture it shows; letting go fits it to a page of another scale. The
// caller redraws afterwards.
void hold_music_window(bool hold);
bool music_window_held();
void page_rect_to_screen(Rect *out, int32_t left, int32_t top, int32_t right, int32_t bottom);
void invert_page_rect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// --- drawing primitives (current port; page units) ---
void plot_char_at(int16_t x, int16_t y, int16_t font, uint8_t charset, int16_t size, int16_t style,
                  int16_t colour, uint8_t character);
void plot_string(int16_t x, int16_t y, int16_t xshift, int16_t yshift, int16_t font, uint8_t charset,
                 int16_t size, int16_t style, int16_t colour, const char *text);
// Returns the dash phase left at the line's end (0.0 for a solid line).
double plot_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t dash, int16_t gap,
                 double phase, int16_t colour);
void plot_thick_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);
// On paper (a plot at scale 1): a solid line's stroke cut to clip and
// filled as a shape, where no clip is set for it.
void plot_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t colour,
                       const Rect &clip);
void quickdraw_curve(int32_t x1, int32_t y1, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x2,
                     int32_t y2, int16_t fat, int16_t dash, int16_t gap, int16_t colour);

void offscreen_char(int16_t x, int16_t y, int16_t param, int16_t colour, Node node);
void offscreen_string(int16_t x, int16_t y, int16_t xshift, int16_t yshift, int16_t font, uint8_t charset,
                      int16_t size, int16_t style, int16_t colour, const char *text);
void offscreen_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int16_t dash, int16_t gap,
                    int16_t colour);
void offscreen_curve(int32_t x1, int32_t y1, int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x2,
                     int32_t y2, int16_t fat, int16_t dash, int16_t gap, int16_t colour);
// A screen-only erasing line clears a band of the screen's page rather
// than drawing: from the line up to its width above it. The band in
// pixels of the current port, and the band erased on the offscreen page.
Rect erased_band(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);
void offscreen_erase_band(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);

// The pixels that the drawing primitives above may have changed in the
// port they drew on, gathered from construction to area(): an erase in
// white learns what else it took away. Not nested.
class DrawnArea {
public:
    DrawnArea();
    ~DrawnArea();
    DrawnArea(const DrawnArea &) = delete;
    DrawnArea &operator=(const DrawnArea &) = delete;
    // Empty (right not beyond left) when nothing was drawn.
    Rect area() const;
};

// The platform has no path drawing: thick lines and curves are built from
// one-pixel lines (kept so that both drawings can be compared).
extern bool plot_without_paths;
