// The Page menu's system and page commands: Split System, Add to Next
// System, Split Page (also the formatter's split of an over-full page) and
// Add to Next Page, each with undo.
#include <cstdlib>

#include "annotations/annotations_services.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "model/changed_flags.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/undo.h"

namespace {

bool is_page_edge(Node e) { return kind(e) == ENDSYST && (xendpage(e) || xendpiece(e)); }

// Layout nodes from after e up to the next page end: the page they were
// made for no longer ends there.
void drop_layout_to_page_end(Node e)
{
    for (Node p = next(e); p && !is_page_edge(p);) {
        Node after = next(p);
        int k = kind(p);
        if (k == NTDATA || k == CDDATA || k == CDDATA2 || k == PDATA)
            removevc(p);
        p = after;
    }
}

} // namespace

void split_system_at_note(Node note)
{
    if (!note || std::abs(find_time_in_system(note)) <= TIME_TOLERANCE)
        return;
    if (insert_system_start(note, 0, 0))
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, current_context);
}

void add_to_next_system(Node note)
{
    if (!note)
        return;
    if (std::abs(find_time_in_system(note)) > TIME_TOLERANCE) {
        if (!insert_system_start(note, 0, 1))
            return;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, current_context);
    }
    if (!last_system_of_page(note))
        delete_system_start(note, 0, 1, 0);
}

void split_page(int16_t system)
{
    if (nodes_at_system(system, 1))
        return;
    Node ends[MAX_VOICES] = {};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        ends[v] = voice_inactive(v) ? NIL : system_nodes[v];
    for (Node n : ends) {
        if (!n || xendpage(n) || xendpiece(n))
            continue;
        modifyvc_with_undo(n);
        set_xendpage(n, 1);
        remove_page_duplicates(n, 1);
        drop_layout_to_page_end(n);
    }
    ++page_count;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, current_context);
}

void add_to_next_page(int16_t this_page)
{
    bool changed = false;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node start = page_start[v];
        if (voice_inactive(v) || !start || xendpiece(start))
            continue;
        Node e = start;
        if (!this_page) {
            e = next(start);
            while (e && !is_page_edge(e))
                e = next(e);
        }
        if (!e || xendpiece(e) || xstartpiece(e) || !xendpage(e))
            continue;
        modifyvc_with_undo(e);
        set_xendpage(e, 0);
        remove_page_duplicates(e, 0);
        changed = true;
    }
    if (!changed)
        return;
    if (page_count > 1)
        --page_count;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 2, current_context);
}
