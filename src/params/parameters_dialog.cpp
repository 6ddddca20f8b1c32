// The Parameters dialog's lists over the display order, and the storing of
// a change as a PARAM node before a note.
#include "params/parameters_dialog.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/param_table.h"

bool parameter_changes_only = false;

namespace {

// One line of the parameter list: its index in param_display_order, not its parameter number, and
// whether it was changed at the insertion point when the list was built.
struct ShownParameter {
    int16_t position;
    bool changed_here;
};

// Both lists are kept between calls: a call with n = -1 fills them and later calls with n >= 0
// read them. They hold positions, so after a rebuild of the table or a move of the insertion point
// they need another n = -1 call to be current.
std::vector<int16_t> shown_headings;
std::vector<ShownParameter> shown_parameters;

int16_t number_at(int16_t position) { return param_display_order[position]; }

bool is_heading(int16_t position) { return param_array[number_at(position)].type == PARAM_HEADING; }

// The parameters under the heading at position, up to the next heading,
// and that next heading's position.
std::vector<ShownParameter> parameters_under(int16_t position, int16_t *next_heading)
{
    std::vector<ShownParameter> list;
    int16_t p = int16_t(position + 1);
    // With headings at positions 0 and 5, position 0 yields parameters from 1 to 4 and
    // next_heading 5. Under the last heading next_heading becomes param_display_count, which is no
    // valid position.
    for (; p < param_display_count && !is_heading(p); ++p) {
        const bool changed = param_changed_here(number_at(p));
        if (!parameter_changes_only || changed)
            list.push_back({p, changed});
    }
    if (next_heading)
        *next_heading = p;
    return list;
}

// The run of nodes before node back to the previous note or system end.
template <typename Visit> void for_run_before(Node node, Visit visit)
{
    // Visits the nearest node first and stops when visit returns false. The step back(p) is taken
    // after the visit, so a visitor must not remove the node it is given.
    for (Node p = node ? back(node) : NIL; p; p = back(p)) {
        const int k = kind(p);
        if (k == NOTE || k == ENDSYST)
            break;
        if (!visit(p))
            break;
    }
}

// Two changes are the same when index, variant and context all agree. A change for the same
// parameter in another context, or for its other variant, is therefore left alone.
bool same_change(Node candidate, Node param)
{
    return raw_kind(candidate) == PARAM && xparam_index(candidate) == xparam_index(param) &&
           xparam_small(candidate) == xparam_small(param) && raw_context(candidate) == raw_context(param);
}

bool is_voice_end(Node node) { return raw_kind(node) == ENDSYST && xendpiece(node); }

// The note whose PARAM run holds node (the next NOTE), NIL at the voice's end.
Node note_after(Node node)
{
    for (Node n = node; n && !is_voice_end(n); n = next(n))
        if (raw_kind(n) == NOTE)
            return n;
    return NIL;
}

} // namespace

int16_t find_parameter_heading(int16_t n)
{
    // An empty list is also rebuilt for n >= 0, so a first call without n = -1 still works.
    if (n < 0 || shown_headings.empty()) {
        shown_headings.clear();
        for (int16_t p = 0; p < param_display_count; ++p) {
            if (!is_heading(p))
                continue;
            // In changes-only mode a heading with nothing changed under it is left out, so the nth
            // shown heading need not be the nth heading of the table.
            if (parameter_changes_only && parameters_under(p, nullptr).empty())
                continue;
            shown_headings.push_back(p);
        }
        if (n < 0)
            return int16_t(shown_headings.size());
    }
    if (n < int16_t(shown_headings.size()))
        return shown_headings[size_t(n)];
    report_error(4, "Heading number %hd >= %hd in find_parameter_heading()!", n, int16_t(shown_headings.size()));
    // Falls back to the first heading, or to position 0 when no heading is shown.
    return shown_headings.empty() ? 0 : shown_headings.front();
}

