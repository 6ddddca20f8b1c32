// A MIDI keyboard played into the piano window: messages from the
// in-process input source, echoed notes read back from the capture sink.
#include <gtest/gtest.h>

#include <vector>

#include "documents/header.h"
#include "editing/selection.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/view_state.h"
#include "shell/prefs.h"
#include "support/piece_builder.h"
#include "toolbox/globals.h"
#include "toolbox/midi_devices.h"

#include "midi_capture.h"

namespace {

std::vector<std::vector<int16_t>> chords;
Node record_chord(PlayedKey *records, int16_t count, int16_t, int16_t)
{
    std::vector<int16_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(records[i].key);
    chords.push_back(keys);
    return template_note;
}

class PianoMidiInput : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        // The chord recorder stands in for entering into a piece; the
        // program enters nothing, and marks nothing changed, without one.
        entry_piece_.voice("Piano");
        piano = PianoState{};
        chords.clear();
        enter_played_chord = record_chord;
        group_selected = 0;
        MODE = MUSIC_MODE;
        current_context = 1;
        set_option_word(1, OPT_THREE_KEYS_REST, 0);
        set_selected_voice(NO_VOICE);
        saved_echo_ = prefs.midi_echo;
        prefs.midi_echo = 1;
    }
    void TearDown() override
    {
        prefs.midi_echo = saved_echo_;
        // Input a test left waiting must not reach the next one.
        midi_driver_flags = {false, true, false};
        while (midi_input_waiting())
            G->midiInPacket.len = 0;
        enter_played_chord = add_played_notes;
        piano = PianoState{};
        MidiOutputTest::TearDown();
    }
    // A message as an input device hands it on, then one poll.
    static int16_t play(uint8_t status, uint8_t key, uint8_t velocity)
    {
        midi_input_arrived(uint32_t(status) | uint32_t(key) << 8 | uint32_t(velocity) << 16);
        return midi_input_poll(1);
    }

private:
    PieceBuilder entry_piece_;
    int16_t saved_echo_ = 0;
};

} // namespace

// A note-on holds the key (and sounds it); its note-off enters a one-note
// chord and silences it.
TEST_F(PianoMidiInput, ANoteOnHoldsAndItsNoteOffEnters)
{
    EXPECT_EQ(play(0x90, 60, 100), 0);
    EXPECT_EQ(piano.held_count, 1);
    EXPECT_TRUE(chords.empty());
    EXPECT_EQ(play(0x80, 60, 0), 1);
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0], std::vector<int16_t>{60});
    const std::vector<Bytes> sent = capture.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][0], 0x90);
    EXPECT_EQ(sent[0][1], 60);
    EXPECT_GT(sent[0][2], 0);
    EXPECT_EQ(sent[1][1], 60);
    EXPECT_TRUE(sent[1][0] == 0x80 || sent[1][2] == 0) << "the echo is let go";
}

// Keys 60, 61 and 62 struck together with the rest option: one rest. The
// octave shift moves the keys; velocity 0 ends the chord as a note-off does.
TEST_F(PianoMidiInput, ChordsRestsAndTheShift)
{
    set_option_word(1, OPT_THREE_KEYS_REST, 1);
    for (uint8_t k : {60, 61, 62})
        play(0x90, k, 90);
    play(0x80, 61, 0);
    play(0x80, 60, 0); // the chord is gone already: nothing more
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0], std::vector<int16_t>{REST_KEY});

    chords.clear();
    piano.octave_shift = 36;
    play(0x90, 100, 90);
    play(0x90, 60, 90);
    play(0x90, 60, 0);
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0], (std::vector<int16_t>{127, 96})) << "held to 0..127";
}

// Other messages are not keys; nothing is entered in a group selection or
// another mode, and without a MIDI driver nothing is read at all.
TEST_F(PianoMidiInput, OnlyNotesCountAndOnlyWhereEntryIsAllowed)
{
    play(0xB0, 64, 127);
    EXPECT_EQ(piano.held_count, 0);
    group_selected = 1;
    play(0x90, 60, 90);
    EXPECT_EQ(piano.held_count, 0);
    group_selected = 0;
    MODE = TEXT_MODE;
    play(0x90, 60, 90);
    EXPECT_EQ(piano.held_count, 0);
    MODE = MUSIC_MODE;
    midi_driver_flags = {false, false, false};
    midi_input_arrived(0x5A3C90);
    EXPECT_EQ(midi_input_poll(1), 0);
    EXPECT_EQ(piano.held_count, 0);
    EXPECT_TRUE(chords.empty());
}

// Every MIDI key held at once: the table keeps 88 and ignores the rest.
TEST_F(PianoMidiInput, AFullTableIgnoresFurtherKeys)
{
    prefs.midi_echo = 0;
    for (int k = 0; k < 128; ++k)
        play(0x90, uint8_t(k), 90);
    EXPECT_EQ(piano.held_count, MAX_HELD_KEYS);
    play(0x80, 0, 0);
    ASSERT_EQ(chords.size(), 1u);
    EXPECT_EQ(chords[0].size(), size_t(MAX_HELD_KEYS));
    for (const Bytes &b : capture.sent())
        EXPECT_FALSE(b[0] == 0x90 && b[2] > 0) << "no echo when the preferences say so";
}
