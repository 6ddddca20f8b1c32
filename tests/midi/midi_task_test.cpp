// The timer task on the real clock: queueing primes it, it sends in time
// order and stops at the stop-all; the route, sign-in, input and metronome.
#include "midi_capture.h"

#include "shell/prefs.h"
#include "toolbox/globals.h"

#include <atomic>
#include <thread>
#include "support/internal_reports.h"

namespace {

using namespace std::chrono_literals;

int16_t task_type() { return std::atomic_ref<int16_t>(midi_task_record()->qType).load(); }

// Waits for a state the timer thread brings about; the limit only ends a
// test whose state never comes, however busy the machine.
template <class Done> bool wait_for(Done done, std::chrono::milliseconds limit = 30000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return done();
}

using MidiTask = MidiOutputTest;

TEST_F(MidiTask, QueueingPrimesTheTaskWhichSendsInOrderAndStopsAtTheStopAll)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    ASSERT_EQ(task_type(), 0);
    // The order shows only if all four were queued before the first was
    // due; when a busy machine stalls this thread longer, the stretch is
    // queued again once the task has ended.
    uint32_t now = 0;
    bool queued_in_time = false;
    for (int attempt = 0; attempt < 5 && !queued_in_time; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(wait_for([] { return task_type() == 0; }));
            capture.clear();
            reports.reports.clear();
        }
        now = midi_clock_now();
        start_note_in_future(60 << 8, 100, PITCH_STANDARD, 0, 1, now + 200);
        // One alert for the stretch of queueing without an armed task. The
        // task stays armed until it sends the stop-all, however late this
        // thread goes on, so the state is looked at before the stop-all is
        // queued.
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].level, 4);
        EXPECT_EQ(reports.reports[0].message, "Time Manager not interrupting for start_note_in_future()");
        EXPECT_EQ(task_type(), -1) << "the queue is not empty, so the task is armed";
        start_note_in_future(62 << 8, 100, PITCH_STANDARD, 0, 1, now + 100);
        stop_note_in_future(62 << 8, PITCH_STANDARD, 0, 1, now + 300);
        stop_all_notes_in_future(now + 400);
        queued_in_time = int32_t(midi_clock_now() - now) < 100;
        EXPECT_EQ(reports.reports.size(), 1u) << "queued while armed";
    }
    ASSERT_TRUE(queued_in_time) << "this thread never got four calls done within 100 ms";

    ASSERT_TRUE(wait_for([] { return task_type() == 0; })) << "the stop-all stops the task";
    std::vector<CaptureDevices::Arrival> got = capture.arrivals();
    ASSERT_EQ(got.size(), 2u + 1u + 17u);
    EXPECT_EQ(got[0].bytes, (Bytes{0x90, 62, 63}));
    EXPECT_EQ(got[1].bytes, (Bytes{0x90, 60, 63}));
    EXPECT_EQ(got[2].bytes, (Bytes{0x90, 62, 0}));
    EXPECT_EQ(got[3].bytes, (Bytes{0x90, 60, 0})) << "the stop-all stops what still sounds";
    // Nothing goes out before its time; a busy machine may make it late.
    auto clock_at = [](const CaptureDevices::Arrival &a) {
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(a.at.time_since_epoch()).count());
    };
    const uint32_t due[] = {100, 200, 300, 400};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GE(int32_t(clock_at(got[i]) - now), int32_t(due[i])) << i;
    EXPECT_TRUE(future_queue_empty());

    // A new stretch without the task alerts once more and primes it again.
    capture.clear();
    now = midi_clock_now();
    const uint8_t raw[] = {0xC0, 3};
    send_midi_data_in_future(raw, 2, now + 10);
    send_midi_data_in_future(raw, 2, now + 10);
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[1].message, "Time Manager not interrupting for send_midi_data_in_future()");
    ASSERT_TRUE(wait_for([&] { return capture.sent().size() == 2; }));
    EXPECT_EQ(capture.sent()[0], (Bytes{0xC0, 3}));

    // A node holds twelve raw bytes; more are cut, not written past it.
    const uint8_t long_raw[20] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xF7};
    capture.clear();
    send_midi_data_in_future(long_raw, 20, midi_clock_now() + 5);
    ASSERT_TRUE(wait_for([&] { return capture.sent().size() == 1; }));
    EXPECT_EQ(capture.sent()[0], Bytes(long_raw, long_raw + MAXRAWMIDI));

    // While the task runs, queueing raises no alert.
    stop_all_notes_in_future(midi_clock_now() + 10);
    EXPECT_EQ(reports.reports.size(), 2u);
    ASSERT_TRUE(wait_for([] { return task_type() == 0; }));
}

