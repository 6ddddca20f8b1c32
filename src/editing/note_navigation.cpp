// Moving the insertion point by command: to a measure, to the next or
// previous note, to the next or previous voice. Navigation stays on the
// shown page.
#include "editing/nearest.h"
#include "editing/selection.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/shell_services.h"

namespace {

bool voice_on_page(int v)
{
    return v >= 0 && v < voice_count && !voice_inactive(v) && page_start[v];
}

bool ends_page(Node n)
{
    return kind(n) == ENDSYST && xendpage(n);
}

// The first (placed) note of voice v on the shown page.
Node first_note_in_voice(int v, int16_t placed_only)
{
    for (Node n = next(page_start[v]); n && !ends_page(n); n = next(n))
        if (kind(n) == NOTE && (!placed_only || is_placed_note(n)))
            return n;
    return NIL;
}

// Floor modulo: a negative voice still names a voice.
int wrap_voice(int v)
{
    return ((v % voice_count) + voice_count) % voice_count;
}

void clear_insertion_point()
{
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;
    note_entry_mode = 0;
}

} // namespace

Node first_note_of_voices(int16_t voice, int16_t step, int16_t placed_only)
{
    if (voice_count <= 0)
        return NIL;
    const int start = voice == NO_VOICE ? 0 : wrap_voice(voice);
    int v = start;
    do {
        if (voice_on_page(v)) {
            if (Node n = first_note_in_voice(v, placed_only)) {
                if (v != selected_voice) {
                    set_selected_voice(int16_t(v));
                    display_win_title(1, nullptr);
                }
                return n;
            }
        }
        v = wrap_voice(v + step);
    } while (v != start);
    set_selected_voice(NO_VOICE);
    display_win_title(1, nullptr);
    return NIL;
}

void goto_measure(int16_t measure)
{
    clear_insertion_point();
    if (measure != -1) {
        for (int v = 0; v < voice_count; ++v) {
            if (voice_inactive(v))
                continue;
            Node n = find_bar_node(measure, int16_t(v));
            if (!n || kind(n) != NOTE)
                continue; // past the last bar: this voice gives no note
            if (is_placed_note(n)) {
                set_selected_note(n, 1);
                return;
            }
            if (!xrest(n))
                continue;
            // A rest combined across bar lines is placed only at its first
            // measure.
            Node r = n;
            do
                r = findprev_until(NOTE, r, ENDSYST, 0);
            while (r && xrest(r) && !is_placed_note(r));
            if (r && xrest(r) && is_placed_note(r) && xscrrestchar(ntdata_of(r)) == 2) {
                set_selected_note(r, 1);
                return;
            }
        }
    }
    if (Node n = first_note_of_voices(selected_voice, 1, 1))
        set_selected_note(n, 1);
}

// The note after (dir 1) or before (dir -1) the insertion point, unless the
// page edge or a PRINT that stops the voice's printing comes first.
static Node neighbour_note(int dir)
{
    for (Node n = dir > 0 ? next(insertion_point) : back(insertion_point); n; n = dir > 0 ? next(n) : back(n)) {
        int k = kind(n);
        if (k == PRINT && xsstaff(n) == -1)
            return NIL;
        if (k == ENDSYST && (xendpage(n) || xstartpiece(n) || xendpiece(n)))
            return NIL;
        if (k == NOTE)
            return n;
    }
    return NIL;
}

static int16_t move_to_neighbour(int dir)
{
    if (!insertion_point)
        return 0;
    Node n = neighbour_note(dir);
    if (!n)
        return 0;
    set_selected_note(n, 1);
    return 1;
}

int16_t next_note() { return move_to_neighbour(1); }
int16_t previous_note() { return move_to_neighbour(-1); }

void next_voice(int16_t dir)
{
    if (voice_count <= 0)
        return;
    Node ip = insertion_point;
    if (ip) {
        nodes_at_system(system_number(ip, 1), 1);
        nodes_at_time(find_time_in_system(ip), 1, 1);
    }
    const int from = selected_voice == NO_VOICE ? 0 : selected_voice;
    int v = selected_voice == NO_VOICE ? 0 : wrap_voice(from + dir);
    Node taken = NIL;
    for (int tries = 0; tries < voice_count; ++tries, v = wrap_voice(v + dir)) {
        if (selected_voice != NO_VOICE && v == selected_voice)
            return; // came round to the selected voice: nothing changes
        if (!voice_on_page(v))
            continue;
        if (ip) {
            Node at = time_nodes[v];
            Node print = at ? findprev_until(PRINT, at, 0, 0) : NIL;
            if (!print || xsstaff(print) == -1)
                continue;
            taken = at;
            if (kind(at) == ENDSYST) {
                taken = findprev_until(NOTE, at, ENDSYST, 0);
                if (!taken)
                    taken = first_note_in_voice(v, 0);
            }
        } else {
            taken = first_note_in_voice(v, 0);
        }
        if (taken)
            break;
    }
    if (!taken)
        return;
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = taken;
    int16_t old = selected_voice;
    set_selected_voice(int16_t(v));
    if (voice_highlighting)
        highlight_voice(old, selected_voice);
    display_win_title(1, nullptr);
    start_flashing(taken);
}

int16_t set_dont_combine_rest(Node node)
{
    if (kind(node) != NOTE || !xrest(node) || xseparate(node) == xseparate(template_note))
        return 1;
    modifyvc_with_undo(node);
    set_xseparate(node, xseparate(template_note));
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return 1;
}
