#pragma once
// The piano window: an on-screen keyboard of 88 keys with a rest key, a row
// of 35 note-template buttons, an octave shift and, while special
// accidentals are in use, their palette. Keys held together (by mouse, MIDI
// keyboard or computer keys) form a chord entered at the insertion note
// when they are let go. Coordinates are pixels of the window.
#include <cstdint>

#include "editing/played_keys.h"
#include "model/node.h"
#include "toolbox/quickdra.h"

struct EventRecord;

// Wide enough for the 25 button columns of 20 pixels from x = 18: the last
// column's boxes would otherwise be cut at the window's edge.
constexpr int16_t PIANO_WIDTH = 518, PIANO_HEIGHT = 60, PIANO_HEIGHT_WITH_CODES = 96;
constexpr int16_t KEYBOARD_LEFT = 18;     // key 21 starts here
constexpr int16_t KEYBOARD_ORIGIN = -90;  // where octave 0 would start
constexpr int16_t KEYBOARD_RIGHT = 487;   // the right end of key 108
constexpr int16_t OCTAVE_WIDTH = 63;
constexpr int16_t LOWEST_KEY = 21, HIGHEST_KEY = 108;
constexpr int16_t REST_KEY = -1;
constexpr int MAX_HELD_KEYS = 88;
constexpr int16_t BUTTON_COUNT = 35;
constexpr int16_t MAX_OCTAVE_SHIFT = 36;

// What the window holds between events.
struct PianoState {
    int16_t octave_shift = 0;          // a multiple of 12, -36..36
    PlayedKey held[MAX_HELD_KEYS]{};   // the keys of the chord being played
    int16_t held_count = 0;
    int16_t tuplet_count = 3;          // the pair the tuplet button offers
    int16_t tuplet_in_time_of = 8;     // quarters x 4 (8: in the time of 2)
    int16_t add_to_chord = 0;          // button 12 while a note flashes: one-shot
    int16_t hint = 0;                  // the how-to-enter text is shown
    int16_t gauge_shown = 0;           // the memory gauge was drawn last time
    int16_t shift_chord = 0;           // keys collected with Shift wait for entry
    int16_t held_char = 0;             // the computer key that holds a key (0: none)
    bool mixed[BUTTON_COUNT]{};        // the button's field differs over the selection
};
extern PianoState piano;

// Entry of a finished chord; tests put a recorder here. Defaults to
// add_played_notes.
extern Node (*enter_played_chord)(PlayedKey *records, int16_t count, int16_t mode, int16_t advance);

// --- keyboard ---
// A window point on the keyboard: true with the played key (shift added),
// or with REST_KEY for the rest strip.
bool piano_key_at_point(int16_t x, int16_t y, int16_t *key);
// Inverts the mark of a sounding key (the shift is taken off first); for
// the rest key, `on` chooses the fill of the rest area.
void draw_piano_key(int16_t key, bool on);
void draw_keyboard_octave(int16_t x, int16_t from, int16_t to);
void draw_piano_keyboard();
void redraw_piano_keyboard();
void invalidate_piano_keyboard();

// --- held notes ---
// Holds a key (REST_KEY: a rest) for the chord; echo sounds it at once.
void add_held_note(int16_t key, bool echo);
// Silences and unmarks the held keys and enters them as one chord; true
// when something was entered.
bool enter_held_chord();
void highlight_held_keys(bool on);
// Whether changing notes is barred in the current context.
// Whether a button may be used now.
bool button_usable(int16_t n);

// --- buttons ---
struct ButtonPlace {
    int8_t column, half;  // half: 0 the whole box, 1 upper, 2 lower
};
extern const ButtonPlace button_layout[BUTTON_COUNT];
int16_t button_half(int16_t n);
void boxnum_to_rect(int16_t n, Rect *rect);
// The button under a window point, -1 when none.
int16_t button_at_point(int16_t x, int16_t y);
void invert_button(int16_t n);
void redraw_button(int16_t n);
void draw_button_label(int16_t number);
void draw_button_glyph(const char *text);
// Makes the piano window the port (the one before kept in saved) with its
// characters drawn as ink alone. The text mode is whatever any window set
// last: in copy mode a character paints its whole cell, and a music-font
// cell is taller than a button, over the keys and boxes around it.
void use_piano_port(GrafPtr *saved);
void piano_button(int16_t n, bool double_click);
void apply_note_field(const char *field, int16_t value);
// The label text of button 8 and 12 as the template and flashing state make it.
const char *paren_label(int16_t xparen);
bool tuplet_dialog();
void draw_piano_buttons();

// --- special accidentals ---
void draw_pending_codes();
bool click_pending_grid(int16_t x, int16_t y);
// False when the list is full or there is no list.
bool add_pending_code(int16_t code);
bool apply_pending_code();

// --- computer keys ---
void piano_window_keys_dialog();
// A click in the piano window ends the dialog with the palette item, Return
// with OK.
Boolean piano_keys_dialog_filter(DialogPtr dialog, EventRecord *event, int16_t *item);
// The key code under which a typed character's place is kept: the code its
// key's events carry (see key_code_of_char); 0 when no key types it.
int16_t piano_key_char(int16_t c);
// A click point hit-tested as a click: a key held, a button run or a code
// taken; false when the point hits none of them.
bool piano_point_action(int16_t x, int16_t y, bool echo);

// --- placement ---
// Where the window opens: the stored point when it lies within the frame
// (frame in screen coordinates, below its menu bar and inside its border),
// else the frame's bottom-left corner.
Point piano_window_place(const Rect &frame, int16_t menu_bar, int16_t border, Point stored);
