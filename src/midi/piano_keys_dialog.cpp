// The piano window's two dialogs: the tuplet the tuplet button offers, and
// Piano Window Keys, where a typed character is given a place of the window
// to click whenever it is typed.
#include "midi/piano_window.h"

#include <cmath>
#include <cstring>

#include "midi/midi_services.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "shell/prefs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/windows.h"

namespace {

enum : int16_t { TUPLET_DIALOG = 23510, PIANO_KEYS_DIALOG = 23511 };
enum : int16_t { ITEM_OK = 1, ITEM_CANCEL = 2, TUPLET_COUNT = 4, TUPLET_IN_TIME_OF = 6 };
enum : int16_t { KEYS_CHARACTER = 4 };

using K = ItemKind;
constexpr DialogItemTemplate tuplet_items[] = {
    {-1, K::static_text, {14, 14, 90, 20}, "Tuplet:", item_plain},
    {TUPLET_COUNT, K::edit_text, {110, 12, 60, 24}, "", item_plain},
    {-1, K::static_text, {14, 46, 90, 20}, "In time of:", item_plain},
    {TUPLET_IN_TIME_OF, K::edit_text, {110, 44, 60, 24}, "", item_plain},
    {ITEM_OK, K::push_button, {190, 12, 80, 26}, "OK", item_plain},
    {ITEM_CANCEL, K::push_button, {190, 44, 80, 26}, "Cancel", item_plain},
};
constexpr DialogItemTemplate keys_items[] = {
    {-1, K::static_text, {14, 10, 330, 40},
     "Type a letter, number, or punctuation, then click the place in the piano window it is to click:",
     item_plain},
    {KEYS_CHARACTER, K::edit_text, {14, 54, 60, 24}, "", item_plain},
    {ITEM_OK, K::push_button, {174, 92, 80, 26}, "Done", item_plain},
    {ITEM_CANCEL, K::push_button, {264, 92, 80, 26}, "Cancel", item_plain},
    // Present only so that a click in the piano window ends the modal pass.
    {special_palette_item, K::static_text, {14, 600, 80, 20}, "palette special", item_plain},
};
constexpr DialogTemplate piano_dialogs[] = {
    {TUPLET_DIALOG, "Tuplet", 284, 84, ITEM_OK, ITEM_CANCEL, tuplet_items},
    {PIANO_KEYS_DIALOG, "Piano Window Keys", 358, 130, ITEM_OK, ITEM_CANCEL, keys_items},
};

void add_templates_once()
{
    add_dialog_templates(piano_dialogs);
}

// The click that ended the dialog, in the piano window's coordinates.
Point piano_click_point()
{
    // GlobalToLocal converts by the current port, so the piano window is made the port for this
    // one call. PianoWindow must not be null here; the keys dialog tests it first.
    Point where = G->event.where;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(PianoWindow);
    GlobalToLocal(&where);
    SetPort(saved);
    return where;
}

} // namespace

// Returns true only after OK with both fields accepted. Cancel, or a dialog that cannot be made,
// returns false and leaves piano's pair as it was.
bool tuplet_dialog()
{
    add_templates_once();
    DialogPtr dialog = GetNewDialog(TUPLET_DIALOG, nullptr, nullptr);
    if (!dialog)
        return false;
    set_long_item(dialog, TUPLET_COUNT, piano.tuplet_count);
    // The stored value counts quarters of the shown one: 8 appears as 2, and 6 as 1.5.
    set_float_item(dialog, TUPLET_IN_TIME_OF, piano.tuplet_in_time_of / 4.0);
    SelIText(dialog, TUPLET_COUNT, 0, 32767);
    DrawDialog(dialog);
    bool chosen = false;
    for (bool open = true; open;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case ITEM_OK: {
            bool count_ok = false, base_ok = false;
            int32_t count = get_long_item(dialog, TUPLET_COUNT, "tuplet", 2, 64, &count_ok);
            // This break leaves the switch, not the loop, so a refused field keeps the dialog
            // open. Both fields are read before either is stored, so the pair never changes by
            // half.
            if (!count_ok)
                break;
            double base = get_float_item(dialog, TUPLET_IN_TIME_OF, "in time of", 1, 60, &base_ok);
            if (!base_ok)
                break;
            piano.tuplet_count = int16_t(count);
            // Rounded to the nearest quarter: 1.3 gives 5.2, is kept as 5, and shows as 1.25 the
            // next time.
            piano.tuplet_in_time_of = int16_t(std::lround(4 * base));
            chosen = true;
            open = false;
            break;
        }
        case ITEM_CANCEL: open = false; break;
        case TUPLET_COUNT:
        case TUPLET_IN_TIME_OF: break;
        default: report_error(4, "Unexpected item returned from tuplet dialog"); break;
        }
    }
    DisposeDialog(dialog);
    return chosen;
}

