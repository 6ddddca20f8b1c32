// The loop pass: a pending reformat is continued and keeps the loop awake
// until done; the deactivation wait for the MIDI queue is bounded.
#include <gtest/gtest.h>

#include <chrono>

#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/changed_flags.h"
#include "shell/event_loop.h"
#include "support/pool_fixture.h"
#include "toolbox/globals.h"

class LoopPass : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        reset_event_loop();
        G->fileToOpen[0] = '\0';
        event_loop_pass(); // the first pass looks at the (empty) command line
    }
};

TEST_F(LoopPass, PendingReformatIsContinuedThenTheLoopSleeps)
{
    PARTIALLY_FORMATTED = 0;
    EXPECT_EQ(event_loop_pass(), 0) << "an idle pass sleeps";
    PARTIALLY_FORMATTED = 1;
    EXPECT_EQ(event_loop_pass(), 1) << "a pending reformat keeps the loop awake";
    EXPECT_EQ(PARTIALLY_FORMATTED, 0) << "the pass formatted the page";
    EXPECT_EQ(event_loop_pass(), 0);
}

TEST_F(LoopPass, HandedOverNameIsTakenOnTheNextPass)
{
    std::snprintf(G->fileToOpen, sizeof G->fileToOpen, "vorn /nonexistent/x.vrn");
    size_t before = reports.reports.size();
    event_loop_pass();
    EXPECT_EQ(G->fileToOpen[0], '\0');
    EXPECT_GT(reports.reports.size(), before) << "the missing piece was reported";
}

TEST_F(LoopPass, DeactivationWaitForTheMidiQueueIsBounded)
{
    EXPECT_TRUE(drain_future_queue(50)) << "an empty queue needs no wait";
    // A queue the timer task never empties (the task is stalled): an
    // event an hour ahead, queued without priming the task.
    Node event = newOrlan(PLAY, 0);
    set_xplay_operation(event, STOP_ALL_NOTES);
    set_xplay_new(event, 1);
    set_xplay_time(event, midi_clock_now() + 3600000);
    queue_future_event(event);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(drain_future_queue(50));
    // Bounded: far from the hour the event waits for, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(future_queue_empty()) << "the wait ends in a flush";
}
