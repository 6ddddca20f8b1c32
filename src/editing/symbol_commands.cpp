/*
 * Finds the placed note a symbol command starts from, and decides whether a note's timing boundary
 * needs confirming first.
 */
#include "editing/symbol_commands.h"

#include "editing/all_voices.h"
#include "editing/selection_walk.h"
#include "model/searches.h"

Node first_placed_selection()
{
    first_selected = NIL;
    for_each_selected(remember_first_selected);
    return is_placed_note(first_selected) ? first_selected : NIL;
}

bool symbol_boundary_confirmed(Node note, bool removal, const char *name)
{
    // Only a placement with answer 'W' and here set goes on to the question; removals pass without
    // it.
    if (symbol_command.answer != 'W' || !symbol_command.here || removal)
        return true;
    return confirm_timing_boundary(note, symbol_command.all_staves ? 0 : 1, name) != 0;
}
