// Plotting the graphic-element list: which elements belong to the medium,
// their colours and transfer modes, the clip boxes of lines, and the mapping
// of page units to the device.
#include "engine/plot.h"

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"

#include <QPaintDevice>
#include <QPagedPaintDevice>
#include <QTransform>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr RGBColor white_rgb{255, 255, 255};

// The pixel rectangle in page units; top above bottom.
struct PageBox {
    int32_t left, top, right, bottom;
};

PageBox page_box(const Rect &r)
{
    const int32_t s = screen_scale, h = page_pixels.height;
    return {r.left * s, (h - r.top) * s, r.right * s, (h - r.bottom) * s};
}

bool boxes_meet(const PageBox &r, const PageBox &e)
{
    return r.top > e.bottom && e.top > r.bottom && r.right > e.left && e.right > r.left;
}

// A text's box: measured at its unscaled size (a pixel for a point), ten
// page units to the pixel, from the trailer's position.
bool text_visible(Node trailer, const std::string &text, const PageBox &r)
{
    const int32_t x = gcharx(trailer), y = gchary(trailer);
    // Text metrics are never negative, so an anchor inside the rectangle
    // settles it without measuring.
    if (x > r.left && x < r.right && y > r.bottom && y < r.top)
        return true;
    TextFont2(int16_t(gcfont(trailer)), uint8_t(gcharset(trailer)));
    TextSize(int16_t(gcsize(trailer)));
    TextFace(int16_t(gcstyle(trailer)));
    FontInfo info;
    GetFontInfo(&info);
    const int32_t width = StringWidth(text.c_str());
    return boxes_meet(r, {x, y + 10 * info.ascent, x + 10 * width, y - 10 * info.descent});
}

bool shape_visible(Node e, const PageBox &r)
{
    PageBox box;
    if (raw_kind(e) == GE_LINE) {
        const int32_t w = glinewidth(e);
        box = {std::min(glinex1(e), glinex2(e)), std::max(gliney1(e), gliney2(e)) + w,
               std::max(glinex1(e), glinex2(e)), std::min(gliney1(e), gliney2(e)) - w};
    } else {
        const int32_t xs[4] = {gcurvex1(e), gcurvex2(e), gc1x(e), gc2x(e)};
        const int32_t ys[4] = {gcurvey1(e), gcurvey2(e), gc1y(e), gc2y(e)};
        box = {*std::min_element(xs, xs + 4), *std::max_element(ys, ys + 4), *std::max_element(xs, xs + 4),
               *std::min_element(ys, ys + 4)};
    }
    return boxes_meet(r, box);
}

bool is_text_kind(int k)
{
    return k == GE_CHAR || k == GE_STRING;
}

void set_element_modes(Node e, int16_t mode)
{
    set_draw_modes(gmode(e) == BICMODE, mode);
}

void plot_text_of(Node trailer, const std::string &text, int16_t x, int16_t y)
{
    plot_string(x, y, int16_t(gexpand(trailer)), int16_t(gsuper(trailer)), int16_t(gcfont(trailer)),
                uint8_t(gcharset(trailer)), scaled_size(int16_t(gcsize(trailer))), int16_t(gcstyle(trailer)),
                int16_t(gcharcolor(trailer)), text.c_str());
}

// Whether a line's clip box leaves its stroke whole (the box is its ends
// with a wide margin unless the formatter set one): such a line is drawn
// under the plot rectangle's clip alone, so a run of lines keeps one clip.
bool clip_leaves_line_whole(Node e, const Rect &clip)
{
    // The stroke's width, the shift of a wide line to its middle and the
    // screen's one-pixel drop, with room to spare.
    const int32_t m = glinewidth(e) + 2 * screen_scale;
    const int32_t left = page_px(std::min(glinex1(e), glinex2(e)) - m) - 1;
    const int32_t right = page_px(std::max(glinex1(e), glinex2(e)) + m) + 1;
    const int32_t top = page_py(std::max(gliney1(e), gliney2(e)) + m) - 1;
    const int32_t bottom = page_py(std::min(gliney1(e), gliney2(e)) - m) + 1;
    return clip.left <= left && right < clip.right && clip.top <= top && bottom < clip.bottom;
}

