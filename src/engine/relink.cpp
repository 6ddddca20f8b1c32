// The print chains of a system: the notes of every voice printed on a
// staff layer, merged in time order. Relink steps through the time points
// of the system; at each it links the next voice chord of every voice that
// has reached that time and closes the staff chords the step made. Voices
// with grace chords waiting go first, one grace chord per step.
#include <algorithm>
#include <cstdlib>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/print_geometry.h"
#include "model/durations.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/staff_lookup.h"
#include "model/view_state.h"

bool relink_voice[MAX_VOICES];
uint8_t step_layers[MAX_STAVES];

namespace {

bool active(int v) { return relink_voice[v]; }

void reset_chain_head(Node head)
{
    Node nt = next(head);
    set_xendvcd(head, 1);
    set_xvoice(head, CHAIN_HEAD_VOICE);
    set_xendscd(nt, 1);
    set_xendbeam(nt, 1);
    set_xpback(nt, NIL);
    set_xpnext(nt, NIL);
}

// The staves of a voice's PRINT, and what the end of its system changes:
// later PRINTs and staff moves after its last chord serve the next system.
void finish_voice(int v)
{
    VDATA &vd = voice_data[v];
    if (vd.lhrh_passive) {
        if (vd.lhrh_dir == STEM_UNSET)
            report_error(4, "LHRHend inconsistency");
        vd.lhrh_dir = STEM_UNSET;
        vd.lhrh_passive = 0;
    }
    if (!vd.rl_cursor)
        return;
    for (Node n = vd.rl_cursor; n && n != vd.sys_end; n = next(n)) {
        int k = kind(n);
        if (k == PRINT) {
            vd.print = n;
            int16_t staff = print_pstaff(n);
            if (staff >= 0)
                take_print_geometry(staff, n);
        } else if (k == SMOVE && vd.print) {
            int16_t staff = print_pstaff(vd.print);
            if (staff >= 0)
                shift_staff_y(staff, int16_t(xstaffmove(n)));
        }
    }
}

} // namespace

void clear_measure_starts()
{
    for (int32_t &m : measure_start)
        m = 0;
}

int16_t pending_grace_chords(Node node)
{
    int16_t count = 0;
    for (Node n = node; n && !endvc(n); n = next(n)) {
        if (kind(n) != NOTE)
            continue;
        if (!xgrace(n))
            break;
        if (xendvcd(n))
            ++count;
    }
    return count;
}

void get_notes_until_xend(int voice)
{
    VDATA &vd = voice_data[voice];
    int16_t staff = -1, layer = 0;
    if (vd.print && (staff = print_pstaff(vd.print)) >= 0)
        layer = print_layer(vd.print);
    int64_t shortest = RL_TIME_DONE;
    bool broken = false;
    for (;;) {
        Node note = vd.rl_cursor;
        while (note && note != vd.sys_end && kind(note) != NOTE)
            note = next(note);
        if (!note || note == vd.sys_end) {
            // The voice chord never ends: close it here and take the voice
            // out of the system, so that the steps can still come to an end.
            report_error(4, "relink: logic error in get_notes_until_xend");
            vd.rl_cursor = note;
            broken = true;
            break;
        }
        vd.rl_cursor = next(note);
        set_xvoice(note, uint32_t(voice));
        setprint(note, &staff, &layer);
        if (staff != -1) {
            Node &cur = staff_data[staff].pcur[layer];
            if (!cur)
                report_error(4, "logic error in relink: staff_data(%hd)->ppnt[%d] is NIL", staff, layer);
            else if (!ntdata_of(note)) {
                if (report_once_per_system("no ntdata"))
                    report_error(4, "relink: note %lx has no NTDATA", (unsigned long)node_number(note));
            }
            else {
                insertstf(note, cur);
                cur = note;
                step_layers[staff] = uint8_t(step_layers[staff] | (1u << layer));
            }
        }
        shortest = std::min<int64_t>(shortest, durashn(note, 0));
        if (xendvcd(note))
            break;
    }
    if (!broken && !endvcnotes(vd.rl_cursor)) {
        int64_t t = vd.rl_time + shortest;
        if (t >= RL_TIME_DONE) {
            report_error(4, "Fatal logic error in relink\n");
            t = RL_TIME_DONE;
        }
        vd.rl_time = int32_t(t);
        return;
    }
    if (staff != -1 && shortest < RL_TIME_DONE && vd.rl_time + shortest > syswc)
        syswc = int32_t(std::min<int64_t>(vd.rl_time + shortest, RL_TIME_DONE));
    vd.rl_time = RL_TIME_DONE;
}

void relink_step(int32_t step)
{
    // The voices at this time point, and how many grace chords each has
    // waiting; only those with the most are linked now.
    int16_t waiting[MAX_VOICES];
    int16_t most = -1;
    for (int v = 0; v < voice_count; ++v) {
        waiting[v] = -1;
        const VDATA &vd = voice_data[v];
        if (!active(v) || vd.rl_time > int64_t(rl_now) + TIME_TOLERANCE)
            continue;
        waiting[v] = pending_grace_chords(vd.rl_cursor);
        most = std::max(most, waiting[v]);
    }
    for (int v = 0; v < voice_count; ++v)
        if (waiting[v] >= 0 && waiting[v] == most)
            get_notes_until_xend(v);
    build_chord_data(rl_now, step);

    int32_t now = RL_TIME_DONE;
    for (int v = 0; v < voice_count; ++v)
        if (active(v) && int64_t(voice_data[v].rl_time) < int64_t(now) - TIME_TOLERANCE)
            now = voice_data[v].rl_time;
    rl_now = now;
    for (int k = first_pstaff; k <= last_pstaff; ++k)
        for (int32_t &hold : staff_data[k].layer_hold)
            if (hold != 0 && std::abs(int64_t(hold)) - TIME_TOLERANCE <= rl_now)
                hold = 0;
}

int16_t relink()
{
    for (int v = 0; v < MAX_VOICES; ++v)
        relink_voice[v] = v < voice_count && !voice_inactive(v);
    for (uint8_t &layers : step_layers)
        layers = 0;
    for (int v = 0; v < voice_count; ++v) {
        VDATA &vd = voice_data[v];
        vd.rl_time = RL_TIME_DONE;
        if (!active(v))
            continue;
        if (voice_system_empty(v)) {
            vd.rl_cursor = NIL;
            continue;
        }
        vd.rl_cursor = next(vd.sys_start);
        vd.rl_time = endvcnotes(vd.rl_cursor) ? RL_TIME_DONE : 0;
    }
    for (int k = first_pstaff; k <= last_pstaff; ++k)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            Node head = staff_data[k].ppnt[layer];
            if (head)
                reset_chain_head(head);
            staff_data[k].pcur[layer] = head;
        }
    rl_now = 0;
    syswc = 0;
    clear_measure_starts();

    int32_t step = 0;
    while (rl_now < RL_TIME_DONE) {
        if (format_poll())
            return 0;
        relink_step(step);
        ++step;
    }
    for (int k = first_pstaff; k <= last_pstaff; ++k) {
        staff_data[k].relink_steps = step;
        for (int32_t &hold : staff_data[k].layer_hold)
            hold = 0;
    }
    for (int v = 0; v < voice_count; ++v)
        if (active(v))
            finish_voice(v);
    return 1;
}
