// Deleting a voice and renumbering the voices above it.
#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "model/voice_edits.h"
#include "shell/shell_services.h"

namespace {

// Drops the voice's entries and moves higher voices down one; the flag
// bits of each entry stay with it.
void renumber_group(VOICE_GROUP *group, int voice)
{
    int kept = 0;
    for (int i = 0; i < group->count && i < MAX_VOICES; ++i) {
        uint8_t e = group->entry[i];
        int v = group_entry_voice(e);
        if (v == voice)
            continue;
        group->entry[kept++] = v > voice ? uint8_t(e - 4) : e;
    }
    group->count = int8_t(kept);
}

// Drops the voice from one window's per-voice tables.
void shift_view_tables(Node *pages, Node *chains, int voice)
{
    for (int v = voice; v + 1 < voice_count; ++v) {
        pages[v] = pages[v + 1];
        chains[v] = chains[v + 1];
    }
    pages[voice_count - 1] = chains[voice_count - 1] = NIL;
}

bool printed_on_staff(Node head)
{
    for (Node p = head; p; p = next(p))
        if (kind(p) == PRINT && xsstaff(p) != -1)
            return true;
    return false;
}

} // namespace

int16_t delete_voice(int16_t voice, int16_t *had_staff)
{
    if (voice < 0 || voice >= voice_count || voice >= MAX_VOICES) {
        report_error(4, "delete_voice: there is no voice %hd.", voice);
        return 0;
    }
    forget_undo(1);
    // The note that blinks is stopped, whichever it is: a caller that
    // moved the insertion point itself leaves the blink on the note before.
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    end_group_select(1);
    set_selected_voice(NO_VOICE);

    Node head = piece_start[voice];
    const std::string part = voice_part_name(voice);
    for (int v = voice; v + 1 < voice_count; ++v)
        piece_start[v] = piece_start[v + 1];
    // Every window on the piece indexes its tables by voice number; one
    // left unshifted would show its page from the wrong voices.
    shift_view_tables(page_start, param_chain, voice);
    for (int i = 0; view_array && i < MAX_VIEWS; ++i) {
        ViewSlot &slot = view_array[i];
        if (i != current_view_index && slot.piece && slot.view && same_file(slot.piece->document_spec, document_spec))
            shift_view_tables(slot.view->page_start, slot.view->param_chain, voice);
    }
    --voice_count;
    piece_start[voice_count] = NIL;

    for (VOICE_GROUP *g = voice_groups; g; g = g->next)
        renumber_group(g, voice);
    if (had_staff)
        *had_staff = printed_on_staff(head) ? 1 : 0;
    removevc_list(head, NIL);
    // The part's other voices close up behind it: one that lost its first
    // voice would be missing from every list of parts.
    number_part_voices(part);
    return 1;
}
