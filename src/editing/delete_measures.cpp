// Page > Delete Measures...: whole measures removed from the selected voice
// and from every voice taking part, after every voice was checked, so that
// the voices keep equal lengths or nothing is removed at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editing/editing_services.h"
#include "editing/measures.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/in_force.h"
#include "model/dialog_items.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"

namespace {

constexpr int32_t TOLERANCE = 50;

enum : int16_t { DELETE_DIALOG = 7805, COUNT = 9 };

using K = ItemKind;
constexpr DialogItemTemplate delete_items[] = {
    {8, K::static_text, {14, 12, 180, 20}, "Number of measures:", item_plain},
    {COUNT, K::edit_text, {200, 10, 60, 22}, "", item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 44, 200, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 68, 200, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {230, 44, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {230, 68, 180, 22}, "All Staves", item_plain},
    {WHERE_CANCEL, K::push_button, {230, 104, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {320, 104, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate delete_dialogs[] = {{DELETE_DIALOG, "Delete Measures", 420, 144, WHERE_OK, WHERE_CANCEL,
                                              delete_items}};


int16_t delete_dialog(DeleteRequest *r)
{
    add_dialog_templates(delete_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(DELETE_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    set_long_item(d, COUNT, 1);
    SelIText(d, COUNT, 0, 32767);
    choose_radio(d, WHERE_BEFORE_NOTE, WHERE_END_OF_SYSTEM, WHERE_BEFORE_NOTE);
    enable_item(d, WHERE_END_OF_SYSTEM, false);
    choose_radio(d, WHERE_CURRENT_STAFF, WHERE_ALL_STAVES, r->all_staves ? WHERE_ALL_STAVES : WHERE_CURRENT_STAFF);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == WHERE_OK) {
            bool valid = false;
            const int32_t n = get_long_item(d, COUNT, "Number of measures", 1, 1000, &valid);
            if (!valid)
                continue;
            r->count = int16_t(n);
            r->all_staves = control_value(d, WHERE_ALL_STAVES) ? 1 : 0;
            result = 1;
            break;
        }
        if (item == WHERE_CANCEL || item == 0)
            break;
        if (item == WHERE_CURRENT_STAFF || item == WHERE_ALL_STAVES)
            choose_radio(d, WHERE_CURRENT_STAFF, WHERE_ALL_STAVES, item);
        else if (item == WHERE_BEFORE_NOTE)
            choose_radio(d, WHERE_BEFORE_NOTE, WHERE_END_OF_SYSTEM, item);
        else if (item != COUNT)
            report_error(4, "Unexpected item returned from dialog");
    }
    DisposeDialog(d);
    return result;
}

} // namespace

DeleteRequest delete_request;

namespace {

// A run of whole chords of one voice to go.
struct Stretch {
    int voice = -1;
    Node first = NIL, last = NIL;
    int32_t time = 0;
};

// The next NOTE after node within its system, NIL at a system end.
Node next_note_in_system(Node node)
{
    for (Node p = next(node); p; p = next(p)) {
        const int k = kind(p);
        if (k == NOTE)
            return p;
        if (k == ENDSYST)
            return NIL;
    }
    return NIL;
}

// To whole gaps: on to just before a note that follows in the same system,
// else from just after the note before it, so that a system (or a page)
// left without notes goes with its start. At the start of the piece, with
// no note before, it runs on to just before the next note instead.
void widen(Stretch *s)
{
    if (Node after = next_note_in_system(s->last)) {
        s->last = back(after);
        return;
    }
    for (Node p = back(s->first); p; p = back(p)) {
        if (kind(p) == ENDSYST && xstartpiece(p))
            break;
        if (kind(p) == NOTE) {
            s->first = next(skip_note_attributes(p));
            return;
        }
    }
    for (Node p = next(s->last); p; p = next(p)) {
        if (kind(p) == ENDSYST && xendpiece(p))
            return;
        if (kind(p) == NOTE) {
            s->last = back(p);
            return;
        }
    }
}

// Walks chords from note on: until bars BARs were passed (bars > 0) or the
// summed time reached time. Returns the BARs passed when the piece ended
// first (negative: it did not).
int walk_chords(Node note, int bars, int32_t time, Stretch *s)
{
    s->first = voice_chord_first(note);
    s->last = NIL;
    s->time = 0;
    int passed = 0;
    for (Node p = s->first; p;) {
        const int k = kind(p);
        if (k == BAR) {
            ++passed;
        } else if (k == ENDSYST && xendpiece(p)) {
            return bars > 0 && passed < bars ? passed : -1;
        } else if (k == NOTE) {
            if (bars > 0 ? passed >= bars : s->time >= time - TOLERANCE)
                return -1;
            Node first, last;
            s->time += voice_chord(p, &first, &last);
            s->last = skip_note_attributes(last);
            p = next(s->last);
            continue;
        }
        p = next(p);
    }
    return -1;
}

bool leaves_no_notes(const Stretch &s)
{
    bool inside = false;
    for (Node p = piece_start[s.voice]; p; p = next(p)) {
        if (p == s.first)
            inside = true;
        if (!inside && kind(p) == NOTE)
            return false;
        if (p == s.last)
            inside = false;
    }
    return true;
}

bool holds_kind(const Stretch &s, int k)
{
    for (Node p = s.first; p; p = next(p)) {
        if (kind(p) == k)
            return true;
        if (p == s.last)
            break;
    }
    return false;
}

bool same_key(Node a, Node b)
{
    if (!a || !b)
        return a == b;
    return xkey(a) == xkey(b) && xtoplay(a) == xtoplay(b) && xkeycnt(a) == xkeycnt(b);
}

// The previous page's end (or the voice's head) before node.
Node page_edge_before(Node node, int voice)
{
    for (Node e = back(node); e; e = back(e))
        if (kind(e) == ENDSYST && (xstartpiece(e) || xendpage(e)))
            return e;
    return piece_start[voice];
}

// Removes the stretch with undo. Each page end in it lowers the page count
// when the voice counts pages (the first is kept in *witness); a shown page
// that began inside it becomes the page before. True when the voice's
// shown page start moved.
bool remove_stretch(const Stretch &s, bool counts_pages, Node *witness)
{
    bool shown_page_start = false;
    for (Node p = s.first; p; p = next(p)) {
        if (kind(p) == ENDSYST && xendpage(p) && counts_pages) {
            if (page_count > 1)
                --page_count;
            if (!*witness)
                *witness = p;
        }
        if (p == page_start[s.voice])
            shown_page_start = true;
        if (p == s.last)
            break;
    }
    if (shown_page_start) {
        page_start[s.voice] = page_edge_before(s.first, s.voice);
        if (counts_pages && current_page > 1)
            --current_page;
    }
    Node before = back(s.first);
    removevc_list_with_undo(s.first, s.last);
    // A dynamic may have gone with the stretch: the notes after it take
    // their volume from the dynamic now in force.
    if (before)
        set_dynamic_volumes(next(before));
    return shown_page_start;
}

int active_voices()
{
    int n = 0;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v)
        n += voice_inactive(v) ? 0 : 1;
    return n;
}

bool first_note_of_measure(Node note)
{
    for (Node p = back(voice_chord_first(note)); p; p = back(p)) {
        const int k = kind(p);
        if (k == BAR || k == ENDSYST)
            return true;
        if (k == NOTE && xendvcd(p))
            return false;
    }
    return true;
}

} // namespace

void do_delete_measures()
{
    if (current_context != 1) {
        report_error(2, "Measure deletion is possible only from the '%s' notation context.", ncontext_name[1]);
        return;
    }
    Node at = insertion_point;
    if (!at || kind(at) != NOTE)
        return;
    if (!first_note_of_measure(at) &&
        !really_alert("You do not have the first note in the measure selected.  Are you sure you want to delete "
                      "measures starting here?",
                      0))
        return;
    DeleteRequest r = delete_request;
    if (!delete_dialog(&r))
        return;
    delete_request = r;
    if (r.count >= 10) {
        char question[100];
        std::snprintf(question, sizeof question, "Are you sure you want to delete %hd measures?", r.count);
        if (!really_alert(question, 0))
            return;
    }
    const int own = int(xvoice(at));
    const int16_t staff = find_sstaff(at);
    const int32_t t = find_time_in_system(at);
    nodes_at_system(system_number(at, 0), 0);
    nodes_at_time(t, 1, 0);
    std::vector<int> voices;
    bool boundary = true;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node n = time_nodes[v];
        if (v == own || voice_inactive(v) || !n || (!r.all_staves && find_sstaff(n) != staff))
            continue;
        voices.push_back(v);
        boundary = boundary && kind(n) == NOTE && std::abs(find_time_in_system(n) - t) <= TOLERANCE;
    }
    std::vector<Node> starts;
    for (int v : voices)
        starts.push_back(time_nodes[v]);
    if (!boundary && !really_alert("The selected note is not at a timing boundary for all voices!", 0))
        return;

    Stretch mine;
    mine.voice = own;
    const int found = walk_chords(at, r.count, 0, &mine);
    if (found >= 0) {
        report_error(2, "There are only %hd measures until the end of the piece.", int16_t(found));
        return;
    }
    widen(&mine);
    if (leaves_no_notes(mine)) {
        report_error(2, "You cannot delete all the measures in the piece!");
        return;
    }
    // Every other voice is checked before anything goes.
    std::vector<Stretch> others;
    for (size_t i = 0; i < voices.size(); ++i) {
        Stretch s;
        s.voice = voices[i];
        Node start = starts[i];
        if (kind(start) != NOTE)
            continue;
        walk_chords(start, 0, mine.time, &s);
        if (!s.last || std::abs(s.time - mine.time) > TOLERANCE) {
            report_error(2, "The end of this deletion is in the middle of a note on voice '%s'!",
                         voice_label(int16_t(s.voice)));
            return;
        }
        widen(&s);
        if (leaves_no_notes(s)) {
            report_error(2, "This deletion leaves '%s' without any notes in the piece!", voice_label(int16_t(s.voice)));
            return;
        }
        others.push_back(s);
    }
    if (holds_kind(mine, PRINT) &&
        !really_alert("Your are about to delete some specifications from the Parts and Voices... menu option; only "
                      "do this if the number of staves per system is the same at the start and end of your deletion.",
                      0))
        return;
    Node key_start = findprev_until(KEYSIG, mine.first, 0, 0);
    Node key_end = next(mine.last) ? findprev_until(KEYSIG, next(mine.last), 0, 0) : NIL;
    if (!same_key(key_start, key_end) &&
        !really_alert("Your are about to delete measures with key changes; you might need to add the key change "
                      "again.",
                      0))
        return;

    // On one staff, a system start that goes leaves that staff's voices
    // with fewer systems than the others.
    if (!r.all_staves && voices.size() + 1 < size_t(active_voices())) {
        bool crosses = holds_kind(mine, ENDSYST);
        for (const Stretch &s : others)
            crosses = crosses || holds_kind(s, ENDSYST);
        if (crosses) {
            report_error(2, "You cannot delete a system start on the current staff only; choose All Staves.");
            return;
        }
    }

    start_undo_group(0);
    const PageState pages_before = page_state();
    const int counting = selected_voice >= 0 && selected_voice < voice_count ? selected_voice : own;
    const bool counting_takes_part =
        counting == own || std::find(voices.begin(), voices.end(), counting) != voices.end();
    others.insert(others.begin(), mine);
    Node witness = NIL;
    std::vector<int> moved;
    for (const Stretch &s : others) {
        const bool counts = counting_takes_part ? s.voice == counting : s.voice == own;
        if (remove_stretch(s, counts, &witness))
            moved.push_back(s.voice);
    }
    for (int v : moved)
        drop_page_layout(v);
    if (witness || !moved.empty())
        remember_page_change(counting_takes_part ? counting : own, witness, pages_before);
    insertion_point = NIL;
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
}
