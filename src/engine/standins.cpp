// Stand-ins for engine services whose code is not built yet: the system and
// page breaking, note highlighting and the measuring of annotation text.
// Each does the least its callers rely on. The code that builds one deletes
// its stand-in here; a real definition beside a stand-in fails the link.
#include <algorithm>

#include "engine/chain_walk.h"
#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "engine/column_room.h"
#include "engine/system_drawing.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/staff_chains.h"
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

// Nothing is highlighted.
void highlight_voice(int16_t, int16_t) {}
int16_t group_highlight_note(Node) { return 0; }
int16_t group_unhighlight_note(Node) { return 0; }
void dim_note(Node, int16_t) {}

// Texts take no width and end with no hyphen until annotation text is
// measured.
void text_width(Node, Node, int16_t *width, int16_t *ascent, int16_t *descent, int16_t *hyphen_width,
                int16_t *ends_with_hyphen, int16_t *begins_with_underscore, int16_t *ends_with_underscore)
{
    *width = *ascent = *descent = *hyphen_width = 0;
    *ends_with_hyphen = *begins_with_underscore = *ends_with_underscore = 0;
}
