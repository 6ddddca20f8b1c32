// How far the lyrics of a staff chord reach left and right of its notes,
// so that spacing keeps syllables of neighbouring chords apart.
#include <algorithm>
#include <cstdlib>

#include "annotations/annotations_services.h"
#include "engine/engine_services.h"
#include "engine/lyric_extent.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

constexpr int16_t NONE_LEFT = 30000, NONE_RIGHT = -30000, ANY = -30000;
// A text this close to the asked-for y is the syllable asked for.
constexpr int32_t SAME_LINE = 10;

int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

// A text drawn nowhere takes no room.
bool takes_part(Node t) { return !xadjacent(t) && !xhidden(t) && xdrawmode(t) != 2; }

} // namespace

void lyric_extent(Node first, int16_t pstaff, int16_t y, int16_t *left, int16_t *right, TextMeasure measure)
{
    *left = NONE_LEFT;
    *right = NONE_RIGHT;
    if (y == ANY && pstaff != ANY) {
        report_error(4, "Bad arguments to lyrlth!");
        return;
    }
    // Takes one text into account; true when it is the syllable asked for.
    auto counts = [&](Node note, Node d, Node t) {
        if (!takes_part(t))
            return false;
        // Measuring shapes the text: only a text that can count is
        // measured.
        const bool on_line = y != ANY && std::abs((xfromstaff(t) ? int32_t(staff_data[pstaff].ymid)
                                                                : int32_t(xhdy(d))) +
                                                  cue_text_y(note, t) - y) <= SAME_LINE;
        if (!on_line && !xleavespace(t))
            return false;
        int16_t w = 0, ascent = 0, descent = 0, trailing = 0, hyphen = 0, begins_ul = 0, ends_ul = 0;
        measure(note, t, &w, &ascent, &descent, &trailing, &hyphen, &begins_ul, &ends_ul);
        int32_t x = int32_t(xhdx(d)) + xtextx(t);
        if (xjustified(t) == 2)
            x -= w;
        else if (xjustified(t) == 1)
            x -= w / 2;
        // Punctuation after an extender stands past the extender's end
        // under this note.
        if (begins_ul && !ends_ul)
            x += xval_int(PARAM_RIGHT_END_UNDERLINE_EXTENDS, note, nullptr) +
                 xval_int(PARAM_X_OFFSET_END_UNDERLINE, note, nullptr);
        int32_t end = x + w + trailing;
        if (on_line) {
            *left = clamp16(x);
            *right = clamp16(end);
            return true;
        }
        *left = std::min(*left, clamp16(x));
        *right = std::max(*right, clamp16(end));
        return false;
    };
    for (Node note = first; note; note = chain_next(note)) {
        if (Node d = ntdata_of(note)) {
            if (y == ANY) {
                // Without a line asked for, only texts that leave space
                // count, and they count alike in any order: one walk back
                // over the run finds them.
                for (Node p = back(note); p; p = back(p)) {
                    const int k = kind(p);
                    if (k == ENDSYST || k == NOTE)
                        break;
                    if (k == TPARAM)
                        counts(note, d, p);
                }
            } else {
                for (Node t = findfirst(TPARAM, note, 0); t; t = findnext(TPARAM, t))
                    if (counts(note, d, t))
                        return;
            }
        }
        if (ends_staff_chord(note))
            break;
    }
}

void lyrlth(Node first, int16_t pstaff, int16_t y, int16_t *left, int16_t *right)
{
    lyric_extent(first, pstaff, y, left, right, text_width);
}
