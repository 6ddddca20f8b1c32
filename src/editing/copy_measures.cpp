// Edit > Copy Measures: a number of measures of the selected voice, of every
// voice on its staff, or of every staff, from the insertion point on, go to
// the paste list, with or without their annotations and the chord drags at
// bar lines.
#include <array>

#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "editing/paste.h"
#include "model/chords.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "params/symbol_metrics.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

namespace {

// The first ZONE at note's time in any active voice.
Node zone_at_time_of(Node note)
{
    // Both searches fill the shared time_nodes, so a caller stepping through that array has to
    // save its entries before coming here.
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 0, 0);
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node at = time_nodes[v];
        if (!at || voice_inactive(v))
            continue;
        // The walk goes left from the chord's first note and gives up at the previous note or
        // system end, so only a ZONE standing directly before that chord counts. Voices are tried
        // in index order and the first hit wins.
        for (Node n = back(voice_chord_first(at)); n && !is_note(n) && kind(n) != ENDSYST; n = back(n))
            if (kind(n) == ZONE)
                return n;
    }
    return NIL;
}

// A chord drag pinned at the bar line that starts note's measure, as a
// ZONE to go before the note's copy; NIL when there is none, when the note
// does not start a measure, or when the line has no width.
Node chord_drag_copy(Node note)
{
    // Only the first node of a chord passes, so a chord of several notes gets at most one ZONE.
    if (voice_chord_first(note) != note || find_time_in_bar(note) != 0)
        return NIL;
    Node bar = NIL;
    for (Node n = back(note); n && !is_note(n); n = back(n)) {
        if (kind(n) == BAR) {
            bar = n;
            break;
        }
        if (kind(n) == ENDSYST)
            return NIL; // the start of a system, not a bar line
    }
    if (!bar)
        return NIL;
    Node zone = zone_at_time_of(note);
    if (!zone)
        return NIL;
    const int16_t staff = find_pstaff(note, 0);
    const int32_t left = system_left_x(staff), width = system_right_x(staff) - left;
    // A line without width has no place to pin the bar line at.
    if (width <= 0)
        return NIL;
    Node copy = copyOrlan(zone);
    set_xzone_bar(copy, 1);
    // The place is stored in thousandths of the staff line's width, so it doesn't depend on the
    // line's length. With left 100, width 500 and the bar at 345, (345 + 5 - 100) * 1000 / 500
    // gives 500, the middle of the line. The product is formed in 64 bits so that it cannot
    // overflow before the division.
    set_xzone_xpermil(copy, int16_t((int64_t(xbarx(bar)) + 5 - left) * 1000 / width));
    return copy;
}

// A BAR comes before the next note.
bool bar_follows(Node n)
{
    for (Node m = next(n); m; m = next(m)) {
        if (kind(m) == BAR)
            return true;
        if (is_note(m) || kind(m) == ENDSYST)
            return false;
    }
    return false;
}

} // namespace

// Appends one voice to the paste list and returns 1, or returns 0 at a key change. On 0 the header
// and the notes gathered so far are still in the list, and the caller has to cut them off.
int16_t copy_voice_measures(Node note, int16_t count)
{
    paste_type = MUSIC_PASTE;
    paste_append_voice_header(note);
    // Has to be read before anything else is appended, while the header is still the tail of the
    // list. Each key met later is compared with this one.
    Node first_key = back(last_of_run(paste_list)); // the header's KEYSIG
    // Backs up over the nodes between the previous note, bar or system end and the first chord, so
    // that annotations and key signatures standing before that chord are seen by the loop too.
    Node start = back(voice_chord_first(note));
    while (start && !is_note(start) && kind(start) != ENDSYST && kind(start) != BAR)
        start = back(start);
    const bool prints = copy_settings.staff_copy || copy_settings.all_staves;
    int16_t bars = 0;
    Node last_copied = NIL;
    for (Node n = start ? next(start) : note; n; n = next(n)) {
        const int k = kind(n);
        // Bars are counted only once a note was copied, so a bar ahead of the first note is free.
        // A start in mid-measure counts as a full measure: with count 2, the first bar met makes
        // bars 1 and the second ends the copy.
        if (k == BAR && last_copied && ++bars >= count)
            break;
        // Running out of piece is no failure: the measures found so far are kept, even if fewer
        // than count.
        if (k == ENDSYST && xendpiece(n))
            break;
        // A new key is let through in the last wanted measure when a bar comes before the next
        // note, since no copied note falls under it. With count 2 that is a KEYSIG met while bars
        // is 1, just ahead of the closing bar.
        if (k == KEYSIG && (key_differs(n, first_key) || transposition_differs(n, first_key)) &&
            !(bars == count - 1 && bar_follows(n))) {
            report_error(2, "You cannot Copy Music over key changes!");
            return 0;
        }
        if (copy_settings.annotations && is_copied_annotation(n))
            paste_append(copyOrlan(n));
        else if (k == PRINT && prints && last_copied)
            paste_append(copyOrlan(n));
        else if (k == NOTE) {
            // Appended ahead of the note, because the ZONE has to precede the copy it belongs to.
            if (copy_settings.chord_drags)
                if (Node zone = chord_drag_copy(n))
                    paste_append(zone);
            unary_node(UNARY_COPY, n);
            Node copy = copyOrlan(n);
            set_xselected(copy, 0);
            paste_append(copy);
            last_copied = copy;
        }
    }
    // Whatever was gathered after the last note, such as a PRINT or an annotation before the
    // closing bar, has no copied note to follow it and is dropped.
    paste_truncate_after(last_copied);
    return 1;
}

