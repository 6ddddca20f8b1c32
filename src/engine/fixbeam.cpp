// Settling the beam-end candidates: now that stem directions are known, a
// candidate is beamed on to the next note of its group unless the value,
// a beat of the beaming rule, the directions or a gap in time end it there.
#include <cstdlib>

#include "documents/header.h"
#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/durations.h"
#include "model/view_state.h"

namespace {

// The next note of the candidate's beam as if it did not end there.
Node next_in_beam(Node note, int16_t *direction)
{
    Node d = ntdata_of(note);
    set_xendbeam(d, 0);
    Node nx = beam_next(note, direction);
    set_xendbeam(d, 1);
    return nx;
}

bool stays_end(Node note, int16_t staff)
{
    if (!beamable_note(note, staff) && !(xrest(note) && xcbeam(note)))
        return true;
    if (beatbound(note, 0, '-', 'T'))
        return true;
    int16_t d = STEM_UNSET;
    Node nx = next_in_beam(note, &d);
    if (!nx || (xgrace(note) && !xgrace(nx)))
        return true;
    if (!beamable_note(nx, staff) && !(xcbeam(note) && xrest(nx)))
        return true;
    if (d != STEM_UNSET ? stmdir(nx) != d || stmdir(note) == d : stmdir(nx) != stmdir(note))
        return true;
    int64_t gap = int64_t(chord_time(nx)) - (int64_t(chord_time(note)) + durashn(note, 0));
    if (std::llabs(gap) > TIME_TOLERANCE && !xcbeam(note))
        return true;
    return xgrace(note) && option_word(current_context, OPT_GRACE_BEAM_ENDS) != 0;
}

} // namespace

int16_t fixbeam()
{
    for (int v = 0; v < MAX_VOICES; ++v)
        voice_data[v].beaming = voice_data[v].beaming_start;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            if (format_poll())
                return 0;
            for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
                if (Node b = in_run(BEAMING, n))
                    voice_data[xvoice(n)].beaming = b;
                Node d = ntdata_of(n);
                if (!xtmpbeam(d))
                    continue;
                if (format_poll())
                    return 0;
                set_xtmpbeam(d, 0);
                if (!stays_end(n, k))
                    set_xendbeam(d, 0);
            }
        }
    }
    return 1;
}
