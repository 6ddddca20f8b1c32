// The future-event queue with a fake clock: send_due_events is given the
// time, the task stays unarmed, and the capture double shows what went out.
#include "midi_capture.h"

#include "model/fields.h"

#include <atomic>

namespace {

// Reading the keys also clears the capture, so each check sees only what went out since the one
// before. A stop is sent as a note-on with velocity 0 and would be listed too, so the tests that
// use keys_sent queue only starts.
class FutureQueue : public MidiOutputTest {
protected:
    // The keys of the note-ons sent since the last call.
    std::vector<int> keys_sent()
    {
        std::vector<int> keys;
        for (const Bytes &b : capture.sent())
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90)
                keys.push_back(b[1]);
        capture.clear();
        return keys;
    }
};

TEST_F(FutureQueue, EqualTimesKeepTheirOrderAndAnEarlyEventBecomesTheHead)
{
    queue_future_event(play(START_NOTE, 100, 60));
    queue_future_event(play(START_NOTE, 100, 61));
    queue_future_event(play(START_NOTE, 200, 62));
    queue_future_event(play(START_NOTE, 50, 63));   // earlier than all: the head
    queue_future_event(play(START_NOTE, 100, 64));  // after the two of 100
    EXPECT_TRUE(send_due_events(49));
    // An event is due once the given time reaches its own: nothing goes at 49, and key 63 goes at
    // 50.
    EXPECT_EQ(keys_sent(), std::vector<int>{});
    EXPECT_TRUE(send_due_events(50));
    EXPECT_EQ(keys_sent(), std::vector<int>{63});
    EXPECT_TRUE(send_due_events(150));
    EXPECT_EQ(keys_sent(), (std::vector<int>{60, 61, 64}));
    EXPECT_TRUE(send_due_events(150));
    EXPECT_EQ(keys_sent(), std::vector<int>{}) << "sent nodes are not sent again";
    EXPECT_TRUE(send_due_events(1000));
    EXPECT_EQ(keys_sent(), std::vector<int>{62});
}

TEST_F(FutureQueue, QueueingFreesExactlyTheSentRunAtTheHead)
{
    int32_t free_before = freeCount;
    // Each key equals its time, so the keys sent tell which events went out.
    for (uint32_t t : {10u, 20u, 30u, 40u})
        queue_future_event(play(START_NOTE, t, int(t)));
    EXPECT_TRUE(send_due_events(25));
    EXPECT_EQ(future_queue_length(), 4) << "the task frees nothing";
    queue_future_event(play(START_NOTE, 35, 35));
    // Queueing the fifth event released the two already sent, 10 and 20: 4 - 2 + 1 = 3 nodes
    // remain in use.
    EXPECT_EQ(future_queue_length(), 3);
    EXPECT_EQ(freeCount, free_before - 3);
    // Discards keys 10 and 20 from the capture before the next check.
    keys_sent();
    EXPECT_TRUE(send_due_events(100));
    EXPECT_EQ(keys_sent(), (std::vector<int>{30, 35, 40}));
    EXPECT_TRUE(future_queue_empty()) << "a list of sent events reads as empty";
    EXPECT_EQ(freeCount, free_before);
}

TEST_F(FutureQueue, AStopAllEndsSendingDiscardsTheRestAndStopsTheTask)
{
    int32_t free_before = freeCount;
    queue_future_event(play(START_NOTE, 10, 60));
    queue_future_event(play(STOP_ALL_NOTES, 20));
    queue_future_event(play(START_NOTE, 20, 61));  // due with the stop-all, queued after it
    queue_future_event(play(START_NOTE, 30, 62));
    std::atomic_ref<int16_t>(midi_task_record()->qType).store(-1);  // as if armed
    EXPECT_FALSE(send_due_events(100));
    // The sounding note is stopped first, then controller 123, all notes off, goes to each of the
    // 16 channels. Key 61 is missing although it was due, because it stands behind the stop-all.
    std::vector<Bytes> expected{{0x90, 60, 63}, {0x90, 60, 0}};
    for (int channel = 0; channel < 16; ++channel)
        expected.push_back({uint8_t(0xB0 + channel), 123, 0});
    EXPECT_EQ(capture.sent(), expected);
    EXPECT_EQ(midi_task_record()->qType, 0) << "the task will not prime itself again";
    EXPECT_EQ(future_queue_length(), 0);
    // The sending side only unlinks the four nodes; the future_queue_empty call below is what
    // returns them to the pool.
    EXPECT_EQ(freeCount, free_before - 4) << "the unlinked list waits for the interface thread";
    EXPECT_TRUE(future_queue_empty());
    EXPECT_EQ(freeCount, free_before);
    capture.clear();
    // The false result belongs to the stop-all alone; a later call on the empty queue returns true
    // again.
    EXPECT_TRUE(send_due_events(1000));
    EXPECT_EQ(capture.sent(), std::vector<Bytes>{});
}

