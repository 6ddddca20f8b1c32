// The timer task and the interface thread at once: queueing, freeing the
// sent run, and immediate sends (echo, clicks, all-notes-off) while the
// task sends. Run under ThreadSanitizer it shows races; the debug build
// checks on every acquisition that the queue lock comes first.
#include "midi_capture.h"

#include "midi/midi_locks.h"

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

using MidiThreads = MidiOutputTest;

TEST_F(MidiThreads, TheTaskAndTheInterfaceThreadSendTogether)
{
    int32_t free_before = freeCount;
    prime_midi_task();
    int queued = 0;
    auto end = std::chrono::steady_clock::now() + 400ms;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        uint32_t now = midi_clock_now();
        // Events a few ms ahead, so that the task sends while more arrive.
        start_note_in_future(uint16_t((40 + i % 40) << 8), 100, i % 3, i % 4, 2, now + 3);
        stop_note_in_future(uint16_t((40 + i % 40) << 8), i % 3, i % 4, 2, now + 6);
        queued += 2;
        // The piano window's echo and the record dialog's all-notes-off.
        note_on(uint16_t(90 << 8), 100, PITCH_BEND, 8, 3, now, false);
        note_off(uint16_t(90 << 8), PITCH_BEND, 8, 3, now, false);
        if (i % 50 == 0)
            all_notes_off(NOTES_OFF_NOW);
        future_queue_empty();
        std::this_thread::sleep_for(500us);
    }
    stop_all_notes_in_future(midi_clock_now() + 20);
    auto until = std::chrono::steady_clock::now() + 3s;
    while (std::atomic_ref<int16_t>(midi_task_record()->qType).load() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(midi_task_record()->qType, 0);
    EXPECT_TRUE(future_queue_empty());
    EXPECT_EQ(freeCount, free_before) << "every PLAY node went back to the pool";
    EXPECT_GT(queued, 100);
    EXPECT_TRUE(reports.reports.empty());
    MidiOutputState state = midi_output_state(false);
    for (uint16_t word : state.sounding)
        EXPECT_EQ(word, 0) << "the stop-all silenced everything";
}

#ifndef NDEBUG
TEST(MidiLockOrder, TakingTheQueueLockUnderTheOutputLockStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            OutputHold output;
            QueueHold queue;
        },
        "queue lock is taken before the output lock");
}
#endif

} // namespace
