/*
 * Turns a note, rest, accidental or staff number into a size or position by choosing a parameter
 * number and reading its value at that node, mainly through xval_int. The choice follows a
 * duration or accidental code, a side, or the mode a rest is shown in; small tables map codes to
 * parameter numbers, with 0 meaning there is nothing to read. Slur ends combine such readings with
 * head positions found across a staff chord. System edges also depend on shared state: staff_data,
 * current_context, screen_scale and page_pixels.
 */
#include "params/symbol_metrics.h"

#include <algorithm>
#include <array>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/note_symbols.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"

namespace {

using ByDuration = std::array<int16_t, 9>;
// The three rest tables are indexed by duration code, from 0 for the double whole rest through 3
// for the quarter to 8 for the 128th, so the order of entries is what ties a code to its
// parameter.
constexpr ByDuration rest_descents = {
    PARAM_AMOUNT_DOUBLE_WHOLE_REST_DESCENDS, PARAM_AMOUNT_WHOLE_REST_DESCENDS, PARAM_AMOUNT_HALF_REST_DESCENDS,
    PARAM_AMOUNT_QUARTER_REST_DESCENDS,      PARAM_AMOUNT_EIGHTH_REST_DESCENDS, PARAM_AMOUNT_16TH_REST_DESCENDS,
    PARAM_AMOUNT_32ND_REST_DESCENDS,         PARAM_AMOUNT_64TH_REST_DESCENDS,   PARAM_AMOUNT_128TH_REST_DESCENDS};
constexpr ByDuration rest_ascents = {
    PARAM_AMOUNT_DOUBLE_WHOLE_REST_ASCENDS, PARAM_AMOUNT_WHOLE_REST_ASCENDS, PARAM_AMOUNT_HALF_REST_ASCENDS,
    PARAM_AMOUNT_QUARTER_REST_ASCENDS,      PARAM_AMOUNT_EIGHTH_REST_ASCENDS, PARAM_AMOUNT_16TH_REST_ASCENDS,
    PARAM_AMOUNT_32ND_REST_ASCENDS,         PARAM_AMOUNT_64TH_REST_ASCENDS,   PARAM_AMOUNT_128TH_REST_ASCENDS};
constexpr ByDuration rest_widths = {PARAM_WIDTH_DOUBLE_WHOLE_REST, PARAM_WIDTH_WHOLE_REST, PARAM_WIDTH_HALF_REST,
                                    PARAM_WIDTH_QUARTER_REST,      PARAM_WIDTH_EIGHTH_REST, PARAM_WIDTH_16TH_REST,
                                    PARAM_WIDTH_32ND_REST,         PARAM_WIDTH_64TH_REST,   PARAM_WIDTH_128TH_REST};
// Indexed by accidental code. Entry 0 only fills its place, since accidental_width reads the table
// for codes above 0. The length must equal FIRST_SPECIAL_ACCIDENTAL, because codes 1 to 5 are
// looked up with no other bound.
constexpr int16_t accidental_widths[] = {0, PARAM_DOUBLE_FLAT_WIDTH, PARAM_FLAT_WIDTH, PARAM_NATURAL_WIDTH,
                                         PARAM_SHARP_WIDTH, PARAM_DOUBLE_SHARP_WIDTH};

constexpr int REST_BY_DURATION = 0, REST_WHOLE_BAR = 1, REST_MULTI = 2;
constexpr int FIRST_SPECIAL_ACCIDENTAL = 6, LAST_SPECIAL_ACCIDENTAL = 65;

// Duration code 9 ("none") and anything past the tables has no glyph, so
// nothing to measure.
int16_t by_duration(const ByDuration &table, int duration)
{
    return duration >= 0 && duration < int(table.size()) ? table[duration] : 0;
}

// A parameter read at a place; parameter 0 (no glyph) measures 0.
int16_t at(int16_t pindex, Node node, const SDATA *staff = nullptr)
{
    return pindex ? xval_int(pindex, node, staff) : 0;
}

int rest_mode(Node rest, bool on_screen)
{
    Node d = ntdata_of(rest);
    // A rest without note data has no mode to read and is measured by its duration.
    if (!d)
        return REST_BY_DURATION;
    return int(on_screen ? xscrrestchar(d) : xrestchar(d));
}

int16_t head_y(Node note)
{
    Node d = ntdata_of(note);
    return d ? xhdy(d) : 0;
}

// The ENDSYST before or after node along its voice.
Node system_end(Node node, bool forward)
{
    // The search starts at node itself, so an ENDSYST is its own answer; running off the chain
    // gives NIL.
    for (Node n = node; n; n = forward ? next(n) : back(n))
        if (kind(n) == ENDSYST)
            return n;
    return NIL;
}

} // namespace

