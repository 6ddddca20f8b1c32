/*
 * Carries the fact that a beam is unfinished from one system to the next. Bits are written on the
 * ENDSYST at a voice's sys_end and read from the one at its sys_start, so the next system finds
 * what the previous one left. sysbeam_clear has to come before the system's beams are checked, or
 * it would erase bits that beam_over_system_check has just set.
 */
#include "engine/beams.h"

#include "engine/chain_walk.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"

namespace {

// Guards against a null boundary or one of another kind, which has no such bits.
bool usable(Node n) { return n && kind(n) == ENDSYST; }

void set_bit(Node endsyst, int direction, int value)
{
    if (direction == STEM_UP)
        set_xsys_beamup(endsyst, value != 0);
    else
        set_xsys_beamdown(endsyst, value != 0);
}

} // namespace

void sysbeam_clear()
{
    for (int v = 0; v < voice_count; ++v) {
        Node end = voice_data[v].sys_end;
        if (voice_inactive(v) || !usable(end))
            continue;
        set_bit(end, STEM_UP, 0);
        set_bit(end, STEM_DOWN, 0);
    }
}

void sysbeam_set(int voice, int direction, int value)
{
    if (voice < 0 || voice >= MAX_VOICES || !usable(voice_data[voice].sys_end))
        return;
    set_bit(voice_data[voice].sys_end, direction, value);
}

int16_t sysbeam_get(int voice, int direction)
{
    if (voice < 0 || voice >= MAX_VOICES)
        return 0;
    Node start = voice_data[voice].sys_start;
    if (!usable(start))
        return 0;
    return int16_t(direction == STEM_UP ? xsys_beamup(start) : xsys_beamdown(start));
}

void beam_over_system_check(Node first, Node last, int16_t *open, int16_t *over)
{
    Node ld = ntdata_of(last);
    *over = int16_t(xcbeam(last) && !chain_next(last) && xlgval(last) >= 4);
    if (*over && ld)
        sysbeam_set(int(xvoice(last)), int(xstmdir(ld)), 1);
    Node fd = ntdata_of(first);
    Node cd2 = chord_cd2(first);
    *open = int16_t(cd2 && xswholec(cd2) == 0 && fd && sysbeam_get(int(xvoice(first)), int(xstmdir(fd))));
}
