#include <gtest/gtest.h>

#include "model/chords.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/searches.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

using Searches = PoolTest;

TEST_F(Searches, FindfirstReturnsTheFarthestMatchBeforeTheStop)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).node(BARSEP).bar().node(BARSEP).note(3);
    Node far_barsep = back(back(back(v.notes[1]))), near_barsep = back(v.notes[1]);
    ASSERT_EQ(raw_kind(far_barsep), BARSEP);
    EXPECT_EQ(findfirst(BARSEP, v.notes[1], ENDSYST), far_barsep);
    // A stop kind in between ends the search with what was met before it.
    EXPECT_EQ(findfirst(BARSEP, v.notes[1], BAR), near_barsep);
    EXPECT_EQ(findfirst(CLEF, v.notes[1], 0), NIL);
    // The run before the first note is closed by the voice's first ENDSYST.
    EXPECT_EQ(findfirst(PRINT, v.notes[0], 0), next(v.vinfo()));
    EXPECT_TRUE(reports.reports.empty());

    findfirst(NOTE, v.notes[1], 0);
    EXPECT_TRUE(reports.contains("error: findfirst for kind NOTE not implemented"));
}

TEST_F(Searches, FindnextSeesTheCurrentContextAndAnyContextTheOthers)
{
    current_context = 2;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).clef(BASS_CLEF).context(3).clef(TREBLE_CLEF).context(0).note(3).clef(ALTO_CLEF).context(-1);
    Node other = next(v.notes[0]), shared = next(other);
    EXPECT_EQ(findnext(CLEF, v.notes[0]), shared);
    EXPECT_EQ(findnext_any_context(CLEF, v.notes[0]), other);
    EXPECT_EQ(findnext_any_context(CLEF, other), NIL); // context 0 is seen as it is
    // Context -1 is every context but the score.
    EXPECT_EQ(findnext(CLEF, v.notes[1]), next(v.notes[1]));
    current_context = 1;
    EXPECT_EQ(findnext(CLEF, v.notes[1]), NIL);
    EXPECT_EQ(findnext_any_context(CLEF, v.notes[1]), next(v.notes[1]));
    // The next note ends the search before a later clef.
    EXPECT_EQ(findnext(CLEF, back(v.notes[0])), NIL);
}

// Nodes of another context read as NA: they neither stop a search nor
// match it, though their stored kind says NOTE, ENDSYST or the kind sought.
TEST_F(Searches, RunSearchesSeeOtherContextsAsNA)
{
    current_context = 2;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).clef(TREBLE_CLEF).node(NOTE).context(3).clef(BASS_CLEF).context(3).node(ENDSYST).context(3)
        .clef(ALTO_CLEF).context(-1).note(3);
    Node own = next(v.notes[0]), other_note = next(own), other_clef = next(other_note);
    Node other_end = next(other_clef), shared = next(other_end);
    ASSERT_EQ(raw_kind(other_end), ENDSYST);
    struct Case {
        const char *what;
        Node got, want;
    };
    const Case cases[] = {
        {"first clef back", findfirst(CLEF, v.notes[1], 0), own},
        {"first clef back, stop ENDSYST", findfirst(CLEF, v.notes[1], ENDSYST), own},
        {"first clef back, stop TEXT", findfirst(CLEF, v.notes[1], TEXT), own},
        {"next clef", findnext(CLEF, own), shared},
        {"next clef from the note", findnext(CLEF, v.notes[0]), own},
        {"first NA back", findfirst(NA, v.notes[1], 0), other_note},
        {"next NA", findnext(NA, own), other_note},
        {"first clef back, stop NA", findfirst(CLEF, v.notes[1], NA), shared},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(run_kinds(v.notes[1]), kind_bit(CLEF) | kind_bit(NA));
    // In context 3 its system end is real and ends the search.
    current_context = 3;
    EXPECT_EQ(findfirst(CLEF, v.notes[1], 0), shared);
}

