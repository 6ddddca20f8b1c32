// Ties and slurs that run past a system's end are recorded in the ENDSYST
// that ends each voice's system; the next system reads them back from the
// same node, as the ENDSYST that starts it, whatever page it is on.
#include "engine/ties_pass.h"

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"

namespace {

constexpr int TIE_BYTES = 5;

bool usable(Node n) { return n && kind(n) == ENDSYST; }

Node system_end(int voice)
{
    if (voice < 0 || voice >= MAX_VOICES || voice_inactive(voice))
        return NIL;
    Node e = voice_data[voice].sys_end;
    return usable(e) ? e : NIL;
}

void set_tie_byte(Node e, int side, int i, uint32_t b)
{
    if (side == 2)
        set_xsys_tieup(e, i, b);
    else
        set_xsys_tiedown(e, i, b);
}

} // namespace

void systie_clear()
{
    for (int v = 0; v < voice_count; ++v)
        if (Node e = system_end(v))
            for (int i = 0; i < TIE_BYTES; ++i) {
                set_xsys_tieup(e, i, 0);
                set_xsys_tiedown(e, i, 0);
            }
}

void systie_set(int voice, int side, int16_t position, int16_t dashed)
{
    Node e = system_end(voice);
    // A byte holds the position in 7 bits and 0 ends the list: a position
    // it cannot hold would come back as a tie at another position.
    if (!e || position < 0 || position > 127 || (position == 0 && !dashed))
        return;
    for (int i = 0; i < TIE_BYTES; ++i) {
        if ((side == 2 ? xsys_tieup(e, i) : xsys_tiedown(e, i)) != 0)
            continue;
        set_tie_byte(e, side, i, uint32_t(position) | (dashed ? 128u : 0u));
        return;
    }
}

void sysslur_clear()
{
    for (int v = 0; v < voice_count; ++v)
        if (Node e = system_end(v)) {
            set_xsys_slurup(e, 0);
            set_xsys_slurdown(e, 0);
            set_xsys_dash_slurup(e, 0);
            set_xsys_dash_slurdown(e, 0);
            set_xsys_bend_slurup(e, 0);
            set_xsys_bend_slurdown(e, 0);
        }
}

void sysslur_set(int voice, int side, int, int slur, int bend, int dashed, int crawl)
{
    Node e = system_end(voice);
    if (!e)
        return;
    if (side == 2) {
        set_xsys_slurup(e, slur != 0);
        set_xsys_bend_slurup(e, bend != 0);
        set_xsys_dash_slurup(e, dashed != 0);
        set_xsys_crawl_slurup(e, crawl != 0);
    } else {
        set_xsys_slurdown(e, slur != 0);
        set_xsys_bend_slurdown(e, bend != 0);
        set_xsys_dash_slurdown(e, dashed != 0);
        set_xsys_crawl_slurdown(e, crawl != 0);
    }
}

void sysslur_get(int voice, int side, int *slur, int *bend, int *dashed, int *crawl)
{
    *slur = *bend = *dashed = *crawl = 0;
    if (voice < 0 || voice >= MAX_VOICES)
        return;
    Node e = voice_data[voice].sys_start;
    if (!usable(e))
        return;
    if (side == 2) {
        *slur = int(xsys_slurup(e));
        *bend = int(xsys_bend_slurup(e));
        *dashed = int(xsys_dash_slurup(e));
        *crawl = int(xsys_crawl_slurup(e));
    } else {
        *slur = int(xsys_slurdown(e));
        *bend = int(xsys_bend_slurdown(e));
        *dashed = int(xsys_dash_slurdown(e));
        *crawl = int(xsys_crawl_slurdown(e));
    }
}
