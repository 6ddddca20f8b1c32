#pragma once
// What the layers below the editing code (the model, the documents, the
// parameters, the engine and the shell) call of it: the editing mode, the
// insertion point and the selection, the blinking of the insertion point,
// the music clipboard and the marked rectangle. It is the only editing
// header they include.
#include <cstddef>
#include <cstdint>

#include "annotations/annotations_services.h"
#include "model/node.h"
// MODE, group_selected, insertion_point, selected_voice (NO_VOICE when
// none) and marked_rect are the view's.
#include "model/view_state.h"
#include "toolbox/quickdra.h"

// --- mode and selection ---
enum : int16_t { MUSIC_MODE = 0, TEXT_MODE = 1, LINE_MODE = 2, CURVE_MODE = 3 };


// change_MODE, the only way MODE changes, is the annotation code's.
void set_selected_voice(int16_t voice);
// Puts the insertion point at a measure (-1: the start of the page).
void goto_measure(int16_t measure);
using SelectionCallback = int16_t (*)(Node);
// Every range-selected note (MUSIC_MODE) or annotation (other modes) of the
// shown page, voice by voice. with_partner: a first line piece brings its
// partner piece along.
void for_each_selected_range(SelectionCallback callback, int16_t with_partner);
// Hands every selected note to the callback (the insertion point when no
// range is selected).
void for_each_selected(int16_t (*callback)(Node));
// Default performance data again for the selection (or every note when
// whole), with undo: pitches (a), volumes (b) and the mode (c).
void modify_selection_with_undo(uint16_t a, uint16_t b, uint16_t c, int16_t whole);
// Sets a field (its entry of the field-name table) to value over the
// selected notes or annotations, with undo.
void assign_field_to_selection(const char *const *field, int16_t value, int16_t whole, int16_t with_partner);
// Selects the visible note nearest to a point of the page (screen: window
// coordinates; all_voices: not only the selected voice).
void select_nearest_note(int32_t x, int32_t y, int16_t screen, int16_t all_voices);
// After Undo or Redo replayed a group: the page count and the shown page as
// they were when a Delete Measures that took page ends away is replayed.
void pages_after_replay();

// The nearest placed note to a point (screen: a window point), or NIL.
Node find_nearest_visnote(int32_t x, int32_t y, int16_t screen, int16_t all_voices);
// Makes node the insertion point; scroll brings it into view.
void set_selected_note(Node node, int16_t scroll);
// A click's selection toggle of a note or an annotation head.
void toggle_xselected(Node node);
// A press at window point (x, y) at tick downtick: 1 a click, 2 a drag
// that selected nothing, 3 a drag that selected something (annos: select
// annotations; extend: add to the range selection).
int16_t click_select(int32_t x, int32_t y, uint32_t downtick, int16_t annos, int16_t extend);
// Tracks a rubber band from (x, y): 1 a click, 3 a drag whose page
// rectangle is stored in *rect; without rect it tracks while Ctrl and Alt
// stay down and returns 0.
int16_t track_drag_rect(int32_t x, int32_t y, uint32_t downtick, Rect *rect);
// Ctrl-drags of the insertion point's chord (kind: the drag mode, 'c' the
// accidental) and of its staff; 1 when something moved.
int16_t drag_chord(int32_t h, int32_t v, int32_t start_x, int32_t start_y, int16_t kind);
int16_t drag_staff(int32_t h, int32_t v, const Rect *limits);
// The Chord Drag and Staff Drag dialogs: the kinds the preferences keep.
void chord_drag_dialog();
void staff_drag_dialog();
// The total staff move (SMOVE) at a placed note's staff in its system; 0
// while the page is partly formatted.
int16_t staff_move_total(Node note);
// Whether the chord of the insertion note carries a chord adjustment
// (CMOVE, ZONE or RMOVE) or its note an accidental one (AMOVE).
bool has_chord_drag(Node note);
bool has_accidental_drag(Node note);
// Note > Transpose...: asks the half steps, then transposes the selection.
void transpose_selection();
// Stem > Swing Eighth Beam at one note: a long-short pair within a beat
// starting at its chord reads plainly and plays long-short.
int16_t convert_rhythm_pairs(Node note);
// The command itself: at each selected note, or (whole) at every note of
// every voice, the piece then marked changed in every context.
void swing_eighths(bool whole);

// Checks the menu item when the field has value over the selection (a grey
// check when the selection is mixed), unchecks it otherwise.
void check_menu_from_selection(int16_t menu, int16_t item, const char *const *field, int16_t value);

