// Symbol > System Bracket...: the bracket and brace of the selected notes'
// staff (or every staff) from their system on, or from there to the end of
// the piece.
#include "editing/all_voices.h"

#include "editing/symbol_commands.h"
#include "engine/system_drawing.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/symbol_dialogs.h"

namespace {

// A system start takes the bracket and brace: the voice's first system
// keeps them in the PRINT after the voice head.
void set_system_start(Node start)
{
    const SymbolCommand &c = symbol_command;
    if (xstartpiece(start)) {
        Node print = findnext(PRINT, start);
        if (!print)
            return;
        modifyvc_with_undo(print);
        set_xfirst_bracket(print, uint32_t(c.bracket));
        set_xfirst_brace(print, uint32_t(c.brace));
        return;
    }
    modifyvc_with_undo(start);
    set_xbracket(start, uint32_t(c.bracket));
    set_xbrace(start, uint32_t(c.brace));
}

int16_t bracket_for_note(Node note)
{
    if (!is_placed_note(note))
        return 0;
    nodes_at_system(system_number(note, 0), 0);
    nodes_at_time(find_time_in_system(note), 1, 0);
    const int16_t staff = find_sstaff(note);
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node n = time_nodes[v], start = system_nodes[v];
        if (!n || !start || voice_inactive(v) || kind(n) == ENDSYST)
            continue;
        if (!symbol_command.all_staves && find_sstaff(n) != staff)
            continue;
        set_system_start(start);
        if (!symbol_command.following_systems)
            continue;
        for (Node p = next(start); p; p = next(p))
            if (kind(p) == ENDSYST) {
                if (xendpiece(p))
                    break;
                set_system_start(p);
            }
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 0;
}

} // namespace

void insert_bracket()
{
    Node first = first_placed_selection();
    if (!first)
        return;
    symbol_command = SymbolCommand{};
    get_bracket(first, &symbol_command.bracket, &symbol_command.brace);
    if (bracket_dialog(&symbol_command.bracket, &symbol_command.brace, &symbol_command.all_staves,
                       &symbol_command.following_systems)) {
        start_undo_group(0);
        for_each_selected(bracket_for_note);
    }
}
