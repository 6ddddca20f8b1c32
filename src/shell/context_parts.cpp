// Giving a notation context parts and taking them away. Every operation
// works at the place of a PRINT node: the first note after it, with the
// node in force in every voice at that note's system and time; the staff
// and bracket numbers of all voices there are kept consecutive.
#include "shell/notation_contexts.h"

#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

bool in_part(int16_t voice, const char *part) { return voice_in_part(voice, part) != 0; }

// Gives the lowest active voice that counts as number 0 within the part, or -1 when the part has
// none. Callers take -1 as "nothing to do".
int16_t first_voice_of(const char *part)
{
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (piece_start[v] && in_part(v, part) && voice_number_in_part(v) == 0)
            return v;
    return -1;
}

// The PRINT nodes that belong to the current context itself, in order.
std::vector<Node> context_prints(int16_t voice)
{
    std::vector<Node> prints;
    for (Node p = piece_start[voice]; p; p = next(p))
        if (raw_kind(p) == PRINT && raw_context(p) == current_context)
            prints.push_back(p);
    return prints;
}

// Fills time_nodes with every active voice's node at the place of print;
// false when no note follows it.
bool nodes_at_place(Node print)
{
    Node note = findnext_until(NOTE, print, 0, 0);
    if (!note)
        return false;
    // The system has to be settled before the time, because the time passed on the next line is
    // counted from the start of that system.
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 1, 0);
    return true;
}

// Reads time_nodes, so it means something only after nodes_at_place has returned true. The result
// can stand well before the place, and it is NIL for a voice with no node there or no PRINT node
// up to it.
Node print_in_force(int16_t voice)
{
    Node at = time_nodes[voice];
    if (!at)
        return NIL;
    if (kind(at) == PRINT)
        return at;
    return findprev_until(PRINT, at, 0, 0);
}

// The spans of staff numbers (other than -1) and nonzero bracket numbers
// that the voices chosen by `wanted` print with at the place found last.
struct Spans {
    // A low of INT_MAX means that no number was found, and callers test for it before using the
    // span. Voices on staves 2, 3 and -1 give low 2 and high 3.
    int staff_low = INT_MAX, staff_high = INT_MIN;
    int bracket_low = INT_MAX, bracket_high = INT_MIN;
};

template <class Wanted> Spans spans_of(Wanted wanted)
{
    Spans s;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node print = wanted(v) ? print_in_force(v) : NIL;
        if (!print)
            continue;
        if (int staff = xsstaff(print); staff != -1) {
            s.staff_low = std::min(s.staff_low, staff);
            s.staff_high = std::max(s.staff_high, staff);
        }
        // Looked at separately from the staff, so a voice whose staff is -1 still adds its bracket
        // to the span.
        if (int bracket = print_bracket(print); bracket != 0) {
            s.bracket_low = std::min(s.bracket_low, bracket);
            s.bracket_high = std::max(s.bracket_high, bracket);
        }
    }
    return s;
}

void mark_context_changed(int16_t unformatted)
{
    set_OrlanDirty_and_PARTIALLY_FORMATTED(unformatted, 3, current_context);
}

// Step 4 of adding a part: the context's system starts, taken along its
// first voice, become system starts of the part's voices as well.
void copy_system_starts_into(const char *part)
{
    int32_t first = first_context_voice();
    if (first < 0)
        return;
    for (Node e = next(piece_start[first]); e; e = next(e)) {
        if (kind(e) != ENDSYST || xendpiece(e))
            continue;
        Node note = findnext_until(NOTE, e, 0, 0);
        // With no note after this system end there is none after a later one either, so the walk
        // can stop.
        if (!note)
            break;
        nodes_at_system(system_number(note, 0), 0);
        // The message does not end the work: voices that do have a note at this time still get
        // their system start below.
        if (nodes_at_time(find_time_in_system(note), 0, 0))
            report_error(2, "You have system start locations which are not at a timing boundary for all voices!");
        for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            if (!in_part(v, part) || !time_nodes[v])
                continue;
            if (kind(time_nodes[v]) != NOTE)
                continue;
            // Without this look backwards, a voice that already breaks here would get a second
            // ENDSYST in front of the same note.
            Node before = back(time_nodes[v]);
            if (before && kind(before) == ENDSYST)
                continue; // the voice starts a system here already
            insert_endsyst_on_voice(time_nodes[v], int16_t(xendpage(e)));
        }
    }
}

} // namespace

