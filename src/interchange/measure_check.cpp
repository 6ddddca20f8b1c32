// Where a note's measure lies in every voice: its length from the time
// signature in force, and whether all voices start it together.
#include "interchange/post_import.h"

#include <unordered_map>
#include <vector>

#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/view_state.h"

namespace {

// While a pass over the whole piece runs, the system starts of every voice
// are looked up instead of counted from the voice's start at each measure,
// which would make the pass cost the square of the piece's length. The
// passes add and remove notes and rests, never a system end.
bool cached = false;
std::vector<std::vector<Node>> system_starts; // per voice, from its head
struct SystemStart {
    size_t index;  // number of the system in its voice
    Node timesig;  // the TIMESIG in force where it starts
};
std::unordered_map<uint32_t, SystemStart> system_index;

void find_system_nodes(Node note)
{
    Node start = back(note);
    while (start && kind(start) != ENDSYST)
        start = back(start);
    const auto found = start ? system_index.find(start.ix) : system_index.end();
    if (!cached || found == system_index.end()) {
        nodes_at_system(system_number(note, 0), 0);
        return;
    }
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        const size_t index = found->second.index;
        const bool has = size_t(v) < system_starts.size() && index < system_starts[size_t(v)].size();
        system_nodes[v] = has && !voice_inactive(v) ? system_starts[size_t(v)][index] : NIL;
    }
}

} // namespace

void cache_systems(bool on)
{
    cached = on;
    system_starts.clear();
    system_index.clear();
    if (!on)
        return;
    system_starts.resize(size_t(voice_count));
    for (int16_t v = 0; v < voice_count; ++v) {
        Node timesig = NIL;
        for (Node n = piece_start[v]; n; n = next(n)) {
            if (kind(n) == TIMESIG)
                timesig = n;
            if (kind(n) == ENDSYST && !xendpiece(n)) {
                system_index[n.ix] = SystemStart{system_starts[size_t(v)].size(), timesig};
                system_starts[size_t(v)].push_back(n);
            }
        }
    }
}

int32_t measure_check(Node note, bool *aligned)
{
    // The time signature in force: within the note's system, else where the
    // system starts.
    Node timesig = NIL, system_start = NIL;
    for (Node n = back(note); n && !timesig && !system_start; n = back(n)) {
        if (kind(n) == TIMESIG)
            timesig = n;
        else if (kind(n) == ENDSYST)
            system_start = n;
    }
    if (!timesig && system_start) {
        const auto found = cached ? system_index.find(system_start.ix) : system_index.end();
        if (found != system_index.end())
            timesig = found->second.timesig;
        else
            for (Node n = back(system_start); n && !timesig; n = back(n))
                if (kind(n) == TIMESIG)
                    timesig = n;
    }
    // A damaged document can hold a time signature with no beat unit: it
    // counts as none rather than dividing by zero.
    int32_t length = 0;
    if (timesig && xbeat(timesig) > 0 && xbpm(timesig) > 0)
        length = int32_t(int64_t(xbpm(timesig)) * WHOLE_NOTE_TICKS / xbeat(timesig));
    find_system_nodes(note);
    const int32_t start = find_time_in_system(note) - find_time_in_bar(note);
    *aligned = nodes_at_time(start, 0, 0) == 0;
    return length;
}
