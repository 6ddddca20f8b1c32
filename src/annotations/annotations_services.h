#pragma once
// What the layers below the annotation code (the model, the parameter
// lookup, the engine and the shell) call of it. It is the only annotation
// header they include. The annotation editor fills these in; until then
// each does the least its callers rely on (anno_services.cpp, and the
// stand-ins in annotations/standins.cpp): annotations are drawn nowhere,
// have no duplicates and no highlighting, and deleting one removes its
// nodes.
#include <cstdint>

#include "model/node.h"

struct EventRecord;

// Deletes an annotation head with its PDATA and TEXT nodes, with undo;
// returns the node a walk continues with.
Node delete_anno_nodes(Node anno);
// Deletes, with undo, the annotations bound to a note (standing before it).
void delete_note_annos(Node note);

// The point size of a text piece, smaller on a cue note unless the
// annotation keeps its size for cue notes.
int16_t anno_text_size(Node note, Node head, Node piece);
// The y offset of a text annotation at its note.
int16_t cue_text_y(Node note, Node tparam);
// 1 everywhere, 2 on screen only, 3 in print only, -1 nowhere.
int16_t hidden_text_visibility(Node tparam, Node note);

int16_t line_runs_to_system_end(Node line, Node note);
void add_line_piece(Node line, Node note);
// Nonzero when the line is to be drawn now; may replace *line.
int16_t pair_line_pieces(Node *line, Node note);
void delete_endline(Node *line);

void remove_system_duplicates(Node node, int16_t flag);
void remove_page_duplicates(Node node, int16_t flag);

void highlight_anno(Node anno, int16_t on);
void group_highlight_anno(Node anno);
// The other piece of a line annotation cut at a system or page end; NIL
// when it has none.
Node line_partner(Node line);
// Sets a check box of the annotation palette: 0, 1, or 2 for a mixed
// selection.
void set_palette_check(int16_t item, int16_t value);
// Shows the selected annotation's settings in the palette.
void anno_update_palette();
void set_text_font_style(int16_t a, int16_t b, int16_t c, int16_t d);

// The anchor of an annotation at its owner note, page units.
void anno_refloc(Node owner, Node anno, int16_t *x, int16_t *y);
void anno_draw(Node anno, int16_t mode, int16_t pstaff);

// Idle step of the text editor while a text annotation is edited.
void text_idle();
// Events of the annotation palette and modes: 1 when the event was theirs.
int16_t anno_dialog_event(EventRecord *event);

// Text editing at the insertion point: starts a text (how 2: a new text at
// the note's default place) and finishes it, returning the new head.
void text_start(int16_t how);
Node text_finish();
// A cursor over a text's characters: advances index, moving on to the next
// TEXT node and into continuation runs (xadjacent) of the same text; 0 at
// the end (tparam cleared). Start with index one before the first character.
int16_t next_text_char(Node *tparam, Node *text_node, int16_t *index);
// --- the Edit menu's annotation commands ---
// The text editor's Cut (4), Copy (5), Paste (6) and Clear (7).
void text_edit_command(int16_t item);
// Cut (4), Copy (5) or Clear (7) of the selected annotations (only: this
// annotation alone; label: what the copies are marked as); 1 when done.
int16_t anno_cut_copy(int16_t item, int16_t label, Node only);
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
int16_t extend_line_to_here();
