// Selection and voice highlighting painted straight onto the offscreen
// page over the plotted music: a selected note gets an inverted box, the
// notes of the voices other than the highlighted one a dimming box, and the
// note's glyph is drawn again under each box so that it stays legible.
// Inverting twice restores the page, so a box is taken away by painting it
// again. Positions are the screen copies of the head positions, which stay
// valid while a later format runs.
#include <cstdio>

#include "editing/editing_services.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "shell/shell_services.h"
#include "toolbox/quickdra.h"

namespace {

// Pen patterns of the boxes.
constexpr int16_t SELECTION_PATTERN = ltGray;
constexpr int16_t DIMMING_PATTERN = striped;
// An accidental offset of this value has not been placed.
constexpr uint32_t UNPLACED_ACCIDENTAL = 255;

bool on_tablature(Node data) { return xtabtyp(data) == 1 || xtabtyp(data) == 2; }

// Notes that show nothing to box: hidden rests, rests of a tablature staff
// that shows only numbers, and tablature notes without a string.
bool has_highlight(Node note)
{
    if (!note || !is_placed_note(note))
        return false;
    Node d = ntdata_of(note);
    if (xrest(note) && (xhider(note) || xtabtyp(d) == 2))
        return false;
    return !(on_tablature(d) && xtabstr(d) == 0);
}

void paint_box(Node note, int16_t pattern)
{
    Rect r;
    OrlanRect(note, &r);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenPat(pattern);
    PenMode(patXor);
    PaintRect(&r);
    SetPenState(&pen);
}

// The notes of one voice on the shown page.
template <class Visit> void for_each_page_note(int voice, Visit visit)
{
    for (Node n = next(page_start[voice]); n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            break;
        if (kind(n) == NOTE && is_placed_note(n))
            visit(n);
    }
}

} // namespace

void OrlanRect(Node note, Rect *rect)
{
    if (!note || !is_placed_note(note)) {
        report_error(4, "Called OrlanRect with note not visible on screen");
        *rect = {0, 0, 0, 0};
        return;
    }
    Node d = ntdata_of(note);
    const int32_t x = xscrhdx(d), y = xscrhdy(d);
    if (xrest(note)) {
        page_rect_to_screen(rect, x, y + rest_ascend_size(note, true), x + rest_width(note, true),
                            y - rest_descend_size(note, true));
        return;
    }
    const int32_t w = hdw(note, false), h = xval_int(PARAM_NOTE_HEAD_HEIGHT, note, nullptr);
    if (xgrace(note))
        page_rect_to_screen(rect, x, y + h + 2 * screen_scale, x + w, y);
    else
        page_rect_to_screen(rect, x, y + h, x + w, y + screen_scale);
}

void accidental_rect(Node note, Rect *rect)
{
    *rect = {0, 0, 0, 0};
    Node d = note && is_placed_note(note) ? ntdata_of(note) : NIL;
    if (!d || xrest(note) || !xaccplot(note) || xtabtyp(d) != 0 || xaccx(d) >= UNPLACED_ACCIDENTAL)
        return;
    const int32_t x = conv(xscrhdx(d) - 5 * int32_t(xaccx(d))) + page_origin.h;
    const int32_t y = page_pixels.height + page_origin.v - conv(xscrhdy(d));
    // Measured in pixels of the page as shown, whatever its scale.
    const int32_t w = conv(accidental_width(note, nullptr, int(xacc(note)), in_run(SPACC, note)));
    *rect = {int16_t(x - 6), int16_t(y - 8), int16_t(x + w + 3), int16_t(y + 3)};
}

void redraw_note_glyph(Node note)
{
    if (!has_highlight(note) || !offscreen_bits)
        return;
    Node d = ntdata_of(note);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    TextMode(srcOr);
    const int16_t colour = node_color(note);
    if (on_tablature(d)) {
        char text[8];
        std::snprintf(text, sizeof text, "%hd", tab_string_offset(note, int(xtabstr(d))));
        ParamChar c = xval_char(xthumb(note) ? PARAM_FONT_THUMB_GUITAR_TAB : PARAM_FONT_GUITAR_TAB, note, nullptr);
        offscreen_string(int16_t(xscrhdx(d) + tab_number_xadjust(note)), int16_t(xscrhdy(d)), c.x, c.y,
                         OrlanToMacFont(c.font), c.charset, scaled_size(int8_t(c.size)), c.style, colour, text);
    } else if (int16_t param = note_symbol_param(note, true)) {
        offscreen_char(int16_t(xscrhdx(d)), int16_t(xscrhdy(d)), param, colour, note);
    }
    restore_foreground_color();
    SetPort(saved);
}

void draw_note_highlight(Node note, int16_t remove, int16_t pattern, int16_t copy)
{
    if (!has_highlight(note) || !offscreen_bits)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    // The box always inverts a freshly drawn glyph, so drawing and removing
    // it cancel exactly.
    if (remove)
        paint_box(note, pattern);
    redraw_note_glyph(note);
    if (!remove)
        paint_box(note, pattern);
    SetPort(saved);
    if (copy)
        offscreen_to_window();
}

void dim_note(Node note, int16_t remove)
{
    draw_note_highlight(note, remove, DIMMING_PATTERN, 0);
}

int16_t group_highlight_note(Node note)
{
    if (MODE != MUSIC_MODE)
        report_error(4, "Called group_highlight_note() while not in MUSIC_MODE; MODE is %hd.", MODE);
    draw_note_highlight(note, 0, SELECTION_PATTERN, 1);
    return 1;
}

int16_t group_unhighlight_note(Node note)
{
    if (MODE != MUSIC_MODE)
        report_error(4, "group_unhighlight_note() while not in MUSIC_MODE; MODE is %hd", MODE);
    draw_note_highlight(note, 1, SELECTION_PATTERN, 1);
    return 1;
}

void highlight_voice(int16_t before, int16_t now)
{
    if (before == now)
        return;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        // 1 dims the voice, -1 takes its dimming away, 0 leaves it.
        int change = 0;
        if (before == NO_VOICE)
            change = v != now ? 1 : 0;
        else if (now == NO_VOICE)
            change = v != before ? -1 : 0;
        else
            change = v == before ? 1 : v == now ? -1 : 0;
        if (change)
            for_each_page_note(v, [&](Node n) { dim_note(n, change < 0 ? 1 : 0); });
    }
    offscreen_to_window();
}
