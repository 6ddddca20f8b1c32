#pragma once
// Typed access to dialog items for every settings dialog of the program.
// The readers check ranges with one message convention; an invalid field
// gives the no-value result after its message, and the dialog stays open
// until every field is valid. Each reader also tells validity through
// `valid`, so that an entry that equals the no-value result is accepted.
#include <cstddef>
#include <cstdint>

#include "toolbox/dialogs.h"
#include "toolbox/files.h"

constexpr int32_t NO_VALUE = -30303;
constexpr double NO_FLOAT_VALUE = -30303.0;

// Exactly one integer within [min, max]; otherwise, when name is given, a
// level-2 message ("one integer" when the field holds none or several,
// "an integer between" when one lies outside) and NO_VALUE.
int32_t get_long_item(DialogPtr dialog, int16_t item, const char *name, int32_t min, int32_t max,
                      bool *valid = nullptr);
void set_long_item(DialogPtr dialog, int16_t item, int32_t value);
// One number within [min, max]; otherwise its message and NO_FLOAT_VALUE.
double get_float_item(DialogPtr dialog, int16_t item, const char *name, double min, double max,
                      bool *valid = nullptr);
void set_float_item(DialogPtr dialog, int16_t item, double value);
// "%5.3f" without trailing zeros and then without a trailing point
// (2.500 gives "2.5", 3.000 gives "3"); out holds size bytes.
void format_float(double value, char *out, size_t size);
// As get_long_item for a hexadecimal value.
int32_t get_hex_item(DialogPtr dialog, int16_t item, const char *name, int32_t min, int32_t max,
                     bool *valid = nullptr);
void set_hex_item(DialogPtr dialog, int16_t item, int32_t value);
// The control's value; another kind of item is reported at level 4.
int16_t get_check_box(DialogPtr dialog, int16_t item);
int16_t get_radio_button(DialogPtr dialog, int16_t item);

// Runs a dialog whose radio buttons first..last make one choice, starting
// at chosen, until OK or Cancel. The item chosen at OK, 0 at Cancel; any
// other item is reported at level 4 with unexpected. The caller disposes
// of the dialog.
int16_t radio_choice_dialog(DialogPtr dialog, int16_t ok, int16_t cancel, int16_t first, int16_t last,
                            int16_t chosen, const char *unexpected);

Handle get_item_handle(DialogPtr dialog, int16_t item);
void get_item_rect(DialogPtr dialog, int16_t item, Rect *rect);
void enable_item(DialogPtr dialog, int16_t item, bool enable);
// Hides an item by moving it 500 units down and shows it by moving it back;
// an item already in the wanted state stays where it is.
void show_item(DialogPtr dialog, int16_t item, bool show);
// Moves the item's top-left corner to (h, v), keeping its size.
void move_item(DialogPtr dialog, int16_t item, int16_t h, int16_t v);
enum : int16_t { INVERT_ITEM = 777, GRAY_ITEM = 888, DIM_ITEM = 999 };
// The item's rectangle grown by inset, inverted (777) or XOR-painted gray
// (888); 999 dims the item.
void invert_item(DialogPtr dialog, int16_t item, int16_t inset, int16_t mode);
// When the dialog needs drawing: ^0 becomes text (when given), the dialog
// is drawn, then draw (when given) draws the program's own parts.
void update_dialog(DialogPtr dialog, void (*draw)(DialogPtr dialog), const char *text);

// One number asked in dialog 15946 (the prompt as ^0, the number in item 4).
// 1 with the value for OK, 0 for Cancel.
int16_t number_dialog(const char *prompt, int32_t initial, int32_t min, int32_t max, int32_t *value);
int16_t float_number_dialog(const char *prompt, double initial, double min, double max, double *value);
enum : int16_t { NUMBER_OK = 1, NUMBER_CANCEL = 2, NUMBER_PROMPT = 3, NUMBER_FIELD = 4 };

// File kinds of the file dialogs.
enum : int16_t { DOCUMENT_FILE = 0, MIDI_FILE = 1, NIFF_FILE = 2, POSTSCRIPT_FILE = 3 };
// The open dialog for a kind of file; the file chosen becomes the
// document's (all files offered when Shift was held as the menu was
// chosen), the MIDI file's, the NIFF file's or the PostScript file's. 0 on
// Cancel.
int16_t get_open_file(int16_t kind);
// The save dialog: the document's (kind 0), the MIDI file's (1) or the
// NIFF file's (any other); formatted: a formatted save of the document.
int16_t get_save_file(int16_t kind, int16_t formatted);
extern FSSpec midi_file_spec, niff_file_spec, postscript_file_spec;
