/*
 * Checks how the editing mode, the selected voice, the flashing note and the insertion point
 * change, then three helpers for distance, key signatures and time signature beaming. The first
 * group acts on global state, which the fixture resets before each case, so a case sets up only
 * what it needs. Most nodes are made by hand instead of in a full voice list. Bad arguments are
 * checked through the text of the captured reports.
 */
#include <gtest/gtest.h>

#include "editing/selection.h"
#include "editing/signatures.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

class Selection : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        MODE = MUSIC_MODE;
        group_selected = 0;
        insertion_point = flashing_node = NIL;
        selected_voice = NO_VOICE;
        voice_count = 2;
    }
    void TearDown() override
    {
        // Globals persist from one test to the next, so pointers to this case's nodes are cleared
        // before the pool fixture tears down.
        insertion_point = flashing_node = NIL;
        voice_count = 0;
        PoolTest::TearDown();
    }
    // A NOTE with its NTDATA; placed notes have a page position.
    static Node note(bool placed)
    {
        // The position is held by the NTDATA, not the NOTE, so the pair is linked both ways; a
        // negative xscrhdx such as -1000 stands for unplaced.
        Node n = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0);
        set_next(n, d);
        set_back(d, n);
        set_xscrhdx(d, placed ? 500 : -1000);
        return n;
    }
};

} // namespace

TEST_F(Selection, ChangingModeEndsTheRangeSelectionAndWithoutVoicesStaysInNoteMode)
{
    group_selected = 1;
    // An annotation mode needs a placed note to work at.
    insertion_point = note(true);
    change_MODE(TEXT_MODE);
    EXPECT_EQ(group_selected, 0);
    EXPECT_EQ(MODE, TEXT_MODE);
    // With no voices the request for LINE_MODE ends in MUSIC_MODE, even though the insertion point
    // is still a placed note.
    voice_count = 0;
    change_MODE(LINE_MODE);
    EXPECT_EQ(MODE, MUSIC_MODE);
}

TEST_F(Selection, SelectedVoiceOutOfRangeBecomesVoiceZero)
{
    // Real voices: a selected voice's list is read for its playback.
    PieceBuilder piece;
    piece.voice("A");
    piece.voice("B");
    set_selected_voice(1);
    EXPECT_EQ(selected_voice, 1);
    set_selected_voice(NO_VOICE);
    EXPECT_EQ(selected_voice, NO_VOICE);
    // Voices count from 0, so with two voices 2 is the first number out of range; NO_VOICE above
    // is accepted as it is.
    set_selected_voice(2);
    EXPECT_EQ(selected_voice, 0);
    EXPECT_TRUE(reports.contains("Voice number 2 is out of range in set_selected_voice!  There are 2 voices."));
}

TEST_F(Selection, OnlyAPlacedNoteFlashesAndStoppingAnotherNoteIsReported)
{
    Node placed = note(true), unplaced = note(false);
    start_flashing(unplaced);
    EXPECT_FALSE(flashing_node);
    start_flashing(placed);
    EXPECT_EQ(flashing_node, placed);
    EXPECT_EQ(flash_state, 1);
    flash_tick(); // the first toggle is due at once
    EXPECT_EQ(flash_state, 0);
    stop_flashing(placed);
    EXPECT_FALSE(flashing_node);
    EXPECT_EQ(flash_state, 1) << "the note is left drawn normally";

    start_flashing(placed);
    Node other = note(true);
    // The mismatch is reported, yet flashing still ends for the note that was started.
    stop_flashing(other);
    EXPECT_TRUE(reports.contains("Inconsistent call to stop_flashing in flash."));
    EXPECT_FALSE(flashing_node);
}

TEST_F(Selection, TheInsertionPointIsTheSelectionWithoutARange)
{
    // Being static, the counter needs no capture, so the lambda can convert to a plain function
    // pointer.
    static int calls;
    calls = 0;
    auto count = [](Node) -> int16_t { return int16_t(++calls); };
    for_each_selected(count);
    EXPECT_EQ(calls, 0);
    insertion_point = note(true);
    for_each_selected(count);
    EXPECT_EQ(calls, 1);
    goto_measure(-1);
    EXPECT_FALSE(insertion_point);
}

TEST_F(Selection, ApproxDistanceHalvesEachAxisBeforeAdding)
{
    EXPECT_EQ(approx_distance(0, 0, 3, 3), 2);   // 1 + 1, not 6 / 2
    EXPECT_EQ(approx_distance(10, -7, 0, 0), 8); // 5 + 3
    // The ends lie 40000 apart, more than a signed 16-bit value holds; the halved result, 20000,
    // fits.
    EXPECT_EQ(approx_distance(-20000, 0, 20000, 0), 20000);
}

TEST_F(Selection, NaturalsLeaveAKeySignature)
{
    Node key = newOrlan(KEYSIG, 0);
    // Entries 14 and 20 drop out, and 10, 7 and 11 close up in their old order.
    const int entries[] = {10, 14, 7, 20, 11};
    set_xkeycnt(key, 5);
    for (int i = 0; i < 5; ++i)
        set_xkeynot(key, i, uint32_t(entries[i]));
    remove_naturals_from_key(key);
    ASSERT_EQ(xkeycnt(key), 3);
    EXPECT_EQ(xkeynot(key, 0), 10u);
    EXPECT_EQ(xkeynot(key, 1), 7u);
    EXPECT_EQ(xkeynot(key, 2), 11u);

    set_xkeycnt(key, 100); // damaged: never reads past the 14 entries
    remove_naturals_from_key(key);
    EXPECT_LE(xkeycnt(key), 14);
    remove_naturals_from_key(NIL);
    EXPECT_TRUE(reports.contains("NIL pointer for remove_naturals_from_key"));
}

TEST_F(Selection, DefaultBeamingOfTimeSignatures)
{
    struct Case {
        int bpm, beat;
        int32_t group, sub;
    };
    // An eighth is 8192, so 6/8 groups three of them, 24576, and 5/8 takes the whole bar, 40960. A
    // beat of 5 yields 0 for both values without a report.
    const Case cases[] = {
        {4, 4, 16384, 8192},   {2, 2, 32768, 16384}, {3, 1, 65536, 32768}, {6, 8, 24576, 8192},
        {4, 8, 16384, 8192},   {5, 8, 40960, 8192},  {12, 16, 16384, 4096}, {9, 16, 12288, 4096},
        {7, 16, 14336, 4096},  {3, 32, 8192, 2048},  {3, 64, 8192, 2048},   {3, 5, 0, 0},
    };
    Node ts = newOrlan(TIMESIG, 0);
    for (const Case &c : cases) {
        set_xbpm(ts, c.bpm);
        set_xbeat(ts, c.beat);
        // Starting from -1 shows that the zeros expected for 3/5 are really written.
        int32_t group = -1, sub = -1;
        get_timesig_beaming(ts, &group, &sub);
        EXPECT_EQ(group, c.group) << c.bpm << "/" << c.beat;
        EXPECT_EQ(sub, c.sub) << c.bpm << "/" << c.beat;
    }
    EXPECT_TRUE(reports.reports.empty());
    int32_t group, sub;
    get_timesig_beaming(newOrlan(CLEF, 0), &group, &sub);
    EXPECT_TRUE(reports.contains("bad call to get_timesig_beaming"));
}