// The result is an index into prefs.piano_keys, where piano_key_down looks up the character code
// of a key press. That function ignores code 0, so 0 can stand here for a character that has no
// place.
int16_t piano_key_char(int16_t c)
{
    // The table is read by the key codes of key events: 'x' typed here is
    // the key 'X' pressed later, as the built-in entries 'A' .. ']' are.
    return c >= 1 && c <= 255 ? key_code_of_char(uint8_t(c)) : 0;
}

Boolean piano_keys_dialog_filter(DialogPtr, EventRecord *event, int16_t *item)
{
    // True ends ModalDialog with the item set here; false leaves the event to the dialog's
    // ordinary handling. A click over another window, the dialog included, therefore falls
    // through.
    if (event->what == mouseDown && PianoWindow) {
        WindowPtr window = nullptr;
        __FindWindow(event->where, &window);
        if (window == PianoWindow) {
            *item = special_palette_item;
            return true;
        }
    }
    if (event->what == keyDown && ((event->message & 0xFF) == '\r' || (event->message & 0xFF) == 3)) {
        *item = ITEM_OK;
        return true;
    }
    return false;
}

void piano_window_keys_dialog()
{
    add_templates_once();
    // Both ways out below must be matched by a restore_cursor, the failed GetNewDialog included.
    save_cursor();
    DialogPtr dialog = GetNewDialog(PIANO_KEYS_DIALOG, nullptr, nullptr);
    if (!dialog) {
        restore_cursor();
        return;
    }
    SelIText(dialog, KEYS_CHARACTER, 0, 32767);
    DrawDialog(dialog);
    for (bool open = true; open;) {
        set_cursor(ARROW_CURSOR);
        int16_t item = 0;
        ModalDialog(piano_keys_dialog_filter, &item);
        switch (item) {
        case ITEM_OK:
        case ITEM_CANCEL: open = false; break;
        case KEYS_CHARACTER: break;
        case special_palette_item: {
            char typed[256] = {};
            GetIText(get_item_handle(dialog, KEYS_CHARACTER), typed, sizeof typed);
            // The cast to uint8_t keeps characters above 127 positive where char is signed;
            // piano_key_char would turn a negative one into 0. An empty field or two characters
            // also give 0 and so reach the error.
            int16_t c = std::strlen(typed) == 1 ? piano_key_char(uint8_t(typed[0])) : 0;
            if (!c || !PianoWindow) {
                report_error(2, "Please type one letter, number, or punctuation.");
                break;
            }
            Point p = piano_click_point();
            // The point is kept as clicked, without a hit test: piano_key_down looks for a key,
            // button or grid cell under it when the character is typed. It also reads a point of
            // 0, 0 as no place set.
            prefs.piano_keys[c] = {p.h, p.v};
            // The dialog stays open with its text selected, so the next typed character replaces
            // this one and several can be placed in one visit.
            SelIText(dialog, KEYS_CHARACTER, 0, 32767);
            break;
        }
        default: report_error(4, "Unexpected item returned from dialog"); break;
        }
    }
    DisposeDialog(dialog);
    restore_cursor();
}
