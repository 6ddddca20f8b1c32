#include <gtest/gtest.h>

#include <vector>

#include "model/fields.h"
#include "model/navigation.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

constexpr int32_t Q = 16384; // a quarter note

// Voice 0: | q q q q | h h || q q h |  page ||  w |
// Voice 1: | h h     | h h || w     |  page ||  h h |
// Both voices' first systems end at a system break that is not a page end;
// the second systems end the first page.
class Navigation : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        VoiceBuilder &a = piece.voice("A", 0);
        a.time(4, 4).note(3).note(3).note(3).note(3).bar().note(2).note(2).system();
        a.note(3).note(3).note(2).page().note(1);
        VoiceBuilder &b = piece.voice("B", 1);
        b.time(4, 4).note(2).note(2).bar().note(2).note(2).system();
        b.note(1).page().note(2).note(2);
    }
    Node endsyst(int voice, int nth)
    {
        int count = 0;
        for (Node p = next(piece_start[voice]); p; p = next(p))
            if (raw_kind(p) == ENDSYST && ++count == nth)
                return p;
        return NIL;
    }
    Node note(int voice, int i) { return piece[voice].notes.at(i); }
    PieceBuilder piece;
};

} // namespace

TEST_F(Navigation, NodesAtSystem)
{
    EXPECT_EQ(nodes_at_system(1, 0), 0); // the first systems end no page
    EXPECT_EQ(system_nodes[0], endsyst(0, 1));
    EXPECT_EQ(system_nodes[1], endsyst(1, 1));

    EXPECT_EQ(nodes_at_system(2, 0), 1);
    EXPECT_EQ(system_nodes[0], endsyst(0, 2));

    // Counting from the page start stops at the page's end; past the last
    // system the piece's end is given, which ends the last page.
    page_start[0] = endsyst(0, 2);
    page_start[1] = endsyst(1, 2);
    EXPECT_EQ(nodes_at_system(5, 1), 1);
    EXPECT_EQ(system_nodes[0], piece[0].end());
    EXPECT_EQ(nodes_at_system(0, 1), 0);
    EXPECT_EQ(system_nodes[1], endsyst(1, 2));

    // System 0 is the start itself.
    EXPECT_EQ(nodes_at_system(0, 0), 0);
    EXPECT_EQ(system_nodes[0], piece_start[0]);
}

TEST_F(Navigation, NodesAtSystemWithEveryFirstSystemEndingAPage)
{
    PieceBuilder other;
    other.voice("A").note(1).page().note(1);
    other.voice("B").note(1).page().note(1);
    EXPECT_EQ(nodes_at_system(1, 0), 1);
    EXPECT_EQ(system_nodes[1], next(other[1].notes[0]));
}

TEST_F(Navigation, InactiveVoiceGetsNoEntry)
{
    // A voice whose only PRINT belongs to another context takes no part.
    VoiceBuilder &c = piece.voice("C", 2);
    c.context(2).note(1);
    current_context = 1;
    nodes_at_system(1, 0);
    EXPECT_EQ(system_nodes[2], NIL);
    nodes_at_time(0, 1, 0);
    EXPECT_EQ(time_nodes[2], NIL);
}

