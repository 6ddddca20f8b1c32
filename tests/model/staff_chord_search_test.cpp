/*
 * Checks the searches that look for an object belonging to a whole staff chord, and those for bar
 * separators and for the first object on a staff. Each test builds its voices first; where chords
 * are needed, link() then adds a second note to both voices and ties the notes together. Whatever
 * was added between the two notes is what a search from the second chord can find. Where several
 * voices offer a candidate, the tests pin down which one wins.
 */
#include <gtest/gtest.h>

#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

// Two voices on staff 0 whose notes form the staff chords {a0 b0} {a1 b1}.
class StaffChordSearch : public PoolTest {
protected:
    PieceBuilder piece;
    // These point to builders handed out by piece, so they are of use only as long as piece lives.
    // They must be set before link() is called.
    VoiceBuilder *a = nullptr, *b = nullptr;

    void TearDown() override
    {
        clear_layout_records();
        PoolTest::TearDown();
    }
    void link()
    {
        a->note(3);
        b->note(3);
        StaffChain(0, 0).chord({a->notes[0], b->notes[0]}).chord({a->notes[1], b->notes[1]});
    }
};

} // namespace

TEST_F(StaffChordSearch, PlainKindsByVoice)
{
    a = &piece.voice("A").note(3);
    b = &piece.voice("B").note(3).key({4});
    link();
    // The key signature stands in voice B just before b1. It is found from the chord's first note
    // a1 or from its last note b1, whichever is given; asking for voice 0 alone gives NIL.
    Node key = back(b->notes[1]);
    EXPECT_EQ(search_staff_chord(KEYSIG, a->notes[1], NIL, ANY_VOICE), key);
    EXPECT_EQ(search_staff_chord(KEYSIG, NIL, b->notes[1], ANY_VOICE), key);
    EXPECT_EQ(search_staff_chord(KEYSIG, a->notes[1], NIL, 0), NIL);
    EXPECT_EQ(search_staff_chord(KEYSIG, a->notes[1], NIL, 1), key);
}

TEST_F(StaffChordSearch, DisagreeingClefsGoToTheVoiceLongestOnTheStaff)
{
    // Voice A came to staff 0 from staff 1; voice B was on staff 0 all along.
    a = &piece.voice("A", 1).print(0).note(3).clef(TREBLE_CLEF);
    b = &piece.voice("B", 0).print(0).note(3).clef(BASS_CLEF);
    link();
    EXPECT_EQ(search_staff_chord(CLEF, a->notes[1], NIL, ANY_VOICE), back(b->notes[1]));
    set_xclef(back(b->notes[1]), TREBLE_CLEF); // agreeing clefs: the first
    EXPECT_EQ(search_staff_chord(CLEF, a->notes[1], NIL, ANY_VOICE), back(a->notes[1]));
}

TEST_F(StaffChordSearch, ClefOfTheVoiceThatStayed)
{
    // The mirror of the test above: now A was on staff 0 all along and B came from staff 1, so the
    // choice follows the history of the voices and not their order.
    a = &piece.voice("A", 0).print(0).note(3).clef(TREBLE_CLEF);
    b = &piece.voice("B", 1).print(0).note(3).clef(BASS_CLEF);
    link();
    EXPECT_EQ(search_staff_chord(CLEF, a->notes[1], NIL, ANY_VOICE), back(a->notes[1]));
}

TEST_F(StaffChordSearch, PlacedBarLinesWinAndNotesWinOverRests)
{
    a = &piece.voice("A").note(3).bar();
    b = &piece.voice("B").note(3).bar();
    link();
    Node bar_a = back(a->notes[1]), bar_b = back(b->notes[1]);
    EXPECT_EQ(search_staff_chord(BAR, a->notes[1], NIL, ANY_VOICE), bar_a);
    // With a1 a rest, the bar line before the real note b1 is preferred.
    set_xrest(a->notes[1], 1);
    EXPECT_EQ(search_staff_chord(BAR, a->notes[1], NIL, ANY_VOICE), bar_b);
    set_xrest(a->notes[1], 0);
    // A bar line that has a position beats one without, even though a1 is a note again and comes
    // first.
    set_xbarx(bar_b, 700);
    EXPECT_EQ(search_staff_chord(BAR, a->notes[1], NIL, ANY_VOICE), bar_b);
}

