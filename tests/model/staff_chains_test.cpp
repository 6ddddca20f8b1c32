/*
 * Checks how notes of several voices are linked into staff chords and how the chain functions
 * walk, cut and mend those links. A note sits in two orders at once: its voice's list, built with
 * PieceBuilder, and the chain of its staff, built with StaffChain. Layout records stand in the
 * list behind the notes, with the chord's record after the NTDATA of its last note. Several tests
 * first assert that no report was made and only then try bad calls, because reports pile up over a
 * test.
 */
#include <gtest/gtest.h>

#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class StaffChains : public PoolTest {
protected:
    // The override replaces the base version, so PoolTest::TearDown has to be called by hand, here
    // after the layout records are gone.
    void TearDown() override
    {
        clear_layout_records();
        PoolTest::TearDown();
    }
    // Formatting reaches the end of every voice built.
    static void format_whole_voices(std::initializer_list<VoiceBuilder *> voices)
    {
        // No formatter runs in these tests, so the bounds it would leave are written by hand.
        // endvcnotes, for one, reports an error when sys_end is NIL.
        for (VoiceBuilder *v : voices) {
            voice_data[v->number()].sys_start = v->head();
            voice_data[v->number()].sys_end = v->end();
            voice_data[v->number()].print = next(v->vinfo());
        }
    }
    // The direction is kept on the note's NTDATA record, not on the note, so the tests call this
    // after the note has been put into a chord.
    static void stem(Node note, int dir) { set_xstmdir(ntdata_of(note), uint32_t(dir)); }
};

} // namespace

TEST_F(StaffChains, ChordBoundsAlongTheChain)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A").note(3).chord(3, 2).chord(3, 4).note(3);
    VoiceBuilder &b = piece.voice("B").note(4).note(4);
    StaffChain chain(0, 0);
    // Voice A's note a2 comes after b0 on purpose. With b0 and a2 given direction 1, the first
    // chord has two stem groups, {a0 a1} and {b0 a2}, and the second one crosses voices.
    chain.chord({a.notes[0], a.notes[1], b.notes[0], a.notes[2]}).chord({a.notes[3], b.notes[1]});
    stem(b.notes[0], 1);
    stem(a.notes[2], 1);

    Node first, last;
    staff_chord_first_last(a.notes[1], &first, &last);
    EXPECT_EQ(first, a.notes[0]);
    EXPECT_EQ(last, a.notes[2]);
    Node cd = cddatptr(a.notes[0]);
    // Asked from the first note, the answer is the record behind the last one, a2.
    EXPECT_EQ(cd, next(ntdata_of(a.notes[2])));
    staff_chord_first_last(cd, &first, &last); // a chord record stands for its chord
    EXPECT_EQ(first, a.notes[0]);
    // The chord {a3 b1} holds values 3 and 4; 8192 is the length of the shorter, 4.
    EXPECT_EQ(staff_chord_durashn(b.notes[1], &first, &last), 8192);
    EXPECT_EQ(first, a.notes[3]);

    stem_chord(a.notes[1], &first, &last);
    EXPECT_EQ(first, a.notes[0]);
    EXPECT_EQ(last, a.notes[1]);
    stem_chord(a.notes[2], &first, &last);
    EXPECT_EQ(first, b.notes[0]);
    EXPECT_EQ(last, a.notes[2]);

    // A cue note next to a normal one splits the stem group, so a0 becomes the last of its own.
    // The flags start at 9 to show that both entries are written.
    set_xcue(a.notes[1], 1);
    uint8_t flags[2] = {9, 9};
    EXPECT_EQ(stem_group_last(a.notes[0], flags), a.notes[0]);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);

    EXPECT_TRUE(reports.reports.empty());
    // A note that was never put into a chain makes all three functions report instead of following
    // missing links.
    Node unlinked = newOrlan(NOTE, 0);
    staff_chord_first_last(unlinked, &first, &last);
    cddatptr(unlinked);
    stem_chord(unlinked, &first, &last);
    EXPECT_TRUE(reports.contains("Bad call on staff_chord_first_last (OrlanOps)"));
    EXPECT_TRUE(reports.contains("bad call on cddatptr: works only for visible notes"));
    EXPECT_TRUE(reports.contains("Error in stem_chord"));
}

TEST_F(StaffChains, BeamNextSkipsOtherStemsAndStopsAtBeamEnds)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A").note(4, 4).note(4, 4).note(4);
    VoiceBuilder &b = piece.voice("B").note(4).note(4).note(4);
    format_whole_voices({&a, &b});
    StaffChain chain(0, 0);
    for (int i = 0; i < 3; ++i) {
        chain.chord({a.notes[i], b.notes[i]});
        stem(b.notes[i], 1);
    }
    int16_t dir = 0;
    // b0 and b1 have the other stem direction and are passed over. A direction of 3 means that the
    // voice does not change staff on the way.
    EXPECT_EQ(beam_next(a.notes[0], &dir), a.notes[1]);
    EXPECT_EQ(dir, 3);
    EXPECT_EQ(beam_next(b.notes[0], &dir), b.notes[1]);
    // a2 would follow with the same stem direction, but the beam end on a1 stops the search.
    set_xendbeam(ntdata_of(a.notes[1]), 1);
    EXPECT_EQ(beam_next(a.notes[1], &dir), NIL);
    EXPECT_EQ(beam_next(a.notes[2], &dir), NIL); // the chain ends
    EXPECT_TRUE(reports.reports.empty());
    beam_next(NIL, &dir);
    EXPECT_TRUE(reports.contains("beam_next(NIL)"));
}