// The bracket shares the signed byte behind xlist. The cast brings numbers above 127 back as
// positive: 200 is stored as -56 and reads as 200 again.
uint8_t print_bracket(Node print) { return uint8_t(xlist(print)); }

void set_print_bracket(Node print, uint8_t bracket) { set_xlist(print, int8_t(bracket)); }

// Gives the first active voice in which a PRINT node is found, or a negative number when there is
// none. Callers test only the sign.
int32_t first_context_voice()
{
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (piece_start[v] && findnext_until(PRINT, piece_start[v], 0, 0))
            return v;
    return -10;
}

// Copies the part's Score PRINT nodes into the current context, renumbers them to follow what is
// already there, then adds the system starts. Returns 0, with nothing changed, when the part has
// no active first voice.
uint32_t add_part_to_context(const char *part)
{
    int16_t first = first_voice_of(part);
    if (first < 0)
        return 0;
    set_cursor(WATCH_CURSOR);
    // Has to be asked before the copying below, since the copies are PRINT nodes themselves and
    // would make an empty context look used. The flag also decides whether there are system starts
    // to take over.
    if (first_context_voice() < 0)
        new_context_pending = 1;
    mark_context_changed(1);
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (!in_part(v, part))
            continue;
        for (Node p = piece_start[v]; p; p = next(p)) {
            if (raw_kind(p) != PRINT || raw_context(p) != SCORE_CONTEXT)
                continue;
            // The copy still carries the Score's number, so byte 1 is set to the current context
            // before the node goes into the voice.
            Node copy = copyOrlan(p);
            rec(copy)[1] = uint8_t(current_context);
            insertvc_with_undo(copy, p);
            // Going on from the copy keeps the walk from meeting the node it has just inserted.
            p = copy;
        }
    }
    for (Node print : context_prints(first))
        make_room_for_part(part, print);
    if (!new_context_pending)
        copy_system_starts_into(part);
    return 1;
}

// Moves the part's numbers behind those of all other voices at this place. If the others reach
// staff 2 and bracket 1, and the part has staves 4 and 6 with bracket 3, its staves become 3 and 4
// and its bracket 3 - 3 + 1 + 1 = 2.
void make_room_for_part(const char *part, Node print)
{
    if (!nodes_at_place(print))
        return;
    Spans others = spans_of([part](int16_t v) { return !in_part(v, part); });
    Spans own = spans_of([part](int16_t v) { return in_part(v, part); });
    if (own.staff_low == INT_MAX && own.bracket_low == INT_MAX)
        return;
    // These defaults let a part that has the place to itself start at staff 0 and bracket 1.
    int largest_staff = others.staff_high == INT_MIN ? -1 : others.staff_high;
    int largest_bracket = others.bracket_high == INT_MIN ? 0 : others.bracket_high;
    // The part's staves need not be neighbours in the Score (a part added
    // between the two staves of another): shifting them as they stand would
    // leave the gap as an empty staff, so they are counted on, in their
    // Score order, from after every staff already there.
    std::vector<Node> prints;
    std::vector<int> staves;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node p = in_part(v, part) ? print_in_force(v) : NIL;
        // The node in force may belong to another context, whose numbers must not change here.
        if (!p || raw_context(p) != current_context)
            continue;
        prints.push_back(p);
        if (xsstaff(p) != -1)
            staves.push_back(xsstaff(p));
    }
    std::sort(staves.begin(), staves.end());
    // Voices that share a staff count once, so they get the same rank and go on sharing it.
    staves.erase(std::unique(staves.begin(), staves.end()), staves.end());
    for (Node p : prints) {
        modifyvc_with_undo(p);
        if (xsstaff(p) != -1) {
            auto rank = std::lower_bound(staves.begin(), staves.end(), xsstaff(p)) - staves.begin();
            set_xsstaff(p, int16_t(largest_staff + 1 + rank));
        }
        // Brackets are shifted as a block, unlike the staves, so a gap between them stays: 3 and 5
        // after a largest of 1 become 2 and 4.
        if (print_bracket(p) != 0 && own.bracket_low != INT_MAX)
            set_print_bracket(p, uint8_t(print_bracket(p) - own.bracket_low + largest_bracket + 1));
    }
}

