// Dialog "Key Signature": the number of sharps or flats, major or minor
// (the radios titled with the key names), naturals at the change, the
// transposition of the notes and the voice's sounding transposition, with
// a preview of the key on a treble staff.
#include <cmath>

#include "editing/key_signature.h"
#include "editing/signatures.h"
#include "engine/staff_items.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

enum : int16_t {
    KEYSIG_DIALOG = 7802,
    KEY_FOR = 8,
    COUNT = 9,
    SHARPS = 10,
    FLATS = 11,
    MAJOR = 12,
    PREVIEW = 13,
    MINOR = 14,
    NATURALS = 16,
    TRANSPOSE = 17,
    UP = 19,
    DOWN = 20,
    SOUNDS = 22,
    HALF_STEPS = 23,
    HALF_STEPS_LABEL = 24,
};

using K = ItemKind;
constexpr DialogItemTemplate keysig_items[] = {
    {KEY_FOR, K::static_text, {14, 10, 360, 20}, "Key for ^0", item_plain},
    {COUNT, K::edit_text, {14, 40, 40, 22}, "", item_plain},
    {SHARPS, K::radio_button, {64, 36, 90, 22}, "Sharps", item_plain},
    {FLATS, K::radio_button, {64, 60, 90, 22}, "Flats", item_plain},
    {MAJOR, K::radio_button, {160, 36, 160, 22}, "", item_plain},
    {MINOR, K::radio_button, {160, 60, 160, 22}, "", item_plain},
    {PREVIEW, K::user_item, {330, 30, 150, 80}, "", item_plain},
    {NATURALS, K::check_box, {14, 96, 300, 22}, "Plot Naturals at Key Change", item_plain},
    {TRANSPOSE, K::check_box, {14, 120, 300, 22}, "Transpose Notes and Chord Symbols", item_plain},
    {UP, K::radio_button, {40, 144, 70, 22}, "Up", item_plain},
    {DOWN, K::radio_button, {120, 144, 70, 22}, "Down", item_plain},
    {SOUNDS, K::check_box, {14, 172, 220, 22}, "Transposing Instrument Sounds", item_plain},
    {HALF_STEPS, K::edit_text, {240, 172, 40, 22}, "", item_plain},
    {HALF_STEPS_LABEL, K::static_text, {290, 174, 260, 20}, "Half-steps Below(-)/Above(+) Written Pitch",
     item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 206, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 230, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {214, 206, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {214, 230, 180, 22}, "All Staves", item_plain},
    {WHERE_DELETE, K::push_button, {14, 266, 80, 26}, "Delete", item_plain},
    {WHERE_CANCEL, K::push_button, {374, 266, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {464, 266, 80, 26}, "OK", item_plain},
    // Present only so that an edit of a field ends each modal pass; never seen.
    {special_edit_item, K::static_text, {14, 500, 80, 20}, "edit special", item_plain},
};
constexpr DialogTemplate keysig_dialogs[] = {
    {KEYSIG_DIALOG, "Key Signature", 560, 306, WHERE_OK, WHERE_CANCEL, keysig_items}};

// What the dialog shows: the key being edited and the one it follows.
Node shown_key = NIL, shown_previous = NIL;

// The preview staff as the page shows a staff at its normal size: lines
// 50 units apart, one unit a tenth of a pixel at the glyphs' own size.
constexpr int16_t UNITS_PER_PIXEL = 10, STAFF_SPACE_UNITS = 50;

// Each accidental is placed as the page places it, so that the preview
// shows the key as it will be engraved: the glyphs stand on their
// baselines, which the page puts half a space below each accidental's step.
void draw_preview(DialogPtr d)
{
    GrafPtr saved;
    GetPort(&saved);
    PreviewStaff s = preview_staff(d, PREVIEW, STAFF_SPACE_UNITS / UNITS_PER_PIXEL);
    SetPort(d);
    // Placed from the middle line, as the page places its clefs.
    const int16_t left = int16_t(s.box.left + 6);
    preview_char(PARAM_TREBLE_CLEF_START_STAFF, left, s.middle());
    // The accidentals, in page units: spaced by their widths and the gap
    // the page leaves between a key's accidentals.
    const int32_t gap = xval_int(PARAM_X_SPACE_LEFT_BETWEEN, NIL, nullptr);
    int32_t x = (left + 4 * s.space) * UNITS_PER_PIXEL;
    for (int i = 0; shown_key && i < key_entry_count(shown_key); ++i) {
        int16_t param, width, y;
        keysig_accidental_glyph(shown_key, NIL, nullptr, 0, STAFF_SPACE_UNITS, i, NIL, &param, &width, &y);
        // Page y runs upward from the middle line; halves round up, as on
        // the page.
        const auto up = int16_t(std::floor((y + UNITS_PER_PIXEL / 2) / double(UNITS_PER_PIXEL)));
        preview_char(param, int16_t(x / UNITS_PER_PIXEL), int16_t(s.middle() - up));
        x += width + gap;
    }
    SetPort(saved);
}

KeyChoice read_choice(DialogPtr d)
{
    KeyChoice c = key_choice_of(shown_key);
    bool valid = false;
    const int32_t n = get_long_item(d, COUNT, nullptr, 0, 7, &valid);
    if (valid)
        c.count = int16_t(n);
    c.flats = control_value(d, FLATS) != 0;
    c.minor = control_value(d, MINOR) != 0;
    c.naturals = control_value(d, NATURALS) != 0;
    return c;
}

// The accidentals and the key names follow every change.
void refresh(DialogPtr d)
{
    const KeyChoice c = read_choice(d);
    set_keysig_accidentals(c, shown_key, shown_previous);
    KeyChoice major = c, minor = c;
    major.minor = false;
    minor.minor = true;
    SetIText(get_item_handle(d, MAJOR), key_name(major));
    SetIText(get_item_handle(d, MINOR), key_name(minor));
    draw_preview(d);
}

// The major and minor radios are not neighbours (the preview lies between).
void choose_mode(DialogPtr d, int16_t item)
{
    set_control(d, MAJOR, item == MAJOR);
    set_control(d, MINOR, item == MINOR);
}

void enable_transpose_items(DialogPtr d)
{
    const bool on = control_value(d, TRANSPOSE) != 0;
    enable_item(d, UP, on);
    enable_item(d, DOWN, on);
}

} // namespace

int16_t keysig_dialog(Node key, Node previous, KeysigDialogChoice *choice, int16_t exists_before,
                      int16_t exists_at_end)
{
    add_dialog_templates(keysig_dialogs);
    shown_key = key;
    shown_previous = previous;
    const KeyChoice start = key_choice_of(key);
    ArrowWhileOpen arrow;
    ParamText(symbol_voice_text(), "", "", "");
    DialogPtr d = GetNewDialog(KEYSIG_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true;
    set_long_item(d, COUNT, start.count);
    SelIText(d, COUNT, 0, 32767);
    choose_radio(d, SHARPS, FLATS, start.flats ? FLATS : SHARPS);
    choose_mode(d, start.minor ? MINOR : MAJOR);
    set_control(d, NATURALS, 1);
    set_control(d, TRANSPOSE, 0);
    choose_radio(d, UP, DOWN, UP);
    enable_transpose_items(d);
    const int16_t toplay = key_transposition(key);
    set_control(d, SOUNDS, toplay != 0);
    set_long_item(d, HALF_STEPS, toplay);
    setup_where_radios(d, 1, &choice->all_staves, &choice->here, exists_before, 0);
    refresh(d);
    return run_symbol_dialog({
        .dialog = d,
        .scope = &choice->all_staves,
        .place = &choice->here,
        .delete_for_before = exists_before,
        .delete_for_end = exists_at_end,
        .name = "keysig",
        .ok =
            [&] {
                bool valid = false;
                int32_t half_steps = 0;
                if (control_value(d, SOUNDS)) {
                    half_steps = get_long_item(d, HALF_STEPS, "transposing instrument", -36, 36, &valid);
                    if (!valid)
                        return false;
                }
                const KeyChoice c = read_choice(d);
                set_keysig_accidentals(c, key, previous);
                set_xtoplay(key, uint32_t(uint8_t(int8_t(half_steps))));
                choice->naturals = c.naturals;
                choice->transpose = control_value(d, TRANSPOSE) == 0 ? TRANSPOSE_NONE
                                    : control_value(d, DOWN)        ? TRANSPOSE_DOWN
                                                                    : TRANSPOSE_UP;
                return true;
            },
        .on_delete =
            [&] {
                set_xkeycnt(key, -1);
                return int16_t(1);
            },
        .own_item =
            [&](int16_t item) {
                switch (item) {
                case COUNT:
                case NATURALS:
                case special_edit_item:
                    if (item == NATURALS)
                        toggle_control(d, item);
                    break;
                case SHARPS:
                case FLATS:
                    choose_radio(d, SHARPS, FLATS, item);
                    break;
                case MAJOR:
                case MINOR:
                    choose_mode(d, item);
                    break;
                case TRANSPOSE:
                    toggle_control(d, item);
                    enable_transpose_items(d);
                    break;
                case UP:
                case DOWN:
                    choose_radio(d, UP, DOWN, item);
                    break;
                case SOUNDS:
                    toggle_control(d, item);
                    break;
                case HALF_STEPS:
                    set_control(d, SOUNDS, 1);
                    break;
                default:
                    return false;
                }
                refresh(d);
                return true;
            },
        .draw = draw_preview,
    });
}
