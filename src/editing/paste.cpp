// The music clipboard: the paste list of copied nodes, what it holds, and
// the helpers the copy and paste commands share.
#include "editing/paste.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "toolbox/scrap.h"

int16_t paste_type = NO_PASTE;
Node paste_list;
int16_t paste_count = 0;
CopySettings copy_settings;

namespace {

// The last node of the paste list, so that appending is not a walk.
Node paste_tail;

} // namespace

void clear_music_clipboard(int16_t keep)
{
    // The system clipboard counts as empty unless it holds our picture.
    const bool ours = ScrapHoldsOurPicture();
    if (keep && !ours)
        return;
    destroy_Orlan_list(paste_list);
    paste_list = paste_tail = NIL;
    paste_type = NO_PASTE;
    paste_count = 0;
    // Only our own picture goes: what another program copied stays.
    if (!keep && ours)
        ZeroScrap();
}

void paste_append(Node node)
{
    if (!paste_list || !paste_tail) {
        paste_list = paste_tail = node;
        while (next(paste_tail))
            paste_tail = next(paste_tail);
        return;
    }
    set_next(paste_tail, node);
    set_back(node, paste_tail);
    paste_tail = node;
}

void paste_append_voice_header(Node note)
{
    Node key = find_object(KEYSIG, note);
    paste_append(key ? copyOrlan(key) : newOrlan(KEYSIG, 0));
    if (Node print = findprev_until(PRINT, note, 0, 0))
        paste_append(copyOrlan(print));
    else
        paste_append(newOrlan(PRINT, 0));
}

void paste_truncate_after(Node node)
{
    if (!node)
        return;
    if (Node rest = next(node)) {
        set_next(node, NIL);
        set_back(rest, NIL);
        destroy_Orlan_list(rest);
    }
    paste_tail = node;
}

bool is_copied_annotation(Node node)
{
    int k = kind(node);
    return k == TPARAM || k == TEXT || k == LINE;
}

bool key_differs(Node a, Node b) { return xkey(a) != xkey(b); }

bool transposition_differs(Node a, Node b) { return xtoplay(a) != xtoplay(b); }

bool at_timing_boundary(Node note)
{
    nodes_at_system(system_number(note, 0), 0);
    return nodes_at_time(find_time_in_system(note), 0, 0) == 0;
}
