#pragma once
// The state of the beam group being drawn, shared by the steps of
// printbeam: the line fit, the fit to the staff lines, the secondary and
// partial beams and the stems. Rebuilt by every printbeam call.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/beams.h"
#include "model/node.h"

// One chord of the group: the group's notes at one stem x.
struct BeamChord {
    Node first, last; // along the group (beam_next order)
    int16_t staff;    // the staff it is drawn on
    int dir;          // stem direction of its first note
    int value;        // xlgval of its first note
    bool rest;
    size_t begin, end; // its notes in BeamGroup::notes
};

struct BeamGroup {
    Node first = NIL, last = NIL;
    int16_t beam_staff = 0, lower = 0, upper = 0;
    bool grace = false, mixed = false, over = false, open = false, edge = false;
    bool one_staff_chord = false; // first and last in one staff chord
    int up_count = 0, down_count = 0;
    int64_t up_x = 0, up_y = 0, down_x = 0, down_y = 0; // sums, then averages
    int maxval = 4;
    std::vector<Node> notes; // along the group
    std::vector<BeamChord> chords;

    double slope = 0;
    int32_t intercept = 0;
    int w = 0;
    int x_start = 0, x_end = 0, clip_start = 0, clip_end = 0;
    int16_t staff1 = 0, staff2 = 0; // end staves of the main beam
    int mode1 = 0, mode2 = 0;       // and their relocation modes

    int y_at(int x) const { return int(std::trunc(double(x) * slope + intercept)); }
    // beam_separation(n), kept per note: the line fit, the staff fit, the
    // secondary beams and the stems each ask it of the same few notes.
    int separation(Node n) const;

private:
    mutable std::vector<std::pair<Node, int>> separations_;
};

int16_t beam_param(int16_t param, Node n);
float beam_param_float(int16_t param, Node n);
int stem_x(Node n);
// The distance between successive beams at a note: parameter 127 at the
// last note of its stem group.
int beam_separation(Node n);
// The display value and dots of a two-note tremolo note, false when it is
// not one or shows as its own value.
bool tremolo_note(Node n, int *value, int *dots);
// A chord's beam count on its stem side, stacked above or below the main
// beam (CDDATA2); 0 without chord records.
int beam_count(Node n, bool above);
void add_beam_count(Node n, bool above);
// Beams meeting a chord's stem from the left or the right (CDDATA).
void set_stem_beams(Node n, bool right, int count);
// The staff and relocation mode of a beam end at a chord.
void beam_end_staff(const BeamGroup &g, const BeamChord &c, int16_t *staff, int *mode);

void leastsq(BeamGroup &g);
void beam_staff_fit(BeamGroup &g);
void sub_beams(BeamGroup &g);
void beamed_stems(BeamGroup &g);
