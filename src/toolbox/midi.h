#pragma once
// MIDI Manager records.
#include "toolbox/types.h"

#include <cstdint>
#include <string>
#include <vector>

// One MIDI message with its time; len is 6 + the number of data bytes, 0 empty.
struct MIDIPacket {
    uint8_t flags;
    uint8_t len;
    uint32_t tStamp;  // milliseconds
    uint8_t data[249];
};

// Result codes of the MIDI calls.
enum : OSErr { midiWriteErr = -258 };

// MIDI Manager calls over the platform's devices: one output device
// (G->midiOutDevice) and one input device (G->midiInDevice). Input arrives
// in G->midiInPacket on the interface thread. Times are milliseconds of one
// monotonic 32-bit clock, which wraps: compare them by their difference.
//
// Opens both devices: 0, or 1 when the output device cannot be opened. An
// input problem is reported and leaves the output usable.
OSErr MIDISignIn(OSType clientID, int32_t refCon, Handle icon, const char *name);
// Whether the last sign-in opened the input device.
Boolean MIDIInputOpened();
// Stops the wake-up timer and every armed Time Manager task (waiting for one
// that runs), then closes the devices.
void MIDISignOut(OSType clientID);
uint32_t MIDIGetCurTime(int16_t refnum);
// Sends packet->len - 6 data bytes at once (the time stamp is not read):
// up to 3 as one short message, more as one system-exclusive message.
// midiWriteErr for a packet without data, without an output device, or when
// the device refuses the message. May be called from the timer thread.
OSErr MIDIWritePacket(int16_t refnum, const MIDIPacket *packet);
// While the input slot is empty, moves queued input into it one message at
// a time.
void MIDIPoll(int16_t refnum, uint32_t offsetTime);
// Stops the running wake-up timer; with a period, starts one that calls
// timeProc(time, 0) on the interface thread every period milliseconds.
void MIDIWakeUp(int16_t refnum, uint32_t time, uint32_t period, void (*timeProc)(uint32_t time, uint32_t));
// Polls input; always false.
Boolean MIDIWorldChanged(OSType clientID);

// The devices by name as they name themselves, in device-number order. The
// built-in synthesizer is always output device 0; output device -1 (the
// default device) is the first of the list.
std::vector<std::string> MIDIOutputDeviceNames();
std::vector<std::string> MIDIInputDeviceNames();
