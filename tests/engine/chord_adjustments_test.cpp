// Finding the user's adjustments of a staff chord (a pinned zone, a
// sideways move): they lie in the run before the first note of one of
// its voice chords, a bar line in that run included, and no further back.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/zones.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class ChordAdjustmentsTest : public PoolTest {};

// Two voices on one staff; each case builds both (marking the adjustment
// nodes it expects to be found), and the two last voice chords form the
// staff chord asked about.
struct Case {
    const char *name;
    std::function<void(VoiceBuilder &, VoiceBuilder &)> build;
    int kind;           // ZONE or CMOVE
    int expected_index; // into the marked nodes; -1: none found
};

std::vector<Node> marked;

VoiceBuilder &mark(VoiceBuilder &v, int kind)
{
    v.node(kind);
    marked.push_back(v.last());
    return v;
}

TEST_F(ChordAdjustmentsTest, AdjustmentIsFoundInTheRunBeforeAVoiceChordOfTheStaffChord)
{
    const Case cases[] = {
        {"zone before the first voice's chord",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a.note(4), ZONE).note(4);
             b.note(4).note(4);
         },
         ZONE, 0},
        {"zone before the second voice's chord",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             a.note(4).note(4);
             mark(b.note(4), ZONE).note(4);
         },
         ZONE, 0},
        {"zone before the bar line that precedes the chord",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a.note(4), ZONE).bar().note(4);
             b.note(4).bar().note(4);
         },
         ZONE, 0},
        {"the farthest back of two zones",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(mark(a.note(4), ZONE), ZONE).note(4);
             b.note(4).note(4);
         },
         ZONE, 0},
        {"zone between two notes of a voice chord is not its",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a.note(4).note(4), ZONE).chord(4, 2);
             b.note(4).note(4);
         },
         ZONE, -1},
        {"zone of a voice chord with two notes",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a.note(4), ZONE).note(4).chord(4, 2);
             b.note(4).note(4);
         },
         ZONE, 0},
        {"zone before the previous chord is not this one's",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a, ZONE).note(4).note(4);
             b.note(4).note(4);
         },
         ZONE, -1},
        {"zone before the previous chord, a bar line between",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a, ZONE).note(4).bar().note(4);
             b.note(4).bar().note(4);
         },
         ZONE, -1},
        {"a sideways move is found as a move, not as a zone",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             mark(a.note(4), CMOVE).note(4);
             b.note(4).note(4);
         },
         ZONE, -1},
        {"a sideways move",
         [](VoiceBuilder &a, VoiceBuilder &b) {
             a.note(4).note(4);
             mark(b.note(4), CMOVE).note(4);
         },
         CMOVE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        marked.clear();
        PieceBuilder piece;
        VoiceBuilder &a = piece.voice();
        VoiceBuilder &b = piece.voice();
        c.build(a, b);
        // Each voice's last voice chord: its notes after the last note that
        // ends a voice chord before it.
        auto last_chord = [](const VoiceBuilder &v) {
            std::vector<Node> notes;
            for (auto it = v.notes.rbegin(); it != v.notes.rend(); ++it) {
                if (!notes.empty() && xendvcd(*it))
                    break;
                notes.insert(notes.begin(), *it);
            }
            return notes;
        };
        std::vector<Node> chord = last_chord(a), second = last_chord(b);
        chord.insert(chord.end(), second.begin(), second.end());
        StaffChain chain(0, 0);
        chain.chord({a.notes[0], b.notes[0]}).chord(chord);
        const Node expected = c.expected_index < 0 ? NIL : marked[size_t(c.expected_index)];
        for (Node asked : chord)
            EXPECT_EQ(c.kind == ZONE ? find_zone(asked) : find_cmove(asked), expected);
    }
}

} // namespace