TEST_F(StaffChains, BeamNextFollowsAStaffSwitchOfTheVoice)
{
    PieceBuilder piece;
    // The PRINT between A's notes moves the voice to staff 1, so its second note is linked into
    // the lower chain. beam_next has to cross over to it, although b0 and b1 follow a0 on the
    // upper chain.
    VoiceBuilder &a = piece.voice("A").note(4).print(0, 0, 1).note(4);
    VoiceBuilder &b = piece.voice("B", 0).note(4).note(4);
    VoiceBuilder &c = piece.voice("C", 1).note(4).note(4);
    format_whole_voices({&a, &b, &c});
    StaffChain upper(0, 0), lower(1, 0);
    upper.chord({a.notes[0]}).chord({b.notes[0]}).chord({b.notes[1]});
    lower.chord({c.notes[0]}).chord({a.notes[1], c.notes[1]});
    int16_t dir = 0;
    EXPECT_EQ(beam_next(a.notes[0], &dir), a.notes[1]);
    EXPECT_EQ(dir, 2);

    // The same PRINT answers 2 from before it and 1 from after it.
    EXPECT_EQ(followingLHRH(a.notes[0], b.notes[0]), 2);
    Node print;
    EXPECT_EQ(precedingLHRH(a.notes[1], NIL, &print), 1);
    EXPECT_EQ(print, back(a.notes[1]));
    // No PRINT changes staff before b0, so the answer is 3 and print is set to NIL.
    EXPECT_EQ(precedingLHRH(b.notes[0], NIL, &print), 3);
    EXPECT_EQ(print, NIL);
    // The two notes must share a stem direction. Here a0 has 0 and b1 has 1, which gives 3 and a
    // report.
    stem(b.notes[1], 1);
    EXPECT_EQ(followingLHRH(a.notes[0], b.notes[1]), 3);
    EXPECT_TRUE(reports.contains("Bad stmdirs in calling followingLHRH (staffops)"));
}

TEST_F(StaffChains, RemovingAChordEndHandsItsRecordsToThePreviousNote)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice().note(3).chord(3, 2).chord(3, 4).note(3);
    StaffChain chain(0, 0);
    chain.chord({a.notes[0], a.notes[1], a.notes[2]}).end_beam().chord({a.notes[3]});
    Node cd = next(ntdata_of(a.notes[2]));
    // The list changes from a1, a2, CDDATA, CDDATA2, a3 to a1, CDDATA, CDDATA2, a2, a3, with each
    // note's NTDATA behind it. The end marks for chord and beam pass to a1, while a2 stays in the
    // list and only leaves the chain.
    removestf(a.notes[2]);
    Node mid = ntdata_of(a.notes[1]);
    EXPECT_EQ(xendscd(mid), 1u);
    EXPECT_EQ(xendbeam(mid), 1u);
    EXPECT_EQ(next(mid), cd);
    EXPECT_EQ(raw_kind(next(cd)), CDDATA2);
    EXPECT_EQ(next(next(cd)), a.notes[2]);
    EXPECT_EQ(back(a.notes[2]), next(cd));
    EXPECT_EQ(next(ntdata_of(a.notes[2])), a.notes[3]);
    EXPECT_EQ(xpnext(mid), a.notes[3]);
    EXPECT_EQ(chain_prev(a.notes[3]), a.notes[1]);
    EXPECT_FALSE(xpback(ntdata_of(a.notes[2])));

    // And back in: the chain is whole again.
    insertstf(a.notes[2], a.notes[1]);
    EXPECT_EQ(chain_next(a.notes[1]), a.notes[2]);
    EXPECT_EQ(chain_prev(a.notes[3]), a.notes[2]);
    EXPECT_EQ(startstf(chain.head()), 1);
    EXPECT_EQ(startstf(a.notes[0]), 0);
    EXPECT_EQ(endstf(NIL), 1);
    EXPECT_EQ(endstf(a.notes[0]), 0);
    EXPECT_TRUE(reports.reports.empty());

    // The only note of a chord: the previous chord keeps its own records.
    removestf(a.notes[3]);
    EXPECT_TRUE(reports.contains("Attempt to remove only note in a chord"));
    // The records still stand straight behind a1's NTDATA, even though a2 was linked in again
    // after a1.
    EXPECT_EQ(raw_kind(next(mid)), CDDATA);
    EXPECT_EQ(raw_kind(next(next(mid))), CDDATA2);
    EXPECT_EQ(raw_kind(next(next(next(mid)))), NOTE);
}

TEST_F(StaffChains, EndOfVoiceQuestions)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice().note(3).system().note(3);
    format_whole_voices({&a});
    // The end of a system inside the voice is the same kind of node as the voice's end, yet endvc
    // and endvcnotes must tell them apart.
    Node system_end = next(a.notes[0]);
    EXPECT_EQ(endvc(a.end()), 1);
    EXPECT_EQ(endvc(system_end), 0);
    EXPECT_EQ(endsyst_is_voice_start(a.head()), 1);
    EXPECT_EQ(endsyst_is_voice_start(a.end()), 0);
    EXPECT_EQ(endvcnotes(system_end), 0);
    EXPECT_EQ(endvcnotes(a.notes[1]), 0);
    EXPECT_EQ(endvcnotes(next(a.notes[1])), 1);
    EXPECT_TRUE(reports.reports.empty());
    // NIL counts as an end, with a report, so a walk that runs off the list still stops.
    EXPECT_EQ(endvc(NIL), 1);
    EXPECT_EQ(startstf(NIL), 1);
    voice_data[0].sys_end = NIL;
    EXPECT_EQ(endvcnotes(next(a.notes[1])), 1);
    EXPECT_TRUE(reports.contains("staffops warning: testing endvc(NIL)"));
    EXPECT_TRUE(reports.contains("Bad call: startstf(NIL)"));
    EXPECT_TRUE(reports.contains("fatal logic error in call of endvcnotes"));
}
