// Until the playback library exists: the annotation texts stay as they
// are, and default playback data covers timing (a note's length and time to
// the next note) from its notated duration, which is what reading a piece
// needs for consistent voices.
#include "documents/header.h"
#include "midi/playback_services.h"
#include "model/durations.h"
#include "model/fields.h"

__attribute__((weak)) Node future_event_list = NIL;

__attribute__((weak)) void format_param_anno(Node) {}
__attribute__((weak)) void format_midi_anno(Node) {}
__attribute__((weak)) int16_t process_midi_input(int16_t) { return 0; }

__attribute__((weak)) void set_default_performance(Node first, Node last, int16_t, int16_t, int16_t, int16_t)
{
    const int32_t percent = perform_word(PERF_NORMAL_LENGTH);
    for (Node n = first; n; n = next(n)) {
        if (kind(n) == NOTE) {
            int32_t duration = durashn(n, 0);
            // Notes of one voice chord sound together: only the chord's
            // last note moves time on.
            set_xttn(n, xendvcd(n) ? duration : 0);
            set_xlength(n, int32_t(int64_t(duration) * percent / 100));
        }
        if (n == last)
            break;
    }
}
