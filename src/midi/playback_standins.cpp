// Until the playback library exists: annotation classification works, the
// annotation texts stay as they are, and default playback data covers
// timing (a note's length and time to the next note) from its notated
// duration, which is what reading a piece needs for consistent voices.
#include <cstring>

#include "documents/header.h"
#include "midi/playback_services.h"
#include "model/durations.h"
#include "model/fields.h"

__attribute__((weak)) Node future_event_list = NIL;

__attribute__((weak)) int16_t is_param_anno(Node tparam, int16_t)
{
    // Only the start of the text matters; the longest keyword fits one node.
    Node text = tparam ? next(tparam) : NIL;
    if (!text || raw_kind(text) != TEXT)
        return 0;
    char start[xtext_count + 1] = {};
    std::memcpy(start, xtext_bytes(text), xtext_count);
    if (std::strncmp(start, "param ", 6) == 0)
        return 1;
    static const char *const midi_words[] = {"program", "control", "pressure", "midi", "channel", "note"};
    for (int i = 0; i < 6; ++i)
        if (std::strncmp(start, midi_words[i], std::strlen(midi_words[i])) == 0)
            return int16_t(i + 2);
    return 0;
}

__attribute__((weak)) void parse_param_anno(Node) {}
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