int16_t find_parameter_edit(int16_t n, int16_t *position, bool *changed_here)
{
    if (!position)
        return 0;
    if (n < 0) {
        // The starting position is passed by value, so it is read before the same variable
        // receives the next heading. Repeating the call thus walks from heading to heading.
        shown_parameters = parameters_under(*position, position);
        return int16_t(shown_parameters.size());
    }
    const ShownParameter *entry = nullptr;
    if (n < int16_t(shown_parameters.size())) {
        entry = &shown_parameters[size_t(n)];
    } else {
        report_error(4, "Parameter list number %hd >= %hd in find_parameter_edit()!", n,
                     int16_t(shown_parameters.size()));
        if (shown_parameters.empty())
            return 0;
        entry = &shown_parameters.front();
    }
    *position = entry->position;
    if (changed_here)
        *changed_here = entry->changed_here;
    return number_at(entry->position);
}

bool param_changed_here(int16_t pindex)
{
    // The walk ends at the first match, so found is true only when a match stopped it. Only the
    // parameter index is compared here, not the variant or context as in same_change.
    bool found = false;
    for_run_before(insertion_point, [&](Node p) {
        found = kind(p) == PARAM && xparam_index(p) == pindex;
        return !found;
    });
    return found;
}

bool param_font_only(int16_t pindex) { return pindex == 2 || pindex == 3 || pindex == 44 || pindex == 578; }

// Adding or subtracting a half before truncating gives 2.5 to 3, -2.5 to -3 and -2.4 to -2.
int32_t round_to_int(double x) { return int32_t(x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5)); }

void check_and_insert_param(Node node, Node param)
{
    if (!param || raw_kind(param) != PARAM) {
        report_error(4, "Not a PARAM node for check_and_insert_param!");
        return;
    }
    if (!node || is_voice_end(node)) {
        report_error(4, "At end of piece for check_and_insert_param!");
        return;
    }
    // Matches are collected first and removed afterwards, because the walk still needs the links
    // of the node it has just visited. Returning true keeps it going, so several equal changes in
    // the run are all replaced.
    std::vector<Node> replaced;
    for_run_before(node, [&](Node p) {
        if (same_change(p, param))
            replaced.push_back(p);
        return true;
    });
    // PARAM nodes are derived from the note's parameter annotations, which
    // the formatter reads back; the annotations rewritten below carry the
    // change and its undo.
    for (Node p : replaced)
        removevc(p);
    const Node copy = newOrlan(PARAM, raw_context(param));
    // The copy starts after the first two bytes, which keep what newOrlan put there. The caller's
    // param is not linked into the voice; only the copy is.
    std::memcpy(rec(copy) + 2, rec(param) + 2, 22);
    // back(node) is read after the removals, so it cannot name a node that has just been taken
    // out.
    insertvc(copy, back(node)); // goes in after the place given
    const int16_t pindex = xparam_index(param);
    // Tells the table that change nodes for this parameter may be in force. Nothing here sets it
    // back; a new definition of the entry does.
    if (pindex > 0 && pindex <= PARAM_MAX)
        param_array[pindex].changed = 1;
    if (raw_kind(node) == NOTE)
        format_param_anno(node);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
}

Node find_later_param_change(Node node, Node param)
{
    for (Node n = node ? next(node) : NIL; n && !is_voice_end(n); n = next(n))
        if (same_change(n, param))
            return n;
    return NIL;
}

void remove_later_param_changes(Node node, Node param)
{
    // Each pass starts again from node, which is itself never removed, since the search begins
    // after it. The loop ends when no match is left before the voice's end.
    for (Node later; (later = find_later_param_change(node, param));) {
        // The note must be found before the removal, while later still has its link to the next
        // node. It is NIL when no note follows, and then there is no annotation to rewrite.
        const Node note = note_after(next(later));
        removevc(later); // its annotation, rewritten below, carries the undo
        if (note)
            format_param_anno(note);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    }
}