TEST_F(StaffChordSearch, LineAnnotationsWithinTheChordsBand)
{
    a = &piece.voice("A").note(3);
    b = &piece.voice("B").note(3);
    link();
    a->note(3);
    // The chords stand at x 100 and 300. The second chord's band begins halfway between them, at
    // 200.
    for (int i = 0; i < 2; ++i) {
        set_xhdx(ntdata_of(a->notes[i]), int16_t(100 + 200 * i));
        set_xhdx(ntdata_of(b->notes[i]), int16_t(100 + 200 * i));
    }
    // A line at the end of voice B, starting inside the band
    // (200..30000) of the second chord.
    Node line = newOrlan(LINE, 0);
    set_xmetaline(line, 1);
    set_xstartx(line, 250);
    insertvc(line, back(b->end()));
    EXPECT_EQ(search_staff_chord(LINE, NIL, b->notes[1], ANY_VOICE), line);
    // From 150 to 160 the line ends before both the band at 200 and the note at 300. Stretched to
    // 400 below, it passes 300 and counts again.
    set_xstartx(line, 150); // left of the band and not across the chord
    set_xendx(line, 160);
    EXPECT_EQ(search_staff_chord(LINE, NIL, b->notes[1], ANY_VOICE), NIL);
    set_xendx(line, 400); // runs across the chord's first note
    EXPECT_EQ(search_staff_chord(LINE, NIL, b->notes[1], ANY_VOICE), line);
    // The position still fits, but a line without this mark is not found.
    set_xmetaline(line, 0);
    EXPECT_EQ(search_staff_chord(LINE, NIL, b->notes[1], ANY_VOICE), NIL);
}

TEST_F(StaffChordSearch, BarsepAndTheFirstObjectOnAStaff)
{
    a = &piece.voice("A").note(3).node(BARSEP).bar().node(BARSEP).note(3).clef(BASS_CLEF);
    b = &piece.voice("B", 1).clef(TREBLE_CLEF);
    // The list reads a0, BARSEP, bar, BARSEP, a1. Of the two separators, barsep must return the
    // one before the bar.
    Node bar = back(back(a->notes[1]));
    EXPECT_EQ(barsep(bar), back(bar));
    EXPECT_EQ(barsep(a->notes[0]), NIL);
    EXPECT_TRUE(reports.contains("Bad call on barsep (OrlanOps)"));

    // findfirst_on_staff is tested without a formatter run, so the start and end of each voice's
    // system are set by hand.
    for (VoiceBuilder *v : {a, b}) {
        voice_data[v->number()].print = next(v->vinfo());
        voice_data[v->number()].sys_end = v->end();
    }
    EXPECT_EQ(findfirst_on_staff(CLEF, 0, 0), back(a->end()));
    EXPECT_EQ(findfirst_on_staff(CLEF, 1, 0), back(b->end()));
    EXPECT_EQ(findfirst_on_staff(CLEF, 1, 1), NIL);
    // Staff numbers are now counted from 1 higher: staff 2 less the first staff 1 is B's staff 1.
    first_pstaff = 1; // the system starts on page staff 1
    EXPECT_EQ(findfirst_on_staff(CLEF, 2, 0), back(b->end()));
    first_pstaff = 0;
    page_start[1] = b->end(); // a voice that has ended takes no part
    EXPECT_EQ(findfirst_on_staff(CLEF, 1, 0), NIL);
}

TEST_F(StaffChordSearch, SetBarsepMakesOneAndRemovesEvery)
{
    current_context = 2;
    a = &piece.voice("A").note(3).bar().note(3);
    Node bar = back(a->notes[1]);
    set_barsep(bar, true);
    Node made = barsep(bar);
    ASSERT_TRUE(made);
    EXPECT_EQ(next(made), bar);
    EXPECT_EQ(raw_context(made), 2);
    // A second call adds nothing, so a0 is still directly before the separator.
    set_barsep(bar, true);
    EXPECT_EQ(back(made), a->notes[0]); // still one
    // A second separator is put in by hand, with context 0 instead of 2. Removal has to take both,
    // which leaves a0, bar, a1 as neighbours.
    insertvc(newOrlan(BARSEP, 0), bar);
    set_barsep(bar, false);
    EXPECT_EQ(barsep(bar), NIL);
    EXPECT_EQ(next(a->notes[0]), bar);
    EXPECT_EQ(next(bar), a->notes[1]);
    set_barsep(a->notes[0], true);
    EXPECT_TRUE(reports.contains("Bad call on barsep (OrlanOps)"));
}