int16_t slur_end_xoffset(Node note, bool at_stem, int side)
{
    if (side == SIDE_ABOVE)
        return xval_int(at_stem ? PARAM_X_OFFSET_NOTE_SLUR_END_ABOVE_END : PARAM_X_OFFSET_NOTE_SLUR_END_ABOVE_HEAD,
                        note, nullptr);
    return xval_int(at_stem ? PARAM_X_OFFSET_NOTE_SLUR_END_BELOW_END : PARAM_X_OFFSET_NOTE_SLUR_END_BELOW_HEAD,
                    note, nullptr);
}

int16_t rest_descent_param(int duration) { return by_duration(rest_descents, duration); }
int16_t rest_ascent_param(int duration) { return by_duration(rest_ascents, duration); }

int16_t rest_descend_size(Node rest, bool on_screen)
{
    if (!rest)
        return xval_int(PARAM_AMOUNT_QUARTER_REST_DESCENDS, NIL, nullptr);
    // Only the multi rest overrides the duration here; otherwise code 3, for example, reads the
    // quarter rest's descent.
    if (rest_mode(rest, on_screen) == REST_MULTI)
        return xval_int(PARAM_AMOUNT_MULTI_REST_DESCENDS, rest, nullptr);
    return at(rest_descent_param(int(xlgval(rest))), rest);
}

int16_t rest_ascend_size(Node rest, bool on_screen)
{
    if (!rest) {
        report_error(4, "NIL rest pointer in rest_ascend_size");
        return 0;
    }
    if (rest_mode(rest, on_screen) == REST_MULTI)
        return xval_int(PARAM_AMOUNT_MULTI_REST_ASCENDS, rest, nullptr);
    return at(rest_ascent_param(int(xlgval(rest))), rest);
}

int16_t rest_width(Node rest, bool on_screen)
{
    switch (rest_mode(rest, on_screen)) {
    case REST_MULTI: return xval_int(PARAM_SPACE_GIVEN_WIDTH_MULTI_REST_SYMBOL, rest, nullptr);
    // The whole rest's width applies here whatever duration the node holds.
    case REST_WHOLE_BAR: return xval_int(PARAM_WIDTH_WHOLE_REST, rest, nullptr);
    default: return at(by_duration(rest_widths, int(xlgval(rest))), rest);
    }
}

int16_t slur_end_y(Node note, int side, int16_t amount)
{
    Node first = NIL, last = NIL;
    staff_chord_first_last(note, &first, &last);
    // Without a staff chord the note itself serves as both ends.
    if (!first || !last)
        first = last = note;
    Node first_lo = NIL, first_hi = NIL, last_lo = NIL, last_hi = NIL;
    stem_chord(first, &first_lo, &first_hi);
    stem_chord(last, &last_lo, &last_hi);
    if (!first_hi)
        first_hi = first;
    if (!last_lo)
        last_lo = last;
    // The top head is the higher of the last note and the top of the first note's stem chord. A
    // head at y 100 with height 8, gap 4 and amount 2 gives 110.
    if (side == SIDE_ABOVE) {
        Node high = head_y(last) > head_y(first_hi) ? last : first_hi;
        return int16_t(head_y(high) + xval_int(PARAM_NOTE_HEAD_HEIGHT, high, nullptr) +
                       xval_int(PARAM_SPACE_LEFT_BETWEEN_SLUR, high, nullptr) - amount);
    }
    // No head height enters below, and amount is again subtracted, so a positive amount lowers the
    // end on either side: 100 - 4 - 2 = 94.
    Node low = head_y(first) < head_y(last_lo) ? first : last_lo;
    return int16_t(head_y(low) - xval_int(PARAM_SPACE_LEFT_BETWEEN_SLUR, low, nullptr) - amount);
}

