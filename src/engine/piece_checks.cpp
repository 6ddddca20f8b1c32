// Two questions about the whole piece: the first bar whose bar lines the
// voices disagree on, and notes that no notation context prints.
#include <array>

#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/undo.h"

namespace {

// A bar line lies in front of node (one closing the previous system
// counts).
bool bar_in_front(Node node)
{
    for (Node p = back(node); p; p = back(p)) {
        int k = kind(p);
        if (k == BAR)
            return true;
        // A note or layout node met before a bar line means there is none in front. An ENDSYST
        // that does not start the piece is walked past, which lets a bar line of the previous
        // system count.
        if (k == NOTE || k == NTDATA || k == CDDATA || k == CDDATA2 || (k == ENDSYST && xstartpiece(p)))
            return false;
    }
    return false;
}

// Slots of the PRINT seen last per notation context: 0..64, and one more
// for context -1 (every context but the score).
constexpr int ALL_BUT_SCORE_SLOT = MAX_CONTEXTS;

int print_slot(Node print)
{
    int c = raw_context(print);
    if (c < 0)
        return ALL_BUT_SCORE_SLOT;
    // Contexts beyond the array get -1, which the caller must test before indexing.
    return c < MAX_CONTEXTS ? c : -1;
}

} // namespace

// Takes the first active voice as reference and, at its first note after each bar line, asks
// whether every other active voice also has a note there with a bar line in front. Returns that
// bar's number, or -1 when none disagrees.
int32_t first_inconsistent_playback_bar()
{
    int first = -1;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (!voice_inactive(v) && piece_start[v]) {
            first = v;
            break;
        }
    if (first < 0)
        return -1;
    bool after_bar = false;
    for (Node n = next(piece_start[first]); n; n = next(n)) {
        int k = kind(n);
        if (k == BAR) {
            after_bar = true;
            continue;
        }
        // Several bar lines in a row lead to one test, at the next note.
        if (k != NOTE || !after_bar)
            continue;
        after_bar = false;
        nodes_at_system(system_number(n, 0), 0);
        // A nonzero result already counts as disagreement, and the voices are then not compared.
        bool missing = nodes_at_time(find_time_in_system(n), 0, 0) != 0;
        for (int v = 0; v < voice_count && v < MAX_VOICES && !missing; ++v) {
            if (v == first || voice_inactive(v))
                continue;
            Node at = time_nodes[v];
            if (!at || kind(at) != NOTE || !bar_in_front(at))
                missing = true;
        }
        if (missing)
            return bar_number_at(n);
    }
    return -1;
}

// With voice given, stops at the first unprinted note, stores its voice and changes nothing. With
// null, turns all such notes into rests, with undo, and returns the bar of the first one found in
// voice order. Inactive voices are searched too; -1 means none.
int32_t find_invisible_notes(int16_t *voice)
{
    int32_t first_bar = -1;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (!piece_start[v])
            continue;
        std::array<Node, MAX_CONTEXTS + 1> last_print{};
        bool examine = false;
        for (Node n = piece_start[v]; n; n = next(n)) {
            int k = raw_kind(n);
            if (k == PRINT) {
                int slot = print_slot(n);
                if (slot >= 0)
                    last_print[size_t(slot)] = n;
                // What prints can change only at a PRINT, so notes are examined again from here.
                examine = true;
                continue;
            }
            if (k != NOTE || !examine || xrest(n))
                continue;
            bool prints = false;
            // One context whose latest PRINT has a staff other than -1 is enough.
            for (Node p : last_print)
                if (p && xsstaff(p) != -1)
                    prints = true;
            if (prints) {
                // The notes up to the next PRINT share this answer and are skipped. After an
                // unprinted note examine stays set, so each following one is handled too.
                examine = false;
                continue;
            }
            if (first_bar < 0)
                first_bar = bar_number_at(n);
            if (voice) {
                *voice = int16_t(v);
                return first_bar;
            }
            modifyvc_with_undo(n);
            set_xrest(n, 1);
        }
    }
    if (first_bar >= 0 && !voice)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, current_context);
    return first_bar;
}
