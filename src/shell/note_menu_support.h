#pragma once
// Steps the Voice, Note, Stem, Modify Slur and Modify Tie handlers share:
// their prologues and the field toggles that read their own check mark.
#include <cstdint>

// Stops playback (when asked), returns to music mode and opens a new undo
// group: what a command on the selected notes does first.
void note_command_prologue(bool stop_playback);

// Whether the item shows a check mark; a grey (mixed) mark counts as
// checked, so choosing the item clears the field over the whole selection.
bool item_checked(int16_t menu, int16_t item);

// Sets the note field (by name) to value over the selection.
void assign_note_field(const char *field, int16_t value);
// The toggle: 1 when the item was not checked, 0 when it was. Returns the
// value assigned.
int16_t toggle_note_field(int16_t menu, int16_t item, const char *field);
