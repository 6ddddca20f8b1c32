// Packets to the device or the MIDI-file writer, the FB-01 stream, the
// output-error flag and all-notes-off.
#include "midi/midi_locks.h"
#include "midi/output_state.h"

#include <algorithm>
#include <cstring>

namespace {

// Two separate output states are kept, one for the device and one for the file pass, and to_file
// selects between them. Messages are packed by send_bytes or send_midi_data and go through
// send_midi_packet, which picks the destination and handles the error flag. The functions nest
// while holding the output lock, which therefore has to be re-entrant. An open stream is closed
// before send_midi_data or all_notes_off sends other messages.
MidiOutputState fresh_state()
{
    MidiOutputState s{};
    // Zero would mean a stream open on channel 0.
    s.stream = -1;
    return s;
}

MidiOutputState live_state = fresh_state();
MidiOutputState file_state = fresh_state();
int16_t output_error = 0;

void reset_bend_table(MidiOutputState &state)
{
    for (BendChannel &b : state.bend)
        b = {0, 0, false};
}

} // namespace

// Takes no lock itself: the caller holds the output lock for as long as it uses the reference.
MidiOutputState &output_state(bool to_file) { return to_file ? file_state : live_state; }

MidiOutputState midi_output_state(bool to_file)
{
    OutputHold hold;
    return output_state(to_file);
}

int16_t midi_output_error()
{
    OutputHold hold;
    return output_error;
}

void set_midi_output_error(int16_t flag)
{
    OutputHold hold;
    output_error = flag;
}

// key must be 0..127 and channel 0..15, as neither is checked. Channel 3 is bit 0x0008.
void mark_sounding(MidiOutputState &state, int key, int channel, bool on)
{
    uint16_t bit = uint16_t(1u << channel);
    state.sounding[key] = uint16_t(on ? state.sounding[key] | bit : state.sounding[key] & ~bit);
}

bool send_midi_packet(MIDIPacket *packet, bool to_file)
{
    OutputHold hold;
    if (!packet) {
        midi_file_write_packet(nullptr);
        return true;
    }
    if (to_file)
        return midi_file_write_packet(packet);
    packet->flags = 0;
    // While the flag is set the device is not called at all.
    if (!output_error && MIDIWritePacket(0, packet) == noErr)
        return true;
    // While playback runs, one failed write silences the rest of it; at any
    // other time only this packet is lost.
    output_error = is_hearing() ? 1 : 0;
    return false;
}

bool send_bytes(std::initializer_list<uint8_t> bytes, uint32_t time, bool to_file)
{
    MIDIPacket packet{};
    size_t count = std::min(bytes.size(), sizeof packet.data);
    std::copy_n(bytes.begin(), count, packet.data);
    packet.len = uint8_t(6 + count);
    packet.tStamp = time;
    return send_midi_packet(&packet, to_file);
}

void send_midi_data(const uint8_t *bytes, int count, uint32_t time, bool to_file)
{
    OutputHold hold;
    if (!to_file && !midi_driver_active())
        return;
    MIDIPacket packet{};
    // A packet without data would read as a device error.
    count = std::min<int>(count, sizeof packet.data);
    if (count <= 0)
        return;
    // Comes after the empty check, so a message without data does not close the stream.
    sysex_stream(-1, time, to_file);
    std::memcpy(packet.data, bytes, size_t(count));
    packet.len = uint8_t(6 + count);
    packet.tStamp = time;
    send_midi_packet(&packet, to_file);
}

void sysex_stream(int channel, uint32_t time, bool to_file)
{
    OutputHold hold;
    MidiOutputState &state = output_state(to_file);
    if (channel != -1 && state.stream == -1)
        send_bytes({0xF0, 0x43, 0x75, 0x70}, time, to_file);
    else if (channel == -1 && state.stream != -1)
        send_bytes({0xF7}, time, to_file);
    // Moving from one open channel to another sends nothing; only the recorded channel changes.
    state.stream = int16_t(channel);
}

void all_notes_off(int16_t how)
{
    OutputHold hold;
    // Cleared first, or the messages below would be dropped after an earlier device error.
    output_error = 0;
    if (how == NOTES_OFF_FILE) {
        send_midi_packet(nullptr, true);
        file_state = fresh_state();
        return;
    }
    if (!midi_driver_active())
        return;
    uint32_t time = how == NOTES_OFF_TASK ? 0 : midi_clock_now() + MIDI_LATENCY_MS;
    sysex_stream(-1, time, false);
    for (int key = 0; key < 128; ++key) {
        if (!live_state.sounding[key])
            continue;
        // A word of 0x0005 for key 60 sends 90 3C 00 and 92 3C 00; velocity 0 ends the note.
        for (int channel = 0; channel < 16; ++channel)
            if (live_state.sounding[key] & (1u << channel))
                send_bytes({uint8_t(0x90 + channel), uint8_t(key), 0}, time, false);
        live_state.sounding[key] = 0;
    }
    // Controller 123 is MIDI's all-notes-off, sent on all 16 channels whatever the bitmap held.
    for (int channel = 0; channel < 16; ++channel)
        send_bytes({uint8_t(0xB0 + channel), 123, 0}, time, false);
    reset_bend_table(live_state);
}
