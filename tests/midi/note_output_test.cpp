// Notes as bytes on the wire in the three pitch modes, the bend channels,
// the FB-01 stream, all-notes-off and the output-error flag, through the
// capture double.
#include "midi_capture.h"

#include "shell/prefs.h"

#include <functional>

namespace {

// The semitone sits in the high byte and the fraction, in 200ths of a semitone, in the low byte:
// P(60, 100) is 60 * 256 + 100 = 15460, halfway between keys 60 and 61. The highest pitch used
// below, P(255, 199), is 65479 and still fits 16 bits.
constexpr uint16_t P(int semitone, int fraction = 0) { return uint16_t(semitone * 256 + fraction); }
// An FB-01 stream is one long system exclusive message, begun by 0xF0 and ended by 0xF7. Bytes
// inside it must stay below 0x80, so its notes start with 0x10 plus the channel for on and the
// bare channel for off, not with 0x90.
const Bytes OPEN{0xF0, 0x43, 0x75, 0x70}, CLOSE{0xF7};

struct WireCase {
    const char *what;
    std::function<void()> act;
    // The full list in order: a packet too many or two swapped fails the row just as a wrong byte
    // does.
    std::vector<Bytes> sent;
};

class NoteOutput : public MidiOutputTest {
protected:
    void run(const std::vector<WireCase> &cases)
    {
        for (const WireCase &c : cases) {
            SCOPED_TRACE(c.what);
            // An open stream or an occupied bend channel left by one row would change the packets
            // of the next, so each row starts from a cleared output.
            reset_output();
            c.act();
            EXPECT_EQ(capture.sent(), c.sent);
        }
    }
    // The live state has one 16-bit word per key with one bit per channel, so the same key can
    // sound on several channels at once.
    bool sounds(int key, int channel) const { return midi_output_state(false).sounding[key] & (1u << channel); }
};

// Volumes and FB-01 fractions scale by 127 / 200, rounded down: volume 100 gives 63 and fraction
// 199 gives 126. Velocity is then held to 1..127, because a note-on of velocity 0 means note-off;
// volume 1 would otherwise come out as 0.
TEST_F(NoteOutput, WireFormatInEachPitchMode)
{
    // The bend rows agree with 8192 + fraction * 4095 / 200, sent low seven bits first. Fraction
    // 100 gives 8192 + 2047 = 10239, which is 79 * 128 + 127, hence the bytes 127, 79. Fraction 0
    // is the centre, 0, 64. Standard mode rounds to the nearest key instead, going up from
    // fraction 100.
    run({
        {"standard key", [] { note_on(P(60), 100, PITCH_STANDARD, 2, 1, 0, false); }, {{0x92, 60, 63}}},
        {"fraction 99 stays", [] { note_on(P(60, 99), 100, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 60, 63}}},
        {"fraction 100 rounds up", [] { note_on(P(60, 100), 100, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 61, 63}}},
        {"volume 0 is velocity 1", [] { note_on(P(60), 0, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 60, 1}}},
        {"volume 1 is velocity 1", [] { note_on(P(60), 1, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 60, 1}}},
        {"volume 200 is 127", [] { note_on(P(60), 200, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 60, 127}}},
        {"volume 255 held to 127", [] { note_on(P(60), 255, PITCH_STANDARD, 0, 1, 0, false); }, {{0x90, 60, 127}}},
        {"standard off is velocity 0", [] { note_off(P(60, 100), PITCH_STANDARD, 5, 1, 0, false); }, {{0x95, 61, 0}}},
        {"FB-01 on opens the stream",
         [] { note_on(P(60, 100), 200, PITCH_FB01, 3, 1, 0, false); },
         {OPEN, {0x13, 60, 63, 127}}},
        {"FB-01 off", [] { note_off(P(72, 199), PITCH_FB01, 1, 1, 0, false); }, {OPEN, {0x01, 72, 126}}},
        {"FB-01 stream opened once across channels",
         [] {
             note_on(P(60), 100, PITCH_FB01, 0, 1, 0, false);
             note_on(P(64), 100, PITCH_FB01, 1, 1, 0, false);
         },
         {OPEN, {0x10, 60, 0, 63}, {0x11, 64, 0, 63}}},
        {"FB-01 then standard closes the stream",
         [] {
             note_on(P(60), 100, PITCH_FB01, 0, 1, 0, false);
             note_on(P(62), 100, PITCH_STANDARD, 0, 1, 0, false);
         },
         {OPEN, {0x10, 60, 0, 63}, CLOSE, {0x90, 62, 63}}},
        {"raw data closes the stream",
         [] {
             note_on(P(60), 100, PITCH_FB01, 0, 1, 0, false);
             const uint8_t program[] = {0xC4, 7};
             send_midi_data(program, 2, 0, false);
         },
         {OPEN, {0x10, 60, 0, 63}, CLOSE, {0xC4, 7}}},
        {"bend: fraction 100 stays on its key",
         [] { note_on(P(60, 100), 100, PITCH_BEND, 4, 1, 0, false); },
         {{0xE4, 127, 79}, {0x94, 60, 63}}},
        {"bend of fraction 0 and 199",
         [] {
             note_on(P(60), 100, PITCH_BEND, 0, 2, 0, false);
             // The range is channels 0 and 1, and channel 0 is still held by the first note, so
             // this one goes out on channel 1.
             note_on(P(61, 199), 100, PITCH_BEND, 0, 2, 1, false);
         },
         {{0xE0, 0, 64}, {0x90, 60, 63}, {0xE1, 106, 95}, {0x91, 61, 63}}},
        {"bend off on the note's channel",
         [] {
             note_on(P(60, 50), 100, PITCH_BEND, 6, 1, 0, false);
             note_off(P(60, 50), PITCH_BEND, 6, 1, 5, false);
         },
         {{0xE6, 127, 71}, {0x96, 60, 63}, {0x96, 60, 0}}},
        {"bend off of a note never on sends nothing", [] { note_off(P(60), PITCH_BEND, 0, 4, 0, false); }, {}},
    });
}

TEST_F(NoteOutput, SoundingBitmapFollowsTheChannelActuallyUsed)
{
    note_on(P(60), 100, PITCH_STANDARD, 3, 1, 0, false);
    note_on(P(60), 100, PITCH_BEND, 8, 2, 0, false);
    note_on(P(62), 100, PITCH_BEND, 8, 2, 1, false);
    EXPECT_TRUE(sounds(60, 3));
    EXPECT_TRUE(sounds(60, 8));
    EXPECT_TRUE(sounds(62, 9));
    // Key 60 also sounds on channel 3. The bend note-off finds the channel that holds this pitch
    // within its own range, so bit 8 goes and bit 3 stays.
    note_off(P(60), PITCH_BEND, 8, 2, 2, false);
    EXPECT_FALSE(sounds(60, 8));
    EXPECT_TRUE(sounds(60, 3));
    note_off(P(60), PITCH_STANDARD, 3, 1, 0, false);
    EXPECT_EQ(midi_output_state(false).sounding[60], 0);
}

TEST_F(NoteOutput, BendChannelsGoToTheLeastRecentlyUsed)
{
    // Three overlapping notes on two channels: the third takes the channel
    // used longest ago and first stops the note held there.
    note_on(P(60, 10), 100, PITCH_BEND, 0, 2, 1000, false);
    note_on(P(64, 20), 100, PITCH_BEND, 0, 2, 1100, false);
    capture.clear();
    note_on(P(67, 30), 100, PITCH_BEND, 0, 2, 1200, false);
    // The old note stops before the bend is sent, since a bend acts on the whole channel and would
    // shift a note still sounding there. Fraction 30 adds 614 to the centre: 8806 is 68 * 128 +
    // 102.
    EXPECT_EQ(capture.sent(), (std::vector<Bytes>{{0x90, 60, 0}, {0xE0, 102, 68}, {0x90, 67, 63}}));
    EXPECT_FALSE(sounds(60, 0));
    EXPECT_TRUE(sounds(67, 0));
    EXPECT_TRUE(sounds(64, 1));

    // A freed channel is preferred over one in use, even one used earlier.
    note_off(P(67, 30), PITCH_BEND, 0, 2, 1300, false);
    capture.clear();
    // Channel 1 was last started at 1100 and channel 0 at 1200, so age alone would pick channel 1.
    // Channel 0 is free and wins, and with nothing held there no note-off precedes the bend.
    note_on(P(70), 100, PITCH_BEND, 0, 2, 1400, false);
    EXPECT_EQ(capture.sent(), (std::vector<Bytes>{{0xE0, 0, 64}, {0x90, 70, 63}}));
    EXPECT_EQ(midi_output_state(false).bend[0].pitch, P(70));
    EXPECT_EQ(midi_output_state(false).bend[1].pitch, P(64, 20));

    // Times are compared by difference: a clock that crossed the sign bit
    // still finds channel 1 the older.
    reset_output();
    note_on(P(60), 100, PITCH_BEND, 0, 2, 0x7FFFFF00u, false);
    note_on(P(62), 100, PITCH_BEND, 0, 2, 0x7FFFFFF0u, false);
    note_off(P(60), PITCH_BEND, 0, 2, 0x7FFFFFF8u, false);  // channel 0 freed
    note_on(P(64), 100, PITCH_BEND, 0, 2, 0x80000010u, false);
    capture.clear();
    // Channel 0 was started again 16 ticks ago and channel 1 was started 48 ticks ago, so channel
    // 1 gives way. Comparing the times as signed numbers would make 0x80000010 negative and
    // wrongly pick channel 0.
    note_on(P(65), 100, PITCH_BEND, 0, 2, 0x80000020u, false);
    EXPECT_EQ(capture.sent(), (std::vector<Bytes>{{0x91, 62, 0}, {0xE1, 0, 64}, {0x91, 65, 63}}));
}

TEST_F(NoteOutput, BendChannelHoldingTheSamePitchAsAnotherStopsItsOwnNote)
{
    // Two voices play the same pitch on channels 0 and 1; a third note
    // takes channel 0 and must stop the note on channel 0, not channel 1.
    note_on(P(60, 50), 100, PITCH_BEND, 0, 2, 100, false);
    // A pitch already sounding still takes a free channel of its own, so both entries now hold
    // P(60, 50) and the pitch alone no longer tells which channel to stop.
    note_on(P(60, 50), 100, PITCH_BEND, 0, 2, 200, false);
    capture.clear();
    note_on(P(67), 100, PITCH_BEND, 0, 2, 300, false);
    EXPECT_EQ(capture.sent(), (std::vector<Bytes>{{0x90, 60, 0}, {0xE0, 0, 64}, {0x90, 67, 63}}));
    EXPECT_TRUE(sounds(60, 1));
    EXPECT_EQ(midi_output_state(false).bend[1].pitch, P(60, 50));
}

// Bend ranges are fitted into channels 0..15: first channel 20 becomes 15, -3 becomes 0, a range
// from 15 shrinks to channel 15 alone, and a count of 0 still gives one channel. Standard mode
// masks instead, so 18 becomes 18 & 15 = 2. Fractions 230 and 255 both count as 199.
TEST_F(NoteOutput, DamagedNotesAreSkippedOrHeldInRange)
{
    struct Case {
        const char *what;
        uint16_t pitch;
        int mode, channel, count;
        // An empty list marks a note that must be refused, and the loop below then also checks
        // that it left no trace in the state.
        std::vector<Bytes> sent;
    } cases[] = {
        // Keys past 127: no packet, no stream, no channel, no bitmap bit.
        {"standard 127 + 100 rounds to 128", P(127, 100), PITCH_STANDARD, 0, 1, {}},
        {"standard semitone 200", P(200), PITCH_STANDARD, 0, 1, {}},
        {"FB-01 semitone 128", P(128), PITCH_FB01, 0, 1, {}},
        {"bend semitone 255", P(255, 199), PITCH_BEND, 0, 2, {}},
        {"standard 127 + 99 is still key 127", P(127, 99), PITCH_STANDARD, 0, 1, {{0x90, 127, 63}}},
        {"FB-01 semitone 127", P(127), PITCH_FB01, 0, 1, {OPEN, {0x10, 127, 0, 63}}},
        {"bend semitone 127", P(127), PITCH_BEND, 0, 1, {{0xE0, 0, 64}, {0x90, 127, 63}}},
        {"bend semitone 128", P(128), PITCH_BEND, 0, 1, {}},
        // A fraction past 199 is held to 199.
        {"FB-01 fraction 255", P(60, 255), PITCH_FB01, 0, 1, {OPEN, {0x10, 60, 126, 63}}},
        {"bend fraction 230", P(60, 230), PITCH_BEND, 0, 1, {{0xE0, 106, 95}, {0x90, 60, 63}}},
        // Channel ranges past 15 and empty ones.
        {"bend first channel 20", P(60), PITCH_BEND, 20, 5, {{0xEF, 0, 64}, {0x9F, 60, 63}}},
        {"bend range past 15", P(60), PITCH_BEND, 15, 4, {{0xEF, 0, 64}, {0x9F, 60, 63}}},
        {"bend count 0", P(60), PITCH_BEND, 7, 0, {{0xE7, 0, 64}, {0x97, 60, 63}}},
        {"bend negative first", P(60), PITCH_BEND, -3, 1, {{0xE0, 0, 64}, {0x90, 60, 63}}},
        {"standard channel 18 uses the low bits", P(60), PITCH_STANDARD, 18, 1, {{0x92, 60, 63}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_output();
        note_on(c.pitch, 100, c.mode, c.channel, c.count, 0, false);
        EXPECT_EQ(capture.sent(), c.sent);
        MidiOutputState state = midi_output_state(false);
        int bits = 0;
        for (uint16_t word : state.sounding)
            bits += __builtin_popcount(word);
        // Bits are counted over all keys, so a stray bit under a wrong key or channel shows up as
        // well as a missing one.
        EXPECT_EQ(bits, c.sent.empty() ? 0 : 1);
        if (c.sent.empty()) {
            EXPECT_EQ(state.stream, -1);
            for (const BendChannel &b : state.bend)
                EXPECT_EQ(b.pitch, 0);
        }
        capture.clear();
        // The note-off gets the same raw arguments and must reach the same key and channel as the
        // note-on. If the two clamped or rounded differently, the bit would stay set and the note
        // would hang.
        note_off(c.pitch, c.mode, c.channel, c.count, 1, false);
        if (c.sent.empty()) {
            EXPECT_EQ(capture.sent(), std::vector<Bytes>{});
        }
        // What was started stops: the last legal key too.
        bits = 0;
        for (uint16_t word : midi_output_state(false).sounding)
            bits += __builtin_popcount(word);
        EXPECT_EQ(bits, 0);
    }
    // Sixteen notes on a range clamped to channel 15 all replace each other.
    reset_output();
    // A count of 16 from channel 15 leaves a single channel, so the packets are its bends (0xEF)
    // and its note-ons and note-offs (0x9F).
    for (int i = 0; i < 16; ++i)
        note_on(P(40 + i), 100, PITCH_BEND, 15, 16, uint32_t(i), false);
    for (const Bytes &b : capture.sent())
        EXPECT_TRUE(b[0] == 0xEF || b[0] == 0x9F) << int(b[0]);
}

TEST_F(NoteOutput, AllNotesOffStopsWhatSoundsThenEveryChannel)
{
    note_on(P(64), 100, PITCH_STANDARD, 1, 1, 0, false);
    note_on(P(60), 100, PITCH_STANDARD, 3, 1, 0, false);
    note_on(P(60), 100, PITCH_FB01, 0, 1, 0, false);
    note_on(P(62), 100, PITCH_STANDARD, 2, 1, 0, false);
    note_off(P(62), PITCH_STANDARD, 2, 1, 0, false);
    note_on(P(70), 100, PITCH_BEND, 9, 1, 0, false);
    // This empties the record of packets but not the output's own state, which is what
    // all_notes_off works from.
    capture.clear();
    all_notes_off(NOTES_OFF_NOW);
    // The stops go by key and then by channel, not in the order the notes began: 60 on channels 0
    // and 3, then 64, then 70. Key 62 was already stopped and gets none.
    std::vector<Bytes> expected{{0x90, 60, 0}, {0x93, 60, 0}, {0x91, 64, 0}, {0x99, 70, 0}};
    for (int channel = 0; channel < 16; ++channel)
        expected.push_back({uint8_t(0xB0 + channel), 123, 0});
    EXPECT_EQ(capture.sent(), expected) << "the FB-01 stream was closed by the standard note-on already";
    MidiOutputState state = midi_output_state(false);
    for (uint16_t word : state.sounding)
        EXPECT_EQ(word, 0);
    // The bend channel must be released too, or the next bend note would take it for occupied.
    EXPECT_EQ(state.bend[9].pitch, 0);

    // An open stream is closed first.
    note_on(P(60), 100, PITCH_FB01, 0, 1, 0, false);
    capture.clear();
    all_notes_off(NOTES_OFF_TASK);
    ASSERT_GE(capture.sent().size(), 2u);
    // The stream has to end before the note-offs, which would otherwise fall inside the system
    // exclusive message.
    EXPECT_EQ(capture.sent()[0], CLOSE);
    EXPECT_EQ(capture.sent()[1], (Bytes{0x90, 60, 0})) << "an FB-01 note stops as any other";
}

TEST_F(NoteOutput, NothingMovesWithoutAnActiveDriverAndTheFilePassKeepsItsOwnState)
{
    note_on(P(60), 100, PITCH_STANDARD, 0, 1, 0, false);
    for (int route : {0, 2}) {
        SCOPED_TRACE(route);
        // The route stays at 2 after the loop, so the file pass below runs without an active
        // driver.
        prefs.midi_route = int16_t(route);
        capture.clear();
        note_on(P(62), 100, PITCH_FB01, 0, 1, 0, false);
        note_off(P(60), PITCH_STANDARD, 0, 1, 0, false);
        const uint8_t raw[] = {0xC0, 1};
        send_midi_data(raw, 2, 0, false);
        all_notes_off(NOTES_OFF_NOW);
        EXPECT_EQ(capture.sent(), std::vector<Bytes>{});
        // Bit 0 is still set after a note-off and an all-notes-off: neither reached the device, so
        // the state must go on saying that the note sounds.
        EXPECT_EQ(midi_output_state(false).sounding[60], 1);
        EXPECT_EQ(midi_output_state(false).stream, -1);
    }

    // The file pass needs no driver and leaves the live state alone; a
    // reset of the file writer clears its state only.
    note_on(P(50), 100, PITCH_BEND, 2, 1, 7, true);
    note_on(P(52), 100, PITCH_FB01, 4, 1, 8, true);
    EXPECT_EQ(capture.sent(), std::vector<Bytes>{});
    MidiOutputState file = midi_output_state(true);
    EXPECT_EQ(file.sounding[50], 1 << 2);
    EXPECT_EQ(file.bend[2].pitch, P(50));
    // The stream field holds the channel of the FB-01 note, here 4, and -1 when no stream is open.
    EXPECT_EQ(file.stream, 4);
    EXPECT_EQ(midi_output_state(false).sounding[50], 0);
    all_notes_off(NOTES_OFF_FILE);
    // The variable is a copy taken before the reset, so the state has to be fetched again.
    file = midi_output_state(true);
    EXPECT_EQ(file.sounding[50], 0);
    EXPECT_EQ(file.bend[2].pitch, 0);
    EXPECT_EQ(file.stream, -1);
    EXPECT_EQ(midi_output_state(false).sounding[60], 1);
    EXPECT_TRUE(send_midi_packet(nullptr, true)) << "a writer reset";
}

TEST_F(NoteOutput, AFailedWriteLosesOnlyItsPacketOutsidePlayback)
{
    capture.refuse(true);
    MIDIPacket packet{};
    // The length counts a six-byte header before the data: 6 + 3 bytes of note-on.
    packet.len = 9;
    packet.data[0] = 0x90, packet.data[1] = 60, packet.data[2] = 1;
    packet.flags = 0x55;
    EXPECT_FALSE(send_midi_packet(&packet, false));
    // The flags byte is cleared even though the write failed, so the caller's packet is changed
    // either way.
    EXPECT_EQ(packet.flags, 0);
    EXPECT_EQ(midi_output_error(), 0) << "playback is not running";
    capture.refuse(false);
    EXPECT_TRUE(send_midi_packet(&packet, false));

    // A set flag drops the packet; all-notes-off clears it.
    set_midi_output_error(1);
    capture.clear();
    EXPECT_FALSE(send_midi_packet(&packet, false));
    EXPECT_EQ(capture.sent(), std::vector<Bytes>{});
    set_midi_output_error(1);
    // The flag must be cleared before the sending starts, or it would drop these packets too.
    all_notes_off(NOTES_OFF_NOW);
    EXPECT_EQ(midi_output_error(), 0);
    // No note-off for key 60 is among them: the note-on above went straight through
    // send_midi_packet, which does not mark the sounding bitmap.
    EXPECT_EQ(capture.sent().size(), 16u) << "controller 123 on every channel";
}

} // namespace
