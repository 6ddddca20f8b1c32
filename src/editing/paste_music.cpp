// Edit > Paste of music: the notes of the paste list enter at the insertion
// point one at a time through replace_notes, each with the nodes that stood
// before it when it was copied; a list of several voices goes to the voices
// at the insertion point's time, one list each.
#include <array>
#include <cstring>

#include "editing/editing_services.h"
#include "editing/make_rest.h"
#include "editing/note_updates.h"
#include "editing/paste.h"
#include "editing/signatures.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

// The PRINT fields after the staff number that a staff paste leaves as the
// destination staff had them: direction, lines, hand and the staff type.
constexpr int PRINT_LAYOUT_BYTE = 4, PRINT_LAYOUT_BYTES = 8;

// Removes, with undo, the nodes that pred accepts in the run before note.
template <class Pred> void remove_before(Node note, Pred pred)
{
    for (Node n = back(note); n && !is_note(n) && kind(n) != ENDSYST;) {
        Node before = back(n);
        if (pred(n))
            removevc_with_undo(n);
        n = before;
    }
}

// Every voice's chord drag at note's time goes: the pasted ones take over.
void remove_zones_at_time_of(Node note)
{
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 0, 0);
    std::array<Node, MAX_VOICES> at{};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        at[size_t(v)] = voice_inactive(v) ? NIL : time_nodes[v];
    for (Node n : at)
        if (n)
            remove_before(voice_chord_first(n), [](Node m) { return kind(m) == ZONE; });
}

// A node that stood before a copied note, for the pasted note. A copied
// annotation is no duplicate of another where it lands: like a plain copy
// of the annotation clipboard it carries no duplication flag, so clearing
// or remaking duplicates later never takes it away.
Node pasted_copy(Node node)
{
    Node copy = copyOrlan(node);
    if (!copy)
        return NIL;
    if (raw_kind(copy) == TPARAM) {
        set_xeachsys(copy, 0);
        set_xeachpage(copy, 0);
        set_xeverypart(copy, 0);
    } else if (raw_kind(copy) == LINE) {
        set_xline_eachsys(copy, 0);
        set_xline_eachpage(copy, 0);
        set_xline_everypart(copy, 0);
    }
    return copy;
}

void set_volume_from_dynamics(Node note)
{
    if (dynamics_do_not_affect_volume())
        return;
    const int16_t volume = dynamic_volume_before(note);
    if (xvolume(note) == uint32_t(volume) && !xmodvol(note))
        return;
    modifyvc_with_undo(note);
    set_xvolume(note, uint32_t(volume));
    set_xmodvol(note, 0);
}

