#pragma once
// What the symbol and context dialogs share: their controls by item
// number, the cursor kept for their life, and the staff their previews
// are drawn on.
#include <cstdint>
#include <functional>

#include "toolbox/dialogs.h"
#include "toolbox/types.h"

void set_control(DialogPtr dialog, int16_t item, int16_t value);
int16_t control_value(DialogPtr dialog, int16_t item);
void toggle_control(DialogPtr dialog, int16_t item);
// Turns item on and every other item of first..last off.
void choose_radio(DialogPtr dialog, int16_t first, int16_t last, int16_t item);
// The first item of first..last that is on; fallback when none is.
int16_t chosen_radio(DialogPtr dialog, int16_t first, int16_t last, int16_t fallback);

// A five-line staff across the item's box, as the previews draw it.
struct PreviewStaff {
    Rect box;
    int16_t top, space; // y of the top line, distance between lines (pixels)
    int16_t line(int n) const { return int16_t(top + n * space); }
    int16_t middle() const { return line(2); }
};
// Erases the item's box and draws the staff lines in it, space pixels
// apart (0: an eighth of the box's height), centred in the box.
PreviewStaff preview_staff(DialogPtr dialog, int16_t item, int16_t space = 0);
// Character parameter pindex with its left end at (h, v), the staff's
// middle line for most characters; text as pDrawChar takes it.
void preview_char(int16_t pindex, int16_t h, int16_t v, const char *text = nullptr);

// Keeps the cursor for a dialog's life and shows the arrow meanwhile.
struct ArrowWhileOpen {
    ArrowWhileOpen();
    ~ArrowWhileOpen();
    ArrowWhileOpen(const ArrowWhileOpen &) = delete;
    ArrowWhileOpen &operator=(const ArrowWhileOpen &) = delete;
    bool restored = false;
};

// Runs a symbol dialog to its end: OK closes when ok() accepts the fields,
// Cancel gives 0, Delete gives what on_delete gives, the placement items
// go to where_radios_hit and the dialog's own items to own_item (false for
// an item it does not know, an internal error named after the dialog).
// Draws the previews through draw when the dialog needs it.
struct SymbolDialogRun {
    DialogPtr dialog;
    int16_t *scope, *place;
    int16_t delete_for_before, delete_for_end;
    const char *name;
    std::function<bool()> ok;
    std::function<int16_t()> on_delete;
    std::function<bool(int16_t)> own_item;
    void (*draw)(DialogPtr) = nullptr;
};
int16_t run_symbol_dialog(const SymbolDialogRun &run);