// A line clipped to its own clip box met with the plot rectangle.
void plot_line_element(Node e, const Rect &plot_rect, int16_t mode)
{
    const int32_t s = screen_scale, half = screen_scale_half, h = page_pixels.height;
    Rect clip;
    Pt2Rect({(gclipx1(e) + 2 * half - 1) / s, h - (gclipy1(e) + half) / s},
            {(gclipx2(e) + 2 * half - 1) / s, h - (gclipy2(e) + half) / s}, &clip);
    clip = {std::max(clip.left, plot_rect.left), std::max(clip.top, plot_rect.top),
            std::min(clip.right, plot_rect.right), std::min(clip.bottom, plot_rect.bottom)};
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    if (gmode(e) == BICMODE && ganno(e) == GE_SCREEN_ONLY && mode == PLOT_SCREEN) {
        ClipRect(&clip);
        const Rect box = erased_band(glinex1(e), gliney1(e), glinex2(e), gliney2(e), glinewidth(e));
        EraseRect(&box);
        ClipRect(&plot_rect);
        return;
    }
    const bool whole = clip_leaves_line_whole(e, clip);
    if (!whole && (mode == PLOT_PRINTER || mode == PLOT_PICTURE) && (glinedash(e) == 0 || glinegap(e) == 0)) {
        // On paper the stroke is cut to the box as a shape of its own: a
        // clip set and reset around each beam would break the page's runs
        // of one ink into a run for every beam.
        plot_clipped_line(glinex1(e), gliney1(e), glinex2(e), gliney2(e), glinewidth(e), int16_t(glinecolor(e)), clip);
        return;
    }
    if (!whole)
        ClipRect(&clip);
    plot_line(glinex1(e), gliney1(e), glinex2(e), gliney2(e), glinewidth(e), int16_t(glinedash(e)),
              int16_t(glinegap(e)), 0.0, int16_t(glinecolor(e)));
    if (!whole)
        ClipRect(&plot_rect);
}

// The device's mapping for printer (1) and picture (2): 720 page units to
// the inch, the printer's also scaled by the print record's percentage.
QTransform device_mapping(QPaintDevice *device, const Rect &r, int16_t mode)
{
    if (mode != PLOT_PRINTER || !device)
        return QTransform();
    int percent = print_record[current_context].prXInfo.iBandH;
    if (percent < 20 || percent > 500)
        percent = 100;
    const double kx = device->logicalDpiX() / 720.0 * percent / 100.0;
    const double ky = device->logicalDpiY() / 720.0 * percent / 100.0;
    double ox, oy;
    // (page_pixels is in page units here, like the rectangle.)
    const bool whole_page = r.left == 0 && r.top == 0 && r.right == page_pixels.width && r.bottom == page_pixels.height;
    if (!whole_page) {
        // A part of the page (a selection, also one at the page's left
        // edge): the rectangle's corner lands on the device origin.
        ox = -r.left;
        oy = -r.top;
    } else {
        // A page narrower than the printable width is centred across it (the
        // device origin is the printable area's corner); a wider one, as an
        // enlarged print is, keeps its left edge there, so that what is cut
        // off is its right end and never the starts of its systems.
        const double printable = device->width() / kx;
        ox = std::max(0.0, (printable - page_pixels.width) / 2);
        oy = 0;
    }
    return QTransform(kx, 0, 0, ky, ox * kx, oy * ky);
}

}  // namespace

void set_draw_modes(bool erasing, int16_t mode)
{
    RGBForeColor(erasing && mode != PLOT_SCREEN ? &white_rgb : &foreground_color);
    const bool bit_clear = erasing && mode == PLOT_SCREEN;
    TextMode(bit_clear ? srcBic : srcOr);
    PenMode(bit_clear ? patBic : mode == PLOT_SCREEN ? patOr : patCopy);
}