// Start-up fills the task record again while a task armed before may be
// running on the timer thread: the task keeps its beat and its procedure.
TEST_F(MidiTask, FillingTheRecordWhileTheTaskRunsLeavesItRunning)
{
    const uint32_t now = midi_clock_now();
    for (int k = 0; k < 8; ++k)
        start_note_in_future(uint16_t((60 + k) << 8), 100, PITCH_STANDARD, 0, 1, now + 20 + 20 * uint32_t(k));
    stop_all_notes_in_future(now + 200);
    ASSERT_EQ(reports.reports.size(), 1u) << "the alert for queueing without an armed task";
    EXPECT_TRUE(reports.contains("Time Manager not interrupting for start_note_in_future()"));
    ASSERT_EQ(task_type(), -1);
    while (task_type() == -1 && midi_clock_now() - now < 150) {
        install_midi_task();
        EXPECT_EQ(task_type(), -1) << "the record's owner leaves the armed task alone";
    }
    ASSERT_TRUE(wait_for([] { return task_type() == 0; })) << "the stop-all still ends the task";
    size_t starts = 0;
    for (const Bytes &b : capture.sent())
        starts += b.size() == 3 && b[0] == 0x90 && b[2] != 0;
    EXPECT_EQ(starts, 8u);
    EXPECT_TRUE(future_queue_empty());
}

TEST_F(MidiTask, SignInFailureIsReportedAndSignOutClosesTheDevice)
{
    MIDISignOut(0);
    capture.output_opens = false;
    EXPECT_FALSE(midi_services_available());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message, "Your computer's MIDI services are not available.  Check to make sure "
                                          "your computer is configured correctly for MIDI.");
    capture.output_opens = true;
    EXPECT_TRUE(midi_services_available());
    midi_sign_out();
    MIDIPacket packet{};
    packet.len = 7;
    packet.data[0] = 0xFE;
    EXPECT_EQ(MIDIWritePacket(0, &packet), midiWriteErr) << "signed out";
    EXPECT_FALSE(midi_driver2_open());
    EXPECT_FALSE(midi_device3_open());
}

TEST_F(MidiTask, InputIsPolledOnlyThroughAnActiveRoute)
{
    G->midiInPacket = {};
    EXPECT_FALSE(midi_input_waiting());
    G->midiInPacket.len = 9;
    EXPECT_TRUE(midi_input_waiting());
    midi_driver_flags = {};
    EXPECT_FALSE(midi_input_waiting()) << "no driver at all";
    G->midiInPacket = {};
}

TEST_F(MidiTask, MetronomeUsesTheWakeUpWithTheServicesAndTheTaskWithout)
{
    metronome_on_off(500, midi_clock_now());
    EXPECT_EQ(G->timeProc, metronome_wakeup);
    metronome_on_off(0, 0);
    EXPECT_EQ(G->timeProc, nullptr);

    midi_driver_flags.services = false;
    const uint32_t before = midi_clock_now();
    metronome_on_off(500, before);
    const uint32_t after = midi_clock_now();
    EXPECT_EQ(task_type(), -1);
    // One period from the moment it was switched on.
    EXPECT_GE(int32_t(metronome_next_beat() - before), 500);
    EXPECT_LE(int32_t(metronome_next_beat() - after), 500);
    metronome_on_off(0, 0);
    EXPECT_EQ(metronome_next_beat(), 0u);
    EXPECT_TRUE(reports.reports.empty()) << "the task was armed for the stop-all";
    ASSERT_TRUE(wait_for([] { return task_type() == 0; })) << "the queued stop-all ends the task";
    EXPECT_TRUE(future_queue_empty());
}

} // namespace
