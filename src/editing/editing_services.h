#pragma once
// What the layers below the editing code (the model, the documents, the
// parameters, the engine and the shell) call of it: the editing mode, the
// insertion point and the selection, the blinking of the insertion point,
// the music clipboard and the marked rectangle. It is the only editing
// header they include; what the editing code has not built yet is a
// stand-in in editing/standins.cpp.
#include <cstdint>

#include "model/node.h"
// MODE, group_selected, insertion_point, selected_voice (NO_VOICE when
// none) and marked_rect are the view's.
#include "model/view_state.h"
#include "toolbox/quickdra.h"

// --- mode and selection ---
enum : int16_t { MUSIC_MODE = 0, TEXT_MODE = 1, LINE_MODE = 2, CURVE_MODE = 3 };


// The only way MODE changes: ends a range selection first.
void change_MODE(int16_t mode);
void set_selected_voice(int16_t voice);
// Puts the insertion point at a measure (-1: the start of the page).
void goto_measure(int16_t measure);
// Hands every selected note to the callback (the insertion point when no
// range is selected).
void for_each_selected(int16_t (*callback)(Node));
// Selects the visible note nearest to a point of the page (screen: window
// coordinates; all_voices: not only the selected voice).
void select_nearest_note(int32_t x, int32_t y, int16_t screen, int16_t all_voices);

// --- blinking of the insertion point ---
void start_flashing(Node note);
void stop_flashing(Node note);
// Scrolls the music window to the insertion point.
void show_selected_note();
void flash_tick();          // one blink step, from the idle work
extern Node flashing_node;  // NIL when nothing blinks

// --- the music clipboard: the list of copied nodes and what it holds ---
enum PasteType : int16_t { NO_PASTE = 0 };
extern int16_t paste_type;
extern Node paste_list;
extern int16_t paste_count;

// --- the marked rectangle of the view ---
void empty_marked_rect();

// --- deleting notes ---
// Clear > Note: every selected note goes, leaving rests of its time (taketime
// 0) or taking its time with it (1, refused when a measure would be left
// without a sounding note).
void delete_notes(int16_t taketime);
// Rests of dur ticks (0: none, the time goes too) in place of the notes
// oldstart..oldend, in the tuplets they use; 1 done, 0 no rest fits.
int16_t restify(Node oldstart, Node oldend, int32_t dur);

// --- measures ---
// The Insert Measures dialog (new_piece 1: the New Piece form) offered the
// time signature `timesig`; 0 when cancelled. part_name (17 bytes) receives
// the part name the user gave, or an empty string.
int16_t insert_measures(Node timesig, int16_t new_piece, char *part_name);