bool check_GE_visible_in_rect(Node e, const Rect &r)
{
    const PageBox box = page_box(r);
    const int k = raw_kind(e);
    if (k == NOTEPTR)
        return false;
    if (is_text_kind(k)) {
        std::string text;
        Node trailer = e;
        GE_collect_string(text, &trailer);
        return raw_kind(trailer) == GE_CHAR && text_visible(trailer, text, box);
    }
    if (k == GE_LINE || k == GE_CURVE)
        return shape_visible(e, box);
    report_error(4, "Unrecognized Graphics Element kind %hd in check_GE_visible_in_rect", int16_t(k));
    return false;
}

void set_plot_scale(int16_t on, Rect *r, int16_t mode)
{
    GrafPtr port = G->qd.thePort;
    QPainter *painter = port ? port->painter : nullptr;
    if (on) {
        const int32_t s = screen_scale;
        *r = {r->left * s, r->top * s, r->right * s, r->bottom * s};
        page_pixels = {page_pixels.width * s, page_pixels.height * s};
        saved_screen_scale = screen_scale;
        screen_scale_half = 0;
        screen_scale = 1;
        if (painter)
            painter->setWorldTransform(device_mapping(painter->device(), *r, mode));
        return;
    }
    screen_scale = saved_screen_scale;
    screen_scale_half = int16_t(screen_scale / 2);
    page_pixels = {page_pixels.width / screen_scale, page_pixels.height / screen_scale};
    if (painter)
        painter->resetTransform();
}

namespace {

// Elements an annotation was drawn with: its texts, hyphens and marks
// (classed as annotation elements), and the pieces of its shapes (owned by
// its note, told by their purpose).
bool annotation_element(Node e, Node owner)
{
    if (ganno(e) != GE_MUSIC || (owner && (kind(owner) == TPARAM || kind(owner) == LINE)))
        return true;
    const int k = raw_kind(e);
    const uint32_t var = k == GE_LINE ? glinevar(e) : k == GE_CURVE ? gcurvevar(e) : gcharvar(e);
    return (var >= GP_HAIRPIN_FIRST && var <= GP_HOOK_BRACKET_LINE) || var == GP_METATEXT_ROW;
}

// plot_GE_list, or with music_only the elements no annotation was drawn
// with.
void plot_list(int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t mode, bool music_only)
{
    GrafPtr port = G->qd.thePort;
    if (!port || !GE_head)
        return;
    G->bDirectText = mode == PLOT_PICTURE;
    PenState pen;
    GetPenState(&pen);
    const Boolean kept_clip_on = port->clipOn;
    const Rect kept_clip = port->clip;
    Rect plot_rect{left, top, right, bottom};
    const bool at_720_dpi = mode == PLOT_PRINTER || mode == PLOT_PICTURE;
    if (at_720_dpi)
        set_plot_scale(1, &plot_rect, mode);
    ClipRect(&plot_rect);
    const PageBox box = page_box(plot_rect);
    // One painter on the page for the whole list.
    std::optional<PortBatch> one_painter;
    one_painter.emplace(port);

    Node owner = NIL;
    for (Node e = next(GE_head); e; e = next(e)) {
        const int k = raw_kind(e);
        if (k == NOTEPTR)
            owner = xnoteptr(e);
        if (!is_ge_kind(k) && k != NOTEPTR) {
            // A stray node has no element flags to honour.
            report_error(4, "plot: Unrecognized Graphics Element kind %hd", int16_t(k));
            continue;
        }
        if (mode != PLOT_SCREEN && gscreen(e))
            continue;  // the print twin follows
        const bool screen_twin = mode == PLOT_SCREEN && gscreen(e);
        bool wanted = !gremove(e) && !(ganno(e) == GE_SCREEN_ONLY && mode != PLOT_SCREEN) &&
                      !(ganno(e) == GE_PRINT_ONLY && mode == PLOT_SCREEN);
        if (is_text_kind(k)) {
            std::string text;
            Node trailer = e;
            int16_t continued = GE_collect_string(text, &trailer);
            if (music_only && raw_kind(trailer) == GE_CHAR && annotation_element(trailer, owner))
                wanted = false;
            if (raw_kind(trailer) == GE_CHAR && wanted && text_visible(trailer, text, box)) {
                set_element_modes(e, mode);
                plot_text_of(trailer, text, int16_t(gcharx(trailer)), int16_t(gchary(trailer)));
                while (continued && next(trailer)) {
                    text.clear();
                    Node more = next(trailer);
                    continued = GE_collect_string(text, &more);
                    trailer = more;
                    if (raw_kind(trailer) != GE_CHAR)
                        break;
                    plot_text_of(trailer, text, GE_CONTINUE, GE_CONTINUE);
                }
            }
            e = trailer;
        } else if (k == GE_LINE || k == GE_CURVE) {
            if (wanted && !(music_only && annotation_element(e, owner)) && shape_visible(e, box)) {
                set_element_modes(e, mode);
                if (k == GE_LINE)
                    plot_line_element(e, plot_rect, mode);
                else
                    quickdraw_curve(gcurvex1(e), gcurvey1(e), gc1x(e), gc1y(e), gc2x(e), gc2y(e), gcurvex2(e),
                                    gcurvey2(e), int16_t(gfat(e)), int16_t(gcurvedash(e)), int16_t(gcurvegap(e)),
                                    int16_t(gcurvecolor(e)));
            }
        }
        if (screen_twin && next(e))
            e = next(e);  // over the print twin
    }

    one_painter.reset();
    TextMode(srcOr);
    SetPenState(&pen);
    RGBForeColor(&foreground_color);
    if (at_720_dpi)
        set_plot_scale(0, nullptr, mode);
    port->clipOn = kept_clip_on;
    port->clip = kept_clip;
    G->bDirectText = 0;
}

} // namespace

