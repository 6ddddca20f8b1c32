/*
 * Checks the builders that other tests rely on, by reading their lists back through the model's
 * field accessors. A voice built step by step must be closed at both ends and entered in
 * piece_start and voice_count. StaffChain then links the notes of finished voices along a staff.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

using PieceBuilderTest = PoolTest;

TEST_F(PieceBuilderTest, VoiceListsAreWellFormedAndRegistered)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Flute", 1);
    v.clef(TREBLE_CLEF).time(3, 4).note(3, 2).dots(1).chord(3, 4).bar().rest(1).whole_measure().system();
    piece.voice("Oboe").note(2);

    EXPECT_EQ(voice_count, 2);
    EXPECT_EQ(piece_start[0], v.head());
    EXPECT_EQ(kinds_of(v.head()), (std::vector<int>{ENDSYST, VINFO, PRINT, CLEF, TIMESIG, NOTE, NOTE, BAR,
                                                    NOTE, NTDATA, ENDSYST, ENDSYST}));
    EXPECT_EQ(xstartpiece(v.head()), 1u);
    EXPECT_EQ(xendpiece(v.end()), 1u);
    EXPECT_EQ(xsstaff(next(v.vinfo())), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(xpname_bytes(v.vinfo()))), "Flute");
    ASSERT_EQ(v.notes.size(), 3u);
    // The end mark sits on the last note of a chord only, so it is 0 on the first note and 1 on
    // the second.
    EXPECT_EQ(xendvcd(v.notes[0]), 0u);
    EXPECT_EQ(xendvcd(v.notes[1]), 1u);
    EXPECT_EQ(xdots(v.notes[0]), 1u);
    EXPECT_EQ(xrestchar(next(v.notes[2])), 1u);
}

TEST_F(PieceBuilderTest, StaffChainLinksChordsAfterItsHead)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice().note(3).chord(3, 2).note(3);
    StaffChain chain(0, 0);
    chain.chord({v.notes[0], v.notes[1]}).chord({v.notes[2]}, 1);

    EXPECT_EQ(staff_data[0].ppnt[0], chain.head());
    // The staff links are kept in the node after each note. The forward link leads to the next
    // note itself, not to that note's data node.
    Node d0 = next(v.notes[0]), d1 = next(v.notes[1]);
    EXPECT_EQ(xpnext(next(chain.head())), v.notes[0]);
    EXPECT_EQ(xpback(d0), chain.head());
    EXPECT_EQ(xpnext(d0), v.notes[1]);
    EXPECT_EQ(xendscd(d0), 0u);
    EXPECT_EQ(xendscd(d1), 1u);
    EXPECT_EQ(raw_kind(next(d1)), CDDATA);
    EXPECT_EQ(raw_kind(next(next(d1))), CDDATA2);
    EXPECT_EQ(xstmdir(next(v.notes[2])), 1u);
    // The last note of the chain has no forward link.
    EXPECT_FALSE(xpnext(next(v.notes[2])));
}
