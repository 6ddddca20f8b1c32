// Stand-ins for engine services whose code is not built yet: the slur and
// tie dumps.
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

// The slur and tie buffers are not dumped yet.
void dump_slur_buffer() {}
void dump_tie_buffer() {}
