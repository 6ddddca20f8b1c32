// Which staff and layer a note is linked into, and which stem directions
// are decided before the stem pass: the note's own direction, a hand
// switch of a two-staff part (the voices that share the staves give way),
// the PRINT's direction, or the side a longer note of the layer holds.
#include <algorithm>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/print_geometry.h"
#include "model/report_error.h"
#include "model/staff_lookup.h"
#include "model/view_state.h"

namespace {

bool set_dir(int dir) { return dir == STEM_DOWN || dir == STEM_UP; }

// Forces the unforced notes of a chain from its last linked note back to
// the start of the current measure: notes of `voice` get `mine`, the other
// voices' notes `others`.
void force_measure_back(int16_t staff, int16_t layer, int voice, int mine, int others, const char *missing)
{
    Node cur = staff_data[staff].pcur[layer];
    if (!cur) {
        report_error(4, "%s", missing);
        return;
    }
    bool bar_passed = false;
    for (Node n = cur; n && !startstf(n); n = chain_prev(n)) {
        Node d = ntdata_of(n);
        if (bar_passed && xendscd(d))
            break;
        if (!xforced(d)) {
            set_xforced(d, 1);
            set_xstmdir(d, uint32_t(int(xvoice(n)) == voice ? mine : others));
            if (xgrace(n))
                set_xtmpdir(d, 1);
        }
        if (in_run(BAR, n))
            bar_passed = true;
    }
}

bool printed_on(const VDATA &vd, int sstaff, int layer)
{
    return vd.print && xsstaff(vd.print) == sstaff && print_layer(vd.print) == layer &&
           vd.rl_time < RL_TIME_DONE;
}

// The voice changed staves at this note: it stems towards the staff it
// left, and the voices it meets and leaves take the other sides.
void switch_hands(int voice, Node print, int16_t switch_value)
{
    int nw = xsstaff(print), nlayer = print_layer(print);
    int old = switch_value == 2 ? nw + 1 : nw - 1;
    Node before = findprev_until(PRINT, print, 0, 0);
    int olayer = before ? print_layer(before) : 0;
    int span = last_pstaff - first_pstaff;
    bool old_in_system = old >= 0 && old <= span;
    if (!old_in_system && report_once_per_system("lhrh range"))
        report_error(4, "Fatal error: LHRH switch from sstaff %hd to %hd. Legal range %hd..%hd",
                     int16_t(old), int16_t(nw), int16_t(0), int16_t(span));
    int d = switch_value == 1 ? STEM_UP : STEM_DOWN;

    bool met = false;
    for (int u = 0; u < voice_count; ++u) {
        VDATA &other = voice_data[u];
        if (u == voice || !relink_voice[u] || !printed_on(other, nw, nlayer))
            continue;
        met = true;
        if (other.lhrh_dir == STEM_UNSET) {
            other.lhrh_dir = int16_t(3 - d);
            other.lhrh_passive = 0;
        }
    }
    force_measure_back(int16_t(first_pstaff + nw), int16_t(nlayer), voice, d, 3 - d,
                       "pnote logic error1 in relink setprint()");
    if (old_in_system) {
        for (int u = 0; u < voice_count; ++u) {
            VDATA &other = voice_data[u];
            if (u == voice || !relink_voice[u] || !printed_on(other, old, olayer))
                continue;
            other.lhrh_dir = int16_t(d);
            other.lhrh_passive = 1;
        }
        force_measure_back(int16_t(first_pstaff + old), int16_t(olayer), voice, 3 - d, d,
                           "pnote logic error2 in relink setprint()");
    }
    VDATA &vd = voice_data[voice];
    vd.lhrh_dir = int16_t(met ? d : STEM_UNSET);
    vd.lhrh_passive = 0;
}

} // namespace

int16_t set_print_switch(Node, Node print)
{
    int16_t value = 0;
    if (xsstaff(print) != -1 && rl_now != 0) {
        Node before = findprev_until(PRINT, print, 0, 0);
        if (before && xsstaff(before) != -1) {
            if (xsstaff(before) == xsstaff(print) - 1)
                value = 1;
            else if (xsstaff(before) == xsstaff(print) + 1)
                value = 2;
        }
    }
    set_xlhrh(print, value);
    return value;
}

void setprint(Node note, int16_t *staff, int16_t *layer)
{
    int voice = int(xvoice(note));
    VDATA &vd = voice_data[voice];
    Node found = in_run(PRINT, note);
    int16_t switch_value = 0;
    if (found) {
        vd.print = found;
        *staff = print_pstaff(found);
        *layer = *staff >= 0 ? print_layer(found) : 0;
        if (*staff >= 0)
            take_print_geometry(*staff, found);
        else
            syswc = std::max(syswc, vd.rl_time);
        switch_value = set_print_switch(note, found);
        vd.lhrh_dir = STEM_UNSET;
        vd.lhrh_passive = 0;
    }
    if (*staff < 0)
        return;

    if (Node move = in_run(SMOVE, note))
        shift_staff_y(*staff, int16_t(xstaffmove(move)));
    if (vd.lhrh_passive && in_run(BAR, note)) {
        if (vd.lhrh_dir == STEM_UNSET)
            report_error(4, "LHRHend inconsistency");
        vd.lhrh_dir = STEM_UNSET;
        vd.lhrh_passive = 0;
    }
    if (switch_value)
        switch_hands(voice, found, switch_value);

    Node d = ntdata_of(note);
    if (!d)
        return;
    if (xforced(d))
        report_error(4, "Unexpected xforced in relink");
    uint32_t grace = xgrace(note);
    int32_t hold = staff_data[*staff].layer_hold[*layer];
    int own = int(xdir(note)), printdir = int(xprintdir(vd.print));
    int dir = STEM_DOWN;
    bool forced = true;
    uint32_t tmp = grace;
    if (set_dir(own)) {
        dir = own;
        tmp = 0;
    } else if (set_dir(vd.lhrh_dir)) {
        dir = vd.lhrh_dir;
    } else if (set_dir(printdir)) {
        dir = printdir;
    } else if (hold != 0) {
        dir = hold < 0 ? STEM_DOWN : STEM_UP;
    } else {
        forced = false;
    }
    set_xstmdir(d, uint32_t(dir));
    if (forced) {
        set_xforced(d, 1);
        set_xtmpdir(d, tmp);
    }
}
