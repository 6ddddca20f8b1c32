#include <gtest/gtest.h>

#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

// Voices 0 and 1 share staff 0, voice 2 is alone on staff 1. Voice 0 sets a
// treble clef and a key in the system; voice 1 a bass clef before its
// second note. The formatter recorded, for each voice, an alto clef, a key
// and a time at the system start.
class InForce : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        VoiceBuilder &a = piece.voice("A", 0);
        a.clef(TREBLE_CLEF).key({4}).note(3).note(3).note(3).layout();
        treble = back(back(a.notes[0]));
        VoiceBuilder &b = piece.voice("B", 0);
        b.note(3).clef(BASS_CLEF).note(3).note(3).layout();
        VoiceBuilder &c = piece.voice("C", 1);
        c.note(2).bar().note(2).layout();

        StaffChain s0(0, 0), s1(1, 0);
        s0.chord({a.notes[0], b.notes[0]}).chord({a.notes[1], b.notes[1]}).chord({b.notes[2], a.notes[2]});
        s1.chord({c.notes[0]}).chord({c.notes[1]});

        PieceBuilder recorded; // the records live outside every voice
        VoiceBuilder &r = recorded.voice();
        r.clef(ALTO_CLEF).key({1, 2}).time(3, 4);
        recorded_time = back(r.end());
        recorded_key = back(recorded_time);
        recorded_clef = back(recorded_key);
        for (int v = 0; v < 3; ++v) {
            voice_data[v].clef = recorded_clef;
            voice_data[v].timesig = recorded_time;
            voice_data[v].keysig = recorded_key;
        }
        for (int v = 0; v < 3; ++v)
            piece_start[v] = page_start[v] = piece[v].head();
        voice_count = 3;
    }
    void TearDown() override
    {
        for (VDATA &vd : voice_data)
            vd = VDATA{};
        PoolTest::TearDown();
    }
    Node note(int voice, int i) { return piece[voice].notes.at(i); }
    PieceBuilder piece;
    Node treble, recorded_clef, recorded_key, recorded_time;
};

} // namespace

