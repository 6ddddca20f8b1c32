// Ctrl-drags of the insertion point's chord: sideways as a chord move or a
// zone, a rest up and down, an accidental sideways. The dragged glyphs
// follow the mouse, drawn inverted into the offscreen page; on release the
// adjustment node is written with undo and the page reformats.
#include "editing/layout_drags.h"

#include "annotations/annotations_services.h"
#include "editing/drag_select.h"
#include "editing/selection.h"
#include "engine/chain_walk.h"
#include "engine/screen_map.h"
#include "engine/zones.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/note_symbols.h"
#include "params/symbol_metrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Tracks one drag of the insertion point's chord and turns the final offset into a layout
// adjustment. The limits are fixed before tracking starts; while the button is down, each mouse
// position becomes an offset in page units, and the glyphs are erased at the old offset and drawn
// at the new one. The adjustment nodes change only after release, inside one undo group. Because
// the feedback is exclusive-or drawing, each drawing must be repeated with the same offset and
// unchanged note positions to disappear.
constexpr int16_t DRAG_START_DISTANCE = 3;
constexpr int32_t REST_STEPS = 20;
constexpr int32_t ACCIDENTAL_REACH = 1250;
constexpr int32_t FALLBACK_LIMIT = 200;
constexpr int32_t TIME_TOLERANCE = 50;

// Offsets from the starting position in page units, not page positions. drag_limits leaves left <=
// 0 <= right, which std::clamp in drag_offset depends on.
struct Limits {
    int32_t left, right;
};

// The notes come back in chain order, so front() and back() are the chord's outer ends, which
// neighbour_chord steps out from. The walk also ends at the end of the chain if last is not met.
std::vector<Node> staff_chord_notes(Node note)
{
    std::vector<Node> notes;
    Node first = note, last = note;
    staff_chord_first_last(note, &first, &last);
    for (Node n = first; n; n = chain_next(n)) {
        notes.push_back(n);
        if (n == last)
            break;
    }
    return notes;
}

// An empty list would leave left above right, so callers pass at least one note. Heads at 1000 and
// 1060, each 120 wide, give 1000 and 1180.
void chord_extent(const std::vector<Node> &notes, int32_t *left, int32_t *right)
{
    *left = INT32_MAX;
    *right = INT32_MIN;
    for (Node n : notes) {
        const int32_t x = xscrhdx(ntdata_of(n));
        *left = std::min(*left, x);
        *right = std::max(*right, x + hdw(n, false));
    }
}

// The staff chord before (step -1) or after (+1) the chord of notes on
// its chain, empty at either end of the staff.
std::vector<Node> neighbour_chord(const std::vector<Node> &notes, int step)
{
    if (step < 0) {
        Node p = chain_prev(notes.front());
        // The chain head stands before the first chord and has no chain back.
        if (!p || !chain_prev(p))
            return {};
        return staff_chord_notes(p);
    }
    Node n = chain_next(notes.back());
    return n ? staff_chord_notes(n) : std::vector<Node>{};
}

// Measures how far the chord's edges can travel before they meet something. With the chord at 2000
// to 2150, the previous one ending at 1700 and the next starting at 2600, the limits are -300 and
// 450. A zone drag is held only by the system's edges.
bool chord_limits(Node note, int16_t drag_kind, Limits *limits)
{
    const std::vector<Node> notes = staff_chord_notes(note);
    int32_t left, right;
    chord_extent(notes, &left, &right);
    const int16_t staff = find_pstaff(note, 1);
    const int32_t sys_left = system_left_x(staff), sys_right = system_right_x(staff);
    if (drag_kind == DRAG_ZONE) {
        // No zone can be dragged from a chord at the start of its system; times up to the
        // tolerance count as the start.
        if (find_time_in_system(note) <= TIME_TOLERANCE)
            return false;
        *limits = {sys_left - left, sys_right - right};
        return true;
    }
    *limits = {sys_left - left, sys_right - right};
    const std::vector<Node> before = neighbour_chord(notes, -1), after = neighbour_chord(notes, 1);
    int32_t l, r;
    if (!before.empty()) {
        chord_extent(before, &l, &r);
        // Positive when the previous chord already overlaps this one; drag_limits then substitutes
        // the fallback.
        limits->left = r - left;
    }
    if (!after.empty()) {
        chord_extent(after, &l, &r);
        limits->right = l - right;
    }
    return true;
}

// Never below 1, because drag_offset and apply_drag divide by it.
int32_t step_height(Node note)
{
    const int32_t space = int32_t(xstsize(ntdata_of(note)));
    return space > 0 ? space : 1;
}