// --- moving the insertion point (Voice and Note menus) ---
// Next Note and Previous Note: 1 when the insertion point moved.
int16_t next_note();
int16_t previous_note();
// Next and Previous Part or Voice (dir +1 or -1).
void next_voice(int16_t dir);
// The Don't Combine Rest callback of the Note menu: the template note's
// bit to a selected rest.
int16_t set_dont_combine_rest(Node node);

// --- the Parts and Voices dialog ---
// Voice menu "Parts and Voices...", at the insertion point.
void parts_and_voices_dialog();
// The text of a staff row (a VOICES record of the dialog's row list):
// "Staff n:  " with its number among the printing rows, or "Staff -:  ",
// then its voices' labels separated by commas; cut to capacity.
void staff_list_row(Node staff, char *text, size_t capacity);
// Voice to Staff Above and Below, over the selection.
int16_t voice_up_staff(Node note);
int16_t voice_down_staff(Node note);

// --- blinking of the insertion point ---
void start_flashing(Node note);
void stop_flashing(Node note);
// Forces the flashing note into a state (1 normal, 0 flashed).
void show_as_flashed(Node note, int16_t state);
// Scrolls the music window to the insertion point.
void show_selected_note();
void flash_tick();          // one blink step, from the idle work
// Milliseconds until the next blink step is due; -1 when nothing blinks.
int32_t flash_due_in_ms();
extern Node flashing_node;  // NIL when nothing blinks

// --- the music clipboard: the list of copied nodes and what it holds ---
enum PasteType : int16_t { NO_PASTE = 0, ANNO_PASTE = 1, MUSIC_PASTE = 2 };
extern int16_t paste_type;
extern Node paste_list;
extern int16_t paste_count;
// Frees the paste list (NO_PASTE); keep 0 also takes our picture off the
// system clipboard. With keep set and no picture of ours there, nothing
// happens.
void clear_music_clipboard(int16_t keep);
// Edit > Copy in music mode: the selected notes of one voice (with their
// annotations when Shift was held as the menu was chosen).
void copy_music(int16_t with_annotations);
// Edit > Copy Measures: the dialog, then the copy.
void copy_measures_dialog();
// Edit > Paste while the paste list holds music, at the insertion point.
void paste_music();
// Edit > Copy while a rectangle of the page is marked: its picture (SVG and
// PNG) on the system clipboard.
void copy_to_clipboard();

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

// --- symbols in all voices ---
// A callback handed each symbol node placed or visited.
using VoiceNodeCallback = void (*)(Node);
enum : int16_t { PLACE_IN_VOICES = 5, VISIT_IN_VOICES = 6, REMOVE_IN_VOICES = 7 };
// The template's kind at at's time (atend: before the ENDSYST closing at's
// system) in the voices of at's staff, or of every staff: placed with
// undo, replacing those there (op 5), visited (6) or removed (7).
void place_in_voices(Node tmpl, Node at, int16_t op, int16_t atend, int16_t all_staves, VoiceNodeCallback callback);
// The Symbol menu's Clef..., Bar Line... and System Bracket... commands on
// the selection; Time Signature... and Stem > Beaming Rule... at the
// insertion point.
void insert_clef();
void insert_bar();
void insert_bracket();
void edit_tsig();
void edit_beaming();
// Symbol > Key Signature... on the selection.
void insert_key_signature();

// --- respelling single notes ---
// Selection callbacks: the preferred spelling of the note's pitch class;
// the note palette's accidental (or the piano window's pending special
// accidentals).
int16_t respell_default(Node note);
int16_t respell_next(Node note);
// The note spelled as entry spelling (0..2) of semitone, or with a copy of
// the SPACC template, with undo; its shown accidental and pitch follow.
void set_note_spelling(Node note, Node spacc_template, int16_t semitone, int16_t spelling);
// Spelling (0..2) of a pitch class as played keys are spelled: its staff
// step from C (-1 and 7 lie in the octaves beside) and accidental code.
void key_spelling_of(int16_t pitch_class, int16_t spelling, int16_t *step, int16_t *acc);

// --- signatures ---
// Drops the naturals a key signature shows for the key it cancels.
void remove_naturals_from_key(Node key);
// --- the Edit menu's measure commands ---
void do_delete_measures();
// The annotation selection: the range, else current_anno, else (flag -1)
// the text and line templates. flag 1 shows the offscreen page afterwards.
void for_each_selected_redraw(SelectionCallback callback, int16_t flag, int16_t with_partner);
// Per-note steps of Clear > Staff Drag, Chord Drag and Accidental Drag:
// the layout adjustments made by dragging go, with undo.
int16_t remove_smoves(Node node);
int16_t remove_cmoves(Node note);
int16_t remove_zones(Node note);
int16_t remove_rmoves(Node note);
int16_t remove_amoves(Node note);
