#pragma once
// Setting one field over the selection, with undo. Commands name the field
// by its entry of field_name_table; the callbacks below set it on one
// selected note or annotation each.
#include <cstdint>

#include "model/node.h"

// Sets the field to value on every selected note (MUSIC_MODE) or
// annotation (other modes); whole goes to the changed flags, with_partner
// brings the partner piece of a cut line along.
void assign_field_to_selection(const char *const *field, int16_t value, int16_t whole, int16_t with_partner);

// A shown page waiting for its format is formatted now, input held off:
// what comes next reads the page's staves (placing an annotation from its
// note, Vertical Lock), which only a formatted page has.
void format_pending_page();
// An insertion point that waits for that format (a note entered where the
// last format placed nothing yet, the rest after a shorter note) blinks
// again once it is done: note entry and the piano window's buttons act on
// a blinking note, and a key that interrupted the format is the next note.
void place_waiting_insertion_point();

// Callbacks of the assignment: gselect_field_name and gselect_value name
// the field and the value.
int16_t do_note_field_assignment(Node note);
int16_t do_anno_field_assignment(Node anno);
// A beam field on every note of the note's voice chord that shares its
// rhythm and stem group.
void assign_to_vchord(Node note);

// Records an undo copy of every selected note (whole: every note of the
// piece) and recomputes its default playback data with the three
// selectors.
void modify_selection_with_undo(uint16_t a, uint16_t b, uint16_t c, int16_t whole);