// Pastes the voice list that starts with the KEYSIG header at the insertion
// point. Returns the COPY node that ends it (NIL at the end of the paste
// list); *stopped is set when a question was cancelled or a note refused.
Node paste_voice_list(Node header, bool single, bool *stopped)
{
    *stopped = false;
    Node in_force = find_object(KEYSIG, insertion_point);
    Node key_now = in_force ? copyOrlan(in_force) : newOrlan(KEYSIG, 0);
    int16_t transpose = TRANSPOSE_NONE;
    if (key_differs(key_now, header)) {
        const int16_t answer =
            yesnocan_alert("The notes were copied from a different key signature.  Do you want to transpose them?");
        if (answer == CANCEL_ANSWER)
            *stopped = true;
        else if (answer == YES_ANSWER)
            transpose = TRANSPOSE_NEAREST;
    } else if (transposition_differs(key_now, header) &&
               !really_alert("The copied notes had a different concert pitch set by the Key Signature option -- do "
                             "you want to paste anyway?",
                             0)) {
        *stopped = true;
    }
    if (*stopped) {
        destroyOrlan(key_now);
        return NIL;
    }
    uint8_t layout[PRINT_LAYOUT_BYTES] = {};
    Node print_here = findprev_until(PRINT, insertion_point, 0, 0);
    if (print_here)
        std::memcpy(layout, rec(print_here) + PRINT_LAYOUT_BYTE, PRINT_LAYOUT_BYTES);
    // The last chord end before the insertion point stays whatever the paste
    // replaces; the first pasted note follows it.
    Node chord_end = back(voice_chord_first(insertion_point));
    while (chord_end && !is_note(chord_end) && kind(chord_end) != ENDSYST)
        chord_end = back(chord_end);

    const bool prints = copy_settings.staff_copy || copy_settings.all_staves;
    Node run = single ? next(next(header)) : next(header); // nodes that go before the next note
    Node end = NIL;
    bool add = false, first = true;
    for (Node n = run; n; n = next(n)) {
        if (kind(n) == COPY) {
            end = n;
            break;
        }
        if (kind(n) != NOTE)
            continue;
        Node key_here = findfirst(KEYSIG, voice_chord_first(insertion_point), ENDSYST);
        if (key_here && (key_differs(key_here, key_now) || transposition_differs(key_here, key_now))) {
            report_error(2, "You cannot Paste Music over key changes!");
            *stopped = true;
            break;
        }
        Node copy = copyOrlan(n);
        set_xendvcd(copy, 1);
        if (!replace_notes(copy, copy, add, 0, 1, 1)) {
            *stopped = true;
            break;
        }
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
        add = !xendvcd(n);
        if (add)
            insertion_point = copy; // the next list note joins this chord
        unary_node(UNARY_DELETE, copy);
        const bool annos = copy_settings.annotations && !(copy_settings.all_but_first && first);
        if (annos)
            remove_before(copy, [](Node m) { return is_copied_annotation(m) || kind(m) == PDATA; });
        if (copy_settings.chord_drags)
            remove_zones_at_time_of(copy);
        if (prints)
            remove_before(copy, [](Node m) { return kind(m) == PRINT; });
        // The note's dependent nodes, chord drags and staff changes always
        // come along; its annotations when they were asked for.
        for (Node b = run; b != n; b = next(b))
            if (annos || !is_copied_annotation(b))
                if (Node c = pasted_copy(b))
                    insertvc_with_undo(c, back(copy));
        respell_for_key_change(copy, header, key_now, transpose, copy_settings.annotations, 102);
        if (copy_settings.staff_copy && print_here)
            if (Node p = findfirst(PRINT, copy, ENDSYST)) {
                modifyvc_with_undo(p);
                std::memcpy(rec(p) + PRINT_LAYOUT_BYTE, layout, PRINT_LAYOUT_BYTES);
            }
        set_volume_from_dynamics(copy);
        first = false;
        run = next(n);
    }
    destroyOrlan(key_now);
    if (chord_end)
        advance_insertion_point(chord_end, 1);
    return end;
}

} // namespace

void paste_music()
{
    if (paste_type != MUSIC_PASTE || !paste_list || !insertion_point)
        return;
    const int16_t voices = paste_count > 1 ? paste_count : 1;
    const bool boundary = at_timing_boundary(insertion_point);
    if (voices >= 2 && !boundary) {
        report_error(2, "You cannot paste here because all voices are not at a timing boundary.");
        return;
    }
    std::array<Node, MAX_VOICES> at{};
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        at[size_t(v)] = voice_inactive(v) ? NIL : time_nodes[v];
    if (copy_settings.staff_copy) {
        const int16_t staff = find_sstaff(insertion_point);
        int16_t found = 0;
        for (Node &n : at) {
            if (n && find_sstaff(n) == staff)
                ++found;
            else
                n = NIL;
        }
        if (found < voices) {
            report_error(2,
                         "You are trying to paste something with %d voices, but this staff has only %d voices here.  "
                         "Use the Parts and Voices menu option to start more voices.",
                         int(voices), int(found));
            return;
        }
        // -1 (not printed) reads as 65535 in the staff word and stays.
        for (Node p = paste_list; p; p = next(p))
            if (kind(p) == PRINT && uint16_t(xsstaff(p)) < 65535)
                set_xsstaff(p, staff);
    }
    bool stopped = false;
    if (voices == 1) {
        paste_voice_list(paste_list, true, &stopped);
        return;
    }
    Node list = paste_list;
    for (Node n : at) {
        if (!n || !list)
            continue;
        set_selected_note(n, 0);
        Node end = paste_voice_list(list, false, &stopped);
        if (stopped)
            break;
        list = end ? next(end) : NIL;
    }
}
