// The special accidentals chosen for the next note: the list the SPACC
// template holds (at most 15 codes), shown beside the palette of the 60
// special-accidental symbols it is filled from.
#include "midi/piano_window.h"

#include <algorithm>

#include "annotations/palette.h"
#include "editing/spelling.h"
#include "engine/param_draw.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "params/font_codes.h"
#include "toolbox/port_paint.h"
#include "toolbox/quickdra.h"

namespace {

constexpr int16_t GRID_TOP = 61, GRID_SECOND_ROW = 81, GRID_LEFT = 15, GRID_RIGHT = 411;
constexpr int16_t CELL_WIDTH = 13, GRID_COLUMNS = 30, GRID_BASELINE = 75;
constexpr int16_t FIRST_SPECIAL_CODE = 6, SPECIAL_CODES = 60;
// The list's strip, right of the grid, above the palette's "Clear" and
// "Apply".
constexpr Rect list_strip{416, 62, 501, 78};
// Everything below the buttons: the grid, the strip and the room of "Clear"
// and "Apply", which are hidden while the list is empty.
constexpr Rect codes_area{0, GRID_TOP, PIANO_WIDTH, PIANO_HEIGHT_WITH_CODES};

int16_t code_count()
{
    return template_spacc ? int16_t(std::min<int>(xnumspacc(template_spacc), MAX_SPECIAL_CODES)) : 0;
}

} // namespace

void draw_pending_codes()
{
    if (!PianoWindow || !template_spacc)
        return;
    GrafPtr saved;
    use_piano_port(&saved);
    // A tall symbol of the list reaches below the strip; erasing only the
    // strip would leave that piece behind once the list empties.
    EraseRect(&codes_area);
    __FrameRect(&list_strip);
    const int16_t count = code_count();
    const int16_t width = list_strip.right - list_strip.left - 4;
    // Codes are spaced closer when a full spacing would leave the strip.
    const int16_t step = count > 0 ? int16_t(std::min<int>(CELL_WIDTH, width / count)) : CELL_WIDTH;
    int16_t x = int16_t(list_strip.left + (list_strip.right - list_strip.left - step * count) / 2);
    // The list's symbols stay inside its frame, clear of "Clear" and "Apply".
    RgnHandle clip = NewRgn();
    GetClip(clip);
    const Rect inside{int16_t(list_strip.left + 1), int16_t(list_strip.top + 1), int16_t(list_strip.right - 1),
                      int16_t(list_strip.bottom - 1)};
    ClipRect(&inside);
    for (int i = 0; i < count; ++i, x = int16_t(x + step)) {
        int16_t param = accidental_param(int16_t(xspacc(template_spacc, i)));
        if (param) {
            MoveTo(x, int16_t(list_strip.bottom - 4));
            pDrawChar(param, NIL, nullptr, AT_OWN_SIZE);
        }
    }
    SetClip(clip);
    DisposeRgn(clip);
    for (int16_t cell = 0; cell < SPECIAL_CODES; ++cell) {
        MoveTo(int16_t(KEYBOARD_LEFT + CELL_WIDTH * (cell % GRID_COLUMNS)),
               int16_t(GRID_BASELINE + CELL_WIDTH * (cell / GRID_COLUMNS)));
        pDrawChar(accidental_param(int16_t(cell + FIRST_SPECIAL_CODE)), NIL, nullptr, AT_OWN_SIZE);
    }
    port_changed(PianoWindow);
    SetPort(saved);
}

bool click_pending_grid(int16_t x, int16_t y)
{
    if (!template_spacc || y < GRID_TOP || x < GRID_LEFT || x > GRID_RIGHT)
        return false;
    int16_t column = int16_t(std::clamp((x - KEYBOARD_LEFT) / CELL_WIDTH, 0, GRID_COLUMNS - 1));
    int16_t row = y >= GRID_SECOND_ROW ? 1 : 0;
    add_pending_code(int16_t(std::min(column + GRID_COLUMNS * row, SPECIAL_CODES - 1) + FIRST_SPECIAL_CODE));
    return true;
}

bool add_pending_code(int16_t code)
{
    const int16_t count = code_count();
    if (!template_spacc || count >= MAX_SPECIAL_CODES)
        return false;
    set_xspacc(template_spacc, count, code);
    set_xnumspacc(template_spacc, count + 1);
    draw_pending_codes();
    show_pending_code_items();
    return true;
}

void clear_pending_codes()
{
    if (!template_spacc)
        return;
    set_xnumspacc(template_spacc, 0);
    draw_pending_codes();
    show_pending_code_items();
}

bool apply_pending_code()
{
    const int16_t count = code_count();
    if (count == 0) {
        set_xacc(template_note, 0);
        return false;
    }
    if (count == 1 && xspacc(template_spacc, 0) < FIRST_SPECIAL_CODE) {
        set_xacc(template_note, xspacc(template_spacc, 0));
        return false;
    }
    set_xacc(template_note, NATURAL);
    return true;
}
