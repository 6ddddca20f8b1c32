#pragma once
// What the layers below the annotation code (the model, the parameter
// lookup, the engine and the shell) call of it. It is the only annotation
// header they include.
#include <cstdint>
#include <vector>

#include "model/node.h"

struct EventRecord;

// Deletes an annotation (a TPARAM with its PDATA, TEXT nodes and style
// runs, or a LINE with its PDATA and, cut at a system end, its other piece),
// with undo. Returns the node that stood before the head, so a walk goes on
// with next() of it; a refused call (not a head) returns the node after.
Node delete_anno_nodes(Node anno);
// Deletes, with undo, the annotations bound to a note (lying before it).
void delete_note_annos(Node note);

// The point size of a text piece, smaller on a cue note unless the
// annotation keeps its size for cue notes.
int16_t anno_text_size(Node note, Node head, Node piece);
// On a small staff, unless the text keeps its size: the y offset of a text
// annotation as shown (a negative xtexty raised by 10 x the reduction), and
// the value to store for a shown offset now in xtexty (lowered again).
int16_t cue_text_y(Node note, Node tparam);
int16_t uncue_text_y(Node note, Node tparam);
// A screen point size back to the stored size (1..127), the cue reduction
// added back on a small staff.
int16_t unscaled_text_size(int16_t screen_size, Node note, Node tparam);
// The base font code of a text: its own, or for a text whose escapes chose a
// music font, that of the first later run in a text font (Times when none).
int16_t anno_text_font(Node tparam);
// A lyric syllable as the page lays it out: a text (not in the system font
// 0) kept at the staff's height that leaves room for itself in the spacing,
// neither boxed nor italic, as the Lyrics preset makes it. Export MIDI
// writes it as a lyric event and Export NIFF as a lyric.
bool is_lyric(Node tparam);
// 1 everywhere, 2 on screen only, 3 in print only, -1 nowhere.
int16_t hidden_text_visibility(Node tparam, Node note);
// 1 when the text shows on screen (screen nonzero) or in print (0): every
// text that is not hidden, a hidden one by the preferences for its class.
int16_t hidden_text_check(Node tparam, Node note, int16_t screen);
// Symbol > Hidden Text...: which classes of hidden text show and print.
void hidden_text_dialog();
// A one-character text that is the note's single (670) or double (671)
// breath mark; 0 for any other text.
int16_t breath_mark_kind(Node note, Node tparam);

// 1 when the line's ending piece lies in a system after note's.
int16_t line_runs_to_system_end(Node line, Node note);
// A continuation piece of the line across the staff, before note; it lives
// only while its system is drawn.
void add_line_piece(Node line, Node note);
// Fits a piece before it is drawn; nonzero when it is to be drawn now.
int16_t pair_line_pieces(Node *line, Node note);
// Removes a continuation or ending piece with its PDATA, without undo;
// *line becomes the node before it.
void delete_endline(Node *line);
// Adds a continuation piece at note, the voice's first note of the system
// that start (an ENDSYST) begins, for every earlier line that runs through
// that system. Walks back only as far as a line can still be open. end is
// the first ENDSYST after note.
void continue_open_lines(int16_t voice, Node start, Node note, Node end);
// Drops what the walks of continue_open_lines remember, so the next walks
// go back as far as a line can be open.
void forget_open_line_floors();

void remove_system_duplicates(Node node, int16_t flag);
void remove_page_duplicates(Node node, int16_t flag);

void highlight_anno(Node anno, int16_t on);
void group_highlight_anno(Node anno);
// The mark of a selected annotation (a group member's X marks, else the
// current annotation's boxes), put on or, given again, taken off; the
// window follows when redraw is set (a group's marks always show at once).
void selection_mark_anno(Node anno, int16_t redraw);
// The other piece of a line annotation cut at a system or page end; NIL
// when it has none.
Node line_partner(Node line);
// Sets a check box of the annotation palette: 0, 1, or 2 for a mixed
// selection.
void set_palette_check(int16_t item, int16_t value);
// Shows the selected annotation's settings in the palette.
void anno_update_palette();
// Gives the palette window the height its contents need now (taller while
// special accidentals are in use) and keeps it docked at the frame's bottom.
void size_palette_window();
// Applies the text template's font (mode bit 1), face (2) and size (4) to
// the edit selection and reads the style back into the template.
void set_text_font_style(int16_t mode, int16_t redraw, int16_t previous_char, int16_t wide);

