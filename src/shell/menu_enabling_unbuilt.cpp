// The items whose commands are not built yet: they stay grey whatever the
// state, so that no menu offers a command that would only say it is
// missing. Whoever builds a command deletes its line here.
#include "shell/menu_enabling.h"
#include "shell/menu_enabling_rules.h"

namespace {

constexpr int16_t EVERY_ITEM = 0;

const struct {
    int16_t menu, item;
} unbuilt_items[] = {
    // MIDI files, NIFF export and the measure correction after NIFF import.
    {FILE_MENU, file_item::IMPORT_MIDI},
    {FILE_MENU, file_item::EXPORT_NIFF},
    {FILE_MENU, file_item::EXPORT_MIDI},
    {PAGE_MENU, page_item::CORRECT_MEASURE},
    // The annotation clipboard, duplicates and the annotation dialogs.
    {EDIT_MENU, edit_item::ALIGN_ANNOTATIONS},
    {EDIT_MENU, edit_item::DUPLICATE},
    {DUPLICATE_MENU, EVERY_ITEM},
    {CLEAR_MENU, clear_item::AT_EACH_SYSTEM},
    {CLEAR_MENU, clear_item::ON_EACH_PAGE},
    {CLEAR_MENU, clear_item::IN_EVERY_CONTEXT},
    {SYMBOL_MENU, symbol_item::HIDDEN_TEXT},
    // The playback settings dialogs.
    {VOICE_MENU, voice_item::ON_CHANNEL},
    {NOTE_MENU, note_item::DEFAULT_ACCIDENTALS},
    {HEAR_MENU, hear_item::TUNING},
    {HEAR_MENU, hear_item::DYNAMIC_LEVELS},
    {HEAR_MENU, hear_item::DEFAULT_PLAYBACK},
    // The Font, Style and Bracket commands and the MIDI device choice.
    {FONT_MENU, EVERY_ITEM},
    {STYLE_MENU, style_item::PLAIN},
    {STYLE_MENU, style_item::BOLD},
    {STYLE_MENU, style_item::ITALIC},
    {STYLE_MENU, style_item::UNDERLINE},
    {STYLE_MENU, style_item::CUE_SIZE_ADJUST},
    {STYLE_MENU, style_item::CENTER_HYPHEN},
    {STYLE_MENU, style_item::EXTEND_UNDERLINE},
    {STYLE_MENU, style_item::CHORD_SYMBOL},
    {STYLE_MENU, style_item::FINGERING},
    {STYLE_MENU, style_item::LINE_WIDTH},
    {STYLE_MENU, style_item::DASHED_LINES},
    {STYLE_MENU, style_item::HAIRPIN},
    {STYLE_MENU, style_item::TUPLET_BRACKET},
    {STYLE_MENU, style_item::BRACKET},
    {BRACKET_MENU, EVERY_ITEM},
    {MIDI_INPUT_MENU, EVERY_ITEM},
    {MIDI_OUTPUT_MENU, EVERY_ITEM},
};

} // namespace

void grey_unbuilt_items(WantedItems &w)
{
    for (const auto &u : unbuilt_items) {
        if (u.item == EVERY_ITEM)
            w[u.menu].fill(false);
        else
            w[u.menu][u.item] = false;
    }
}

// Cut, Copy, Paste and Clear of annotations share their items with the
// music and text clipboards, so they are held back by their rule.
bool annotation_clipboard_built() { return false; }

bool menu_item_built(int16_t menu, int16_t item)
{
    for (const auto &u : unbuilt_items)
        if (u.menu == menu && (u.item == EVERY_ITEM || u.item == item))
            return false;
    return true;
}
