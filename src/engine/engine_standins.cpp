// Weak stand-ins for the services of engine_services.h; the libraries that
// own them replace these as soon as they define them.
#include "documents/document_services.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/plot_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/undo.h"
#include "model/view_state.h"

__attribute__((weak)) int16_t node_color(Node) { return 0; }
__attribute__((weak)) void set_cursor(int16_t) {}
__attribute__((weak)) void empty_marked_rect() { marked_rect = Rect{0, 0, 0, 0}; }

// Only the page break itself: the duplicates at each page and the layout
// nodes after the break are the breaking code's.
__attribute__((weak)) void split_page(int16_t system)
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
