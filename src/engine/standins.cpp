// Stand-ins for engine services whose code is not built yet: the system and
// page breaking and note highlighting. Each does the least its
// callers rely on. The code that builds one deletes its stand-in here; a
// real definition beside a stand-in fails the link.
#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "engine/special_spacing.h"
#include "engine/system_drawing.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/staff_chains.h"
#include "model/undo.h"
#include "model/view_state.h"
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

// No lyric has an extent until the special spacing measures lyrics.
void lyrlth(Node, int16_t, int16_t, int16_t *left, int16_t *right)
{
    *left = 30000;
    *right = -30000;
}

// Until the special spacing measures the items between columns, they take
// no room: xmindist and spcx stay 0.
int16_t specspace(int16_t[MAX_STAVES][CHAIN_LAYERS], int32_t, int16_t, int16_t, int16_t) { return 0; }
// A chord reaches one note head past its origin.
int16_t findmaxx(Node last)
{
    Node cd = cddatptr(last);
    return cd ? int16_t(xorigin(cd) + hdw(last, false)) : int16_t(0);
}

// No clefs, signatures or bar lines are placed yet, so none are drawn.
void specplot(int32_t, int16_t, int16_t, int16_t) {}
