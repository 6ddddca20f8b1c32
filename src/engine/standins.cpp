// Stand-ins for engine services whose code is not built yet: the system and
// page breaking and note highlighting. Each does the least its
// callers rely on. The code that builds one deletes its stand-in here; a
// real definition beside a stand-in fails the link.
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

// No lyric has an extent until the special spacing measures lyrics.
void lyrlth(Node, int16_t, int16_t, int16_t *left, int16_t *right)
{
    *left = 30000;
    *right = -30000;
}

namespace {

// The chain head of a system staff layer stands for "nothing placed yet".
bool is_chain_head(Node note)
{
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            if (staff_data[p].ppnt[i] == note)
                return true;
    return false;
}

Node handled_cursor[MAX_STAVES][CHAIN_LAYERS];

} // namespace

// Until the special spacing measures the items between columns (clefs,
// signatures, bar lines), they take no room; but every chord keeps its least
// distance from the chord before it, and the first column stands clear of
// the system start, else the justification maps notes left of the staff.
int16_t specspace(int16_t x[MAX_STAVES][CHAIN_LAYERS], int32_t wc, int16_t code, int16_t, int16_t sametime)
{
    int32_t extra = 0;
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i) {
            Node c = staff_data[p].pcur[i];
            if (!c)
                continue;
            Node next_note = chain_next(c);
            bool head = c == staff_data[p].ppnt[i];
            if (code != COLUMN_END) {
                if (!next_note || staff_data[p].spcnext[i] > wc + 50)
                    continue;
                if (sametime && handled_cursor[p][i] == c)
                    continue;
                handled_cursor[p][i] = c;
            } else if (head) {
                continue; // an empty layer needs no room at the end
            }
            int32_t right = findmaxx(c), shift = int32_t(curxloc) - x[p][i], need;
            if (head) {
                need = right + shift + xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, next_note, nullptr);
            } else {
                int32_t origin = xorigin(cddatptr(c));
                int32_t gap = xval_int(xgrace(c) ? PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD
                                                 : PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT,
                                       c, nullptr);
                need = std::max(right - origin + shift + gap, int32_t(curxloc) - origin);
            }
            int16_t need16 = int16_t(std::clamp(need, int32_t(-32768), int32_t(32767)));
            if (code != COLUMN_END) {
                if (Node cd2 = chord_cd2(next_note))
                    set_xmindist(cd2, need16);
            } else if (i == 0) {
                staff_data[p].spcx = need16;
            }
            int32_t room = head ? need : need - (int32_t(curxloc) - int32_t(xorigin(cddatptr(c))));
            extra = std::max(extra, room);
        }
    return int16_t(std::clamp(extra, int32_t(0), int32_t(32767)));
}

// A chord reaches one note head past its origin; nothing placed yet reaches
// the system's left x.
int16_t findmaxx(Node last)
{
    if (is_chain_head(last))
        return system_left_x(first_pstaff);
    Node cd = cddatptr(last);
    return cd ? int16_t(xorigin(cd) + hdw(last, false)) : int16_t(0);
}

// No clefs, signatures or bar lines are placed yet, so none are drawn.
void specplot(int32_t, int16_t, int16_t, int16_t) {}
