#pragma once
// A capture double at the device boundary, and a fixture signed in to it
// with the MIDI services on route 1, a fresh node pool and an empty queue.
#include "support/pool_fixture.h"

#include "midi/midi_output.h"
#include "shell/startup.h"
#include "toolbox/midi_devices.h"

#include <chrono>
#include <mutex>
#include <vector>

using Bytes = std::vector<uint8_t>;

class CaptureDevices : public MidiDevices {
public:
    struct Arrival {
        Bytes bytes;
        std::chrono::steady_clock::time_point at;
    };
    // What the output received, from any thread.
    std::vector<Bytes> sent() const;
    std::vector<Arrival> arrivals() const;
    void clear();
    // Every further message is refused while set.
    void refuse(bool on);
    bool output_opens = true;

    std::vector<std::string> output_names() override { return {"Capture"}; }
    std::vector<std::string> input_names() override { return {}; }
    std::unique_ptr<MidiOutputDevice> open_output(int) override;
    std::unique_ptr<MidiInputDevice> open_input(int, MidiInputOpen *result, int *) override
    {
        *result = MidiInputOpen::opened;
        return std::make_unique<MidiInputDevice>();
    }
    MidiSend receive(Bytes bytes);

private:
    mutable std::mutex lock_;
    std::vector<Arrival> arrivals_;
    bool refuse_ = false;
};

class MidiOutputTest : public PoolTest {
protected:
    CaptureDevices capture;
    void SetUp() override;
    void TearDown() override;
    // Forgets what was sent and every sounding note, bend and stream.
    void reset_output();
    // A PLAY node for queue_future_event, bypassing the task's priming:
    // a standard-mode note-on of key on channel 0.
    static Node play(uint8_t operation, uint32_t time, int key = 60);

private:
    MidiDriverFlags saved_flags_{};
    int16_t saved_route_ = 1;
};
