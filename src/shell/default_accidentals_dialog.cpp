// Dialog 23407, Note > Default Accidentals...: how each played key is
// spelled, chosen by clicking a drawn note until it shows the wanted
// spelling. The table belongs to the window.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editing/editing_services.h"
#include "engine/param_draw.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "shell/playback_settings.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

enum : int16_t { DEFACC_DIALOG = 23407, DEFACC_OK = 1, DEFACC_CANCEL = 2, FIRST_BUTTON = 4, LAST_BUTTON = 15 };

// Pitch class 8 is spelled G sharp or A flat only.
constexpr int16_t spellings_of(int pitch_class) { return pitch_class == 8 ? 2 : 3; }

constexpr int16_t PARAM_NOTE_HEAD = 73, PARAM_TREBLE_CLEF = 112, PARAM_ACC_SPACE = 124, PARAM_STEM_BOTTOM = 158,
                  PARAM_HEAD_WIDTH = 174, PARAM_LEDGER_LEFT = 177, PARAM_LEDGER_RIGHT = 178, PARAM_STEM_LENGTH = 198;

// The staff: five lines 5 pixels apart, the lowest (E above middle C) at
// STAFF_BOTTOM, running from the clef across the twelve buttons. Each
// button is a column of the staff; it draws only its outline, so the note
// drawn in its column is its face.
constexpr int16_t STAFF_LEFT = 14, STAFF_TOP = 52, LINE_SPACE = 5, STAFF_BOTTOM = STAFF_TOP + 4 * LINE_SPACE;
constexpr int16_t LEDGER_REACH = 3;
constexpr int16_t FIRST_COLUMN = 60, COLUMN_W = 36, BUTTON_TOP = 32, BUTTON_BOTTOM = 92;
constexpr int16_t DIALOG_W = FIRST_COLUMN + 12 * COLUMN_W + 10;

using K = ItemKind;
#define SPELLING_BUTTON(n)                                                                                            \
    {int16_t(FIRST_BUTTON + n), K::push_button,                                                                    \
     {int16_t(FIRST_COLUMN + n * COLUMN_W), BUTTON_TOP, COLUMN_W, BUTTON_BOTTOM - BUTTON_TOP}, "", item_picture}
constexpr DialogItemTemplate defacc_items[] = {
    {3, K::static_text, {14, 8, 360, 20}, "Accidentals For the Music Keyboard:", item_plain},
    SPELLING_BUTTON(0), SPELLING_BUTTON(1), SPELLING_BUTTON(2), SPELLING_BUTTON(3),
    SPELLING_BUTTON(4), SPELLING_BUTTON(5), SPELLING_BUTTON(6), SPELLING_BUTTON(7),
    SPELLING_BUTTON(8), SPELLING_BUTTON(9), SPELLING_BUTTON(10), SPELLING_BUTTON(11),
    {DEFACC_CANCEL, K::push_button, {DIALOG_W - 180, 106, 80, 26}, "Cancel", item_plain},
    {DEFACC_OK, K::push_button, {DIALOG_W - 90, 106, 80, 26}, "OK", item_plain},
};
#undef SPELLING_BUTTON
constexpr DialogTemplate defacc_dialogs[] = {
    {DEFACC_DIALOG, "Default Accidentals", DIALOG_W, 146, DEFACC_OK, DEFACC_CANCEL, defacc_items}};

// A size parameter in pixels.
int16_t pixels(int16_t pindex) { return int16_t(xval_int(pindex, NIL, nullptr) / 10); }

void draw_char(int16_t pindex, int16_t h, int16_t v)
{
    const char text[2] = {char(xval_char(pindex, NIL, nullptr).ch), 0};
    preview_char(pindex, h, v, text);
}

void draw_staff_lines(int16_t left, int16_t right)
{
    PenNormal();
    for (int n = 0; n < 5; ++n) {
        MoveTo(left, int16_t(STAFF_TOP + n * LINE_SPACE));
        LineTo(right, int16_t(STAFF_TOP + n * LINE_SPACE));
    }
}

