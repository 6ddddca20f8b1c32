#pragma once
// Articulation marks and tuplet numbers of a chord, stacked outside what
// is already drawn at the chord on their side (its CDDATA extents) and, for
// all but staccato and marcato, outside the staff.
#include <cstdint>

#include "model/node.h"

// n must end its stem group. flag: a slur is open on the marks' side.
void draw_marks_always(Node n, int16_t s, int flag);
void draw_marks_sometimes(Node n, int16_t s, int flag);
void draw_staccato_marcato(Node n, int16_t c, int16_t s);
void draw_fermata_mark(Node n, int16_t s);
void draw_accent_mark(Node n, int16_t s);
void drawtupl(Node n, int16_t s, int above, int below);
int16_t mark_stem_x(Node n);
int16_t mark_pstaff(Node n, int side, int16_t s);
