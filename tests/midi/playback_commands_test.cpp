// The Tablature String moves and the Recompute Playback dialog.
#include <gtest/gtest.h>

#include "../model/undo_fixture.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "midi/recompute_dialog.h"
#include "midi/tab_strings.h"
#include "model/fields.h"
#include "model/searches.h"
#include "params/param_table.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/globals.h"

namespace {

// Adds a fresh parameter table to the undo fixture, so that each test starts from the same string
// tunings.
class PlaybackCommands : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        param_table_init(ParamTableInputs{}); // strings tuned 64 59 55 50 45 40 36
    }
};

} // namespace

// A note moves string by string while it stays on strings 1..7 with a fret
// of 0 or more; string 1 is the highest, so Higher lowers the number.
TEST_F(PlaybackCommands, TablatureStringMovesStayOnPlayableStrings)
{
    struct Case {
        const char *what;
        // `placed` is the string stored in the note's data and `forced` the one set on the note
        // itself, 0 for none. A forced string wins as the starting point: placed 2, forced 3,
        // moved higher gives 2.
        int key, placed, forced, tabtyp, rest;
        // 1 is higher, -1 lower, and 0 takes the forced string away, which is refused when there
        // is none.
        int16_t direction;
        bool can;
        int forced_after;
    };
    // Key 60 on string 2 (tuned 59) is fret 1. String 3 (55) gives fret 5, but string 1 (64) would
    // need fret -4. Key 36 is the open string 7, with no string below it.
    const Case cases[] = {
        {"lower from string 2", 60, 2, 0, 1, 0, -1, true, 3},
        {"higher would need a negative fret", 60, 2, 0, 1, 0, 1, false, 0},
        {"higher from a forced string", 60, 2, 3, 2, 0, 1, true, 2},
        {"lower past string 7", 36, 7, 0, 1, 0, -1, false, 0},
        {"default from a forced string", 60, 2, 3, 1, 0, 0, true, 0},
        {"default without a forced string", 60, 2, 0, 1, 0, 0, false, 0},
        {"not a tablature staff", 60, 2, 0, 0, 0, -1, false, 0},
        {"a rest", 60, 2, 0, 1, 1, -1, false, 0},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3, 35).layout();
        Node n = v.notes[0];
        // The key sits above the low eight bits of the pitch, so 60 is stored as 15360.
        set_xpitch(n, uint32_t(c.key << 8));
        set_xstring(n, uint32_t(c.forced));
        set_xrest(n, uint32_t(c.rest));
        set_xtabtyp(ntdata_of(n), uint32_t(c.tabtyp));
        set_xtabstr(ntdata_of(n), uint32_t(c.placed));
        int16_t delta = 99;
        EXPECT_EQ(can_move_to_tab_string(n, c.direction, &delta), c.can) << c.what;
        auto before = snapshot(v.head());
        // The group is opened for refused moves too, so the undo below must also leave an unmoved
        // piece as it was.
        start_undo_group(0);
        EXPECT_EQ(move_to_tab_string(n, c.direction), c.can ? 1 : 0) << c.what;
        EXPECT_EQ(int(xstring(n)), c.can ? c.forced_after : c.forced) << c.what;
        menu_undo_redo(1);
        EXPECT_EQ(snapshot(v.head()), before) << c.what << ": undone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}

// The dialog as a user answers it, by item number: what is recomputed and
// how durations are found.
TEST_F(PlaybackCommands, RecomputeDialogAnswers)
{
    ASSERT_TRUE(start_test_frame());
    events_started = true;
    struct Case {
        const char *what;
        std::vector<int16_t> clicks;
        bool ok;
        // -1 stands for a variable the dialog left untouched.
        int16_t pitches, dynamics, mode;
    };
    // Pitches, dynamics and durations start switched on and each click flips one. With durations
    // off the mode is PERF_PITCH_VOLUME, even if Redistribute is clicked afterwards.
    const Case cases[] = {
        {"all, notated", {RP_OK}, true, 1, 1, PERF_NOTATED},
        {"redistributed, no pitches", {RP_REDISTRIBUTE, RP_PITCHES, RP_OK}, true, 0, 1, PERF_REDISTRIBUTE},
        {"back to notated", {RP_REDISTRIBUTE, RP_NOTATED, RP_DYNAMICS, RP_OK}, true, 1, 0, PERF_NOTATED},
        {"no durations", {RP_DURATIONS, RP_REDISTRIBUTE, RP_OK}, true, 1, 1, PERF_PITCH_VOLUME},
        {"cancelled", {RP_PITCHES, RP_CANCEL}, false, -1, -1, -1},
    };
    for (const Case &c : cases) {
        DialogDriver driver;
        // The answers are queued first, because the call below returns only once the dialog has
        // been answered.
        for (int16_t item : c.clicks)
            driver.click(item);
        int16_t pitches = -1, dynamics = -1, mode = -1;
        EXPECT_EQ(recompute_playback_dialog(&pitches, &dynamics, &mode), c.ok) << c.what;
        EXPECT_EQ(pitches, c.pitches) << c.what;
        EXPECT_EQ(dynamics, c.dynamics) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
        // Nothing left over means the dialog took every click and did not close early.
        EXPECT_EQ(driver.pending(), 0u) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}
