#pragma once
// Plotting a page's graphic-element list into a port: the offscreen page, a
// printer page (also for EPS output) or the clipboard picture.
#include <cstdint>

#include "model/node.h"
#include "toolbox/quickdra.h"

class QByteArray;
class QImage;

// The media of a plot. The picture's pixels are what the picture holds (as
// printed) drawn at the screen's scale with the screen's strokes: a line
// thinner than a pixel still takes a whole pixel of full ink.
enum : int16_t { PLOT_SCREEN = 0, PLOT_PRINTER = 1, PLOT_PICTURE = 2, PLOT_PICTURE_PIXELS = 3 };

// Plots every element of the current list that touches the rectangle
// (pixels of the current port) into the current port.
void plot_GE_list(int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t mode);
// The page's music (every element but those an annotation was drawn with,
// which may have been edited since the page was formatted) plotted again
// into the offscreen page, clipped to a rectangle of its pixels: what
// erasing an annotation in white took away under it.
void plot_page_music(const Rect &r);
// Colours and transfer modes of a drawing, normal or erasing (drawn in
// white), on a medium (PLOT_SCREEN or one of the others), set in
// the current port. Paper and pictures know no raster operations: there
// ink covers what lies below, so an erasing drawing printed in white does
// erase; on the screen it clears the pixels its ink covers.
void set_draw_modes(bool erasing, int16_t mode);
// Whether the element's box meets the pixel rectangle.
bool check_GE_visible_in_rect(Node element, const Rect &r);
// Switches the device mapping of the printer or picture on (the rectangle is
// converted to page units in place) or off.
void set_plot_scale(int16_t on, Rect *r, int16_t mode);
// Plots the whole list into a fresh offscreen page and shows it.
void redraw_music_window();
// The port on which texts are measured as the screen shows them: the
// offscreen page, or a port of its own while none is open.
GrafPort *text_measure_port();

// Note highlighting on the offscreen page: dims the voices other than `now`
// and copies the page to the window; highlights one selected note again
// after the page was plotted.
void highlight_voice(int16_t before, int16_t now);
int16_t group_highlight_note(Node note);
int16_t group_unhighlight_note(Node note);
// The dimming box of one note (remove: taken away), not copied to the window.
void dim_note(Node note, int16_t remove);
// A note's box painted inverted with a pen pattern over its glyph drawn
// afresh (remove: the box taken away), copied to the window when asked.
void draw_note_highlight(Node note, int16_t remove, int16_t pattern, int16_t copy);
// The note's head, rest or tablature number drawn again on the offscreen
// page in its colour.
void redraw_note_glyph(Node note);

// Sets up printing at start.
void Print_init();

// The clipboard picture of a rectangle of the offscreen page (pixels): the
// list plotted as SVG in page units, and the page's pixels as PNG. title
// and description (when given) name the SVG.
bool plot_picture(const Rect &r, QByteArray *svg, QByteArray *png, const char *title = nullptr,
                  const char *description = nullptr);