TEST_F(Navigation, NodesAtTime)
{
    struct Case {
        int32_t t;
        int keep;
        int result;
        Node a, b; // expected entries of voices 0 and 1
    };
    nodes_at_system(0, 0);
    const Case cases[] = {
        {0, 0, 0, note(0, 0), note(1, 0)},
        {Q, 0, 1, note(0, 1), NIL},         // inside voice 1's half note
        {Q, 1, 1, note(0, 1), note(1, 1)},  // keep: the node after it
        {2 * Q + 50, 0, 0, note(0, 2), note(1, 1)},
        {2 * Q - 50, 0, 0, note(0, 2), note(1, 1)},
        {2 * Q + 51, 0, 1, NIL, NIL},
        {4 * Q, 0, 0, note(0, 4), note(1, 2)}, // across the bar line
        {8 * Q, 0, 0, endsyst(0, 1), endsyst(1, 1)},
        {9 * Q, 0, 1, NIL, NIL},
        {9 * Q, 1, 1, endsyst(0, 1), endsyst(1, 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(nodes_at_time(c.t, int16_t(c.keep), 0), c.result) << c.t;
        EXPECT_EQ(time_nodes[0], c.a) << c.t;
        EXPECT_EQ(time_nodes[1], c.b) << c.t;
    }

    // Counted from the end of system 1.
    nodes_at_system(1, 0);
    EXPECT_EQ(nodes_at_time(2 * Q, 0, 0), 1);
    EXPECT_EQ(time_nodes[0], note(0, 8));
    EXPECT_EQ(time_nodes[1], NIL);
}

TEST_F(Navigation, NodesAtTimeStopsAtPieceAndPageEnds)
{
    nodes_at_system(3, 0); // both voices: the piece's end
    EXPECT_EQ(nodes_at_time(0, 0, 0), 1);
    EXPECT_EQ(time_nodes[0], NIL);
    EXPECT_EQ(nodes_at_time(0, 1, 0), 1);
    EXPECT_EQ(time_nodes[0], piece[0].end());

    // A page end is a limit unless it is where the page starts.
    nodes_at_system(2, 0);
    page_start[1] = endsyst(1, 2);
    EXPECT_EQ(nodes_at_time(0, 1, 1), 1);
    EXPECT_EQ(time_nodes[0], endsyst(0, 2));
    EXPECT_EQ(time_nodes[1], note(1, 5));
    EXPECT_EQ(nodes_at_time(0, 0, 0), 0);
    EXPECT_EQ(time_nodes[0], note(0, 9));
}

TEST_F(Navigation, SystemNumbersAndPageBoundaries)
{
    EXPECT_EQ(system_number(note(0, 0), 0), 0);
    EXPECT_EQ(system_number(note(0, 6), 0), 1);
    EXPECT_EQ(system_number(note(0, 9), 0), 2);
    EXPECT_EQ(system_number(note(0, 9), 1), 0); // the page starts after the page end

    struct Case {
        Node node;
        int first_note, last_note, first_system, last_system, last_piece;
    };
    const Case cases[] = {
        {note(0, 0), 1, 0, 1, 0, 0},   // the head ends the page before the piece
        {note(0, 3), 0, 0, 1, 0, 0},
        {note(0, 8), 0, 1, 0, 1, 0},   // last note of the first page
        {note(0, 9), 1, 1, 1, 1, 1},   // alone on the last page, its one system
        {endsyst(0, 2), 0, 0, 1, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(first_note_of_voice_on_page(c.node), c.first_note) << node_number(c.node);
        EXPECT_EQ(last_note_of_voice_on_page(c.node), c.last_note) << node_number(c.node);
        EXPECT_EQ(first_system_of_page(c.node), c.first_system) << node_number(c.node);
        EXPECT_EQ(last_system_of_page(c.node), c.last_system) << node_number(c.node);
        EXPECT_EQ(last_system_of_piece(c.node), c.last_piece) << node_number(c.node);
    }
}

TEST_F(Navigation, NilArgumentsAreReported)
{
    EXPECT_EQ(first_note_of_voice_on_page(NIL), 0);
    EXPECT_EQ(last_note_of_voice_on_page(NIL), 0);
    EXPECT_EQ(first_system_of_page(NIL), 0);
    EXPECT_EQ(last_system_of_page(NIL), 0);
    EXPECT_EQ(last_system_of_piece(NIL), 0);
    EXPECT_EQ(find_time(NIL, 0), 0);
    EXPECT_EQ(find_meas_time_left(NIL), 0);
    EXPECT_EQ(find_meas_time_left(piece[0].vinfo()), 0);
    for (const char *m : {"testing first_note_of_voice_on_page(NIL)", "testing last_note_of_voice_on_page(NIL)",
                          "testing first_system_of_page(NIL)", "testing last_system_of_page(NIL)",
                          "testing last_system_of_piece(NIL)", "find_time(NIL)", "find_meas_time_left(NIL)",
                          "find_meas_time_left(non-note)"})
        EXPECT_TRUE(reports.contains(m)) << m;
    for (const Report &r : reports.reports)
        EXPECT_EQ(r.level, 4);
}

TEST_F(Navigation, FindTime)
{
    struct Case {
        int voice, note;
        int32_t bar, system, piece;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},          {0, 2, 2 * Q, 2 * Q, 2 * Q},
        {0, 4, 0, 4 * Q, 4 * Q},  {0, 5, 2 * Q, 6 * Q, 6 * Q},
        {0, 7, Q, Q, 9 * Q},      {0, 9, 0, 0, 12 * Q},
        {1, 3, 2 * Q, 6 * Q, 6 * Q},
    };
    for (const Case &c : cases) {
        Node n = note(c.voice, c.note);
        EXPECT_EQ(find_time_in_bar(n), c.bar) << c.voice << "/" << c.note;
        EXPECT_EQ(find_time_in_system(n), c.system) << c.voice << "/" << c.note;
        EXPECT_EQ(find_time_in_piece(n), c.piece) << c.voice << "/" << c.note;
    }
    // A node that is not a note: the time up to it.
    EXPECT_EQ(find_time_in_system(endsyst(0, 1)), 8 * Q);
}

TEST_F(Navigation, FindTimeOfChordsAndTuplets)
{
    PieceBuilder other;
    VoiceBuilder &v = other.voice();
    v.note(4).tuplet(3, 8).note(4).tuplet(3, 8).chord(3).note(4).tuplet(3, 8).note(3).grace().note(3);
    // Every note of a chord starts with it; three triplet eighths make a
    // quarter to the tick, the grace note takes no time.
    EXPECT_EQ(find_time_in_piece(v.notes[1]), 5461);
    EXPECT_EQ(find_time_in_piece(v.notes[2]), 5461);
    EXPECT_EQ(find_time_in_piece(v.notes[3]), 10923);
    EXPECT_EQ(find_time_in_piece(v.notes[4]), Q);
    EXPECT_EQ(find_time_in_piece(v.notes[5]), Q);
}

TEST_F(Navigation, MeasureTimeLeft)
{
    EXPECT_EQ(find_meas_time_left(note(0, 3)), Q);
    EXPECT_EQ(find_meas_time_left(note(0, 0)), 4 * Q);
    EXPECT_EQ(find_meas_time_left(note(0, 5)), 2 * Q); // up to the system end
    PieceBuilder other;
    VoiceBuilder &v = other.voice();
    v.note(2).chord(3).note(3).bar(); // a chord counts its shortest note
    EXPECT_EQ(find_meas_time_left(v.notes[0]), 2 * Q);
}

TEST_F(Navigation, NoteTimeWalkAgreesWithFindTime)
{
    PieceBuilder other;
    VoiceBuilder &v = other.voice();
    v.note(3).note(4).tuplet(3, 8).note(4).tuplet(3, 8).chord(5).note(4).tuplet(3, 8).bar();
    v.note(5).tuplet(5, 16).note(5).tuplet(5, 16).note(5).tuplet(5, 16).note(3).grace().note(3).dots(1);
    v.system().note(2).chord(3).chord(1).note(3).tuplet(3, 2).bar().note(3).system().note(1);
    v.node(CLEF).context(2).note(3).context(2).note(2);
    for (int stop : {0, int(BAR), int(ENDSYST)}) {
        NoteTimeWalk w;
        note_time_walk_start(&w, other[0].head(), stop);
        std::vector<Node> seen;
        for (Node n; (n = note_time_walk_next(&w));) {
            EXPECT_EQ(w.time, find_time(n, stop)) << "stop " << stop << " note " << seen.size();
            seen.push_back(n);
        }
        // Notes of another context are passed over.
        EXPECT_EQ(seen.size(), v.notes.size() - 1) << stop;
    }
}
