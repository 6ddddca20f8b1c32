// Writing the arrangement of the Parts and Voices dialog into a voice: one
// PRINT before the voice's chord at the dialog's time, taken from the
// voice's staff row.
#include "editing/parts_voices.h"

#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : int16_t { STEMS_DOWN = 1, STEMS_UP = 2, STEMS_FREE = 3 };

// Lines, size and type of a staff; a new voice's by default.
struct StaffLook {
    int lines = 5, size = 50, type = 0;
};

// The look a PRINT gives its staff; a new voice's when it has none usable.
StaffLook look_of(Node print)
{
    if (!print)
        return {};
    const StaffLook look{xslines(print), xstaffsize(print), int(xtablature(print))};
    return look.lines >= 0 && look.lines <= 12 && look.size >= 1 && look.size <= 255 ? look : StaffLook{};
}

bool row_has_part_of(Node row, int16_t voice)
{
    for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i)
        if (same_part(int16_t(xventry(row, i) >> 2), voice))
            return true;
    return false;
}

// The row's entry for the voice, -1 when the row does not hold it.
int row_entry(Node row, int16_t voice)
{
    for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i)
        if (int16_t(xventry(row, i) >> 2) == voice)
            return int(xventry(row, i));
    return -1;
}

// Low nibble: the row's index among the printing rows that hold the
// voice's part; high nibble: how many such rows there are.
void part_staves(Node rows, Node row, int16_t voice, int *index, int *count)
{
    *index = *count = 0;
    for (Node r = rows; r; r = next(r)) {
        if (!xvprint(r) || !row_has_part_of(r, voice))
            continue;
        if (r == row)
            *index = *count;
        ++*count;
    }
}

} // namespace

void write_voice_print(int16_t voice, Node node, Node row, Node rows, int16_t remainder)
{
    if (!node)
        return;
    // The bracket the user chose for the voice's first system stays.
    int16_t bracket = int16_t(xfirst_bracket(default_print_node));
    const StaffLook look = look_of(findprev_until(PRINT, node, 0, 0));
    while (Node old = findfirst(PRINT, node, 0)) {
        bracket = int16_t(xfirst_bracket(old));
        removevc_with_undo(old);
    }
    Node print = copyOrlan(default_print_node);
    set_xfirst_bracket(print, uint32_t(bracket));
    set_xcontext(print, int8_t(current_context));
    int16_t staff = -1, position = 0;
    for (Node r = rows; r && row; r = next(r)) {
        ++position;
        if (r == row)
            break;
        staff += xvprint(r);
    }
    const bool prints = row && xvprint(row);
    set_xsstaff(print, prints ? int16_t(staff + 1) : int16_t(-1));
    set_xlist(print, int8_t(row ? position : 0));
    if (row) {
        set_xslines(print, int16_t(xvlines(row)));
        set_xstaffsize(print, xvsize(row));
        set_xtablature(print, xvtype(row));
        int entry = row_entry(row, voice);
        set_xprintdir(print, !xvuniform(row) ? STEMS_FREE : (entry & 1) ? STEMS_UP : STEMS_DOWN);
    } else {
        // On no staff the voice keeps the look of the staff it last printed
        // on: a row later built from this PRINT offers it again, and the
        // reader takes no field of it for damage.
        set_xslines(print, look.lines);
        set_xstaffsize(print, look.size);
        set_xtablature(print, uint32_t(look.type));
        set_xprintdir(print, STEMS_FREE);
    }
    int index = 0, count = 0;
    if (prints)
        part_staves(rows, row, voice, &index, &count);
    set_xpartstaff(print, uint32_t(index));
    set_xpartstaves(print, uint32_t(count));
    // The staves of one part are joined by a brace from its first staff.
    set_xfirst_brace(print, index + 1 < count ? 1 : 0);
    insertvc_with_undo(print, back(node));
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);

    if (remainder) {
        for (Node later = findnext_until(PRINT, print, 0, 0); later;) {
            Node after = findnext_until(PRINT, later, 0, 0);
            removevc_with_undo(later);
            later = after;
        }
        return;
    }
    if (!prints)
        return;
    for (Node later = findnext_until(PRINT, print, 0, 0); later; later = findnext_until(PRINT, later, 0, 0)) {
        bool type_differs = xtablature(later) != xtablature(print);
        if (!type_differs && xstaffsize(later) == xstaffsize(print))
            continue;
        char question[160];
        std::snprintf(question, sizeof question, "Do you want to adjust the %s setting for all of voice '%s'?",
                      type_differs ? "tablature" : "staff size", voice_label(voice));
        if (!yesno_alert(question, 0))
            return;
        for (Node p = later; p; p = findnext_until(PRINT, p, 0, 0)) {
            modifyvc_with_undo(p);
            set_xstaffsize(p, xstaffsize(print));
            set_xtablature(p, xtablature(print));
        }
        return;
    }
}

namespace {

// No note of the voice comes before node: its first PRINT is the voice's
// own, which no earlier arrangement could replace.
bool voice_begins_at(Node node)
{
    for (Node p = back(node); p; p = back(p))
        if (kind(p) == NOTE)
            return false;
    return true;
}

} // namespace

int16_t use_preceding_arrangement()
{
    voice_nodes_at_arrangement();
    int16_t removed = 0;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node node = time_nodes[v];
        if (voice_inactive(v) || !node || voice_begins_at(node))
            continue;
        while (Node old = findfirst(PRINT, node, 0)) {
            removevc_with_undo(old);
            removed = 1;
        }
    }
    if (removed)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return removed;
}
