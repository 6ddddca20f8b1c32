// Stand-ins for engine services whose code is not built yet: note
// highlighting and the measuring of annotation text.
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

// Nothing is highlighted.
void highlight_voice(int16_t, int16_t) {}
int16_t group_highlight_note(Node) { return 0; }
int16_t group_unhighlight_note(Node) { return 0; }

// Texts take no width and end with no hyphen until annotation text is
// measured.
void text_width(Node, Node, int16_t *width, int16_t *ascent, int16_t *descent, int16_t *hyphen_width,
                int16_t *ends_with_hyphen, int16_t *begins_with_underscore, int16_t *ends_with_underscore)
{
    *width = *ascent = *descent = *hyphen_width = 0;
    *ends_with_hyphen = *begins_with_underscore = *ends_with_underscore = 0;
}
