// Closing the staff chords of a relink step. A chord whose notes differ in
// duration or in forced stem direction is split between the two stem
// sides, and its longer side reserves the layer's other side for what
// follows until it ends; rests that another note of the chord covers are
// taken out of the chain.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/print_geometry.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

// The notes of the chord being built, first to last: back from last to the
// previous chord end. The buffer is reused from chord to chord.
const std::vector<Node> &open_chord(Node last)
{
    static std::vector<Node> notes;
    notes.clear();
    for (Node n = last; n && !startstf(n); n = chain_prev(n)) {
        if (n != last && ends_staff_chord(n))
            break;
        notes.push_back(n);
    }
    std::reverse(notes.begin(), notes.end());
    return notes;
}

int opposite(int dir) { return dir == STEM_UNSET ? STEM_UNSET : 3 - dir; }

void force(Node note, int dir)
{
    Node d = ntdata_of(note);
    set_xforced(d, 1);
    set_xstmdir(d, uint32_t(dir));
}

// The PRINT directions of the voices printed on each staff at this step:
// how many voices, the first one's direction and whether all agree. Taken
// once per step rather than once per chord, as every chord of the step
// asks for its own staff.
struct StaffPrintDirs {
    int voices = 0;
    int first = 0;
    bool uniform = true;
};
StaffPrintDirs print_dirs[MAX_STAVES];

void collect_print_dirs()
{
    for (int k = first_pstaff; k <= last_pstaff; ++k)
        print_dirs[k] = {};
    for (int v = 0; v < voice_count; ++v) {
        const VDATA &vd = voice_data[v];
        if (!relink_voice[v] || voice_system_empty(v) || !vd.print || xsstaff(vd.print) < 0)
            continue;
        int staff = first_pstaff + xsstaff(vd.print);
        if (staff > last_pstaff)
            continue;
        StaffPrintDirs &d = print_dirs[staff];
        int dir = int(xprintdir(vd.print));
        if (d.voices++ == 0)
            d.first = dir;
        else if (dir != d.first)
            d.uniform = false;
    }
}

// Whether a voice printed on staff has a PRINT direction other than dir.
bool other_print_dir(int16_t staff, int dir)
{
    const StaffPrintDirs &d = print_dirs[staff];
    return d.voices > 0 && (!d.uniform || d.first != dir);
}

void close_chord(Node first, Node last, int32_t time, int32_t step, int16_t staff, int16_t layer,
                 bool mixed, bool unequal, bool dirs)
{
    Node d = ntdata_of(last);
    set_xendscd(d, 1);
    Node cd = newOrlan(CDDATA, raw_context(last));
    Node cd2 = newOrlan(CDDATA2, raw_context(last));
    insertvc(cd, d);
    insertvc(cd2, cd);
    reset_chord_extents(cd);
    set_xchordNum(cd2, int16_t(step));
    set_xswholec(cd2, uint32_t(time));

    if (search_staff_chord(BAR, first, last, ANY_VOICE)) {
        measure_start[staff] = time;
        set_xnewmeas(cd, 1);
    }
    set_xmwholec(cd2, uint32_t(time - measure_start[staff]));

    int32_t &hold = staff_data[staff].layer_hold[layer];
    bool oppos = dirs || mixed || unequal || hold != 0;
    if (!oppos) {
        // Another voice printed on this staff with another PRINT direction
        // will need the other side.
        const VDATA &own = voice_data[xvoice(first)];
        int own_dir = own.print ? int(xprintdir(own.print)) : STEM_UNSET;
        oppos = other_print_dir(staff, own_dir);
    }
    set_xoppos(cd, oppos);

    int64_t end = int64_t(time) + durashn(last, 0);
    if (!unequal && hold != 0 && std::llabs(hold) < end)
        hold = hold < 0 ? int32_t(end) : int32_t(-end);
}

} // namespace

