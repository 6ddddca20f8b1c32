// The rhythms a beat may be heard as: lengths in beat units (a beat is
// 60000), the value offset from the beat unit, dots and tuplet. A template
// ends at its first entry of length 0.
#include "midi/recording.h"

namespace {

constexpr RhythmEntry one{60000, 0, 0, 1}, half{30000, 1, 0, 1}, quarter{15000, 2, 0, 1},
    dotted_half{45000, 1, 1, 1}, dotted_one{60000, 0, 1, 1}, third{20000, 1, 0, 1}, two_thirds{40000, 0, 0, 1},
    triplet{20000, 1, 0, 3}, triplet_long{40000, 0, 0, 3};

} // namespace

const RhythmEntry rhythm_templates[RHYTHM_TEMPLATES][RHYTHM_ENTRIES] = {
    {one},                            // 0: one note
    {half, half},                     // 1: two halves
    {quarter, quarter, quarter, quarter},
    {half, quarter, quarter},
    {quarter, half, quarter},
    {quarter, quarter, half},
    {dotted_half, quarter},
    {quarter, dotted_half},
    {dotted_one},                     // 8-11: dotted beats
    {third, third, third},
    {third, two_thirds},
    {two_thirds, third},
    {triplet, triplet, triplet},      // 12-14: triplets
    {triplet, triplet_long},
    {triplet_long, triplet},
};
