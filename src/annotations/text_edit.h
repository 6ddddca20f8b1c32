#pragma once
// The text annotation being typed: one TextEdit record over the music
// window at the insertion point, and where its text stands on the page.
#include <cstdint>
#include <functional>
#include <string>

#include "model/node.h"
#include "toolbox/textedit.h"

// The edit record; null when no text is being edited.
extern TEHandle text_record;
// Page position of the text's left end and baseline, page units.
extern int16_t text_x, text_y;
// The edit rectangle, window coordinates.
extern Rect text_rect;
// The staff y of the note of the last finished text (text_start 3).
extern int16_t saved_staff_y;
// The script warning was shown during this edit.
extern bool script_warned;

// The default baseline of a new text at a note (the text template's locks).
int16_t text_baseline_y(Node note);
// Where a new text typed at the note starts (text_x, text_y), on the
// formatted page.
void default_text_place(Node note);
// The middle-line y of the note's staff, page units.
int16_t note_staff_y(Node note);
// The template font's line height at the window scale, page units.
int16_t template_line_height();

// Builds the node group of a typed text (head copied from the template,
// PDATA, TEXT nodes and style runs) as a free list; NIL for an empty text.
// style_at gives the TextEdit style of each position.
Node build_text_nodes(const std::string &chars, const std::function<TextStyle(int)> &style_at, Node note);
Node build_text_nodes(TEHandle te, Node note);

// Moves the edited text: its left end to x (a negative x puts its right
// end at -x), its baseline to y; by dx, dy.
void text_move_to(int16_t x, int16_t y);
void change_text_position(TEHandle te, int16_t dx, int16_t dy);
// The next-note key: finishes the text and starts one at the next placed
// note, at the same height from its staff.
void text_next_note();
// Line breaks in the edit text become blanks.
void TE_no_newlines();
// Redraws the edit record and copies its rectangle from the offscreen page.
void text_update();
// A page point to the music window and back.
int32_t window_x(int32_t page_x);
int32_t window_y(int32_t page_y);
int32_t page_x_of(int32_t window_x);
int32_t page_y_of(int32_t window_y);