// True only when at least one voice prints on a staff here and each voice that does is in the
// part. A place where nothing prints, or with no note after it, gives 0 and so does not stand in
// the way of a removal.
uint32_t part_alone_at_system(const char *part, Node print)
{
    if (!nodes_at_place(print))
        return 0;
    bool someone = false;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node p = print_in_force(v);
        if (!p || xsstaff(p) == -1)
            continue;
        if (!in_part(v, part))
            return 0;
        someone = true;
    }
    return someone;
}

// Closes the gap the part will leave. If the part has staves 2 to 3 and bracket 2, another voice's
// staff 4 becomes 4 - 2 = 2 and its bracket 3 becomes 2. Numbers not above the part's highest
// stay, and the part's own nodes are left alone.
void renumber_staves_without_part(const char *part, Node print)
{
    if (!nodes_at_place(print))
        return;
    Spans own = spans_of([part](int16_t v) { return in_part(v, part); });
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node p = in_part(v, part) ? NIL : print_in_force(v);
        if (!p)
            continue;
        bool staff_moves = own.staff_low != INT_MAX && xsstaff(p) > own.staff_high;
        bool bracket_moves = own.bracket_low != INT_MAX && print_bracket(p) > own.bracket_high;
        if (!staff_moves && !bracket_moves)
            continue;
        modifyvc_with_undo(p);
        if (staff_moves)
            set_xsstaff(p, int16_t(xsstaff(p) - (own.staff_high - own.staff_low + 1)));
        if (bracket_moves)
            set_print_bracket(p, uint8_t(print_bracket(p) - (own.bracket_high - own.bracket_low + 1)));
    }
}

// All refusals, and the question to the user, come before the first change, so a return of 0
// leaves the notes and the numbering as they were.
uint32_t remove_part_from_context(const char *part)
{
    if (current_context == SCORE_CONTEXT) {
        report_error(2, "You cannot remove parts from the 'Score' notation context.");
        return 0;
    }
    int16_t first = first_voice_of(part);
    if (first < 0)
        return 0;
    std::vector<Node> prints = context_prints(first);
    for (Node print : prints) {
        if (part_alone_at_system(part, print)) {
            Node note = findnext_until(NOTE, print, 0, 0);
            report_error(2, "This part cannot be removed, because it is the only thing printing at bar %d!",
                         int(bar_number_at(note ? note : print)));
            return 0;
        }
    }
    char question[160];
    char context_name[CONTEXT_NAME_SIZE + 1] = {};
    // The precision stops the read after CONTEXT_NAME_SIZE characters, so the stored name needs no
    // terminating zero.
    std::snprintf(context_name, sizeof context_name, "%.*s", CONTEXT_NAME_SIZE, ncontext_name[current_context]);
    std::snprintf(question, sizeof question, "Completely remove part '%.16s' from notation context '%s'?", part,
                  context_name);
    if (!really_alert(question, 1)) {
        show_context_parts();
        return 0;
    }
    // Must run before the part's nodes are removed, because the span to close up is read from
    // those nodes.
    for (Node print : prints)
        renumber_staves_without_part(part, print);
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (!in_part(v, part))
            continue;
        for (Node p = piece_start[v]; p;) {
            // Fetched first, since p may no longer be linked into the voice after its removal.
            Node after = next(p);
            // Takes every kind of node tagged with this context, not just PRINT, except the kinds
            // that is_ge_kind accepts.
            if (raw_context(p) == current_context && !is_ge_kind(raw_kind(p)))
                removevc_with_undo(p);
            p = after;
        }
        if (selected_voice == v)
            set_selected_voice(NO_VOICE);
    }
    mark_context_changed(1);
    return 1;
}