// Returns 1 when at least one voice was copied, else 0 with an empty paste list. The old contents
// go first, even when there is no insertion point.
int16_t copy_measures(int16_t count, int16_t how, int16_t annos, int16_t chord_drags)
{
    clear_music_clipboard(0);
    if (!insertion_point)
        return 0;
    // Starts from defaults so that no choice of an earlier copy lingers. "All but first" sets both
    // annotations and all_but_first.
    copy_settings = CopySettings{};
    copy_settings.annotations = annos != ANNOS_NONE;
    copy_settings.all_but_first = annos == ANNOS_ALL_BUT_FIRST;
    copy_settings.staff_copy = how == COPY_STAFF;
    copy_settings.all_staves = how == COPY_ALL_STAVES;
    copy_settings.chord_drags = chord_drags ? 1 : 0;
    if (how == COPY_VOICE) {
        paste_count = 1;
        if (copy_voice_measures(insertion_point, count))
            return 1;
        clear_music_clipboard(0);
        return 0;
    }
    nodes_at_system(system_number(insertion_point, 0), 0);
    nodes_at_time(find_time_in_system(insertion_point), 0, 0);
    // The copies below search the voices again: take every voice's node first.
    std::array<Node, MAX_VOICES> at{};
    // With chord drags on, zone_at_time_of refills time_nodes during each voice's copy, so reading
    // the array inside the next loop would give nodes of another time.
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        at[size_t(v)] = voice_inactive(v) ? NIL : time_nodes[v];
    const int16_t staff = find_sstaff(insertion_point);
    int16_t kept = 0;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node node = at[size_t(v)];
        if (!node || (how == COPY_STAFF && find_sstaff(node) != staff))
            continue;
        // Marks the tail before the separator and the voice are added, so a failed voice can be
        // removed together with its COPY node. NIL means nothing came before.
        Node before = paste_list ? last_of_run(paste_list) : NIL;
        // COPY nodes stand only between voices: three voices give two of them.
        if (kept)
            paste_append(newOrlan(COPY, 0));
        if (!copy_voice_measures(node, count)) {
            // What was gathered before this voice stays.
            if (before)
                paste_truncate_after(before);
            // The remaining voices are skipped as well. If the third voice fails, the first two
            // stay, paste_count is 2 and the result is still 1.
            break;
        }
        ++kept;
    }
    paste_count = kept;
    if (!kept) {
        clear_music_clipboard(0);
        return 0;
    }
    return 1;
}

// --- the dialog ---