void plot_GE_list(int32_t left, int32_t top, int32_t right, int32_t bottom, int16_t mode)
{
    plot_list(left, top, right, bottom, mode, false);
}

void plot_page_music(const Rect &r)
{
    if (!offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    plot_list(r.left, r.top, r.right, r.bottom, PLOT_SCREEN, true);
    SetPort(saved);
}

GrafPort *text_measure_port()
{
    if (offscreen_bits)
        return &offscreen_port;
    // Until the offscreen page exists, a port of our own measures the text.
    static GrafPort scratch;
    static bool scratch_ready = false;
    if (!scratch_ready) {
        init_port_record(&scratch, nullptr, nullptr, 'O');
        scratch_ready = true;
    }
    return &scratch;
}

void redraw_music_window()
{
    if (!offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    offscreen_port.clipOn = 0;
    EraseRect(&offscreen_port.portRect);
    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    SetPort(saved);

    // With no voice selected nothing is dimmed, and the page still shows.
    if (!voice_highlighting || selected_voice == NO_VOICE)
        offscreen_to_window();
    else
        highlight_voice(NO_VOICE, selected_voice);
    if (insertion_point)
        start_flashing(insertion_point);
    if (marked_rect.right != 0)
        invert_page_rect(marked_rect.left, marked_rect.top, marked_rect.right, marked_rect.bottom);
    if (group_selected && MODE == MUSIC_MODE)
        for_each_selected(group_highlight_note);
    // A group of annotations keeps its marks on the page drawn anew.
    if (group_selected && MODE != MUSIC_MODE)
        for_each_selected_range(
            [](Node anno) -> int16_t {
                group_highlight_anno(anno);
                return 0;
            },
            0);
    if (MODE != MUSIC_MODE && insertion_point &&
        !(kind(insertion_point) == NOTE && next(insertion_point) && kind(next(insertion_point)) == NTDATA) &&
        MusicWindow) {
        GrafPtr before;
        GetPort(&before);
        SetPort(MusicWindow);
        Point mouse;
        GetMouse(&mouse);
        SetPort(before);
        select_nearest_note(mouse.h, mouse.v, 1, 1);
    }
    if (MODE == TEXT_MODE)
        set_text_font_style(0, 1, 0, 0);
    if (MODE != MUSIC_MODE && current_anno)
        highlight_anno(current_anno, 1);
}
