// Playback data of the selected notes recomputed with undo. A run of
// selected notes gets one call of the performance code, so that it sees
// the run's notes together.
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

void record_note(Node note)
{
    modifyvc_with_undo(note);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(xnotehead(note) == 7, 1, 0);
}

// The selected notes of one voice on the shown page, run by run.
void modify_voice_runs(int voice, uint16_t a, uint16_t b, uint16_t c)
{
    for (Node n = next(page_start[voice]); n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            return;
        if (!is_note(n) || !xselected(n))
            continue;
        Node first = n, last = n;
        record_note(n);
        // The run goes on over other kinds while the next note is selected.
        for (Node m = next(n); m && !(kind(m) == ENDSYST && xendpage(m)); m = next(m)) {
            if (!is_note(m))
                continue;
            if (!xselected(m))
                break;
            record_note(m);
            last = m;
        }
        set_default_performance(first, last, int16_t(a), int16_t(b), int16_t(c), 0);
        n = last;
    }
    report_error(4, "Bad voice list: voice %d has no end of page after its page start", voice);
}

} // namespace

void modify_selection_with_undo(uint16_t a, uint16_t b, uint16_t c, int16_t whole)
{
    if (whole) {
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (kind(n) == NOTE) {
                    modifyvc_with_undo(n);
                    set_default_performance(n, n, int16_t(a), int16_t(b), int16_t(c), 0);
                }
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, 0);
    } else if (group_selected) {
        set_cursor(WATCH_CURSOR);
        for (int v = 0; v < voice_count; ++v)
            if (!voice_inactive(v) && page_start[v])
                modify_voice_runs(v, a, b, c);
    } else if (insertion_point) {
        modifyvc_with_undo(insertion_point);
        set_default_performance(insertion_point, insertion_point, int16_t(a), int16_t(b), int16_t(c), 0);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(0, LAYOUT_UNTOUCHED, 0);
    }
}
