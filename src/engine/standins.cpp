// Stand-ins for engine services whose code is not built yet: the system and
// page breaking, note highlighting and hit-testing.
// Each does the least its callers rely on. The code that builds one deletes
// its stand-in here; a real definition beside a stand-in fails the link.
#include <algorithm>

#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "engine/column_room.h"
#include "engine/system_drawing.h"
#include "engine/ties_pass.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/pool.h"
#include "engine/screen_map.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

// No bar is known to disagree until the breaking code measures the voices.
int32_t first_inconsistent_playback_bar() { return -1; }

// Only the page break itself: the duplicates at each page and the layout
// nodes after the break are the breaking code's.
void split_page(int16_t system)
{
    if (nodes_at_system(system, 1))
        return;
    for (int v = 0; v < voice_count; ++v) {
        Node n = system_nodes[v];
        if (!n || voice_inactive(v) || xendpage(n) || xendpiece(n))
            continue;
        modifyvc_with_undo(n);
        set_xendpage(n, 1);
    }
    ++page_count;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, current_context);
}

// No breaks are computed: the context keeps the systems it has.
int16_t systems(Node, int16_t) { return 1; }

// Only the ENDSYST itself, in the current context, at the start of the run
// of nodes before the note.
void insert_endsyst_on_voice(Node node, int16_t page_start)
{
    if (!node)
        return;
    Node place = back(node);
    while (place && back(place) && kind(place) != ENDSYST && kind(place) != NOTE && kind(place) != NTDATA &&
           kind(place) != CDDATA2)
        place = back(place);
    Node e = newOrlan(ENDSYST, current_context);
    set_xendpage(e, uint32_t(page_start != 0));
    insertvc_with_undo(e, place);
}

// Nothing is highlighted.
void highlight_voice(int16_t, int16_t) {}
int16_t group_highlight_note(Node) { return 0; }
int16_t group_unhighlight_note(Node) { return 0; }

// No annotation is found to draw exactly like the element it replaces
// until hit-testing compares them.
int16_t GE_matches_Orlan(Node, Node) { return 0; }

// Until elements are hit-tested, a note's box is a square of a staff space
// around its head's screen position, and no accidental has a box.
void OrlanRect(Node note, Rect *rect)
{
    Node d = ntdata_of(note);
    if (!d) {
        *rect = {0, 0, 0, 0};
        return;
    }
    int32_t h = page_px(xscrhdx(d)), v = page_py(xscrhdy(d));
    int32_t half = std::max<int32_t>(conv(xstsize(d) ? xstsize(d) / 8 : 20), 2);
    *rect = {h - half, v - half, h + 3 * half, v + half};
}

void accidental_rect(Node, Rect *rect) { *rect = {0, 0, 0, 0}; }

// The slur and tie buffers are not dumped yet.
void dump_slur_buffer() {}
void dump_tie_buffer() {}