// The y of a staff step from middle C: 2.5 pixels a step, E on the lowest
// line.
int16_t step_y(int step) { return int16_t(STAFF_BOTTOM - (step - 2) * 5 / 2); }

// A head glyph stands on its baseline, one space high, so the note is drawn
// from half a space below its step for the head to centre on the step; its
// stem and accidental are placed from that same point.
int16_t head_base_y(int step)
{
    return int16_t(std::lround(STAFF_BOTTOM + LINE_SPACE / 2.0 - (step - 2) * LINE_SPACE / 2.0));
}

// The picture of pitch class p under its present spelling, drawn afresh.
void draw_spelling(int p)
{
    const int16_t left = int16_t(FIRST_COLUMN + p * COLUMN_W);
    const int16_t right = int16_t(left + COLUMN_W);
    Rect column{left, BUTTON_TOP, right, BUTTON_BOTTOM};
    EraseRect(&column);
    draw_staff_lines(left, right);
    int16_t step, acc;
    key_spelling_of(int16_t(p), key_spelling[p], &step, &acc);
    const int16_t x = int16_t(left + COLUMN_W / 2), y = head_base_y(step);
    draw_char(PARAM_NOTE_HEAD, x, y);
    MoveTo(int16_t(x + pixels(PARAM_HEAD_WIDTH)), int16_t(y - pixels(PARAM_STEM_BOTTOM)));
    Line(0, int16_t(-pixels(PARAM_STEM_LENGTH)));
    // The page's ledger line reaches a pixel or two past the head at this
    // staff's size: beside a head a size larger than the space it reads as
    // part of the head, and over a B hanging from it not at all. Here it
    // reaches clearly past the head on both sides, and the accidental stands
    // clear of it.
    const int16_t reach_left = std::max<int16_t>(pixels(PARAM_LEDGER_LEFT), LEDGER_REACH);
    const int16_t reach_right = std::max<int16_t>(pixels(PARAM_LEDGER_RIGHT), LEDGER_REACH);
    if (step < 1) {
        // Below the staff: the ledger line of middle C.
        const int16_t ledger = step_y(0);
        MoveTo(int16_t(x - reach_left), ledger);
        Line(int16_t(reach_left + pixels(PARAM_HEAD_WIDTH) + reach_right), 0);
    }
    const int16_t acc_param = accidental_param(acc);
    const int16_t acc_width = int16_t(char_param_width(xval_char(acc_param, NIL, nullptr), nullptr) / 10);
    const int16_t acc_space = std::max<int16_t>(pixels(PARAM_ACC_SPACE), int16_t(reach_left + 2));
    draw_char(acc_param, int16_t(x - acc_space - acc_width), y);
}

void draw_buttons(DialogPtr d)
{
    (void)d;
    draw_staff_lines(STAFF_LEFT, FIRST_COLUMN);
    // From the middle line, as the page draws its clefs: the curl then
    // circles the G line.
    draw_char(PARAM_TREBLE_CLEF, int16_t(STAFF_LEFT + 4), int16_t(STAFF_BOTTOM - 2 * LINE_SPACE));
    for (int p = 0; p < 12; ++p)
        draw_spelling(p);
}

} // namespace

int16_t default_accidentals_dialog()
{
    add_dialog_templates(defacc_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(DEFACC_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    int16_t kept[12];
    std::memcpy(kept, key_spelling, sizeof kept);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    draw_buttons(d);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == DEFACC_OK) {
            result = 1;
            break;
        }
        if (item == DEFACC_CANCEL || item == 0) {
            std::memcpy(key_spelling, kept, sizeof kept);
            break;
        }
        if (item < FIRST_BUTTON || item > LAST_BUTTON) {
            report_error(4, "Unexpected item returned from defacc dialog");
            continue;
        }
        const int p = item - FIRST_BUTTON;
        key_spelling[p] = int16_t((key_spelling[p] + 1) % spellings_of(p));
        SetPort(d);
        draw_spelling(p);
    }
    SetPort(saved);
    DisposeDialog(d);
    return result;
}