void drop_covered_rests(Node *head)
{
    bool rests = false;
    for (Node n : open_chord(*head))
        rests = rests || xrest(n);
    if (!rests)
        return;
    std::vector<Node> notes = open_chord(*head);
    for (Node r : notes) {
        if (!xrest(r))
            continue;
        int64_t rd = durashn(r, 0);
        bool covered = false;
        for (Node m : notes) {
            if (m == r || !chain_prev(m))
                continue; // taken out already
            bool sides = !is_forced(m) || !is_forced(r) || stmdir(m) == stmdir(r);
            covered = covered || (durashn(m, 0) <= rd + TIME_TOLERANCE && sides);
        }
        if (!covered)
            continue;
        if (r == *head)
            *head = chain_prev(r);
        removestf(r);
    }
}

void complete_forced_dirs(Node first, Node last, Node forced_note, bool unequal)
{
    int dir = stmdir(forced_note);
    int32_t dur = durashn(forced_note, 0);
    for (Node n = first; n; n = chain_next(n)) {
        if (!is_forced(n))
            force(n, unequal && durashn(n, 0) == dur ? dir : opposite(dir));
        if (n == last)
            break;
    }
}

void split_multivalue_chord(Node first, int16_t, int16_t)
{
    Node last = chord_last(first);
    if (is_forced(first) || is_forced(last))
        report_error(4, "Inconsistency in multi-value chord.");
    Node ref = NIL;
    for (Node n = first; n && !ref; n = n == last ? NIL : chain_next(n))
        if (xrest(n))
            ref = n;
    if (!ref) {
        ref = first;
        for (Node m = first; m; m = m == last ? NIL : chain_next(m))
            if (xmod7(m) < xmod7(ref))
                ref = m;
    }
    int32_t dur = durashn(ref, 0);
    for (Node n = first; n; n = n == last ? NIL : chain_next(n))
        force(n, durashn(n, 0) == dur ? STEM_DOWN : STEM_UP);
}

void hold_layer_side(Node first, Node last, int32_t time, int16_t staff, int16_t layer)
{
    Node longest = first;
    for (Node n = first; n; n = n == last ? NIL : chain_next(n))
        if (durashn(n, 0) > durashn(longest, 0))
            longest = n;
    int64_t until = int64_t(time) + durashn(longest, 0);
    staff_data[staff].layer_hold[layer] = int32_t(stmdir(longest) == STEM_DOWN ? until : -until);
}

void build_chord_data(int32_t time, int32_t step)
{
    collect_print_dirs();
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        uint8_t linked = step_layers[k];
        step_layers[k] = 0;
        for (int16_t layer = 0; linked && layer < CHAIN_LAYERS; ++layer) {
            Node &cur = staff_data[k].pcur[layer];
            if (!(linked & (1u << layer)) || !cur || ends_staff_chord(cur))
                continue;
            const std::vector<Node> *notes_now = &open_chord(cur);
            if (std::any_of(notes_now->begin(), notes_now->end(), [](Node n) { return xrest(n) != 0; })) {
                drop_covered_rests(&cur);
                notes_now = &open_chord(cur);
            }
            const std::vector<Node> &notes = *notes_now;
            Node first = notes.front(), last = cur;
            bool mixed = false, unequal = false, dirs = false;
            Node forced_note = NIL;
            int32_t last_dur = durashn(last, 0);
            for (Node n : notes) {
                if (is_forced(n) != is_forced(last) && !mixed) {
                    mixed = true;
                    forced_note = is_forced(n) ? n : last;
                }
                unequal = unequal || durashn(n, 0) != last_dur;
                dirs = dirs || stmdir(n) != stmdir(last);
            }
            if (mixed)
                complete_forced_dirs(first, last, forced_note, unequal);
            if (unequal && !is_forced(last))
                split_multivalue_chord(first, k, layer);
            if (unequal)
                hold_layer_side(first, last, time, k, layer);
            close_chord(first, last, time, step, k, layer, mixed, unequal, dirs);
        }
    }
}