int16_t system_left_x(int16_t staff)
{
    Node n = first_chain_note(staff);
    int16_t m = xval_int(PARAM_LEFT_MARGIN, n, &staff_data[staff]);
    // The ENDSYST behind the first note tells whether this system starts the piece. With no note,
    // an endstf note or no ENDSYST found, the ordinary left margin is used.
    Node start = n && !endstf(n) ? system_end(n, false) : NIL;
    int margin = option_word(current_context, start && xstartpiece(start) ? OPT_LEFT_MARGIN_FIRST : OPT_LEFT_MARGIN);
    return int16_t(margin + m);
}

int16_t system_right_x(int16_t staff)
{
    Node n = first_chain_note(staff);
    int16_t m = xval_int(PARAM_RIGHT_MARGIN, n, &staff_data[staff]);
    Node end = n && !endstf(n) ? system_end(n, true) : NIL;
    int margin = option_word(current_context, end && xendpiece(end) ? OPT_RIGHT_MARGIN_LAST : OPT_RIGHT_MARGIN);
    // The product is formed in 32 bits and only the final x is narrowed to 16: scale 16, width
    // 600, margin 100 and m 20 give 9600 - 120 = 9480.
    return int16_t(int32_t(screen_scale) * page_pixels.width - margin - m);
}

int16_t accidental_width(Node note, const SDATA *staff, int code, Node spacc)
{
    // A given node replaces code altogether. At most its first 15 codes are added, and passing NIL
    // stops the recursion after one level; codes 2 and 4 give the flat's width plus the sharp's.
    if (spacc) {
        int32_t sum = 0;
        int count = std::min<int>(int(xnumspacc(spacc)), 15);
        for (int i = 0; i < count; ++i)
            sum += accidental_width(note, staff, int(xspacc(spacc, i)), NIL);
        return int16_t(sum);
    }
    if (code >= FIRST_SPECIAL_ACCIDENTAL) {
        if (code > LAST_SPECIAL_ACCIDENTAL)
            return 0;
        return int16_t(char_param_width(xval_char(accidental_param(int16_t(code)), note, staff), nullptr));
    }
    return code > 0 ? xval_int(accidental_widths[code], note, staff) : 0;
}

int16_t hdw(Node note, bool widest)
{
    if (!note || !ntdata_of(note)) {
        report_error(4, "Bad call to hdw!");
        return xval_int(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH, NIL, nullptr);
    }
    int duration = shown_value(note);
    switch (duration) {
    case 0: return xval_int(PARAM_BREVE_NOTE_HEAD_WIDTH, note, nullptr);
    case 1:
        return xval_int(widest ? PARAM_WHOLE_NOTE_HEAD_WIDTH_WIDEST : PARAM_WHOLE_NOTE_HEAD_WIDTH, note, nullptr);
    default: return xval_int(PARAM_HALF_QUARTER_NOTE_HEAD_WIDTH, note, nullptr);
    }
}

int16_t tremolo_yoffset(Node note, bool beamed)
{
    int duration = int(xlgval(note));
    // The beamed offset grows by 127 for each duration code past 3: code 4 adds 127, code 5 adds
    // 254.
    if (beamed)
        return int16_t(xval_int(PARAM_Y_OFFSET_BEAM_TREMOLO, note, nullptr) + (duration - 3) * 127);
    return xval_int(duration < 4 ? PARAM_Y_OFFSET_STEM_END_TREMOLO_UNFLAGGED : PARAM_Y_OFFSET_STEM_END_TREMOLO_FLAGGED,
                    note, nullptr);
}

int16_t keysig_space_after(Node keysig, const SDATA *staff)
{
    // A NIL keysig still gets the parameter's room; only a real signature with a zero count gets
    // none.
    if (keysig && xkeycnt(keysig) == 0)
        return 0;
    return xval_int(PARAM_SPACE_LEFT_BETWEEN_KEY, keysig, staff);
}

int16_t tuplet_number_xoffset(Node note, int side, bool at_stem)
{
    if (!at_stem)
        return xval_int(PARAM_X_OFFSET_TUPLET_HEAD, note, nullptr);
    return xval_int(side == SIDE_ABOVE ? PARAM_X_OFFSET_TUPLET_NUM_END_UP : PARAM_X_OFFSET_TUPLET_NUM_END_DOWN, note,
                    nullptr);
}
