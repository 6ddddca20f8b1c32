// The check marks of the Voice, Note, Stem, Modify Slur, Modify Tie and
// Keyboard Shift menus: the program's switches and the state of the
// selected notes, which the menus' toggles read back when chosen.
#include "shell/menu_enabling.h"

#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "shell/menu_bar.h"
#include "toolbox/menus.h"

#include <QAction>

namespace {

// The marks that show the selection's common state of a field; field
// names are those of the field table.
struct SelectionMark {
    int16_t menu, item;
    const char *field;
    int16_t value;
};
const SelectionMark selection_marks[] = {
    {NOTE_MENU, note_item::SHOW_ACCIDENTAL, "xaccplot", 1},
    {NOTE_MENU, note_item::SPECIAL_ACCIDENTALS, "xspacc", 1},
    {NOTE_MENU, note_item::TABLATURE_THUMB, "xthumb", 1},
    {NOTE_MENU, note_item::HIDE_TUPLET, "xhidet", 1},
    {NOTE_MENU, note_item::HIDE_REST, "xhider", 1},
    {NOTE_MENU, note_item::DONT_COMBINE_REST, "xseparate", 1},
    {STEM_MENU, stem_item::UP, "xdir", 2},
    {STEM_MENU, stem_item::DOWN, "xdir", 1},
    {STEM_MENU, stem_item::NO_STEM, "xnostem", 1},
    {STEM_MENU, stem_item::SLASHED, "slash", 1},
    {STEM_MENU, stem_item::BETWEEN_STAVES, "xbstem", 1},
    {STEM_MENU, stem_item::CONTINUE_BEAM, "xcbeam", 1},
    {STEM_MENU, stem_item::END_BEAM, "xebeam", 1},
    {STEM_MENU, stem_item::CONTINUE_SUBBEAM, "xcsbeam", 1},
    {STEM_MENU, stem_item::END_SUBBEAM, "xesbeam", 1},
    {STEM_MENU, stem_item::DEFAULT_BEAMING, "defbeam", 1},
    {STEM_MENU, stem_item::TREMOLO_BEAM, "xtrembeam", 1},
    {SLUR_MENU, slur_item::ON_TOP, "xslur", 2},
    {SLUR_MENU, slur_item::ON_BOTTOM, "xslur", 1},
    {SLUR_MENU, slur_item::NEAR_NOTEHEAD, "xcrawlslur", 1},
    {SLUR_MENU, slur_item::HANGS_RIGHT, "xhangRslur", 1},
    {SLUR_MENU, slur_item::HANGS_LEFT, "xhangLslur", 1},
    {SLUR_MENU, slur_item::ONLY_LEFT, "xleftonlyslur", 1},
    {SLUR_MENU, slur_item::SPLIT, "xsplitslur", 1},
    {SLUR_MENU, slur_item::DASHED, "xdashslur", 1},
    {SLUR_MENU, slur_item::PITCH_BEND, "xbendslur", 1},
    {TIE_MENU, tie_item::CURVES_UP, "xtie", 2},
    {TIE_MENU, tie_item::CURVES_DOWN, "xtie", 1},
    {TIE_MENU, tie_item::HANGS_RIGHT, "xhangRtie", 1},
    {TIE_MENU, tie_item::HANGS_LEFT, "xhangLtie", 1},
    {TIE_MENU, tie_item::ONLY_LEFT, "xleftonlytie", 1},
    {TIE_MENU, tie_item::DASHED, "xdashtie", 1},
    {TIE_MENU, tie_item::PITCH_BEND, "xbendtie", 1},
};

void check(int16_t menu, int16_t item, bool want)
{
    QAction *action = menu_handles[menu] ? menu_item_action(menu_handles[menu], item) : nullptr;
    if (action && action->isChecked() != want)
        CheckItem(menu_handles[menu], item, want);
}

} // namespace

void set_note_marks(bool from_selection)
{
    check(VOICE_MENU, voice_item::NOTE_ENTRY, note_entry_mode != 0);
    check(VOICE_MENU, voice_item::HIGHLIGHT, voice_highlighting != 0);
    for (int16_t item = shift_item::UP_3; item <= shift_item::DOWN_3; ++item)
        check(SHIFT_MENU, item, keyboard_shift() == 12 * (shift_item::NORMAL - item));
    for (const SelectionMark &m : selection_marks) {
        if (!menu_handles[m.menu])
            continue;
        if (from_selection) {
            check_menu_from_selection(m.menu, m.item, field_name_entry(m.field), m.value);
        } else {
            SetItemGrayCheck(menu_handles[m.menu], m.item, false);
            check(m.menu, m.item, false);
        }
    }
}