namespace {

// The radio items of each group must stay consecutive and in this order: the helpers loop over the
// ranges, and the item's offset in its group is handed to copy_measures.
enum : int16_t {
    CM_OK = 1, CM_CANCEL = 2, CM_PROMPT = 3, CM_COUNT = 4,
    CM_VOICE = 5, CM_STAFF = 6, CM_ALL_STAVES = 7,
    CM_ANNOS_LABEL = 8, CM_ANNOS_ALL = 9, CM_ANNOS_BUT_FIRST = 10, CM_ANNOS_NONE = 11,
    CM_CHORD_DRAGS = 12,
};
constexpr int16_t COPY_MEASURES_DIALOG = 23190;

using K = ItemKind;
constexpr DialogItemTemplate copy_measures_items[] = {
    {CM_PROMPT, K::static_text, {14, 12, 200, 20}, "Copy How Many Measures?", item_plain},
    {CM_COUNT, K::edit_text, {220, 10, 60, 24}, "", item_plain},
    {CM_VOICE, K::radio_button, {14, 44, 270, 22}, "Selected Voice Only", item_plain},
    {CM_STAFF, K::radio_button, {14, 68, 270, 22}, "All Voices on Staff", item_plain},
    {CM_ALL_STAVES, K::radio_button, {14, 92, 270, 22}, "All Staves", item_plain},
    {CM_ANNOS_LABEL, K::static_text, {14, 124, 300, 40}, "Copy Annotations, MIDI Messages,\nand Parameter Changes:",
     item_multi_line},
    {CM_ANNOS_ALL, K::radio_button, {14, 168, 270, 22}, "For All of the Notes", item_plain},
    {CM_ANNOS_BUT_FIRST, K::radio_button, {14, 192, 270, 22}, "For All but First Note", item_plain},
    {CM_ANNOS_NONE, K::radio_button, {14, 216, 270, 22}, "For None of the Notes", item_plain},
    {CM_CHORD_DRAGS, K::check_box, {14, 248, 300, 22}, "Also copy Chord Drags at Bar Lines", item_plain},
    {CM_OK, K::push_button, {236, 284, 80, 26}, "OK", item_plain},
    {CM_CANCEL, K::push_button, {146, 284, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate copy_measures_dialogs[] = {
    {COPY_MEASURES_DIALOG, "Copy Measures", 330, 322, CM_OK, CM_CANCEL, copy_measures_items},
};

// The radio choices the dialog opens with next time.
int16_t remembered_voice_item = CM_VOICE;
int16_t remembered_annos_item = CM_ANNOS_ALL;

ControlHandle control(DialogPtr dialog, int16_t item)
{
    return reinterpret_cast<ControlHandle>(get_item_handle(dialog, item));
}

void choose_radio(DialogPtr dialog, int16_t first, int16_t last, int16_t chosen)
{
    for (int16_t i = first; i <= last; ++i)
        SetCtlValue(control(dialog, i), i == chosen ? 1 : 0);
}

// Falls back to the first item when none is on, so the offset computed from it stays valid.
int16_t chosen_radio(DialogPtr dialog, int16_t first, int16_t last)
{
    for (int16_t i = first; i <= last; ++i)
        if (GetCtlValue(control(dialog, i)))
            return i;
    return first;
}

} // namespace

void copy_measures_dialog()
{
    if (!insertion_point)
        return;
    add_dialog_templates(copy_measures_dialogs);
    // Every voice can be copied together only from a time all voices share.
    const bool boundary = at_timing_boundary(insertion_point);
    DialogPtr dialog = GetNewDialog(COPY_MEASURES_DIALOG, nullptr, nullptr);
    if (!dialog)
        return;
    set_long_item(dialog, CM_COUNT, 1);
    // Away from a shared time the dialog shows the selected voice, whatever was remembered.
    choose_radio(dialog, CM_VOICE, CM_ALL_STAVES, boundary ? remembered_voice_item : int16_t(CM_VOICE));
    if (!boundary) {
        enable_item(dialog, CM_STAFF, false);
        enable_item(dialog, CM_ALL_STAVES, false);
    }
    choose_radio(dialog, CM_ANNOS_ALL, CM_ANNOS_NONE, remembered_annos_item);
    SetCtlValue(control(dialog, CM_CHORD_DRAGS), 0);
    SelIText(dialog, CM_COUNT, 0, 32767);
    DrawDialog(dialog);
    int32_t count = 0;
    bool ok = false;
    for (bool done = false; !done;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case CM_OK: {
            bool valid = false;
            // An invalid number leaves the dialog open. The upper limit of 500 also keeps the
            // later cast to int16_t lossless.
            count = get_long_item(dialog, CM_COUNT, "number", 1, 500, &valid);
            if (valid)
                ok = done = true;
            break;
        }
        case CM_CANCEL:
            done = true;
            break;
        case CM_COUNT:
            break;
        case CM_VOICE:
        case CM_STAFF:
        case CM_ALL_STAVES:
            if (!boundary)
                break; // only the selected voice can be copied here
            choose_radio(dialog, CM_VOICE, CM_ALL_STAVES, item);
            break;
        case CM_ANNOS_ALL:
        case CM_ANNOS_BUT_FIRST:
        case CM_ANNOS_NONE:
            choose_radio(dialog, CM_ANNOS_ALL, CM_ANNOS_NONE, item);
            break;
        case CM_CHORD_DRAGS:
            SetCtlValue(control(dialog, item), int16_t(!GetCtlValue(control(dialog, item))));
            break;
        default:
            report_error(4, "Unexpected item returned from copy measures dialog");
            break;
        }
    }
    // The controls are read before DisposeDialog, which takes them away with the dialog.
    const int16_t voice_item = chosen_radio(dialog, CM_VOICE, CM_ALL_STAVES);
    const int16_t annos_item = chosen_radio(dialog, CM_ANNOS_ALL, CM_ANNOS_NONE);
    const int16_t drags = GetCtlValue(control(dialog, CM_CHORD_DRAGS));
    DisposeDialog(dialog);
    if (!ok)
        return;
    // The forced single voice must not replace the user's earlier choice; a cancelled dialog
    // changes neither remembered item.
    if (boundary)
        remembered_voice_item = voice_item;
    remembered_annos_item = annos_item;
    // Item numbers become offsets: CM_STAFF gives 6 - 5 = 1 and CM_ANNOS_NONE gives 11 - 9 = 2.
    copy_measures(int16_t(count), int16_t(voice_item - CM_VOICE), int16_t(annos_item - CM_ANNOS_ALL), drags);
}
