// The file's own event times, kept in the time markers, against the times
// the voice's note values give: where a note would start too early, hidden
// rests make up the difference.
#include "interchange/post_import.h"

#include "editing/note_updates.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/view_state.h"

namespace {

constexpr int32_t NO_PICKUP = 1000000000;
constexpr int32_t GAP_TOLERANCE = 50;

bool starts_with_all_voices(Node note)
{
    bool aligned = false;
    measure_check(note, &aligned);
    return aligned;
}

} // namespace

int32_t find_NIFF_pickup_time()
{
    int32_t pickup = NO_PICKUP;
    int32_t found = 0; // carried over to a voice with no marker of its own
    for (int16_t v = 0; v < voice_count; ++v) {
        Node note = NIL;
        for (Node n = piece_start[v] ? next(piece_start[v]) : NIL; n; n = next(n)) {
            if (kind(n) == NIFFT)
                found = xnwholec(n);
            else if (kind(n) == NOTE) {
                note = n;
                break;
            }
        }
        if (note && found < pickup - GAP_TOLERANCE)
            pickup = found;
    }
    return pickup;
}

void fill_NIFF_time_gaps(Node first, int32_t pickup)
{
    int32_t marker = -1;
    bool chord_ended = true;
    Node measure_note = NIL;
    // The piece time of the current measure's start, carried forward bar by
    // bar: asking every note for its time from the voice's start would cost
    // the square of the voice's length.
    int64_t measure_time = 0;
    for (Node n = first; n; n = next(n)) {
        const int k = kind(n);
        if (k == NIFFT) {
            marker = xnwholec(n);
        } else if (k == NOTE) {
            const int64_t t = measure_time + find_time_in_bar(n) + pickup;
            if (chord_ended && t < int64_t(marker) - GAP_TOLERANCE && starts_with_all_voices(n))
                fill_time_gap(n, int32_t(t), int32_t(marker - t), 1);
            if (!measure_note)
                measure_note = n;
            chord_ended = xendvcd(n);
            marker = -1;
        } else if (k == BAR || k == ENDSYST) {
            if (k == ENDSYST && xstartpiece(n))
                continue;
            if (measure_note && marker >= 0) {
                const int64_t t = measure_time + find_time_in_bar(n) + pickup;
                if (t < int64_t(marker) - GAP_TOLERANCE) {
                    bool aligned = false;
                    measure_check(measure_note, &aligned);
                    fill_time_gap(n, int32_t(t), int32_t(marker - t), 1);
                }
            }
            measure_note = NIL;
            measure_time += find_time_in_bar(n);
        }
    }
}
