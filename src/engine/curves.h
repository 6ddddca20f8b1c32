#pragma once
// Ties and slurs as curves, bends and glissandi, and the records the ties
// and slurs pass keeps while it walks a system: the slur buffer (one open
// slur per page staff, layer, side and grace class) and the tie stack.
#include <cstdint>

#include "model/layout_records.h"
#include "model/node.h"

// Begin x and y of a slur record that continues from the previous system.
constexpr int16_t SLUR_CONTINUED = 30000;

struct slur_struct {
    int16_t begx;     // 0: free
    int16_t begy;
    int16_t stemoff;  // from begy to clear of the start chord, when starting at the stem end
    int16_t voice;
    Node head;        // CDDATA of the start chord
    Node tail;        // CDDATA of the chord reached so far
    int16_t staff;
    int16_t flip;     // drawn on the side opposite the one filed under
    int32_t dashed;
    int32_t crawl;
    int16_t bend;
};

constexpr int SLUR_SLOTS = 4; // (below, normal) (below, grace) (above, normal) (above, grace)
extern slur_struct slur_buffer[MAX_STAVES][CHAIN_LAYERS][SLUR_SLOTS];
// The record of staff s, layer, side (1 below, 2 above) and grace class;
// null for a staff, layer or side out of range (a stem direction still
// undecided must not reach a record of another slur).
slur_struct *slur_record(int s, int layer, int side, int grace);
void clear_slur_buffer();

struct tie_struct {
    int16_t pstaff;
    int32_t layer;
    Node note;        // 0 for a tie continued from the previous system
    int16_t side;
    int16_t x1;
    int16_t x2;       // measured from the head of a cluster note
    int16_t use_x2;
    int16_t position; // staff step of the start note
    int16_t y;
    int16_t dashed;
    int16_t voice;
    int32_t end_time;
    int16_t bend;
};

constexpr int TIE_BUFFER_SIZE = 256;
extern tie_struct *tie_buffer;
extern tie_struct *tiefree;

// Control points of a curve from (x1, y1) to (x2, y2) bending to side;
// outline estimates the curve's extent (flatter, wider apart).
void slur_control_points(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Node note, int side, bool outline,
                         int16_t *c1x, int16_t *c1y, int16_t *c2x, int16_t *c2y);
// The apex of a pitch-bend mark.
void bend_apex(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Node note, int side, int16_t *x, int16_t *y);
// note 0 stands for the first note of staff s's chain 0; cd, when given,
// is the CDDATA of the chord the tie arrives at.
void drawtie(int16_t x1, int16_t y, int16_t x2, Node note, Node cd, int16_t bend, int16_t dashed, int side,
             int16_t s);
// Draws the open slur of staff s, layer, side and grace class to (x2, y2)
// and frees its record; y2 SLUR_CONTINUED runs it off the system's end.
void drawslur(int16_t x2, int16_t y2, int16_t end_stemoff, int side, int grace, int16_t s, int layer, Node endcd);
// Closes every slur still open at x and records its continuation.
void draw_pending_slurs(int16_t x);
void draw_bend(Node n, Node partner, int side, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dash,
               int16_t gap, int16_t s);
void drawgliss(Node n, int16_t s);
