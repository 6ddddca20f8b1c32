// The palette's items and where each shows: the four mode icons down the
// left strip in every MODE, and per annotation MODE its set of settings.
// Items of different MODEs share places, as only one set shows at a time.
#include "annotations/palette.h"

#include "editing/editing_services.h"
#include "shell/shell_services.h"

namespace {

using K = ItemKind;
constexpr uint8_t TRI = item_three_state;

// Rows of the settings area, right of the icon strip.
constexpr int16_t ROW1 = 2, ROW2 = 21, ROW3 = 40, ROW_H = 18;

constexpr DialogItemTemplate items[] = {
    {PAL_MUSIC_MODE, K::user_item, {1, 1, 16, 14}, "M", 0},
    {PAL_TEXT_MODE, K::user_item, {1, 16, 16, 14}, "T", 0},
    {PAL_LINE_MODE, K::user_item, {1, 31, 16, 14}, "L", 0},
    {PAL_CURVE_MODE, K::user_item, {1, 46, 16, 14}, "C", 0},
    // Text
    {PAL_PRESETS, K::push_button, {20, ROW1, 72, ROW_H}, " Presets", 0},
    {PAL_HELPERS, K::push_button, {94, ROW1, 72, ROW_H}, " Helpers", 0},
    {PAL_CENTERED, K::check_box, {170, ROW1, 78, ROW_H}, "Centered", TRI},
    {PAL_BOXED, K::check_box, {250, ROW1, 62, ROW_H}, "Boxed", TRI},
    {PAL_LEAVE_SPACE, K::check_box, {314, ROW1, 96, ROW_H}, "Leave Space", TRI},
    {PAL_HIDDEN, K::check_box, {412, ROW1, 72, ROW_H}, "Hidden", TRI},
    // Lines
    {PAL_THIN, K::radio_button, {20, ROW1, 52, ROW_H}, "Thin", 0},
    {PAL_REGULAR, K::radio_button, {74, ROW1, 72, ROW_H}, "Regular", 0},
    {PAL_THICK, K::radio_button, {148, ROW1, 58, ROW_H}, "Thick", 0},
    {PAL_RESIZES, K::check_box, {210, ROW1, 80, ROW_H}, "Resizes", TRI},
    // Curves
    {PAL_CURVE_UP, K::radio_button, {20, ROW1, 82, ROW_H}, "Curve Up", 0},
    {PAL_CURVE_DOWN, K::radio_button, {104, ROW1, 96, ROW_H}, "Curve Down", 0},
    {PAL_THICKER_CENTER, K::check_box, {204, ROW1, 116, ROW_H}, "Thicker Center", TRI},
    // Every annotation MODE
    {PAL_HORIZONTAL_LOCK, K::check_box, {20, ROW2, 126, ROW_H}, "Horizontal Lock", TRI},
    {PAL_VERTICAL_LOCK, K::check_box, {148, ROW2, 112, ROW_H}, "Vertical Lock", TRI},
    {PAL_DRAW_IN_WHITE, K::check_box, {262, ROW2, 114, ROW_H}, "Draw in White", TRI},
    // The context buttons take what the check box beside them leaves, for
    // the context's name in their titles; the strip runs to the window's
    // edge, for its longest line.
    {PAL_ALL_CONTEXTS, K::check_box, {20, ROW3, 146, ROW_H}, "All Notation Contexts", TRI},
    {PAL_ONLY_IN, K::push_button, {168, ROW3, 128, ROW_H}, "Only in", 0},
    {PAL_NOT_IN, K::push_button, {298, ROW3, 124, ROW_H}, "Not in", 0},
    {PAL_STRIP, K::static_text, {426, ROW2, 90, 38}, "", 0},
    // Music mode, under the list of special accidentals waiting for a note
    {PAL_CLEAR_CODES, K::push_button, {416, 79, 42, 16}, "Clear", 0},
    {PAL_APPLY_CODES, K::push_button, {459, 79, 42, 16}, "Apply", 0},
};

enum Modes : uint8_t { TEXT = 1, LINES = 2, CURVES = 4, ANNOS = TEXT | LINES | CURVES };

struct Shown {
    int16_t item;
    uint8_t modes;
};
constexpr Shown shown_in[] = {
    {PAL_PRESETS, TEXT},       {PAL_HELPERS, TEXT},      {PAL_CENTERED, TEXT},        {PAL_BOXED, TEXT},
    {PAL_LEAVE_SPACE, TEXT},   {PAL_HIDDEN, TEXT},       {PAL_THIN, LINES},           {PAL_REGULAR, LINES},
    {PAL_THICK, LINES},        {PAL_RESIZES, LINES},     {PAL_CURVE_UP, CURVES},      {PAL_CURVE_DOWN, CURVES},
    {PAL_THICKER_CENTER, CURVES}, {PAL_HORIZONTAL_LOCK, ANNOS}, {PAL_VERTICAL_LOCK, ANNOS},
    {PAL_DRAW_IN_WHITE, ANNOS}, {PAL_ALL_CONTEXTS, ANNOS}, {PAL_ONLY_IN, ANNOS}, {PAL_NOT_IN, ANNOS},
    {PAL_STRIP, ANNOS},
};

uint8_t mode_bit(int16_t mode)
{
    switch (mode) {
    case TEXT_MODE: return TEXT;
    case LINE_MODE: return LINES;
    case CURVE_MODE: return CURVES;
    default: return 0;
    }
}

} // namespace

std::span<const DialogItemTemplate> anno_palette_items() { return items; }

bool palette_item_in_mode(int16_t item, int16_t mode)
{
    if (item == PAL_MUSIC_MODE || item == PAL_TEXT_MODE || item == PAL_LINE_MODE || item == PAL_CURVE_MODE)
        return true;
    for (const Shown &s : shown_in)
        if (s.item == item)
            return (s.modes & mode_bit(mode)) != 0;
    return false;
}

bool palette_item_rect(int16_t item, Rect *shown)
{
    for (const DialogItemTemplate &t : items)
        if (t.number == item) {
            *shown = {t.box.x, t.box.y, int16_t(t.box.x + t.box.w), int16_t(t.box.y + t.box.h)};
            return true;
        }
    return false;
}