TEST_F(Searches, BoundedSearchesStopWhereTheySay)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).system().time(3, 4).note(3).clef(BASS_CLEF).system().note(3);
    // findprev_until stops at the voice's first ENDSYST, not at a system end.
    EXPECT_EQ(findprev_until(PRINT, v.notes[1], 0, 0), next(v.vinfo()));
    EXPECT_EQ(findprev_until(PRINT, v.notes[1], ENDSYST, 0), NIL);
    EXPECT_EQ(findprev_until(KEYSIG, v.notes[2], 0, 0), NIL);
    EXPECT_EQ(findprev_until(TIMESIG, v.notes[2], CLEF, 0), NIL);
    EXPECT_EQ(findnext_until(CLEF, v.notes[0], 0, 0), next(v.notes[1]));
    EXPECT_EQ(findnext_until(CLEF, v.notes[0], TIMESIG, NOTE), NIL);
    EXPECT_EQ(findnext_until(CLEF, v.notes[2], 0, 0), NIL);

    current_context = 2;
    Node other_print = newOrlan(PRINT, 3);
    insertvc(other_print, v.notes[0]);
    EXPECT_EQ(findprev_raw(PRINT, v.notes[2]), other_print);
    EXPECT_EQ(findprev_until(PRINT, v.notes[2], 0, 0), next(v.vinfo()));
}

TEST_F(Searches, KindSubsetsAndNoteTests)
{
    struct Case {
        int kind;
        int line_ord;
        int byte23;
        int16_t in[5]; // subsets 1000..1004
    };
    const Case cases[] = {
        {NTDATA, 0, 0, {1, 1, 1, 1, 0}},   {NTVIEW, 0, 0, {1, 1, 1, 1, 1}}, {PDATA, 0, 0, {1, 1, 0, 1, 0}},
        {PVIEW, 0, 0, {1, 1, 0, 1, 1}},    {PARAM, 0, 0, {1, 1, 0, 0, 0}},  {NOTEPTR, 0, 0, {0, 0, 0, 1, 1}},
        {LINE, 1, 1, {1, 0, 0, 0, 0}},     {LINE, 1, 2, {0, 0, 0, 0, 0}},   {LINE, 0, 0, {0, 0, 0, 0, 0}},
        {NOTE, 0, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Node n = newOrlan(c.kind, 0);
        if (c.kind == LINE) {
            set_xline_ord(n, uint32_t(c.line_ord));
            rec(n)[23] = uint8_t(c.byte23);
        }
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ(temp_node(n, int16_t(1000 + s)), c.in[s]) << kind_name_table[c.kind] << " " << 1000 + s;
    }
    EXPECT_EQ(temp_node(newOrlan(NTDATA, 0), 999), 0);
    EXPECT_TRUE(reports.contains("Bad subset of kinds in temp_node = 999"));
    // A derived node of another context is not derived here.
    EXPECT_EQ(temp_node(newOrlan(NTDATA, 5), NOTE_LAYOUT), 0);

    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(3).note(3).layout();
    StaffChain(0, 0).chord({v.notes[0]});
    EXPECT_TRUE(is_note(v.notes[1]));
    EXPECT_FALSE(is_note(NIL));
    EXPECT_TRUE(formatter_vis_noterest(v.notes[0]));
    EXPECT_FALSE(formatter_vis_noterest(v.notes[1]));
    EXPECT_FALSE(is_placed_note(v.notes[0]));
    set_xscrhdx(next(v.notes[0]), 120);
    EXPECT_TRUE(is_placed_note(v.notes[0]));
}

TEST_F(Searches, VoiceChordsAndTheirShortestNote)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(2).bar().note(3).chord(4).node(COLOR).chord(2).note(3);
    Node first, last;
    EXPECT_EQ(voice_chord(v.notes[2], &first, &last), 8192);
    EXPECT_EQ(first, v.notes[1]);
    EXPECT_EQ(last, v.notes[3]);
    // A bar line bounds the chord even without a chord end before it.
    EXPECT_EQ(voice_chord_first(v.notes[1]), v.notes[1]);
    EXPECT_EQ(voice_chord_end(v.notes[1]), v.notes[3]);
    EXPECT_EQ(voice_chord_end(next(v.notes[4])), NIL);
    voice_chord(next(v.vinfo()), &first, &last);
    EXPECT_TRUE(reports.contains("Bad call on voice_chord (OrlanOps)"));

    // Removing the chord's last note hands its end to the note before.
    removevc(v.notes[3]);
    EXPECT_EQ(xendvcd(v.notes[2]), 1u);
}