namespace {

// remove_hidden_staff_node, telling which nodes it removed.
std::vector<Node> remove_hidden_staff_settings(Node print)
{
    Node note = findnext_until(NOTE, print, 0, 0);
    if (!note || !nodes_at_place(print))
        return {};
    std::vector<Node> in_force;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node p = print_in_force(v);
        if (!p)
            continue;
        if (xsstaff(p) != -1)
            return {}; // some voice prints here
        // These nodes may stand earlier than print and need not include it, which is why the
        // caller is told exactly which ones went.
        in_force.push_back(p);
    }
    if (in_force.empty())
        return {};
    if (system_number(note, 0) == 0 && find_time_in_system(note) == 0) {
        // The piece must start with a staff: keep the first one, shown.
        modifyvc_with_undo(in_force.front());
        // Only the first voice's node is changed. Nothing is removed here, so the returned list is
        // empty.
        set_xsstaff(in_force.front(), 0);
        return {};
    }
    for (Node p : in_force)
        removevc_with_undo(p);
    return in_force;
}

} // namespace

void remove_hidden_staff_node(Node print) { remove_hidden_staff_settings(print); }

void remove_all_hidden_staff_nodes()
{
    // Collected from all voices before anything is removed, so the removals cannot disturb the
    // walk along a voice.
    std::vector<Node> prints;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        if (!voice_inactive(v))
            for (Node p : context_prints(v))
                prints.push_back(p);
    std::vector<Node> gone;
    for (Node p : prints) {
        // One call can remove nodes of several voices, some still waiting in this list. A removed
        // node must not be used as a place again.
        if (std::find(gone.begin(), gone.end(), p) != gone.end())
            continue;
        std::vector<Node> removed = remove_hidden_staff_settings(p);
        gone.insert(gone.end(), removed.begin(), removed.end());
    }
}

// Removes the context's nodes, then closes the gap in the numbering everywhere it is kept: in
// later contexts' nodes, the per-context tables and the other windows. Returns 0 with nothing
// changed for the Score or when the user declines.
uint32_t delete_notation_context(int16_t bar)
{
    if (current_context == SCORE_CONTEXT) {
        report_error(2, "You cannot delete the 'Score' notation context.");
        return 0;
    }
    char question[120];
    std::snprintf(question, sizeof question, "Are you sure you want to delete the '%.*s' notation context?",
                  CONTEXT_NAME_SIZE, ncontext_name[current_context]);
    if (!really_alert(question, 1))
        return 0;
    const int16_t gone = current_context;
    set_cursor(WATCH_CURSOR);
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        for (Node p = piece_start[v]; p;) {
            Node after = next(p);
            int context = raw_context(p);
            if (context == gone) {
                removevc_with_undo(p);
            } else if (context > gone) {
                modifyvc_with_undo(p);
                // Context numbers stay consecutive: after deleting 3 of 5, nodes of 4 and 5 become
                // nodes of 3 and 4.
                rec(p)[1] = uint8_t(context - 1);
            }
            p = after;
        }
    }
    // Runs upwards so that each entry is copied down before it is overwritten, and uses the old
    // count. With 3 deleted of 5, entry 4 goes to 3 and 5 to 4.
    for (int16_t c = gone; c < context_count && c < MAX_CONTEXTS; ++c) {
        std::memcpy(ncontext_name[c], ncontext_name[c + 1], CONTEXT_NAME_SIZE);
        std::memcpy(options_struct[c], options_struct[c + 1], OPTIONS_SIZE);
        print_record[c] = print_record[c + 1];
    }
    --context_count;
    // Other windows on the piece keep showing the context they showed: a
    // later one moved down, and the one deleted is gone for the Score.
    for (int i = 0; view_array && i < MAX_VIEWS; ++i) {
        const ViewSlot &slot = view_array[i];
        // The current window is passed over because it is switched to the Score separately, below.
        if (i == current_view_index || !slot.piece || !slot.view || !same_file(slot.piece->document_spec, document_spec))
            continue;
        if (slot.view->current_context == gone)
            slot.view->current_context = SCORE_CONTEXT;
        else if (slot.view->current_context > gone)
            --slot.view->current_context;
    }
    // Until this call current_context still holds the deleted number, which now means the next
    // context or none. The list and the changed mark therefore come after it.
    select_notation_context(SCORE_CONTEXT, bar);
    fill_contexts_list();
    mark_context_changed(1);
    return 1;
}
