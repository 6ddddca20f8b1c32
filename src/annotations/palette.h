#pragma once
// The annotation palette: the piano window's window, which in the
// annotation modes shows the settings of the current annotation, of the
// group-selected annotations or of the templates, and the mouse handling of
// annotations on the page.
#include <cstdint>
#include <span>

#include "model/node.h"
#include "toolbox/dialog_templates.h"

// Item numbers of the palette.
enum : int16_t {
    PAL_TEXT_MODE = 3, PAL_LINE_MODE = 4, PAL_CURVE_MODE = 5, PAL_CENTERED = 6, PAL_PRESETS = 7,
    PAL_THIN = 8, PAL_CURVE_UP = 9, PAL_CURVE_DOWN = 10, PAL_THICK = 11, PAL_BOXED = 12,
    PAL_LEAVE_SPACE = 13, PAL_HORIZONTAL_LOCK = 14, PAL_VERTICAL_LOCK = 15, PAL_THICKER_CENTER = 16,
    PAL_ALL_CONTEXTS = 17, PAL_DRAW_IN_WHITE = 18, PAL_REGULAR = 19, PAL_NOT_IN = 20, PAL_ONLY_IN = 21,
    PAL_MUSIC_MODE = 22, PAL_HIDDEN = 23, PAL_CLEAR_CODES = 24, PAL_APPLY_CODES = 25, PAL_STRIP = 26,
    PAL_HELPERS = 27, PAL_RESIZES = 28,
};
// The palette's template numbers: its usual height and the height while
// special accidentals are in use.
enum : int16_t { ANNO_PALETTE_DIALOG = 4460, ANNO_PALETTE_TALL_DIALOG = 4461 };
constexpr int16_t PALETTE_WIDTH = 518, PALETTE_HEIGHT = 60, PALETTE_TALL_HEIGHT = 96;
// The left strip of the window that holds the mode icons.
constexpr int16_t PALETTE_ICON_STRIP = 18;

// The palette's items, for the piano window's templates.
std::span<const DialogItemTemplate> anno_palette_items();
// The palette's items that a MODE shows (besides the mode icons).
bool palette_item_in_mode(int16_t item, int16_t mode);
// Shows "Clear" and "Apply" while special accidentals wait in the list in
// music mode, hides them otherwise.
void show_pending_code_items();

// Direction of the next curve made: 0 up, 1 down.
extern int16_t curve_direction;
// The notation context the "Only in"/"Not in" choices give new annotations;
// -111 while none was chosen.
extern int16_t palette_context_choice;

// The palette's item handler.
void annotate(int16_t item);
// Shows popup 0 (Presets) or 1 (Helpers) under its item; the chosen entry
// from 1, 0 for none.
int16_t anno_popup_menu(int16_t item);
// Marks the icon of MODE chosen and draws the mode icons.
void icon_update();
// 777 inverts the item's rectangle, 888 paints it grey in XOR.
void invert_icon(int16_t item, int16_t operation);
void draw_palette_icons();
void draw_palette_window();
// The information strip: with x not -1, the point's offset from the
// annotation's reference point; otherwise the classes of head.
void draw_anno_palette(int16_t x, int16_t y, Node head, Node note);
// The MODE the palette last showed the items of (-1 before the first).
extern int16_t palette_shown_mode;

// --- mouse handling (page units unless said otherwise) ---
int16_t anno_option_click(int32_t h, int32_t v);
void anno_shift_click(int32_t h, int32_t v);
// Places a new line from the press point (window pixels) by dragging.
void place_annotation(int32_t h, int32_t v, int16_t curve_side);
// The handle of the current line nearest the window point: 1 start,
// 4 end, 2 and 3 the control points; 0 when none is near.
int16_t anno_hit_part(int32_t h, int32_t v);
void drag_anno_point(int32_t h, int32_t v, int16_t handle, int16_t curve_side);
// Drags the selected annotations (or head alone); 1 when they moved.
int16_t drag_annotations(Node head, Node note);
// The first placed note at or after an annotation.
Node anno_owner_note(Node head);
// A page offset held to what the 16-bit fields can store.
int16_t clamp_offset(int32_t value);
