// Tablature String Higher, Lower and Default: a note on a tablature staff
// is forced onto a neighbouring string, or back to the string the
// formatter chooses.
#include "midi/tab_strings.h"

#include "engine/chord_drawing.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

constexpr int FIRST_STRING = 1, LAST_STRING = 7;

bool on_tab_staff(Node note)
{
    Node d = ntdata_of(note);
    return d && (xtabtyp(d) == 1 || xtabtyp(d) == 2);
}

int current_string(Node note)
{
    if (xstring(note))
        return int(xstring(note));
    return int(xtabstr(ntdata_of(note)));
}

} // namespace

bool can_move_to_tab_string(Node note, int16_t direction, int16_t *delta)
{
    *delta = 0;
    if (!is_note(note) || xrest(note) || !on_tab_staff(note))
        return false;
    if (direction == 0)
        return xstring(note) != 0;
    // Strings are counted from the highest-tuned one when string 1 lies
    // above string 2: "higher" then means a lower string number.
    int d = direction > 0 ? 1 : -1;
    if (tab_string_offset(note, 1) < tab_string_offset(note, 2))
        d = -d;
    const int to = current_string(note) + d;
    if (to < FIRST_STRING || to > LAST_STRING || tab_string_offset(note, to) < 0)
        return false;
    *delta = int16_t(d);
    return true;
}

int16_t move_to_tab_string(Node note, int16_t direction)
{
    int16_t delta;
    if (!can_move_to_tab_string(note, direction, &delta))
        return 0;
    modifyvc_with_undo(note);
    set_xstring(note, direction == 0 ? 0u : uint32_t(current_string(note) + delta));
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    return 1;
}

int16_t tab_string_up(Node note) { return move_to_tab_string(note, 1); }
int16_t tab_string_down(Node note) { return move_to_tab_string(note, -1); }
int16_t tab_string_default(Node note) { return move_to_tab_string(note, 0); }
