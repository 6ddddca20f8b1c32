/*
 * Computes where staff lines lie on the page and, on a piano-tablature staff, where pitches lie.
 * An ordinary staff is measured from its middle line in staff spaces, while a piano-tablature
 * staff sends its lowest and highest pitch through the 14-step scale. The frame functions build on
 * the top and bottom functions, and the nearest-line search combines the line test with the pitch
 * placement. Nothing is cached: results come from staff_data and the parameters in force at the
 * staff's first chain note, so both must be set up first.
 */
#include "params/staff_geometry.h"

#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// Middle-line pitches (before the shift): an eight-line staff shows a
// lower range.
constexpr int MIDDLE_PITCH = 68, MIDDLE_PITCH_8 = 50;
// The ends of both ranges are black keys, so the outermost pitches carry lines: 61..75 holds seven
// lines and 42..58 holds eight.
constexpr int HALF_RANGE_LOW = 7, HALF_RANGE_HIGH = 7;    // 61..75 around 68
constexpr int HALF_RANGE_LOW_8 = 8, HALF_RANGE_HIGH_8 = 8; // 42..58 around 50

// The staff line at each pitch class (of the pitch less the
// shift): only the black keys have one.
constexpr int8_t BLACK_KEY_LINE[12] = {0, 5, 0, 4, 0, 0, 3, 0, 2, 0, 1, 0};

// A staff number out of range reads staff 0 instead of running past the array.
const SDATA &sd(int16_t staff) { return staff_data[staff >= 0 && staff < MAX_STAVES ? staff : 0]; }

int pitch_shift(int16_t staff) { return xval_int(PARAM_MIDI_PITCH_SHIFT_PIANO, first_chain_note(staff), &sd(staff)); }

bool eight_lines(int16_t staff) { return sd(staff).nlines == 8; }

// Place of a pitch on the 14-step scale.
int64_t scale_position(int64_t q)
{
    int64_t cls = floor_mod(q, 12);
    // The extra step from class 5 on separates E from F: 64 gives 74 and 65 gives 76. Likewise 71
    // gives 82 and 72 gives 84. Floor division keeps the scale even below zero, where -1 gives -2.
    return 14 * floor_div(q, 12) + cls + (cls >= 5 ? 1 : 0);
}

int line_at(int pitch, int shift) { return BLACK_KEY_LINE[floor_mod(int64_t(pitch) - shift, 12)]; }

} // namespace

int16_t staff_line_width(Node node, int n)
{
    int16_t pindex = n >= 2 && n <= 12 ? int16_t(PARAM_WIDTH_SECOND_STAFF_LINE + n - 2)
                                       : int16_t(PARAM_WIDTH_FIRST_TOP_STAFF);
    return xval_int(pindex, node, nullptr);
}

Node first_chain_note(int16_t staff)
{
    Node head = sd(staff).ppnt[0];
    Node d = head ? next(head) : NIL;
    return d && raw_kind(d) == NTDATA ? xpnext(d) : NIL;
}

int16_t pitch_to_staff_y(int pitch, int16_t staff)
{
    const SDATA &s = sd(staff);
    int64_t ref = eight_lines(staff) ? MIDDLE_PITCH_8 : MIDDLE_PITCH;
    // With no shift and a staff space of 10, pitch 75 is 87 - 79 = 8 steps from pitch 68 and so 40
    // from ymid. Multiplying before halving keeps odd steps at half a space.
    int64_t steps = scale_position(int64_t(pitch) - pitch_shift(staff)) - scale_position(ref);
    return int16_t(s.ymid + s.yspace * steps / 2);
}

int16_t piano_tab_line_kind(int pitch, int16_t staff)
{
    int n = line_at(pitch, pitch_shift(staff));
    if (n == 0)
        return 0;
    int16_t width = staff_line_width(first_chain_note(staff), n);
    // A width below 1 is raised to 1, because 0 already means that the pitch has no line.
    return width < 1 ? 1 : width;
}

int piano_tab_pitch_range(int16_t staff, int *lowest, int *highest)
{
    int shift = pitch_shift(staff);
    bool eight = eight_lines(staff);
    int middle = shift + (eight ? MIDDLE_PITCH_8 : MIDDLE_PITCH);
    if (lowest)
        *lowest = middle - (eight ? HALF_RANGE_LOW_8 : HALF_RANGE_LOW);
    if (highest)
        *highest = middle + (eight ? HALF_RANGE_HIGH_8 : HALF_RANGE_HIGH);
    return middle;
}

int16_t staff_extent_lines(int16_t lines)
{
    if (lines >= 3)
        return lines;
    // Keeping the count odd or even leaves the added lines balanced around the real ones: 1
    // becomes 5 and 2 becomes 4.
    return lines % 2 ? 5 : 4;
}

int16_t staff_top_y(int16_t staff, bool extent)
{
    const SDATA &s = sd(staff);
    if (s.stype == PIANO_TAB_STAFF) {
        int lowest;
        piano_tab_pitch_range(staff, &lowest, nullptr);
        return pitch_to_staff_y(lowest, staff);
    }
    int n = extent ? staff_extent_lines(s.nlines) : s.nlines;
    // For 5 lines this is two spaces before ymid, with the bottom two after. For 4 lines it is one
    // before and two after, so ymid is then the second line.
    return int16_t(s.ymid - ((n - 1) / 2) * s.yspace);
}

int16_t staff_bottom_y(int16_t staff, bool extent)
{
    const SDATA &s = sd(staff);
    if (s.stype == PIANO_TAB_STAFF) {
        int highest;
        piano_tab_pitch_range(staff, nullptr, &highest);
        return pitch_to_staff_y(highest, staff);
    }
    int n = extent ? staff_extent_lines(s.nlines) : s.nlines;
    return int16_t(s.ymid + (n / 2) * s.yspace);
}

int16_t staff_frame_top_y(int16_t staff)
{
    int16_t y = staff_top_y(staff, true);
    return sd(staff).stype == PIANO_TAB_STAFF ? int16_t(y - sd(staff).yspace) : y;
}

int16_t staff_frame_bottom_y(int16_t staff)
{
    int16_t y = staff_bottom_y(staff, true);
    return sd(staff).stype == PIANO_TAB_STAFF ? int16_t(y + sd(staff).yspace) : y;
}

void piano_tab_lines_near_y(int16_t y, int16_t staff, int16_t *upper_y, int16_t *upper_width,
                            int16_t *lower_y, int16_t *lower_width)
{
    *upper_y = *upper_width = *lower_y = *lower_width = 0;
    bool upper = false, lower = false;
    // The search climbs from 60 until a line lies above y, then turns downward. Each hit
    // overwrites its side, so the last one kept is the nearest.
    int step = 1;
    // Outside the MIDI range no line can be nearer; a y beyond the last
    // line leaves that side unfound.
    for (int p = 60; p >= 0 && p <= 127 && !(upper && lower); p += step) {
        int16_t width = piano_tab_line_kind(p, staff);
        if (!width)
            continue;
        int16_t py = pitch_to_staff_y(p, staff);
        // A line exactly at y counts as the lower one.
        if (y < py) {
            *upper_y = py;
            *upper_width = width;
            upper = true;
            step = -1;
        } else {
            *lower_y = py;
            *lower_width = width;
            lower = true;
        }
    }
}
