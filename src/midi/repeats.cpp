// Repeats, first and second endings and jumps, followed at the bar lines of
// the leading voice. A jump moves every voice to the target's time but
// leaves the clock and the voices' next times alone: the music goes on at
// the same tick from another place.
#include "midi/playback.h"

#include <algorithm>

#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/view_state.h"

namespace {

// Passes are counted in a byte; a count that wrapped to 0 would make a jump
// fire again, and a file pass could go round for ever.
constexpr int MAX_HEAR_COUNT = 255;

int hear_count(Node bar) { return uint8_t(xhear_count(bar)); }

Node first_note_from(Node node)
{
    for (Node n = node; n; n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

// The node after which a voice's walk resumes so that it meets `note` next:
// the first node after the last note (or system boundary) before it.
Node cursor_before(Node note)
{
    Node before = back(note);
    if (!before)
        return note;
    Node n = before;
    while (back(n) && kind(n) != NOTE && kind(n) != ENDSYST)
        n = back(n);
    // With nothing between the two notes the previous note itself is the
    // cursor, so that the walk does not pass over `note`.
    Node after = next(n);
    return after == note ? n : after;
}

} // namespace

Node repeat_start_bar(Node bar)
{
    for (Node n = back(bar); n; n = back(n)) {
        if (kind(n) == BAR && xrightdots(n))
            return n;
        if (!back(n))
            return first_note_from(n);
    }
    return NIL;
}

Node find_second_ending(Node bar)
{
    for (Node n = next(bar); n; n = next(n))
        if (kind(n) == BAR && xgoto_type(n) == 2)
            return n;
    return NIL;
}

void jump_voices_to(Node target)
{
    Node note = first_note_from(target);
    // A target with no note after it is no place to go on from.
    if (!note)
        return;
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 0, 0);
    for (int v = 0; v < playback.voices; ++v) {
        PlaybackVoice &pv = playback.voice[v];
        Node at = time_nodes[v];
        if (!at) {
            pv.next_time = VOICE_FINISHED;
            continue;
        }
        pv.cursor = cursor_before(at);
    }
}

void follow_repeats()
{
    PlaybackVoice &lead = playback.voice[playback.leading];
    Node bar = NIL;
    for (Node n = next(lead.cursor); n && kind(n) != NOTE; n = next(n))
        if (kind(n) == BAR) {
            bar = n;
            break;
        }
    if (!bar)
        return;
    int n = std::min(hear_count(bar) + 1, MAX_HEAR_COUNT);
    set_xhear_count(bar, int32_t(int8_t(uint8_t(n))));
    if (n == xgoto_type(bar) - 2) {
        playback.repeated_pass = false;
        // A bar number past the end of the piece: the jump is skipped.
        if (Node target = find_bar_node(xgoto_bar(bar), playback.leading))
            jump_voices_to(target);
    } else if (xleftdots(bar)) {
        playback.repeated_pass = n & 1;
        for (int v = 0; v < playback.voices; ++v)
            playback.voice[v].dynamics_offset = 0;
        if (n & 1)
            if (Node target = repeat_start_bar(bar))
                jump_voices_to(target);
    } else if (xgoto_type(bar) == 1 && !(n & 1)) {
        playback.repeated_pass = false;
        if (Node target = find_second_ending(bar))
            jump_voices_to(target);
    }
}
