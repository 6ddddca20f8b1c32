// Channels for notes in pitch-bend mode: each sounding note has a channel
// of its own, since a bend moves every note of its channel.
#include "midi/midi_locks.h"
#include "midi/output_state.h"

#include <algorithm>

int allocate_bend_channel(uint16_t pitch, int first, int count, bool on, uint32_t time, bool to_file)
{
    OutputHold hold;
    MidiOutputState &state = output_state(to_file);
    if (pitch == 0) {
        for (BendChannel &b : state.bend)
            b = {0, 0, false};
        return 0;
    }
    // A damaged voice record must not reach past the 16 channels.
    first = std::clamp(first, 0, 15);
    count = std::clamp(count, 1, 16 - first);
    if (!on) {
        for (int c = first + count - 1; c >= first; --c) {
            if (state.bend[c].pitch == pitch) {
                // Preferred over every channel freed later or in use.
                state.bend[c] = {int32_t(time - 10000), 0, true};
                return c;
            }
        }
        return -1;
    }
    // The channel used least recently; one never used is older than all.
    // Times are compared by their difference, so the clock may wrap.
    int chosen = first;
    for (int c = first + 1; c < first + count; ++c) {
        const BendChannel &b = state.bend[c], &best = state.bend[chosen];
        if (!best.used)
            break;
        if (!b.used || int32_t(uint32_t(b.last_use) - uint32_t(best.last_use)) < 0)
            chosen = c;
    }
    BendChannel &b = state.bend[chosen];
    if (b.pitch) {
        // The note held there stops on this very channel: another channel
        // may hold the same pitch, and freeing that one instead would leave
        // this note sounding under the new note's bend.
        int key = pitch_semitone(b.pitch);
        send_bytes({uint8_t(0x90 + chosen), uint8_t(key), 0}, time, to_file);
        mark_sounding(state, key, chosen, false);
    }
    b = {int32_t(time), pitch, true};
    return chosen;
}