// The anchor of an annotation at its owner note, page units.
void anno_refloc(Node owner, Node anno, int16_t *x, int16_t *y);
// Mode 0 draws, 1 erases in white (and shows again what lay under the
// annotation), -1 draws in XOR.
void anno_draw(Node anno, int16_t mode, int16_t pstaff);
// While a drag holds them (null: none), erasing another annotation does not
// draw these again where they stood.
void lift_annotations(const std::vector<Node> *heads);

// Idle step of the text editor while a text annotation is edited.
void text_idle();

// --- mode and the current annotation ---
// MODE (editing_services.h) changes only here: ends a range selection,
// deselects an annotation that does not fit the new mode, finishes or
// starts the edited text.
void change_MODE(int16_t mode);
// The head that was current before the last deselection, or the line last
// placed with the mouse.
extern Node previous_anno;
// Unhighlights the current annotation and makes it the previous one;
// update_palette nonzero refreshes the palette.
void deselect_annotation(int16_t update_palette);
// Takes one annotation off the page: a note-bound one stays, cleared;
// any other is deleted.
void clear_annotation(Node head, Node note);

// --- the edited text (TEXT_MODE) ---
// The edit text's length (0 when none is open); nonzero when its selection
// is not empty.
int16_t text_edit_active();
int16_t text_has_selection();
// True while a text is open for typing (empty or not).
bool text_edit_open();
// A typed character; a click (1 when it went into the text); a click that
// starts a new text there.
void text_key(int16_t c);
int16_t text_click(int32_t x, int32_t y, int16_t shift);
void text_reposition(int32_t x, int32_t y);
// The Edit menu in TEXT_MODE: 4 Cut, 5 Copy, 6 Paste, 7 Clear.
void text_edit_command(int16_t item);
// Inserts a string at the caret in a platform font (0: Times, only over a
// music font) and size (0: unchanged).
void text_paste_string(int16_t font, int16_t size, const char *text);
// Events of the annotation palette and modes: 1 when the event was theirs.
int16_t anno_dialog_event(EventRecord *event);

// Text editing at the insertion point: starts a text (how 2: a new text at
// the note's default place; 3: at the last text's height from its staff;
// 1: a line below the current text; 4: edits current_anno) and finishes it,
// returning the new head (NIL for an empty text).
void text_start(int16_t how);
Node text_finish();
// A cursor over a text's characters: advances index, moving on to the next
// TEXT node and into continuation runs (xadjacent) of the same text; 0 at
// the end (tparam cleared). Start with index one before the first character.
int16_t next_text_char(Node *tparam, Node *text_node, int16_t *index);
// --- the Edit menu's annotation commands ---
// What anno_cut_copy does, by the Edit menu's item numbers, and how it
// marks the annotations it takes: as copied by one of the Duplicate
// commands, or plain (Cut, Copy, Clear). Typed, so that no caller can pass
// a number the routine would refuse.
enum AnnoCommand : int16_t { ANNO_CUT = 4, ANNO_COPY = 5, ANNO_CLEAR = 7 };
enum AnnoLabel : int16_t { LABEL_EVERY_PART = 66, LABEL_EACH_SYSTEM = 73, LABEL_EACH_PAGE = 75, LABEL_PLAIN = 77 };
// Cut, Copy or Clear of the selected annotations (only: this annotation
// alone, with Copy); 1 when done.
int16_t anno_cut_copy(AnnoCommand item, AnnoLabel label, Node only);
// Per-note steps of Paste and of the Clear submenu.
int16_t paste_annotations(Node note);
int16_t clear_duplicates_at_each_system(Node node);
int16_t clear_duplicates_on_each_page(Node node);
int16_t anno_part_label_clear(Node node);
// Per-annotation steps of the Duplicate submenu.
int16_t duplicate_at_each_system(Node anno);
int16_t duplicate_on_each_page(Node anno);
int16_t duplicate_in_every_part(Node anno);
// Nine flags over the selection (each 0 or 1): [0..2] a Duplicate command
// applies; [3..5] the annotation's settings are unusual for Duplicate At
// Each System, On Each Page, In Every Part; [6..8] it is an each-system or
// each-page duplicate, or its note has an every-part annotation.
void anno_menu_flags(int16_t flags[9]);
void align_annotations_dialog();
// The helper dialogs that type a ready-made text: 0 Title, 1 Composer,
// 2 Tempo, 3 Dynamic, 4 Fret Grid, 5 Chord Symbol, 6 General MIDI; 1 when
// a text was typed.
int16_t helper_dialog(int16_t which);
int16_t extend_line_to_here();
