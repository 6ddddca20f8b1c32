/*
 * Records MIDI output in memory so that tests can compare the bytes and their arrival times. Short
 * and long sends both end in receive, which appends to one list under a mutex, because sends and
 * reads may come from different threads. The fixture installs this recorder before the timer task
 * and removes it only after signing out.
 */
#include "midi_capture.h"

#include "model/fields.h"
#include "shell/prefs.h"
#include "toolbox/midi.h"

namespace {

struct CaptureOutput : MidiOutputDevice {
    explicit CaptureOutput(CaptureDevices &d) : devices(d) {}
    CaptureDevices &devices;
    MidiSend send_short(uint32_t word, int count) override
    {
        Bytes bytes;
        // The lowest byte goes first: word 0x643C90 with count 3 becomes 90 3C 64.
        for (int i = 0; i < count; ++i)
            bytes.push_back(uint8_t(word >> (8 * i)));
        return devices.receive(bytes);
    }
    MidiSend send_long(const uint8_t *bytes, size_t count) override { return devices.receive({bytes, bytes + count}); }
};

} // namespace

std::unique_ptr<MidiOutputDevice> CaptureDevices::open_output(int)
{
    // The output holds a reference to this object, which must outlive it.
    return output_opens ? std::make_unique<CaptureOutput>(*this) : nullptr;
}

MidiSend CaptureDevices::receive(Bytes bytes)
{
    std::lock_guard hold(lock_);
    if (refuse_)
        return MidiSend::not_ready;
    // The time is taken under the lock, so list order and time order agree.
    arrivals_.push_back({std::move(bytes), std::chrono::steady_clock::now()});
    return MidiSend::sent;
}

std::vector<Bytes> CaptureDevices::sent() const
{
    std::lock_guard hold(lock_);
    std::vector<Bytes> out;
    for (const Arrival &a : arrivals_)
        out.push_back(a.bytes);
    return out;
}

std::vector<CaptureDevices::Arrival> CaptureDevices::arrivals() const
{
    std::lock_guard hold(lock_);
    return arrivals_;
}

void CaptureDevices::clear()
{
    std::lock_guard hold(lock_);
    arrivals_.clear();
}

void CaptureDevices::refuse(bool on)
{
    std::lock_guard hold(lock_);
    refuse_ = on;
}

void MidiOutputTest::SetUp()
{
    PoolTest::SetUp();
    saved_flags_ = midi_driver_flags;
    saved_route_ = prefs.midi_route;
    use_midi_devices(&capture);
    midi_driver_flags = {false, true, false};
    prefs.midi_route = 1;
    // A failure here returns from SetUp at once, before the task is installed.
    ASSERT_TRUE(midi_services_available());
    install_midi_task();
    reset_output();
}

void MidiOutputTest::TearDown()
{
    // The task stops before the queue's nodes go back to the pool.
    MIDISignOut(0);
    flush_future_queue();
    future_queue_empty();
    all_notes_off(NOTES_OFF_FILE);
    use_midi_devices(nullptr);
    midi_driver_flags = saved_flags_;
    prefs.midi_route = saved_route_;
    PoolTest::TearDown();
}

void MidiOutputTest::reset_output()
{
    all_notes_off(NOTES_OFF_NOW);
    all_notes_off(NOTES_OFF_FILE);
    // Cleared last, so nothing the two calls above send stays in the record.
    capture.clear();
}

Node MidiOutputTest::play(uint8_t operation, uint32_t time, int key)
{
    Node n = newOrlan(PLAY, 0);
    set_xplay_operation(n, operation);
    set_xplay_new(n, 1);
    set_xplay_time(n, time);
    // The key sits above 8 lower bits: 60 is stored as 15360.
    set_xplay_pitch(n, uint32_t(key << 8));
    set_xplay_vol(n, 100);
    return n;
}