TEST_F(FutureQueue, TimesAreComparedAcrossTheClockWrap)
{
    // In 32-bit arithmetic 0x10 - 0xFFFFFFF0 = 0x20, so this event is 32 later than the next one
    // despite its smaller number.
    queue_future_event(play(START_NOTE, 0x00000010u, 61));
    queue_future_event(play(START_NOTE, 0xFFFFFFF0u, 60));  // earlier, before the wrap
    EXPECT_TRUE(send_due_events(0xFFFFFFF8u));
    EXPECT_EQ(keys_sent(), std::vector<int>{60});
    // The clock has wrapped but is still 8 short of the second event.
    EXPECT_TRUE(send_due_events(0x00000008u));
    EXPECT_EQ(keys_sent(), std::vector<int>{});
    EXPECT_TRUE(send_due_events(0x00000010u));
    EXPECT_EQ(keys_sent(), std::vector<int>{61});
}

TEST_F(FutureQueue, EachOperationSendsItsMessage)
{
    Node on = play(START_NOTE, 1, 0);
    set_xplay_pitch(on, 62 * 256 + 30);
    set_xplay_synth(on, PITCH_BEND);
    set_xplay_channel(on, 4);
    set_xplay_monochans(on, 2);
    set_xplay_vol(on, 200);
    Node off = play(STOP_NOTE, 2, 0);
    set_xplay_pitch(off, 62 * 256 + 30);
    set_xplay_synth(off, PITCH_BEND);
    set_xplay_channel(off, 4);
    set_xplay_monochans(off, 2);
    Node raw = play(SEND_MIDI, 3);
    set_xplay_midibytes(raw, 3);
    set_xplay_midi(raw, 0, 0xB2);
    set_xplay_midi(raw, 1, 7);
    set_xplay_midi(raw, 2, 90);
    for (Node n : {on, off, raw})
        queue_future_event(n);
    EXPECT_TRUE(send_due_events(3));
    // The bend goes out before its note, low seven bits first: 68 * 128 + 102 = 8806, which is 614
    // above the centre of 8192. Channel 4 is the low half of each status byte, volume 200 comes
    // out as 127, the highest data byte, and the stop sends no bend of its own.
    EXPECT_EQ(capture.sent(), (std::vector<Bytes>{{0xE4, 102, 68}, {0x94, 62, 127}, {0x94, 62, 0}, {0xB2, 7, 90}}));
}

TEST_F(FutureQueue, FlushDropsWaitingEventsAndSilencesWhatSounds)
{
    int32_t free_before = freeCount;
    // Sounds at once without passing through the queue, so the flush has to silence a note that no
    // queued event mentions.
    note_on(60 << 8, 100, PITCH_STANDARD, 0, 1, 0, false);
    queue_future_event(play(START_NOTE, 10, 61));
    queue_future_event(play(STOP_ALL_NOTES, 20));
    // Removes the note-on, so the first message captured is the one the flush sends.
    capture.clear();
    flush_future_queue();
    EXPECT_TRUE(future_queue_empty());
    EXPECT_EQ(freeCount, free_before);
    ASSERT_FALSE(capture.sent().empty());
    EXPECT_EQ(capture.sent()[0], (Bytes{0x90, 60, 0}));
}

} // namespace
