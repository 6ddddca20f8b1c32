#pragma once
// The boundary between the MIDI calls and the platform's devices (internal
// to the layer). The system's devices are the built-in synthesizer and the
// ALSA sequencer's ports; tests put a capture double in their place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a device answers to a message. unheard: taken, but nobody will hear
// it (the built-in synthesizer has no sound output to play through).
enum class MidiSend { sent, not_ready, failed, unheard };

class MidiOutputDevice {
public:
    virtual ~MidiOutputDevice() = default;
    // One short message of count (1 to 3) bytes, the first in the low byte.
    virtual MidiSend send_short(uint32_t word, int count) = 0;
    // System-exclusive data as it stands (FB-01 fragments begin with data
    // bytes); the device has copied it when the call returns.
    virtual MidiSend send_long(const uint8_t *bytes, size_t count) = 0;
    // The error number of the last failed send, for the message.
    virtual int last_error() const { return 0; }
};

// Open while it exists; it hands what it receives to midi_input_arrived.
class MidiInputDevice {
public:
    virtual ~MidiInputDevice() = default;
};

enum class MidiInputOpen { opened, no_device, failed };

class MidiDevices {
public:
    virtual ~MidiDevices() = default;
    virtual std::vector<std::string> output_names() = 0;
    virtual std::vector<std::string> input_names() = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<MidiOutputDevice> open_output(int device) = 0;
    // error receives the platform's error number when the result is failed.
    virtual std::unique_ptr<MidiInputDevice> open_input(int device, MidiInputOpen *result, int *error) = 0;
};

// The built-in synthesizer and the sequencer's ports.
MidiDevices &system_midi_devices();
// What the user is told, once a session, when a device answers unheard;
// forgetting it lets a test see it again.
extern const char *const nothing_heard_text;
void forget_nothing_heard_told();
// The devices MIDISignIn opens from now on; null gives the system's back.
void use_midi_devices(MidiDevices *devices);

// Where an input device hands each short message it receives, status in
// the low byte (any thread). The message reaches the frame's input slot on
// the interface thread.
void midi_input_arrived(uint32_t word);

// The frame window's MIDI and timer messages, handled on the interface
// thread: USER_MIM_DATA fills the input slot, USER_METRONOME calls
// G->timeProc.
enum : uint32_t { USER_METRONOME = 0x400 + 100, USER_MIM_DATA = 0x400 + 101 };
void frame_midi_message(uint32_t message, intptr_t lParam);
// Has frame_midi_message(message, lParam) run on the interface thread
// (from any thread).
void post_frame_message(uint32_t message, intptr_t lParam);
