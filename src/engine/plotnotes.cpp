// The system-drawing pass: the staff lines and the system's left edge,
// then every staff chord of the system in time order, column by column
// across all staves, with the clefs, signatures and bar lines drawn between
// the columns; whole-measure rests still pending are placed at the end.
#include <algorithm>
#include <bit>

#include "engine/beams.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/format_page.h"
#include "engine/spacing.h"
#include "engine/system_drawing.h"
#include "engine/zones.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int32_t NO_TIME = 1000000000;

int16_t chord_number(Node n)
{
    Node cd2 = chord_cd2(n);
    return cd2 ? int16_t(xchordNum(cd2)) : 0;
}

// The layers of each staff whose chain still has chords to draw, a bit per
// layer: the column loops visit only these, not every layer of every staff.
unsigned live[MAX_STAVES];

void start_chains()
{
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s) {
        SDATA &sd = staff_data[s];
        live[s] = 0;
        for (int l = 0; l < CHAIN_LAYERS; ++l) {
            sd.pcur[l] = sd.ppnt[l];
            sd.drawaux[l] = 0;
            if (Node first = chain_first(s, l)) {
                sd.spcnext[l] = chord_time(first);
                live[s] |= 1u << l;
            } else if (l == 0) {
                sd.spcnext[l] = 0;
            }
        }
    }
}

Node next_due(int16_t s, int l, int r)
{
    Node cursor = staff_data[s].pcur[l];
    Node n = cursor ? chain_next(cursor) : NIL;
    return n && chord_number(n) <= r ? n : NIL;
}

// The chord's notes take the BEAMING in front of each of them as their
// voice's current one.
void take_beamings(Node first, Node last)
{
    for (Node p = first; p; p = p == last ? NIL : chain_next(p)) {
        Node b = findfirst(BEAMING, p, ENDSYST);
        int v = int(xvoice(p));
        if (b && v < MAX_VOICES)
            voice_data[v].beaming = b;
    }
}

// A staff chord with both stem directions goes to the beam buffer as two
// chords: its stem-down notes, lowest first, then the stem-up ones.
void hand_on(Node n, Node last, int16_t s, int16_t l)
{
    if (stem_dir_of(n) == stem_dir_of(last)) {
        beam_buffer_endchord(n, last, s, l);
        return;
    }
    Node split = chain_next(n);
    while (split != last && stem_dir_of(split) == STEM_DOWN)
        split = chain_next(split);
    beam_buffer_endchord(n, chain_prev(split), s, l);
    beam_buffer_endchord(split, last, s, l);
}

int32_t next_time()
{
    int32_t t = NO_TIME;
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
        for (unsigned left = live[s]; left; left &= left - 1)
            t = std::min(t, staff_data[s].spcnext[std::countr_zero(left)]);
    return t;
}

// One column: every chain whose next chord is due at step r.
int16_t plot_column(int r, int32_t time, int16_t *mode, int16_t same)
{
    bool work = false;
    int16_t grace = 0;
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
        for (unsigned left = live[s]; left; left &= left - 1)
            if (Node n = next_due(s, std::countr_zero(left), r)) {
                work = true;
                grace = int16_t(grace | xgrace(n));
            }
    if (!work)
        return 1;
    specplot(time, *mode, grace, same);
    *mode = 17;
    if (format_poll())
        return 0;
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
        for (unsigned left = live[s]; left; left &= left - 1) {
            const int l = std::countr_zero(left);
            Node n = next_due(s, l, r);
            if (!n)
                continue;
            Node last = chord_last(n);
            take_beamings(n, last);
            hand_on(n, last, s, int16_t(l));
            staff_data[s].pcur[l] = last;
            if (Node after = chain_next(last))
                staff_data[s].spcnext[l] = chord_time(after);
            else
                live[s] &= ~(1u << l);
        }
    return 1;
}

void pending_rests()
{
    for (int16_t s = first_pstaff; s <= last_pstaff; ++s)
        for (int l = 0; l < CHAIN_LAYERS; ++l) {
            if (!pending_whole_rest(s, l))
                continue;
            Node bar = findfirst_on_staff(BAR, s, int16_t(l));
            int16_t x_end = bar ? int16_t(xbarx(bar)) : system_right_x(first_pstaff);
            whole_meas_rest(x_end, s, l);
        }
}

} // namespace

int16_t plotnotes()
{
    if (system_on_page <= 1)
        begin_drawing_reports();
    clear_beam_buffer();
    int16_t mode = 16;
    sysbeam_clear();
    start_chains();
    for (int v = 0; v < voice_count; ++v)
        voice_data[v].beaming = voice_data[v].beaming_start;
    plot_staff_lines(system_right_x(first_pstaff));

    int32_t time = 0;
    int16_t same = 0;
    int32_t steps = staff_data[first_pstaff].relink_steps;
    for (int r = 0; r < steps; ++r) {
        if (format_poll())
            return 0;
        if (!plot_column(r, time, &mode, same))
            return 0;
        fix_beam_buffer();
        int32_t previous = time;
        time = next_time();
        if (time == NO_TIME)
            break;
        same = previous == time;
    }
    if (format_poll())
        return 0;
    pending_rests();
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || voice_system_empty(v) || !voice_data[v].sys_end)
            continue;
        if (Node b = findfirst(BEAMING, voice_data[v].sys_end, ENDSYST))
            voice_data[v].beaming = b;
    }
    check_beams_terminated();
    specplot(0, 18, 0, 0);
    return 1;
}