TEST_F(InForce, ObjectsAcrossVoicesOfOneStaff)
{
    ASSERT_EQ(raw_kind(treble), CLEF);
    struct Case {
        int kind, voice, note;
        Node expected;
    };
    Node bass = back(note(1, 1));
    const Case cases[] = {
        {CLEF, 0, 0, treble},             // in its own run
        {CLEF, 1, 0, treble},             // from voice 0, earlier in the chord
        {CLEF, 0, 2, bass},               // voice 1's clef comes first in the last chord
        {CLEF, 2, 1, recorded_clef},      // first on its staff: the recorded clef
        {KEYSIG, 1, 2, next(treble)},
        {KEYSIG, 2, 0, recorded_key},
        {TIMESIG, 0, 1, recorded_time},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find_object(c.kind, note(c.voice, c.note)), c.expected)
            << kind_name_table[c.kind] << " " << c.voice << "/" << c.note;
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(InForce, LookFromNodesThatAreNotNotes)
{
    // Back through the voice, then forward, to a chained note.
    Node bar = back(note(2, 1));
    EXPECT_EQ(look_in_staff_list(CLEF, bar), note(2, 0));
    EXPECT_EQ(look_in_staff_list(CLEF, piece[0].vinfo()), treble);
    // Nothing of the kind on the staff: the staff's first note.
    EXPECT_EQ(look_in_staff_list(BEAMING, piece[1].vinfo()), note(0, 0));
    EXPECT_EQ(find_object(TIMESIG, bar), recorded_time);
    // A voice with no chained note gives nothing.
    PieceBuilder other;
    other.voice().note(3);
    EXPECT_EQ(look_in_staff_list(CLEF, other[0].notes[0]), NIL);
    EXPECT_EQ(find_object(CLEF, other[0].notes[0]), NIL);
}

// One walk for several kinds answers for each what a search for it alone
// answers, from every node of every voice: kinds found in the node's own
// run, further back on the staff, or not at all.
TEST_F(InForce, SeveralKindsAtOnceAnswerAsOneAtATime)
{
    // Not ENDSYST: a system end bounds every search, which refuses to look
    // for one (and reports the call).
    const int kinds[] = {CLEF, KEYSIG, TIMESIG, BAR};
    for (int v = 0; v < 3; ++v) {
        for (Node n = piece[v].head(); n; n = next(n)) {
            Node found[4];
            look_in_staff_list_kinds(kinds, 4, n, found);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(found[i], look_in_staff_list(kinds[i], n))
                    << kind_name_table[kinds[i]] << " voice " << v << " node " << n.ix;
            Node pair[2];
            look_in_staff_list_kinds(kinds + 1, 2, n, pair);
            EXPECT_EQ(pair[0], found[1]);
            EXPECT_EQ(pair[1], found[2]);
        }
    }
}

// The walk back along the chain ends at the first note whose answer the
// caller knows, and only there; with none known it answers as find_object.
TEST_F(InForce, KnownAnswersEndTheWalkBack)
{
    const Node bass = back(note(1, 1)), marker = recorded_key;
    auto known_at = [](Node at, Node answer) {
        return [at, answer](Node n, Node *object) {
            *object = answer;
            return n == at;
        };
    };
    struct Case {
        const char *what;
        int voice, note;
        Node known, expected;
    };
    const Case cases[] = {
        {"nothing known", 0, 2, NIL, bass},
        {"known before the clef is met", 0, 2, note(1, 2), marker},
        {"known at the note itself", 0, 2, note(0, 2), marker},
        {"known only past the clef", 0, 2, note(0, 0), bass},
        {"known after the note", 0, 1, note(0, 2), treble},
        {"first on its staff", 2, 1, NIL, recorded_clef},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find_object_known(CLEF, note(c.voice, c.note), known_at(c.known, marker)), c.expected) << c.what;
    for (int v = 0; v < 3; ++v)
        for (Node n : piece[v].notes)
            for (int k : {CLEF, KEYSIG, TIMESIG})
                EXPECT_EQ(find_object_known(k, n, known_at(NIL, marker)), find_object(k, n));
    // A note off the chains is answered as find_object answers it.
    Node bar = back(note(2, 1));
    EXPECT_EQ(find_object_known(TIMESIG, bar, known_at(bar, marker)), recorded_time);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(InForce, BadCalls)
{
    EXPECT_EQ(find_object(BAR, note(0, 0)), NIL);
    EXPECT_TRUE(reports.contains("unrecognized objkind in find_object"));
    EXPECT_EQ(find_sstaff(NIL), -1);
    EXPECT_TRUE(reports.contains("Bad call on find_sstaff"));
}

TEST_F(InForce, StaffOfANode)
{
    EXPECT_EQ(find_sstaff(note(2, 1)), 1);
    EXPECT_EQ(find_sstaff(note(1, 0)), 0);
    EXPECT_EQ(find_sstaff(piece[0].vinfo()), -1); // before the voice's PRINT
}

using SystemStavesTest = PoolTest;

TEST_F(SystemStavesTest, TwoVoicesShareAStaff)
{
    PieceBuilder piece;
    piece.voice("A", 0).note(1).system().note(1);
    piece.voice("B", 0).note(1).system().note(1);
    VoiceBuilder &c = piece.voice("C", 1);
    c.note(1).system().print(3).note(1);
    EXPECT_EQ(count_system_staves(piece[0].notes[0], 0), 2);
    EXPECT_EQ(count_system_staves(piece[2].notes[0], 0), 2);
    // The PRINT in the second system moves voice C to staff 3 there only.
    EXPECT_EQ(count_system_staves(piece[0].notes[1], 0), 4);
}

TEST_F(SystemStavesTest, NotesBeforeAPrintUseTheOneInForce)
{
    PieceBuilder piece;
    piece.voice("A", 0).note(1).system().note(2).print(1).note(2);
    EXPECT_EQ(count_system_staves(piece[0].notes[0], 0), 1);
    // Notes of the second system before its PRINT are on staff 0 and after
    // it on staff 1: two staves.
    EXPECT_EQ(count_system_staves(piece[0].notes[1], 0), 2);
    // A PRINT that only ends a system counts there, and is in force for the
    // next.
    PieceBuilder other;
    other.voice("A", 2).note(1).print(0).system().note(1);
    EXPECT_EQ(count_system_staves(other[0].notes[0], 0), 3);
    EXPECT_EQ(count_system_staves(other[0].notes[1], 0), 1);
}

TEST_F(SystemStavesTest, SystemsOfALaterPage)
{
    // Counted from the page start, the system is still the node's own.
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A", 0);
    a.note(1).page().note(1).system().print(4).note(1);
    page_start[0] = back(a.notes[1]);
    EXPECT_EQ(count_system_staves(a.notes[1], 1), 1);
    EXPECT_EQ(count_system_staves(a.notes[2], 1), 5);
    EXPECT_EQ(count_system_staves(a.notes[2], 0), 5);
}
