// Notes as packets in the three pitch modes.
#include "midi/midi_locks.h"
#include "midi/midi_services.h"
#include "midi/output_state.h"

#include <algorithm>

// Turns a pitch word and a volume into note-on and note-off packets and keeps the table of
// sounding keys in step. FB-01 mode sends the fraction as a fine tune beside the key, bend mode
// gives the note a channel bent by the fraction, and the remaining mode rounds to the nearest key.
// A note-off works out its key again from the pitch, so it needs the pitch word and mode of its
// note-on. Live output does nothing without an active driver, while the file pass goes on with a
// state of its own.
int pitch_semitone(uint16_t p) { return p >> 8; }
// 200 and above is a damaged word; as a fine tune it would make a status
// byte inside the FB-01 stream.
int pitch_fraction(uint16_t p) { return std::min(p & 255, 199); }
// At most 199 * 127 / 200 = 126, which fits a 7-bit data byte.
int pitch_fine_tune(uint16_t p) { return pitch_fraction(p) * 127 / 200; }

namespace {
// Reaches 4074, just under half of the upward bend range of 8192, so a bend range of two semitones
// makes it one semitone.
int bend_of(uint16_t p) { return pitch_fraction(p) * 4095 / 200; }
} // namespace

int pitch_bend_lsb(uint16_t p) { return bend_of(p) & 127; }
// 64 is the centre, so bends go upward from the key. Fraction 100 gives 2047: low byte 127, high
// byte 15 + 64 = 79.
int pitch_bend_msb(uint16_t p) { return (bend_of(p) >> 7) + 64; }
// The floor of 1 matters because a note-on with velocity 0 means note-off in MIDI.
int volume_to_velocity(int volume) { return std::clamp(volume * 127 / 200, 1, 127); }

// Keys past 127 (a high semitone, a damaged file) cannot be sent: such a
// note is skipped whole, with no packet and no change of state.
void note_on(uint16_t pitch, int volume, int mode, int channel, int channel_count, uint32_t time, bool to_file)
{
    OutputHold hold;
    if (!to_file && !midi_driver_active())
        return;
    MidiOutputState &state = output_state(to_file);
    uint8_t velocity = uint8_t(volume_to_velocity(volume));
    int ch = channel & 15;
    if (mode == PITCH_FB01) {
        int key = pitch_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(ch, time, to_file);
        send_bytes({uint8_t(0x10 + ch), uint8_t(key), uint8_t(pitch_fine_tune(pitch)), velocity}, time, to_file);
        mark_sounding(state, key, ch, true);
    } else if (mode == PITCH_BEND) {
        int key = pitch_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(-1, time, to_file);
        int c = allocate_bend_channel(pitch, channel, channel_count, true, time, to_file);
        // Sent ahead of the note-on so that the note starts at its bent pitch.
        send_bytes({uint8_t(0xE0 + c), uint8_t(pitch_bend_lsb(pitch)), uint8_t(pitch_bend_msb(pitch))}, time, to_file);
        send_bytes({uint8_t(0x90 + c), uint8_t(key), velocity}, time, to_file);
        mark_sounding(state, key, c, true);
    } else {
        // Fraction 100 rounds up: 60 with 100 gives key 61, 60 with 99 gives key 60.
        int key = nearest_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(-1, time, to_file);
        send_bytes({uint8_t(0x90 + ch), uint8_t(key), velocity}, time, to_file);
        mark_sounding(state, key, ch, true);
    }
}

void note_off(uint16_t pitch, int mode, int channel, int channel_count, uint32_t time, bool to_file)
{
    OutputHold hold;
    if (!to_file && !midi_driver_active())
        return;
    MidiOutputState &state = output_state(to_file);
    int ch = channel & 15;
    if (mode == PITCH_FB01) {
        int key = pitch_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(ch, time, to_file);
        // The mark is cleared only if the packet went out; after a lost note-off the key still
        // counts as sounding.
        if (send_bytes({uint8_t(ch), uint8_t(key), uint8_t(pitch_fine_tune(pitch))}, time, to_file))
            mark_sounding(state, key, ch, false);
    } else if (mode == PITCH_BEND) {
        int key = pitch_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(-1, time, to_file);
        int c = allocate_bend_channel(pitch, channel, channel_count, false, time, to_file);
        // A negative channel means that none was found for this pitch, so nothing is sent or
        // cleared.
        if (c >= 0 && send_bytes({uint8_t(0x90 + c), uint8_t(key), 0}, time, to_file))
            mark_sounding(state, key, c, false);
    } else {
        int key = nearest_semitone(pitch);
        if (key > 127)
            return;
        sysex_stream(-1, time, to_file);
        if (send_bytes({uint8_t(0x90 + ch), uint8_t(key), 0}, time, to_file))
            mark_sounding(state, key, ch, false);
    }
}
