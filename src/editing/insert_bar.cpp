// Symbol > Bar Line...: a bar line in the voices that have a note at the
// selected notes' time (or at the end of their systems), its connection to
// the next staff, and its style, numbering and playback settings, which can
// go on to the rest of the piece.
#include "editing/all_voices.h"

#include "editing/symbol_commands.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/symbol_dialogs.h"

namespace {

enum : int16_t { FOLLOW_CONNECTION = 1, FOLLOW_STYLE = 2 };

bool removal(Node bar) { return int8_t(xdouble(bar)) < 0; }

// The BARs after bar in its voice, up to the piece's end.
template <class Each> void later_bars(Node bar, Each each)
{
    for (Node p = next(bar); p; p = next(p)) {
        if (raw_kind(p) == ENDSYST && xendpiece(p))
            break;
        if (kind(p) == BAR && !each(p))
            break;
    }
}

void new_bar(Node bar)
{
    const SymbolCommand &c = symbol_command;
    set_barsep(bar, c.barsep != 0);
    if (!c.following)
        return;
    later_bars(bar, [&](Node p) {
        if (c.following & FOLLOW_CONNECTION)
            set_barsep(p, c.barsep != 0);
        if (c.following & FOLLOW_STYLE) {
            modifyvc_with_undo(p);
            set_xdouble(p, xdouble(c.tmpl));
            set_xnotstaff(p, xnotstaff(c.tmpl));
            set_xdashed(p, xdashed(c.tmpl));
        }
        return true;
    });
}

// Numbering and playback settings go to every bar at the point; whether the
// next system shows a bar number goes on into the voice's later bars until
// one already agrees.
void bar_settings(Node bar)
{
    Node t = symbol_command.tmpl;
    modifyvc_with_undo(bar);
    set_xrestart(bar, xrestart(t));
    set_xrestart_num(bar, xrestart_num(t));
    set_xunnumbered(bar, xunnumbered(t));
    set_xgoto_type(bar, xgoto_type(t));
    set_xgoto_bar(bar, xgoto_bar(t));
    set_xhiden(bar, xhiden(t));
    later_bars(bar, [&](Node p) {
        if (xhiden(p) == xhiden(t))
            return false;
        modifyvc_with_undo(p);
        set_xhiden(p, xhiden(t));
        return true;
    });
}

int16_t bar_for_note(Node note)
{
    Node t = symbol_command.tmpl;
    if (!is_placed_note(note) || symbol_command.answer == 'X' || !t)
        return 0;
    if (!symbol_boundary_confirmed(note, removal(t), "bar line"))
        return 0;
    const int16_t atend = symbol_command.here ? 0 : 1;
    if (removal(t)) {
        place_in_voices(t, note, REMOVE_IN_VOICES, atend, symbol_command.all_staves, nullptr);
    } else {
        place_in_voices(t, note, PLACE_IN_VOICES, atend, symbol_command.all_staves, new_bar);
        place_in_voices(t, note, VISIT_IN_VOICES, atend, 1, bar_settings);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, 0);
    return 0;
}

} // namespace

void insert_bar()
{
    Node first = first_placed_selection();
    if (!first)
        return;
    symbol_command = SymbolCommand{};
    Node before = findprev_until(BAR, first, 0, 0);
    Node t = before ? copyOrlan(before) : newOrlan(BAR, 0);
    if (!t)
        return;
    symbol_command.tmpl = t;
    symbol_command.barsep = before && barsep(before) ? 1 : 0;
    int16_t exists = insert_in_all_voices(first, BAR, 0, NIL, nullptr, 1);
    if (bar_dialog(t, &symbol_command.barsep, &symbol_command.all_staves, &symbol_command.here,
                   &symbol_command.following, exists, find_kind_on_staff(first, BAR))) {
        start_undo_group(0);
        for_each_selected(bar_for_note);
    }
    destroyOrlan(t);
    symbol_command.tmpl = NIL;
}
