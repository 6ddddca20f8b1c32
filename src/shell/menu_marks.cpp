// The check marks of the Voice, Note, Stem, Modify Slur, Modify Tie,
// Keyboard Shift and MIDI device menus: the program's switches and the
// state of the selected notes, which the menus' toggles read back when
// chosen.
#include "shell/menu_enabling.h"
#include "shell/menu_enabling_rules.h"

#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "shell/menu_bar.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

#include <QAction>

#include <vector>

namespace {

// The marks that show the selection's common state of a field; field
// names are those of the field table.
// How a mark reads a note: most fields plainly, some compared with the
// mark's value, a few derived, the hang flags from the TSMOD before it.
enum MarkRead : int16_t { PLAIN, EQUALS, SLASH, DEFAULT_BEAM, SPACC_BEFORE, HANG };
struct SelectionMark {
    int16_t menu, item;
    const char *field;
    int16_t value;
    MarkRead read = PLAIN;
};
const SelectionMark selection_marks[] = {
    {NOTE_MENU, note_item::SHOW_ACCIDENTAL, "xaccplot", 1},
    {NOTE_MENU, note_item::SPECIAL_ACCIDENTALS, "xspacc", 1, SPACC_BEFORE},
    {NOTE_MENU, note_item::TABLATURE_THUMB, "xthumb", 1},
    {NOTE_MENU, note_item::HIDE_TUPLET, "xhidet", 1},
    {NOTE_MENU, note_item::HIDE_REST, "xhider", 1},
    {NOTE_MENU, note_item::DONT_COMBINE_REST, "xseparate", 1},
    {STEM_MENU, stem_item::UP, "xdir", 2, EQUALS},
    {STEM_MENU, stem_item::DOWN, "xdir", 1, EQUALS},
    {STEM_MENU, stem_item::NO_STEM, "xnostem", 1},
    {STEM_MENU, stem_item::SLASHED, "slash", 1, SLASH},
    {STEM_MENU, stem_item::BETWEEN_STAVES, "xbstem", 1},
    {STEM_MENU, stem_item::CONTINUE_BEAM, "xcbeam", 1},
    {STEM_MENU, stem_item::END_BEAM, "xebeam", 1},
    {STEM_MENU, stem_item::CONTINUE_SUBBEAM, "xcsbeam", 1},
    {STEM_MENU, stem_item::END_SUBBEAM, "xesbeam", 1},
    {STEM_MENU, stem_item::DEFAULT_BEAMING, "defbeam", 1, DEFAULT_BEAM},
    {STEM_MENU, stem_item::TREMOLO_BEAM, "xtrembeam", 1},
    {SLUR_MENU, slur_item::ON_TOP, "xslur", 2, EQUALS},
    {SLUR_MENU, slur_item::ON_BOTTOM, "xslur", 1, EQUALS},
    {SLUR_MENU, slur_item::NEAR_NOTEHEAD, "xcrawlslur", 1},
    {SLUR_MENU, slur_item::HANGS_RIGHT, "xhangRslur", 1, HANG},
    {SLUR_MENU, slur_item::HANGS_LEFT, "xhangLslur", 1, HANG},
    {SLUR_MENU, slur_item::ONLY_LEFT, "xleftonlyslur", 1, HANG},
    {SLUR_MENU, slur_item::SPLIT, "xsplitslur", 1, HANG},
    {SLUR_MENU, slur_item::DASHED, "xdashslur", 1},
    {SLUR_MENU, slur_item::PITCH_BEND, "xbendslur", 1},
    {TIE_MENU, tie_item::CURVES_UP, "xtie", 2, EQUALS},
    {TIE_MENU, tie_item::CURVES_DOWN, "xtie", 1, EQUALS},
    {TIE_MENU, tie_item::HANGS_RIGHT, "xhangRtie", 1, HANG},
    {TIE_MENU, tie_item::HANGS_LEFT, "xhangLtie", 1, HANG},
    {TIE_MENU, tie_item::ONLY_LEFT, "xleftonlytie", 1, HANG},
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

void set_switch_marks()
{
    check(VOICE_MENU, voice_item::NOTE_ENTRY, note_entry_mode != 0);
    check(VOICE_MENU, voice_item::HIGHLIGHT, voice_highlighting != 0);
    for (int16_t item = shift_item::UP_3; item <= shift_item::DOWN_3; ++item)
        check(SHIFT_MENU, item, keyboard_shift() == 12 * (shift_item::NORMAL - item));
}

namespace {

constexpr int16_t NOTHING_SEEN = -111, MIXED = -222;

// One mark while the selection is walked: what it has found so far.
struct MarkWalk {
    const SelectionMark *mark;
    const FieldDesc *desc;
    int16_t found;
};
std::vector<MarkWalk> *walking = nullptr;

int16_t note_value(Node note, const MarkWalk &w, Node *tsmod, bool *looked)
{
    const int16_t value = w.mark->value;
    switch (w.mark->read) {
    case EQUALS: return field_get(note, *w.desc) == value ? value : 0;
    case SLASH: return xgrace(note) && !xnoslash(note);
    case DEFAULT_BEAM: return !xcbeam(note) && !xebeam(note) && !xcsbeam(note) && !xesbeam(note);
    case SPACC_BEFORE: return findfirst(SPACC, note, 0) ? 1 : 0;
    case HANG:
        // Every hang flag lives on the one TSMOD before the note.
        if (!*looked) {
            *tsmod = findfirst(TSMOD, note, 0);
            *looked = true;
        }
        return *tsmod ? int16_t(field_get(*tsmod, *w.desc)) : 0;
    case PLAIN: break;
    }
    return int16_t(field_get(note, *w.desc));
}

int16_t fold_marks(Node note)
{
    Node tsmod = NIL;
    bool looked = false;
    for (MarkWalk &w : *walking) {
        const int16_t v = note_value(note, w, &tsmod, &looked);
        w.found = w.found == NOTHING_SEEN ? v : w.found == v ? v : MIXED;
    }
    return 0;
}

} // namespace

void set_selection_marks(bool from_selection)
{
    if (!from_selection) {
        for (const SelectionMark &m : selection_marks) {
            if (!menu_handles[m.menu])
                continue;
            SetItemGrayCheck(menu_handles[m.menu], m.item, false);
            check(m.menu, m.item, false);
        }
        return;
    }
    // One walk over the selection for every mark (a range may hold
    // thousands of notes), each mark read as check_menu_from_selection
    // reads its field: checked when every note has the value, a grey check
    // when the notes differ.
    std::vector<MarkWalk> marks;
    for (const SelectionMark &m : selection_marks)
        marks.push_back({&m, field_by_name_entry(field_name_entry(m.field)), NOTHING_SEEN});
    walking = &marks;
    for_each_selected(fold_marks);
    walking = nullptr;
    for (const MarkWalk &w : marks) {
        MenuHandle h = menu_handles[w.mark->menu];
        if (!h)
            continue;
        const bool mixed = w.found == MIXED, checked = mixed || w.found == w.mark->value;
        SetItemGrayCheck(h, w.mark->item, checked && mixed);
        check(w.mark->menu, w.mark->item, checked);
    }
}

void set_note_marks(bool from_selection)
{
    set_switch_marks();
    set_selection_marks(from_selection);
}

void set_midi_device_marks()
{
    // The input menu lists the devices from device 0, the output menu the
    // mapper (device -1) first. A stored device the list no longer has (a
    // port that went away) checks nothing.
    const struct {
        int16_t menu;
        int32_t item;
    } open_devices[] = {{MIDI_INPUT_MENU, G->midiInDevice + 1}, {MIDI_OUTPUT_MENU, G->midiOutDevice + 2}};
    for (const auto &d : open_devices) {
        MenuHandle handle = menu_handles[d.menu];
        if (!handle)
            continue;
        for (int16_t item = 1; item <= CountMItems(handle); ++item)
            check(d.menu, item, item == d.item);
    }
}
