#pragma once
// MIDI output and the future-event queue: notes and raw messages as packets
// in three pitch modes, the PLAY-node queue that the 10 ms timer task sends
// from, and the driver route. Two threads use it: the user-interface thread
// (queueing, the piano window's echo, clicks, all-notes-off) and the timer
// task. The queue lock guards the event list; the output lock every send and
// the output state. The queue lock is always taken first.
#include <cstdint>
#include <vector>

#include "midi/midi_services.h"
#include "model/node.h"
#include "toolbox/midi.h"
#include "toolbox/timer.h"

// What a PLAY node asks for (xplay_operation).
enum : uint8_t { START_NOTE = 1, STOP_NOTE = 2, SEND_MIDI = 3, STOP_ALL_NOTES = 4 };

// Pitch modes of a voice (xmidisynth).
enum : int16_t { PITCH_STANDARD = 0, PITCH_FB01 = 1, PITCH_BEND = 2, PITCH_SILENT = 3 };

// Who asks all_notes_off: the timer task's stop-all, the interface thread,
// or a reset of the MIDI-file writer alone.
enum : int16_t { NOTES_OFF_TASK = 2, NOTES_OFF_NOW = 3, NOTES_OFF_FILE = 4 };

constexpr int MAXRAWMIDI = 12;
// Live packets outside the queue carry this far-ahead time, as queued ones do.
constexpr uint32_t MIDI_LATENCY_MS = 2000;
constexpr OSType VORN_MIDI_CLIENT = four_cc("VORN");

// --- pitch arithmetic (p: semitone x 256 + fraction 0..199) ---
int pitch_semitone(uint16_t p);
// The fraction, held to 0..199 whatever the word says.
int pitch_fraction(uint16_t p);
int pitch_fine_tune(uint16_t p);  // FB-01 fine tune, 0..126
int pitch_bend_lsb(uint16_t p);
int pitch_bend_msb(uint16_t p);
int volume_to_velocity(int volume);  // 1..127

// --- route ---
// (MIDI services and route 1) or (driver 2 and route 2).
bool midi_driver_active();
// Moves one waiting input message into the toolbox's input packet; whether
// one is there.
bool midi_input_waiting();

// --- clock and task ---
uint32_t midi_clock_now();
TMTask *midi_task_record();
void prime_midi_task();
void midi_timer_task(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t);

// --- immediate sending; to_file writes to the MIDI-file writer ---
void note_on(uint16_t pitch, int volume, int mode, int channel, int channel_count, uint32_t time, bool to_file);
void note_off(uint16_t pitch, int mode, int channel, int channel_count, uint32_t time, bool to_file);
void send_midi_data(const uint8_t *bytes, int count, uint32_t time, bool to_file);
void all_notes_off(int16_t how);
// A null packet resets the MIDI-file writer. False when the packet was lost.
bool send_midi_packet(MIDIPacket *packet, bool to_file);
// Opens the FB-01 system-exclusive stream for a channel, or closes it (-1).
void sysex_stream(int channel, uint32_t time, bool to_file);
// The channel for a pitch-bend note going on or off; -1 when a note going
// off holds none. Pitch 0 frees every channel.
int allocate_bend_channel(uint16_t pitch, int first, int count, bool on, uint32_t time, bool to_file);

// Output state, kept apart for the live device and the file pass (live
// times are ms, file times ticks).
struct BendChannel {
    int32_t last_use;
    uint16_t pitch;  // 0: free
    bool used;       // false after a reset: older than any use
};
struct MidiOutputState {
    uint16_t sounding[128];  // bit c of word k: key k sounds on channel c
    BendChannel bend[16];
    int16_t stream;  // channel of the open FB-01 stream, -1 when closed
};
// A copy, taken under the output lock.
MidiOutputState midi_output_state(bool to_file);
// Set while live packets are being dropped after a device error.
int16_t midi_output_error();
void set_midi_output_error(int16_t flag);

// --- the future-event queue (interface thread) ---
void start_note_in_future(uint16_t pitch, int volume, int mode, int channel, int channel_count, uint32_t time);
void stop_note_in_future(uint16_t pitch, int mode, int channel, int channel_count, uint32_t time);
void send_midi_data_in_future(const uint8_t *bytes, int count, uint32_t time);
void stop_all_notes_in_future(uint32_t time);
void queue_future_event(Node node);
// The timer task's pass: sends what is due; false once a stop-all ended
// it, or once the queue it finds empty was flushed and not primed since.
bool send_due_events(uint32_t now);
// Under the queue lock: the task is primed for events to come.
void task_wanted();
// Waiting and sent events still linked (tests and dumps).
int future_queue_length();
// The linked PLAY nodes in order; valid until the interface thread next
// queues or empties the queue.
std::vector<Node> future_queue_nodes();

// --- metronome ---
void metronome_on_off(uint32_t period_ms, uint32_t start_time);
// Time of the next beat when the timer task keeps it, 0 when none.
uint32_t metronome_next_beat();
void clear_metronome_next_beat();

// --- provided by the playback engine, recording and the MIDI-file writer ---
int16_t is_hearing();
void metronome_wakeup(uint32_t time, uint32_t);
// Writes the packet as a track event; null resets the writer.
bool midi_file_write_packet(const MIDIPacket *packet);