bool drag_limits(Node note, int16_t drag_kind, Limits *limits)
{
    switch (drag_kind) {
    case DRAG_CHORD:
    case DRAG_ZONE:
        if (!chord_limits(note, drag_kind, limits))
            return false;
        break;
    case DRAG_REST: {
        const int32_t reach = REST_STEPS * step_height(note);
        *limits = {-reach, reach};
        break;
    }
    default: {
        // The accidental is drawn 5 * xaccx left of the note's x, so this right limit stops it
        // exactly at that x. An xaccx of 20 gives limits of -1150 and 100.
        const int32_t offset = 5 * int32_t(xaccx(ntdata_of(note)));
        *limits = {offset - ACCIDENTAL_REACH, offset};
        break;
    }
    }
    // Overlapping chords can put a limit on the wrong side of zero. The fallback keeps zero inside
    // the range, so the drag can start and the clamp stays valid.
    if (limits->left > 0)
        limits->left = -FALLBACK_LIMIT;
    if (limits->right < 0)
        limits->right = FALLBACK_LIMIT;
    return true;
}

// The glyphs a drag shows at offset, inverted into the offscreen page and
// copied to the window; drawing them twice takes them off again.
void invert_feedback(Node note, int16_t drag_kind, int32_t offset)
{
    // Offset 0 draws nothing, so the tracking loop can erase unconditionally before the first
    // glyphs have been shown.
    if (!offscreen_bits || offset == 0)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    TextMode(srcXor);
    Node d = ntdata_of(note);
    if (drag_kind == DRAG_CHORD || drag_kind == DRAG_ZONE) {
        for (Node n : staff_chord_notes(note)) {
            Node nd = ntdata_of(n);
            offscreen_char(int16_t(xscrhdx(nd) + offset), xscrhdy(nd), note_symbol_param(n, true), 0, n);
        }
    } else if (drag_kind == DRAG_REST) {
        // Page y grows upwards while the offset counts downwards, hence the subtraction.
        offscreen_char(xscrhdx(d), int16_t(xscrhdy(d) - offset), note_symbol_param(note, true), 0, note);
    } else {
        const int16_t x = int16_t(xscrhdx(d) - 5 * int32_t(xaccx(d)) + offset);
        if (Node spacc = in_run(SPACC, note)) {
            // A SPACC node can hold several accidentals; each one starts where the width of the
            // previous one ends.
            int16_t at = x;
            for (uint32_t i = 0; i < xnumspacc(spacc); ++i) {
                const int code = int(xspacc(spacc, int(i)));
                offscreen_char(at, xscrhdy(d), accidental_param(int16_t(code)), 0, note);
                at = int16_t(at + accidental_width(note, nullptr, code, NIL));
            }
        } else {
            offscreen_char(x, xscrhdy(d), accidental_param(int16_t(xacc(note))), 0, note);
        }
    }
    TextMode(srcOr);
    SetPort(saved);
    offscreen_to_window();
}

// Replaces the adjustments of kind in front of at by one holding value
// (none when it is 0), with undo.
void write_adjustment(int kind_sought, Node at, const std::vector<Node> &old, int32_t value)
{
    for (Node n : old)
        removevc_with_undo(n);
    // A total of 0 needs no node: removing the old ones already restores the unadjusted position.
    if (value == 0)
        return;
    Node m = newOrlan(kind_sought, current_context);
    if (!m)
        return;
    // The setters take 16 bits, so a sum of 40000 is stored as 32767 instead of wrapping to a
    // negative move.
    const int16_t v = int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    switch (kind_sought) {
    case CMOVE: set_xchordmove(m, v); break;
    case RMOVE: set_xrestmove(m, v); break;
    default: set_xaccmove(m, v); break;
    }
    insertvc_with_undo(m, back(at));
}

int32_t sum_of(const std::vector<Node> &nodes, int32_t (*value)(Node))
{
    int32_t sum = 0;
    for (Node n : nodes)
        sum += value(n);
    return sum;
}

