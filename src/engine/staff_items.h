#pragma once
// The items that stand between two columns of a system (spaces, bar lines,
// time and key signatures, clefs): their widths, the properties of a bar
// line with its companion, and the glyphs they are drawn with. The special
// spacing places them and the system drawing draws them from the same
// tables, so that the room given and the ink drawn agree.
#include <cstdint>

#include "model/node.h"

struct SDATA;

// Kinds in the order they are placed from the notes leftward, as kind
// letters: at the system start the page reads clef, key, time, bar line,
// space, notes; inside and at the end clef, bar line, key, time, space.
constexpr char ITEMS_AT_START[] = "yihgf";
constexpr char ITEMS_INSIDE[] = "yhgif";
constexpr int ITEM_KINDS = 5;
inline const char *item_order(int16_t code) { return code == 16 ? ITEMS_AT_START : ITEMS_INSIDE; }

// Whether a staff of the type takes no item of the kind at the code: a
// piano-tablature staff shows its own clef mark (a clef only at the system
// start) and no key; tablature staves show no clef, key or time.
bool item_skipped(int kind_sought, int16_t staff_type, int16_t code);

// The accidentals a key draws: its count, bounded to the 14 a key holds,
// and the accidental code of the i-th.
int key_accidentals(Node key);

// The bar's right dots (its own or its companion's), double kind (the
// companion's when there is one) and wings (its own or its companion's).
// The companion is the next BAR in the same run of non-note nodes.
struct BarProperties {
    int16_t rightdots = 0, double_kind = 0, wings = 0;
};
BarProperties bar_properties(Node bar);

int16_t keywidth(Node key, Node node, const SDATA *staff);
// The room the bar's lines and dots take; right_dots, when given, gets the
// right-dots flag of the bar's properties.
int16_t bar_width(Node bar, const SDATA *staff, int16_t *right_dots);
// The room an item takes on a system staff, with the room after it.
int16_t item_width(Node item, int16_t staff);

// The character parameter of a clef type (normal or small); 0 for a type
// that draws nothing.
int16_t clef_char_param(int clef_type, bool small);

// The glyph of a key's i-th accidental and where it stands: the character
// parameter, its width and its y on a staff whose middle line is at ymid.
void keysig_accidental_glyph(Node key, Node node, const SDATA *staff, int16_t ymid, int16_t yspace, int index,
                             Node clef, int16_t *param, int16_t *width, int16_t *y);

// The glyphs a time signature of the kind (0 its numbers, 1 cut time, 2
// common time) draws, and where: dx from the item's x, y on a staff whose
// middle line is at ymid. Gives how many (at most two digits a number).
struct TimesigGlyph {
    int param, code, dx, y;
};
int timesig_glyphs(int top, int bottom, int kind, Node at, const SDATA *staff, int ymid, int yspace,
                   TimesigGlyph glyphs[4]);

// Drawing of the items at x, each element owned by owner (the chord the
// item lies in front of, or the chain's last note at the system end).
void plot_clef(int16_t staff, Node clef, Node owner, int16_t x);
void plot_keysig(int16_t staff, Node key, Node owner, int16_t x);
void plot_timesig(int16_t staff, Node timesig, Node owner, int16_t x);
// connect: the bar also reaches down to the next staff.
void plot_bar(int16_t staff, int16_t layer, Node bar, Node owner, int16_t x, bool connect);
