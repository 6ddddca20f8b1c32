#pragma once
// Drawing one staff chord into the page's graphic-element list: heads or
// tablature numbers, accidentals, parentheses, dots, ledger lines, stems,
// flags, tremolo strokes and grace slashes, and rests. Positions come from
// the chord's NTDATA and CDDATA as placement and spacing left them; while
// drawing, the chord's vertical extents are widened for the marks, ties and
// slurs that stack against them later.
#include <cstdint>

#include "model/node.h"

// The fret of a note on tablature string 1..7: its MIDI key less the
// string's open pitch; 0 for a rest or (reported) another string.
int16_t tab_string_offset(Node note, int string);

// One staff chord, or one stem group of it, from first to last along the
// staff chain, on staff s and chain (layer) l.
void printcd(Node first, Node last, int16_t s, int16_t l);
// A beam group from first to last (the last note of its last chord), its
// notes, beams and stems; a group of one chord is drawn as a chord.
void printbeam(Node first, Node last, int16_t s, int16_t l);

// An accidental's column (xaccx, in fives left of its head) that placement
// could not give it: such an accidental is not drawn.
constexpr unsigned ACCIDENTAL_UNPLACED = 255;

// The parts of one note, on drawing staff ps.
void drawnote(Node n, int16_t ps);
void drawrest(Node r, int16_t ps);
void drawdots(Node n, int16_t ps);
void drawacc(Node n, int16_t ps);
void drawparens(Node n, int16_t ps);
void ledgerln(Node n, int16_t ps);

// The flag of an unbeamed stemmed note whose stem ends at y.
void draw_flags(Node n, int16_t y, int16_t ps);
void draw_down_flag(Node n, int16_t y, int16_t ps);
void plot_tremolo(Node n, int16_t ps, int16_t x, int16_t y);
void plot_slash(Node n, int16_t ps, int16_t x, int16_t y, int down, int beamed);

// x of a note's first dot and of its parentheses.
int16_t dotx(Node n);
int16_t parenleftx(Node n);
int16_t parenrightx(Node n);
// Horizontal extent of a note's head or tablature number.
void tabextent(Node n, int16_t *left, int16_t *right);
int16_t tab_number_xadjust(Node n);
// True when the tablature number of n is not shown (the target of a bend).
bool hide_tab_note(Node n);
// Extra width that makes an up stem a whole number of screen pixels wide.
int16_t screen_stem_offset(Node n);

// Values a damaged piece can bring are reported once per format: the
// formatter starts each page with this.
void begin_drawing_reports();
// True the first time key is reported since begin_drawing_reports.
bool drawing_report_once(const char *key);
