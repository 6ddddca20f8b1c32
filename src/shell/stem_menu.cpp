// The Stem menu: stem direction and shape, beaming over the selection, the
// beaming rule, two-note tremolos and swung eighths.
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/note_symbols.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/shell_services.h"

namespace {

// A note shown as one of a two-note tremolo: its tuplet gives it a tremolo
// display value.
bool tremolo_note(Node n)
{
    int value = 0, dots = 0;
    return n && kind(n) == NOTE && !xrest(n) && tremolo_display_value(n, &value, &dots);
}

// The first note of the voice chord next to the note's own, forwards or
// backwards, within the voice's system.
Node neighbour_chord(Node note, bool forwards)
{
    Node n = forwards ? voice_chord_end(note) : voice_chord_first(note);
    for (n = forwards ? next(n) : back(n); n && kind(n) != ENDSYST; n = forwards ? next(n) : back(n))
        if (kind(n) == NOTE)
            return forwards ? n : voice_chord_first(n);
    return NIL;
}

// The note and a neighbouring chord form a pair of beamable notes that
// both have a two-note tremolo tuplet.
bool in_tremolo_pair(Node note)
{
    if (!tremolo_note(note))
        return false;
    return tremolo_note(neighbour_chord(note, true)) || tremolo_note(neighbour_chord(note, false));
}

bool tremolo_refused = false;

int16_t check_tremolo_pair(Node note)
{
    if (tremolo_refused || kind(note) != NOTE || in_tremolo_pair(note))
        return 0;
    tremolo_refused = true;
    report_error(2, "Tremolo beaming can only be used on pairs of beamed notes which have tuplet values like\r"
                    "\"2 in the time of 16.\"\rSee the User's Manual.");
    return 0;
}

void tremolo_beam()
{
    if (!item_checked(STEM_MENU, stem_item::TREMOLO_BEAM)) {
        tremolo_refused = false;
        for_each_selected(check_tremolo_pair);
        if (tremolo_refused)
            return;
    }
    toggle_note_field(STEM_MENU, stem_item::TREMOLO_BEAM, "xtrembeam");
}

// Continue and End of a beam level: the item's own field toggles and the
// other is cleared.
void beam_pair(int16_t item, const char *toggled, const char *cleared)
{
    const int16_t value = item_checked(STEM_MENU, item) ? 0 : 1;
    assign_note_field(cleared, 0);
    assign_note_field(toggled, value);
}

} // namespace

void do_stem_menu(int16_t item)
{
    note_command_prologue(true);
    switch (item) {
    case stem_item::UP:
    case stem_item::DOWN:
        assign_note_field("xdir", item_checked(STEM_MENU, item) ? 3 : item == stem_item::UP ? 2 : 1);
        break;
    case stem_item::NO_STEM: toggle_note_field(STEM_MENU, item, "xnostem"); break;
    // The field is the inverse of the item.
    case stem_item::SLASHED: assign_note_field("xnoslash", item_checked(STEM_MENU, item) ? 1 : 0); break;
    case stem_item::BETWEEN_STAVES: toggle_note_field(STEM_MENU, item, "xbstem"); break;
    case stem_item::CONTINUE_BEAM: beam_pair(item, "xcbeam", "xebeam"); break;
    case stem_item::END_BEAM: beam_pair(item, "xebeam", "xcbeam"); break;
    case stem_item::CONTINUE_SUBBEAM: beam_pair(item, "xcsbeam", "xesbeam"); break;
    case stem_item::END_SUBBEAM: beam_pair(item, "xesbeam", "xcsbeam"); break;
    case stem_item::DEFAULT_BEAMING:
        for (const char *field : {"xcbeam", "xebeam", "xcsbeam", "xesbeam"})
            assign_note_field(field, 0);
        break;
    case stem_item::BEAMING_RULE: edit_beaming(); break;
    case stem_item::TREMOLO_BEAM: tremolo_beam(); break;
    case stem_item::SWING_EIGHTH_BEAM: swing_eighths(menu_alternate_text != 0); break;
    default: report_error(4, "Item %hd in Stem menu unrecognized!", item);
    }
}
