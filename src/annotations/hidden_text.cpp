// Hidden text annotations: which class a hidden text is of (tempo,
// dynamic, pedal, MIDI, parameter, fingering, other), whether the user's
// settings show that class on screen and in print, and the dialog that
// chooses them. Also the breath-mark test.
#include "annotations/annotations_services.h"
#include "midi/midi_services.h"
#include "midi/playback.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "shell/prefs.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"

namespace {

// The class of a hidden text, tested in this order.
uint8_t hidden_class(Node tparam, Node note)
{
    // The annotation class is settled first: everything neither plain nor a parameter counts as
    // MIDI, so only plain texts reach the musical tests below. The first match wins, and a text
    // has just one class.
    const int16_t anno_class = is_param_anno(tparam);
    if (anno_class == ANNO_PARAM)
        return HIDDEN_PARAM;
    if (anno_class != ANNO_PLAIN)
        return HIDDEN_MIDI;
    // read_tempo_mark fills these in, but only its yes or no matters here.
    double tempo = 0;
    int16_t unit = 0, dots = 0;
    if (read_tempo_mark(note, tparam, &tempo, &unit, &dots))
        return HIDDEN_TEMPO;
    int16_t trailing = 0;
    if (dynamic_index_of_text(note, tparam, &trailing) != NOT_A_DYNAMIC)
        return HIDDEN_DYNAMIC;
    if (pedal_mark_kind(note, tparam))
        return HIDDEN_PEDAL;
    if (xfing(tparam))
        return HIDDEN_FING;
    return HIDDEN_OTHER;
}

// Item numbers: 4 to 10 are the screen boxes and 12 to 18 the print boxes, with the caption
// "Print:" as item 11 between them. A new class would make the first range run into that caption.
enum : int16_t { HT_OK = 1, HT_CANCEL = 2, FIRST_SCREEN = 4, FIRST_PRINT = 12, CLASS_COUNT = 7 };
constexpr int16_t HIDDEN_TEXT_DIALOG = 139;

// The check boxes in item order, each with the class it shows.
constexpr struct {
    const char *label;
    // The flag tested and toggled in both preference bytes; the array order sets just the row in
    // the dialog.
    uint8_t bit;
} class_boxes[CLASS_COUNT] = {
    {"Hidden Tempo Markings  (\\q = 120  or  \\hd = 60)", HIDDEN_TEMPO},
    {"Hidden Dynamic Markings  (\\ppp  or  \\mf)", HIDDEN_DYNAMIC},
    {"Hidden Pedal Markings  (\\ped  or  \\*)", HIDDEN_PEDAL},
    {"Hidden MIDI  (program 17  or  control 5 110  or  channel 7)", HIDDEN_MIDI},
    {"Hidden Parameter Text  (made by Parameters dialog)", HIDDEN_PARAM},
    {"Hidden Fingerings", HIDDEN_FING},
    {"Other Hidden Text Annotations", HIDDEN_OTHER},
};

using K = ItemKind;
constexpr int16_t ROW = 24, COLUMN_W = 440;
// The index i gives item number, row and label together, so a box can't show one class and toggle
// another. box(FIRST_PRINT, 2, 470) is item 14 at height 36 + 48 = 84, the pedal row.
constexpr DialogItemTemplate box(int16_t first, int i, int16_t x)
{
    return {int16_t(first + i), K::check_box, {x, int16_t(36 + ROW * i), COLUMN_W, 22}, class_boxes[i].label,
            item_plain};
}
constexpr DialogItemTemplate hidden_text_items[] = {
    {3, K::static_text, {14, 10, COLUMN_W, 20}, "Show on screen:", item_plain},
    box(FIRST_SCREEN, 0, 14), box(FIRST_SCREEN, 1, 14), box(FIRST_SCREEN, 2, 14), box(FIRST_SCREEN, 3, 14),
    box(FIRST_SCREEN, 4, 14), box(FIRST_SCREEN, 5, 14), box(FIRST_SCREEN, 6, 14),
    {11, K::static_text, {470, 10, COLUMN_W, 20}, "Print:", item_plain},
    box(FIRST_PRINT, 0, 470), box(FIRST_PRINT, 1, 470), box(FIRST_PRINT, 2, 470), box(FIRST_PRINT, 3, 470),
    box(FIRST_PRINT, 4, 470), box(FIRST_PRINT, 5, 470), box(FIRST_PRINT, 6, 470),
    {HT_OK, K::push_button, {834, 214, 80, 26}, "OK", item_plain},
    {HT_CANCEL, K::push_button, {744, 214, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate hidden_text_dialogs[] = {
    {HIDDEN_TEXT_DIALOG, "Hidden Text", 926, 252, HT_OK, HT_CANCEL, hidden_text_items},
};

ControlHandle control(DialogPtr dialog, int16_t item)
{
    // The cast holds only for items that are controls; show_bits passes check boxes alone.
    return reinterpret_cast<ControlHandle>(get_item_handle(dialog, item));
}

// Sets all seven boxes of one column from the bits, so the bits hold the state and the boxes
// merely mirror it.
void show_bits(DialogPtr dialog, int16_t first, uint8_t bits)
{
    for (int i = 0; i < CLASS_COUNT; ++i)
        SetCtlValue(control(dialog, int16_t(first + i)), (bits & class_boxes[i].bit) ? 1 : 0);
}

} // namespace

int16_t hidden_text_check(Node tparam, Node note, int16_t screen)
{
    if (!tparam || kind(tparam) != TPARAM) {
        report_error(4, "Bad call to hidden_text_check!");
        return 0;
    }
    // A text that isn't hidden is shown whatever the settings, and its class is never worked out.
    if (!xhidden(tparam))
        return 1;
    // A nonzero screen asks about the display, zero about printing.
    const uint8_t shown = screen ? prefs.disp_flags : prefs.print_flags;
    return (shown & hidden_class(tparam, note)) ? 1 : 0;
}

// Combines both checks into one number: 1 for screen and print, 2 for screen only, 3 for print
// only, -1 for neither. Unlike hidden_text_check it takes a missing or wrong node quietly and
// answers 1.
int16_t hidden_text_visibility(Node tparam, Node note)
{
    if (!tparam || kind(tparam) != TPARAM || !xhidden(tparam))
        return 1;
    const bool screen = hidden_text_check(tparam, note, 1);
    const bool print = hidden_text_check(tparam, note, 0);
    return screen && print ? 1 : screen ? 2 : print ? 3 : -1;
}

void hidden_text_dialog()
{
    // The templates are added first because GetNewDialog finds this one by its number.
    add_dialog_templates(hidden_text_dialogs);
    DialogPtr dialog = GetNewDialog(HIDDEN_TEXT_DIALOG, nullptr, nullptr);
    if (!dialog)
        return;
    // The dialog edits copies, so Cancel has nothing to restore.
    uint8_t screen = prefs.disp_flags, print = prefs.print_flags;
    show_bits(dialog, FIRST_SCREEN, screen);
    show_bits(dialog, FIRST_PRINT, print);
    DrawDialog(dialog);
    bool ok = false;
    for (bool done = false; !done;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == HT_OK) {
            ok = done = true;
        } else if (item == HT_CANCEL) {
            done = true;
        } else if (item >= FIRST_SCREEN && item < FIRST_SCREEN + CLASS_COUNT) {
            // The exclusive or flips one class and leaves the other six as they were.
            screen ^= class_boxes[item - FIRST_SCREEN].bit;
            show_bits(dialog, FIRST_SCREEN, screen);
        } else if (item >= FIRST_PRINT && item < FIRST_PRINT + CLASS_COUNT) {
            print ^= class_boxes[item - FIRST_PRINT].bit;
            show_bits(dialog, FIRST_PRINT, print);
        } else {
            report_error(2, "Unexpected item %hd returned from the Hidden Text dialog", item);
        }
    }
    DisposeDialog(dialog);
    // Toggling a box twice ends with equal bytes, and then OK costs no reformatting.
    if (ok && (screen != prefs.disp_flags || print != prefs.print_flags)) {
        prefs.disp_flags = screen;
        prefs.print_flags = print;
        // Which texts a page shows is decided as it is formatted.
        mark_every_view_for_reformat();
    }
}

// Returns the parameter number, 670 or 671, whose symbol the annotation consists of, or 0 if it is
// no breath mark.
int16_t breath_mark_kind(Node note, Node tparam)
{
    if (!tparam || kind(tparam) != TPARAM)
        return 0;
    // PDATA nodes may lie between the TPARAM and its TEXT, so they are stepped over.
    Node text = next(tparam);
    while (text && raw_kind(text) == PDATA)
        text = next(text);
    // The text must be exactly one character long: the first is nonzero and the second is the
    // terminator. The order of the tests keeps position 1 from being read in an empty text.
    if (!text || raw_kind(text) != TEXT || xtext(text, 0) == 0 || xtext(text, 1) != 0)
        return 0;
    const int16_t font = int16_t(xtextfont(tparam));
    const uint8_t c = uint8_t(xtext(text, 0));
    for (int16_t code : {int16_t(670), int16_t(671)}) {
        // The symbol is looked up for this note, and both font and character must agree, since the
        // same character in another font is a different sign. If both parameters hold the same
        // symbol, 670 wins.
        ParamChar v = xval_char(code, note, nullptr);
        if (v.font == font && v.ch == c)
            return code;
    }
    return 0;
}
