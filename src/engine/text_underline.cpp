// The extender line of a lyric syllable: from the system's start up to a
// syllable that continues a melisma, or after a syllable that starts one,
// up to where the next syllable on the staff begins.
#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int16_t NONE_LEFT = 30000;

// Where the next syllable on the staff begins: the next chain note's lyric
// at this y, else its head; the system's right edge at the chain's end.
int next_syllable_x(Node note, int16_t staff, int16_t y)
{
    Node after = chain_next(chord_last(note));
    if (!after)
        return system_right_x(first_pstaff);
    int16_t left = 0, right = 0;
    lyrlth(after, staff, y, &left, &right);
    return left != NONE_LEFT ? left : xhdx(ntdata_of(after));
}

} // namespace

void draw_text_underline(Node tparam, Node note, int16_t staff, const TextBox &box, int16_t from_system_start)
{
    Node first = NIL, last = NIL;
    staff_chord_first_last(note, &first, &last);
    int16_t left = 0, right = 0;
    lyrlth(first, staff, box.y, &left, &right);
    int text_start = box.start_x, text_end = box.start_x + box.width + box.hyphen_width;
    if (left != NONE_LEFT) {
        text_start = left;
        text_end = right;
    }
    const int gap = xval_int(PARAM_X_OFFSET_END_UNDERLINE, note, nullptr);
    int x1, x2;
    if (from_system_start) {
        x1 = system_left_x(staff) + xval_int(PARAM_X_OFFSET_START_SYSTEM, note, nullptr);
        x2 = text_start - gap;
    } else {
        x2 = next_syllable_x(note, staff, box.y) - gap;
        x1 = box.begins_ul ? text_start - gap
                           : text_end - box.hyphen_width + xval_int(PARAM_X_OFFSET_END_TEXT, note, nullptr);
    }
    const int y = box.y + xval_int(PARAM_Y_OFFSET_TEXT_UNDERLINE, note, nullptr);
    GE_line({.drawmode = int(xdrawmode(tparam)), .x1 = x1, .y1 = y, .ps1 = staff, .x2 = x2, .y2 = y, .ps2 = staff,
             .width = xval_int(PARAM_LINE_WIDTH_EXTENDED_UNDERLINE, note, nullptr), .code = box.visibility},
            note);
}
