#pragma once
// Dialog Manager: dialogs are opened by number from their templates, their
// items are filled and read by item number, and ModalDialog runs until an
// item ends it. Alerts are modal dialogs run by __Alert.
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Reserved item numbers: a dialog whose template holds one of them behaves
// as follows while ModalDialog runs.
enum : int16_t {
    special_edit_item = 100,     // every change of an edit field ends ModalDialog with that field
    special_menu_item = 101,     // the menus stay usable; a menu command ends ModalDialog with 101
    special_palette_item = 102,  // the palette stays usable; a click on it ends ModalDialog with 102
    special_skim_item = 103,     // the space bar can go to the document; the last key is kept
};

// Item types of GetDItem.
enum : int16_t {
    ctrlItem = 4,
    chkCtrl = 1,
    radCtrl = 2,
    editText = 16,
    itemDisable = 128,
};

enum AlertIcon : int16_t { NO_ICON = 0, INFORMATION_ICON = 1, QUESTION_ICON = 2 };

// What the user did with an alert. item is the button's number, or -1 when
// the alert could not be shown. shift_held tells whether Shift was down when
// the button was chosen (it opens the debug dump menu for reports).
struct AlertAnswer {
    int16_t item;
    bool shift_held;
};

// An alert as the application's hook sees it (tests answer through one),
// with ^0..^3 already replaced.
struct AlertView {
    int16_t alert_id;
    AlertIcon icon;
    const char *title; // "" when untitled
    std::string text;  // the static texts, one per line
    const char *const *buttons; // indexed by item number; null where an item is no button
    int16_t button_items;       // highest item number + 1
    int16_t default_item;
    int16_t cancel_item;        // answered by Escape; 0 when Escape does nothing
};

using ModalFilterProc = Boolean (*)(DialogPtr dialog, EventRecord *event, int16_t *itemHit);

// dStorage must be null. The dialog is made hidden (DrawDialog shows it) and
// becomes the current port; null when the program has no dialog `id`.
DialogPtr GetNewDialog(int16_t id, void *dStorage, WindowPtr behind);
// The floating palette (G->hwndPalette); it never takes the activation.
DialogPtr GetNewPaletteDialog(int16_t id, void *dStorage, WindowPtr behind);
// The floating palette's record; null while there is none.
DialogPtr palette_dialog();
void DisposeDialog(DialogPtr dialog);
// Puts the parameter texts into the static items, shows the dialog and
// makes it the current port.
void DrawDialog(DialogPtr dialog);
// Runs the current dialog (the last one opened) until an item ends it; the
// filter is not called. *itemHit is 0 when there is no dialog.
void ModalDialog(ModalFilterProc filterProc, int16_t *itemHit);
// True for a mouse-down in the palette.
Boolean IsDialogEvent(const EventRecord *event);
// For a mouse-down in a dialog: the dialog and the item chosen or clicked.
Boolean DialogSelect(const EventRecord *event, DialogPtr *dialog, int16_t *itemHit);
// Shows alert `alertID` and returns the number of the button that ended it;
// -1 when it cannot be shown. Before the application's first GetNextEvent
// it is a plain box with parameter text 0: OK returns 2, Cancel ends the
// program.
int16_t __Alert(AlertIcon iconName, int16_t alertID, ModalFilterProc filterProc);
// The texts that stand for "^0".."^3" in static items.
void ParamText(MacString s0, MacString s1, MacString s2, MacString s3);
// type as in the table above, handle the item (null when the dialog has no
// such item), rect its place in the dialog. Remembers item for LNew.
void GetDItem(DialogPtr dialog, int16_t item, int16_t *type, Handle *handle, Rect *rect);
// Moves and sizes the item to rect; type and handle are not read.
void SetDItem(DialogPtr dialog, int16_t item, int16_t type, Handle handle, const Rect *rect);
// The item's text, carriage returns dropped and each line break as byte 3,
// cut to fit size bytes (NUL included).
void GetIText(Handle item, char *text, size_t size);
void SetIText(Handle item, MacString text);
// Focus to the item and its characters start to end selected.
void SelIText(DialogPtr dialog, int16_t item, int16_t start, int16_t end);

// The modifier keys (events.h) held when an item of a dialog was last used,
// for an item that acts otherwise with Shift held.
uint16_t last_item_modifiers();

// Whether show_item has moved the item out of sight (kept with the item).
bool item_out_of_sight(Handle item);
void set_item_out_of_sight(Handle item, bool hidden);

// The modal loops need someone to answer them. Tests answer through this
// hook, called whenever a modal loop has nothing to do. Without it, where
// nobody could answer (no screen), a modal loop gives up at once: __Alert
// returns -1 and ModalDialog answers with the dialog's cancel item (else 1).
using ModalIdleHook = void (*)();
extern ModalIdleHook modal_idle_hook;
// The plain box of __Alert before the first GetNextEvent: true for OK.
// Tests replace it; null shows a message box.
using PlainAlertRunner = bool (*)(const char *text);
extern PlainAlertRunner plain_alert_runner;

// Shows a popup menu of the entries under a dialog item and returns the
// chosen entry's number from 1; 0 when none was chosen.
int16_t popup_under_item(DialogPtr dialog, int16_t item, std::span<const char *const> entries);

// Fills a button item with a colour (components 0 to 255), as a sample of
// that colour.
void set_item_fill(DialogPtr dialog, int16_t item, const RGBColor &color);