// The offset is relative to what the user saw, which included the existing adjustments. They are
// therefore summed with it and replaced by a single node. Chord moves of 120 and -40 dragged by 60
// become one of 140.
void apply_drag(Node note, int16_t drag_kind, int32_t offset)
{
    start_undo_group(0);
    switch (drag_kind) {
    case DRAG_CHORD: {
        std::vector<Node> old;
        const std::vector<Node> chord = staff_chord_notes(note);
        for (Node n : chord) {
            const Node f = voice_chord_first(n);
            // Notes of one voice chord lead to the same adjustments. Without the duplicate check,
            // a move of 120 found from three notes would count as 360 and be removed three times.
            for (Node m : adjustments_before(CMOVE, f))
                if (std::find(old.begin(), old.end(), m) == old.end())
                    old.push_back(m);
        }
        const int32_t sum = sum_of(old, [](Node m) { return int32_t(xchordmove(m)); }) + offset;
        write_adjustment(CMOVE, voice_chord_first(chord.front()), old, sum);
        break;
    }
    // make_zone is given the target x on the page, not the distance dragged.
    case DRAG_ZONE: make_zone(note, int16_t(xscrhdx(ntdata_of(note)) + offset)); break;
    case DRAG_REST: {
        const std::vector<Node> old = adjustments_before(RMOVE, note);
        // Rest moves count steps upwards, so the sign turns. With a step of 50, an offset of -150
        // adds 3. The division is exact because drag_offset returns whole steps.
        const int32_t sum = sum_of(old, [](Node m) { return int32_t(xrestmove(m)); }) - offset / step_height(note);
        write_adjustment(RMOVE, note, old, sum);
        break;
    }
    default: {
        const std::vector<Node> old = adjustments_before(AMOVE, note);
        write_adjustment(AMOVE, note, old, sum_of(old, [](Node m) { return int32_t(xaccmove(m)); }) + offset);
        break;
    }
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, current_context);
}

// The page offset of a mouse move: sideways, or for rests down in whole
// steps, within the limits.
int32_t drag_offset(Node note, int16_t drag_kind, Point start, Point mouse, const Limits &limits)
{
    if (drag_kind == DRAG_REST) {
        const int32_t step = step_height(note);
        const int32_t raw = std::clamp<int32_t>((mouse.v - start.v) * screen_scale, limits.left, limits.right);
        // Whole steps, rounded down (towards the top of the page).
        return raw >= 0 ? raw / step * step : -((-raw + step - 1) / step) * step;
    }
    return std::clamp<int32_t>((mouse.h - start.h) * screen_scale, limits.left, limits.right);
}

} // namespace

// Returns 1 only when an adjustment was applied; refusals, plain clicks and drags that end at
// offset 0 return 0 and open no undo group.
int16_t drag_chord(int32_t, int32_t, int32_t start_x, int32_t start_y, int16_t kind_of_drag)
{
    const int16_t drag_kind = kind_of_drag == 'c' ? int16_t(DRAG_ACCIDENTAL) : kind_of_drag;
    Node note = insertion_point;
    // Chord and zone limits are measured from system and chord positions, so they wait for a
    // finished layout. Rest and accidental limits come from the note's own data.
    if (PARTIALLY_FORMATTED && drag_kind != DRAG_REST && drag_kind != DRAG_ACCIDENTAL)
        return 0;
    if (!note || (drag_kind == DRAG_REST && !xrest(note)))
        return 0;
    if (!is_placed_note(note)) {
        report_error(4, "non-visible insertion_point %lx in drag_chord()", static_cast<unsigned long>(node_number(note)));
        return 0;
    }
    Limits limits{};
    if (!drag_limits(note, drag_kind, &limits))
        return 0;

    // Remembered so that blinking resumes after tracking only if this note was blinking before.
    const bool was_flashing = flashing_node == note;
    if (was_flashing)
        stop_flashing(note);
    const Point start{start_x, start_y};
    bool dragging = false;
    int32_t offset = 0;
    while (drag_input.still_down()) {
        if (is_hearing())
            play_music(0, 0);
        Point mouse;
        drag_input.mouse(&mouse);
        if (!dragging) {
            // Smaller movements still count as a click. Once the distance has been reached,
            // dragging stays set even if the mouse comes back.
            if (approx_distance(int16_t(start.h), int16_t(start.v), int16_t(mouse.h), int16_t(mouse.v)) <
                DRAG_START_DISTANCE)
                continue;
            dragging = true;
            if (MODE != MUSIC_MODE)
                change_MODE(MUSIC_MODE);
        }
        const int32_t now = drag_offset(note, drag_kind, start, mouse, limits);
        if (now == offset)
            continue;
        // Erase with the old offset before storing the new one; in the other order the old glyphs
        // would stay on the page.
        invert_feedback(note, drag_kind, offset);
        offset = now;
        invert_feedback(note, drag_kind, offset);
    }
    // Takes the last glyphs off before apply_drag changes the layout they were drawn from.
    invert_feedback(note, drag_kind, offset);
    if (was_flashing)
        start_flashing(note);
    if (!dragging || offset == 0)
        return 0;
    apply_drag(note, drag_kind, offset);
    return 1;
}
