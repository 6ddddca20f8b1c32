#pragma once
// The ties and slurs pass of a system: ties wait on the tie stack until
// their end note, slurs in the slur buffer until their end chord, and what
// is still open at the system's end is drawn to its edge and recorded in
// the ENDSYST that ends each voice's system, for the next system to draw
// its continuation. The chord's marks are drawn around its slurs.
#include <cstdint>

#include "model/node.h"

// Partner fields: what leads from a note to a note of the next voice chord.
enum PartnerField : int { PARTNER_GLISS = 0, PARTNER_BENDTIE = 1, PARTNER_BENDSLUR = 2 };
// The note of the next voice chord that the glissando, bend tie or bend
// slur of note leads to; 0 when note is 0 or no chord follows.
Node find_partner_note(Node note, int field);

// The pass: 0 when an event waits (the format is run again later).
int16_t slurtie_and_marks();

// --- ties ---
void ties_onto_system();
void tie_note(Node n, int16_t s, int layer, Node tsmod);
void tie_off_sys();
void mark_cluster_ties(Node n, int16_t s, int layer);
void note_rank_in_chord(Node n, int16_t *below, int16_t *above);
int16_t tie_y(Node n, int side, int16_t s);
struct tie_struct;
void tiebye(tie_struct *r);

// --- slurs ---
void slurs_onto_system();
void slur_side(Node sn, int16_t s, int layer, int grace, int *side, int *flip);
int16_t slur_no_down_stem(Node p);
int16_t slur_at_stem(Node n, int side, int flip);
int16_t slur_point_x(Node n, int16_t at_stem, int side, int flip);
int16_t slur_point_y(Node n, int side, int flip);
void slurdata(Node n, Node sn, int16_t s, int layer, int grace, Node tsmod);
void endchord(Node n, Node sn, int16_t s, int layer, int side, int grace, Node tsmod);

// --- continuation bytes of the ENDSYST nodes ---
void systie_clear();
void systie_set(int voice, int side, int16_t position, int16_t dashed);
void sysslur_clear();
void sysslur_set(int voice, int side, int flip, int slur, int bend, int dashed, int crawl);
void sysslur_get(int voice, int side, int *slur, int *bend, int *dashed, int *crawl);
