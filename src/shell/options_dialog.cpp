// Dialog 26609, Edit > Options...: the options of the chosen notation
// contexts (some hold for every context) and the program's settings.
#include <cmath>
#include <cstring>

#include "documents/header.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/params_services.h"
#include "shell/prefs.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/globals.h"

namespace {

// Check boxes 8, 10 to 17 (all kept in the options record), 28 and 29 have no name here;
// option_boxes and options_items refer to them by number, so the two tables must agree.
enum : int16_t {
    OPTIONS_DIALOG = 26609,
    OPTIONS_OK = 1,
    OPTIONS_CANCEL = 2,
    MIDI_ECHO = 7,
    COLOR_MODIFIED = 18,
    VOSK_FONT = 20,
    SONATA_FONT = 21,
    START_PAGE = 23,
    START_BAR = 25,
    SPACING = 27,
    SAVE_REMINDER = 30,
    SWAP_TAB_SPACE = 31,
};

// The check boxes kept in the options record: for every context or for
// the chosen ones, and stored inverted.
struct OptionBox {
    int16_t item;
    // The offset of a 16-bit word in the options record. Offsets advance by 2 from one word to the
    // next.
    int word;
    // An inverted box shows the opposite of its word. For item 16 a stored 0 shows as checked, and
    // a checked box is stored as 0 again.
    bool every_context, inverted;
};
constexpr OptionBox option_boxes[] = {
    {8, OPT_THREE_KEYS_REST, true, false},          {10, OPT_KEY_AT_SYSTEMS, true, false},
    {11, OPT_CLEF_AT_SYSTEMS, true, false},         {12, OPT_PRINT_TUPLET_NUMBERS, false, false},
    {13, OPT_SYSTEM_SEPARATORS, false, false},      {14, OPT_PRINT_PAGE_NUMBERS, false, false},
    {15, OPT_PRINT_FILE_NAME, false, false},        {16, OPT_NO_BAR_NUMBER_AT_START, false, true},
    {17, OPT_PRINT_IN_COLOR, false, false},         {28, OPT_LINEAR_SPACING, false, false},
    {29, OPT_EDIT_GUARD, true, false},
};
// Words copied along with the boxes: the bar-number start holds for every
// context, the page-number start and the spacing for the chosen ones.
constexpr int every_context_words[] = {OPT_FIRST_BAR_NUMBER};
// The spacing is a float that takes up two words, so both OPT_REAL_14 and the word 2 further on
// must be copied; one alone would leave a mixed value.
constexpr int chosen_context_words[] = {OPT_FIRST_PAGE_NUMBER, OPT_REAL_14, OPT_REAL_14 + 2};

using K = ItemKind;
constexpr DialogItemTemplate options_items[] = {
    {MIDI_ECHO, K::check_box, {14, 10, 420, 22}, "Make Sound for MIDI Input", item_plain},
    {8, K::check_box, {14, 34, 420, 22}, "Interpret 3 Adjacent Keys on the Keyboard as a Rest", item_plain},
    {10, K::check_box, {14, 58, 420, 22}, "Insert Key When Creating Systems", item_plain},
    {11, K::check_box, {14, 82, 420, 22}, "Insert Clef When Creating Systems", item_plain},
    {12, K::check_box, {14, 106, 420, 22}, "Print Tuplet Numbers", item_plain},
    {13, K::check_box, {14, 130, 420, 22}, "Print System Separators", item_plain},
    {14, K::check_box, {14, 154, 420, 22}, "Print Page Numbers", item_plain},
    {15, K::check_box, {14, 178, 420, 22}, "Print File Name on Each Page", item_plain},
    {16, K::check_box, {14, 202, 420, 22}, "Print Bar Number at Start of Piece", item_plain},
    {17, K::check_box, {14, 226, 420, 22}, "Print in Color on Paper", item_plain},
    {COLOR_MODIFIED, K::check_box, {14, 250, 420, 22}, "Color Notes after Modify Playback", item_plain},
    {19, K::static_text, {14, 280, 160, 20}, "Default Music Font:", item_plain},
    {VOSK_FONT, K::radio_button, {180, 278, 130, 22}, "Vosk and Pirn", item_plain},
    {SONATA_FONT, K::radio_button, {316, 278, 120, 22}, "Sonata", item_plain},
    {22, K::static_text, {14, 310, 220, 20}, "Start Page Numbers at", item_plain},
    {START_PAGE, K::edit_text, {240, 308, 80, 22}, "", item_plain},
    {24, K::static_text, {14, 338, 220, 20}, "Start Bar Numbers at", item_plain},
    {START_BAR, K::edit_text, {240, 336, 80, 22}, "", item_plain},
    {26, K::static_text, {14, 366, 220, 20}, "Effect of Note- length on Spacing", item_plain},
    {SPACING, K::edit_text, {240, 364, 80, 22}, "", item_plain},
    {28, K::check_box, {14, 394, 420, 22}, "Use Linear Spacing", item_plain},
    {29, K::check_box, {14, 418, 420, 22}, "No Changes to Notes", item_plain},
    {SAVE_REMINDER, K::check_box, {14, 442, 420, 22}, "Reminders to Save File", item_plain},
    {SWAP_TAB_SPACE, K::check_box, {14, 466, 420, 22}, "Switch Tab and Space  for Lyrics", item_plain},
    {OPTIONS_CANCEL, K::push_button, {260, 500, 80, 26}, "Cancel", item_plain},
    {OPTIONS_OK, K::push_button, {350, 500, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate options_dialogs[] = {
    {OPTIONS_DIALOG, "Options", 450, 540, OPTIONS_OK, OPTIONS_CANCEL, options_items}};

constexpr int WORKING = 0; // the working record: context 0, which no context uses

// Both ends are included. A float is carried over correctly as long as both of its words lie in
// the range.
void copy_words(int from, int to, int first_word, int last_word)
{
    for (int w = first_word; w <= last_word; w += 2)
        set_option_word(to, w, option_word(from, w));
}

bool is_option_box(int16_t item)
{
    for (const OptionBox &b : option_boxes)
        if (b.item == item)
            return true;
    // These four boxes belong to the program's settings, not to the options record, so they are
    // missing from option_boxes and are loaded and stored one by one.
    return item == MIDI_ECHO || item == COLOR_MODIFIED || item == SAVE_REMINDER || item == SWAP_TAB_SPACE;
}

} // namespace

int16_t options_dialog()
{
    // Indexed by context number, which starts at 1; slot 0 is there only to keep the numbers
    // direct.
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    if (!choose_contexts_dialog("Change Options for Which Notation Contexts?", nullptr, chosen))
        return 0;
    add_dialog_templates(options_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(OPTIONS_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    // The dialog is filled from the current context, whichever contexts were chosen. Edits are
    // gathered in the working record, so cancelling leaves the real contexts as they were.
    // OPTIONS_SIZE - 2 is the offset of the last word.
    copy_words(current_context, WORKING, 0, OPTIONS_SIZE - 2);
    for (const OptionBox &b : option_boxes)
        set_control(d, b.item, int16_t((option_word(WORKING, b.word) != 0) != b.inverted));
    set_control(d, MIDI_ECHO, prefs.midi_echo ? 1 : 0);
    // The box stands for two flags: it shows as checked when either is set, while OK sets or
    // clears both together.
    set_control(d, COLOR_MODIFIED, prefs.color_flags & (COLOR_MODVOL | COLOR_MODPITCH) ? 1 : 0);
    set_control(d, SAVE_REMINDER, prefs.save_file_reminder ? 1 : 0);
    set_control(d, SWAP_TAB_SPACE, prefs.swapTabSpace ? 1 : 0);
    choose_radio(d, VOSK_FONT, SONATA_FONT, prefs.default_music_font == 1 ? SONATA_FONT : VOSK_FONT);
    enable_item(d, SONATA_FONT, platform_fonts.sonata != 0);
    const int16_t shown_page = option_word(WORKING, OPT_FIRST_PAGE_NUMBER);
    set_long_item(d, START_PAGE, shown_page);
    set_long_item(d, START_BAR, option_word(WORKING, OPT_FIRST_BAR_NUMBER));
    // The field shows 1 minus the stored factor, and rounding to three decimals hides the float's
    // inexactness: a stored 0.6 appears as 0.4, not as 0.39999998.
    set_float_item(d, SPACING, std::round((1.0 - option_real(WORKING, OPT_REAL_14)) * 1000) / 1000);
    DrawDialog(d);
    int16_t result = 0;
    // Each continue returns to the open dialog with the entries as they stand. Only Cancel, item 0
    // or an OK with valid numbers leaves the loop.
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == OPTIONS_CANCEL || item == 0)
            break;
        if (item == VOSK_FONT || item == SONATA_FONT) {
            choose_radio(d, VOSK_FONT, SONATA_FONT, item);
            continue;
        }
        if (is_option_box(item)) {
            toggle_control(d, item);
            continue;
        }
        if (item != OPTIONS_OK) {
            if (item != START_PAGE && item != START_BAR && item != SPACING)
                report_error(4, "Unexpected item returned from options dialog");
            continue;
        }
        // The three numbers are all checked before anything is stored, so a refused entry leaves
        // options and settings untouched and the dialog open.
        bool valid = false;
        int32_t bar = get_long_item(d, START_BAR, "bar number", 0, 30000, &valid);
        if (!valid)
            continue;
        int32_t page = get_long_item(d, START_PAGE, "page number", 1, 30000, &valid);
        if (!valid)
            continue;
        double spacing = get_float_item(d, SPACING, "Note spacing factor", 0, 0.9, &valid);
        if (!valid)
            continue;
        set_option_word(WORKING, OPT_FIRST_BAR_NUMBER, int16_t(bar));
        if (page != shown_page)
            set_option_word(WORKING, OPT_FIRST_PAGE_NUMBER, int16_t(page));
        // The accepted range of 0 to 0.9 keeps the stored factor between 1.0 and 0.1, so it cannot
        // reach zero.
        set_option_real(WORKING, OPT_REAL_14, float(1.0 - spacing));
        for (const OptionBox &b : option_boxes)
            set_option_word(WORKING, b.word, int16_t((control_value(d, b.item) != 0) != b.inverted));
        prefs.midi_echo = control_value(d, MIDI_ECHO);
        // The other bits of color_flags are kept in both cases.
        const uint8_t colors = COLOR_MODVOL | COLOR_MODPITCH;
        prefs.color_flags = uint8_t(control_value(d, COLOR_MODIFIED) ? prefs.color_flags | colors
                                                                      : prefs.color_flags & ~colors);
        prefs.save_file_reminder = control_value(d, SAVE_REMINDER);
        // The running program's copy in G is set together with the saved setting, so the two stay
        // equal.
        prefs.swapTabSpace = G->swapTabSpace = control_value(d, SWAP_TAB_SPACE);
        prefs.default_music_font = chosen_radio(d, VOSK_FONT, SONATA_FONT, VOSK_FONT) == SONATA_FONT ? 1 : 0;
        // Only the words this dialog edits are copied, so the other options of each context
        // survive. With contexts 1 to 3 and only 2 chosen, the clef box is stored in all three,
        // but the tuplet-number box in context 2 alone.
        for (int c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c) {
            for (const OptionBox &b : option_boxes)
                if (b.every_context || chosen[c])
                    set_option_word(c, b.word, option_word(WORKING, b.word));
            for (int w : every_context_words)
                set_option_word(c, w, option_word(WORKING, w));
            if (chosen[c])
                for (int w : chosen_context_words)
                    set_option_word(c, w, option_word(WORKING, w));
        }
        // The table is refilled only after every context has its new words.
        refill_param_table();
        result = 1;
        break;
    }
    // Cancel and OK both end here; result is 1 only after OK has stored the values.
    DisposeDialog(d);
    return result;
}
