#include "params/note_symbols.h"

#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// Parameter numbers by duration code 0 (double whole) to 8 (128th).
constexpr int16_t rests[9] = {372, 51, 52, 53, 54, 55, 56, 57, 58};
constexpr int16_t normal_heads[9] = {371, 71, 72, 73, 73, 73, 73, 73, 73};
constexpr int16_t percussion_heads[9] = {74, 74, 75, 76, 76, 76, 76, 76, 76};
constexpr int16_t square_heads[9] = {385, 336, 337, 338, 338, 338, 338, 338, 338};
constexpr int16_t flat_heads_down[9] = {674, 702, 702, 678, 678, 678, 678, 678, 678};
constexpr int16_t flat_heads_up[9] = {674, 702, 676, 701, 701, 701, 701, 701, 701};
constexpr int16_t sharp_heads_down[9] = {675, 677, 677, 679, 679, 679, 679, 679, 679};
constexpr int16_t sharp_heads_up[9] = {675, 677, 687, 688, 688, 688, 688, 688, 688};

// Duration code 9 (none), or anything past the tables, has no glyph.
int16_t by_duration(const int16_t (&table)[9], int duration)
{
    return duration >= 0 && duration <= 8 ? table[duration] : 0;
}

constexpr int ACC_FLAT = 2, ACC_NATURAL = 3, ACC_SHARP = 4;
constexpr int SHAPE_PIANO_ROLL = 7, SHAPE_SIMPLIFIED = 9;

bool stem_up(Node note)
{
    Node d = note ? ntdata_of(note) : NIL;
    return d && xstmdir(d) == 2;
}

} // namespace

// Until the chord drawing decides how a tremolo pair is shown, each note
// shows its own value.
int tremolo_display_value(Node note) { return int(xlgval(note)); }

int16_t note_symbol_param(Node note, bool on_screen)
{
    int duration = xtrembeam(note) ? tremolo_display_value(note) : int(xlgval(note));
    if (xrest(note)) {
        if (xnotehead(note) == SHAPE_PIANO_ROLL)
            return 81;
        Node d = ntdata_of(note);
        int mode = d ? int(on_screen ? xscrrestchar(d) : xrestchar(d)) : 0;
        switch (mode) {
        case 0: return by_duration(rests, duration);
        case 1: return 51;
        case 2: return 30;
        default: return 0; // the fourth mode has no symbol
        }
    }
    return xnotehead_to_char(int(xnotehead(note)), duration, note);
}

int16_t xnotehead_to_char(int shape, int duration, Node note)
{
    if (shape == 0 || (shape == SHAPE_SIMPLIFIED && !note))
        return by_duration(normal_heads, duration);
    if (shape == 1) {
        Node d = note ? ntdata_of(note) : NIL;
        if (d && (xtabtyp(d) == 1 || xtabtyp(d) == 2) && duration >= 3)
            return 653;
        return by_duration(percussion_heads, duration);
    }
    if (shape == 8)
        return by_duration(square_heads, duration);
    if (shape >= 2 && shape <= 7)
        return int16_t(77 + (shape - 2));
    if (shape == SHAPE_SIMPLIFIED) {
        int acc = int(xacc(note));
        if (acc == ACC_FLAT)
            return by_duration(stem_up(note) ? flat_heads_up : flat_heads_down, duration);
        if (acc == ACC_SHARP)
            return by_duration(stem_up(note) ? sharp_heads_up : sharp_heads_down, duration);
        return by_duration(normal_heads, duration);
    }
    report_error(4, "Bad parameter for xnotehead_to_char()");
    return 0;
}

int16_t stem_offset_param(Node note, int direction)
{
    int shape = int(xnotehead(note));
    bool down = direction == 1;
    if (shape == SHAPE_SIMPLIFIED && int(xacc(note)) != ACC_NATURAL) {
        bool flat = int(xacc(note)) == ACC_FLAT;
        int duration = int(xlgval(note));
        if (duration == 0)
            return down ? (flat ? 689 : 690) : (flat ? 695 : 696);
        if (duration <= 2)
            return down ? (flat ? 691 : 693) : (flat ? 697 : 699);
        return down ? (flat ? 692 : 694) : (flat ? 698 : 700);
    }
    return int16_t((down ? 142 : 158) + shape);
}
