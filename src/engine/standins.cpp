// Stand-ins for engine services whose code is not built yet: note
// highlighting and hit-testing.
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

// Nothing is highlighted.
void highlight_voice(int16_t, int16_t) {}
int16_t group_highlight_note(Node) { return 0; }
int16_t group_unhighlight_note(Node) { return 0; }
void dim_note(Node, int16_t) {}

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
