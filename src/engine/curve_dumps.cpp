// The debug dumps of the slur buffer and the tie stack.
#include <cstdio>

#include "engine/curves.h"
#include "engine/engine_services.h"
#include "model/dumps.h"

// Walks layer 0 of each staff only, as the heading says; slurs held in other layers are not
// listed.
void dump_slur_buffer()
{
    open_dump_file("Contents of the slur buffer (normal layer):\n");
    char line[160];
    bool any = false;
    for (int s = 0; s < MAX_STAVES; ++s)
        for (int slot = 0; slot < SLUR_SLOTS; ++slot) {
            const slur_struct &r = slur_buffer[s][0][slot];
            // drawslur sets begx back to 0 once a slur is drawn, so a slot with 0 here counts as
            // empty.
            if (!r.begx)
                continue;
            any = true;
            // Slots pair (below, above) with (normal, grace).
            std::snprintf(line, sizeof line, "staff %hd, voice %hd, dir %hd grace %hd: begx %hd, begy %hd, head %lx, tail %lx\n",
                          int16_t(s), r.voice, int16_t(slot / 2 + 1), int16_t(slot % 2), r.begx, r.begy,
                          (unsigned long)r.head.ix, (unsigned long)r.tail.ix);
            open_dump_file(line);
        }
    if (!any)
        open_dump_file("*** empty slur buffer ***\n");
}

// The entries in use run from tie_buffer up to tiefree, which points one past the last, so equal
// pointers mean no ties.
void dump_tie_buffer()
{
    open_dump_file("Contents of the tie buffer:\n");
    if (!tie_buffer || tiefree == tie_buffer) {
        open_dump_file("*** empty tie buffer ***\n");
        return;
    }
    char line[160];
    // The second bound keeps the loop inside the array even if tiefree lies past its end.
    for (const tie_struct *t = tie_buffer; t < tiefree && t < tie_buffer + TIE_BUFFER_SIZE; ++t) {
        std::snprintf(line, sizeof line, "staff %hd, voice %hd, dir %hd, x %hd, mod7 %hd, wholec %lx\n", t->pstaff,
                      t->voice, t->side, t->x1, t->position, (unsigned long)t->end_time);
        open_dump_file(line);
    }
}
