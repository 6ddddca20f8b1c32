#pragma once
// The Font and Style commands change the annotation templates, then carry
// the same change to the text being edited or to the selected annotations.
#include <cstdint>
#include <initializer_list>

// The caller of a Font or Style command: an ordinary menu choice, or the
// Parameters dialog forwarding a command key, which may change only the
// templates (the dialog's note is not where the user's selection is).
enum : int16_t { FROM_MENU = 118, FROM_PARAMETERS_DIALOG = 110 };

// What changed in the text template, as the edit record's style bits;
// CHANGED_FLAGS: a flag that only annotations carry.
enum : int16_t { CHANGED_FLAGS = 0, CHANGED_FONT = 1, CHANGED_FACE = 2, CHANGED_SIZE = 4 };

// True when a change goes to the text being edited: no annotation is
// current and there is no range selection.
bool change_goes_to_edited_text();

// Gives the selected annotations each field (by name) as the template of
// its kind (text or line) holds it; a line cut at a system end changes in
// both pieces. One command for Undo. Nothing changes in music mode or
// without a selected annotation.
void assign_template_fields(std::initializer_list<const char *> fields);

// After the text template's field changed: the edited text takes the
// template's font, face or size (changed), or the selected annotations take
// the field. Nothing more when from the Parameters dialog.
void apply_text_template(int16_t code, int16_t changed, const char *field);

// Sets a field of the line template and, unless from the Parameters
// dialog, of the selected lines.
void set_line_template_field(int16_t code, const char *field, int16_t value);
