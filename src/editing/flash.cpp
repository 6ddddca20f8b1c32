// Blinking of the insertion point at the platform's caret pace.
//
// The flash is drawn by inversion into the offscreen page and that part of
// the page is copied to the window, so two draws always cancel and nothing
// on the screen itself is inverted. Only the note's neighbourhood goes to
// the window: a blink twice a second must not copy the whole page.
#include "editing/selection.h"
#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/font_codes.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"

#include <cstdio>

Node flashing_node;
int16_t flash_state = 1;
static uint32_t last_toggle = 0;

void start_flashing(Node note)
{
    if (!is_placed_note(note)) {
        flashing_node = NIL;
        return;
    }
    flashing_node = note;
    flash_state = 1;
    last_toggle = TickCount() - GetCaretTime(); // the first toggle is due at once
}

void stop_flashing(Node note)
{
    if (!is_placed_note(note)) {
        flashing_node = NIL;
        return;
    }
    // Nothing flashes once an annotation mode has shown the note steady.
    if (!flashing_node)
        return;
    if (note != flashing_node) {
        report_error(4, "Inconsistent call to stop_flashing in flash.");
        flashing_node = NIL;
        return;
    }
    if (flash_state == 0) {
        flash_state = 1;
        draw_flash(note);
    }
    flashing_node = NIL;
}

void flash_tick()
{
    const uint32_t interval = GetCaretTime();
    // A caret that does not blink leaves the insertion point drawn normally.
    if (!flashing_node || interval == 0)
        return;
    uint32_t now = TickCount();
    if (now - last_toggle < interval)
        return;
    flash_state = int16_t(1 - flash_state);
    draw_flash(flashing_node);
    last_toggle += interval;
    if (now - last_toggle > interval)
        last_toggle = now; // no burst of catch-up toggles
}

int32_t flash_due_in_ms()
{
    const uint32_t interval = GetCaretTime();
    if (!flashing_node || interval == 0)
        return -1;
    const uint32_t waited = TickCount() - last_toggle;
    return waited >= interval ? 0 : int32_t((interval - waited) * 100 / 6);
}

void show_as_flashed(Node note, int16_t state)
{
    if (!flashing_node)
        return;
    if (note != flashing_node)
        report_error(4, "Bad call on show_as_flashed in flash; got %lx, expected %lx.",
                     static_cast<unsigned long>(node_number(note)), static_cast<unsigned long>(node_number(flashing_node)));
    if (flash_state != state) {
        flash_state = state;
        draw_flash(flashing_node);
    }
}

namespace {

// Whether the note has a flash look at all.
bool has_flash_look(Node note, Node data)
{
    if (xrest(note) && xhider(note))
        return false;
    if (xrest(note) && xtabtyp(data) == 2)
        return false;
    return !((xtabtyp(data) == 1 || xtabtyp(data) == 2) && xtabstr(data) == 0);
}

// The page pixels a flash may touch: the note's box with a box's width and
// height on each side, room for a glyph that reaches past its head, a fret
// number of two digits and the frame of note entry.
Rect flash_area(Node note)
{
    Rect r;
    OrlanRect(note, &r);
    const int32_t dh = r.right - r.left + 6, dv = r.bottom - r.top + 6;
    return {r.left - dh, r.top - dv, r.right + dh, r.bottom + dv};
}

void draw_fret_number(Node note, Node data)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", tab_string_offset(note, xtabstr(data)));
    ParamChar c = xval_char(xthumb(note) ? PARAM_FONT_THUMB_GUITAR_TAB : PARAM_FONT_GUITAR_TAB, note, nullptr);
    TextMode(srcXor);
    offscreen_string(int16_t(xscrhdx(data) + tab_number_xadjust(note)), xscrhdy(data), c.x, c.y,
                     OrlanToMacFont(c.font), c.charset, scaled_size(int8_t(c.size)), c.style, 0, text);
    TextMode(srcOr);
}

} // namespace

void draw_flash(Node note)
{
    Node data = note ? ntdata_of(note) : NIL;
    if (!data || !offscreen_bits || !has_flash_look(note, data))
        return;
    if (note_entry_mode) {
        Rect r;
        OrlanRect(note, &r);
        r = {r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
        GrafPtr saved;
        GetPort(&saved);
        SetPort(&offscreen_port);
        PenState pen;
        GetPenState(&pen);
        PenNormal();
        PenMode(patXor);
        __FrameRect(&r);
        SetPenState(&pen);
        SetPort(saved);
    } else if (xtabtyp(data) == 1 || xtabtyp(data) == 2) {
        draw_fret_number(note, data);
    } else {
        int16_t colour = node_color(note);
        // A coloured head is drawn again or cleared: inverting would mix colours.
        TextMode(colour ? (flash_state ? srcOr : srcBic) : srcXor);
        offscreen_char(xscrhdx(data), xscrhdy(data), note_symbol_param(note, true), colour, note);
        TextMode(srcOr);
    }
    Rect around = flash_area(note);
    offscreen_area_to_window(&around);
}
