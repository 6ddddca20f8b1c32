// A phrase queued and sent by the timer task reaches a device: the
// in-process loopback sink always, the sequencer's port where the machine
// has a sequencer, and the built-in synthesizer, rendered to a buffer.
#include "midi_capture.h"

#include "midi/recording.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/synth.h"

#include <QCoreApplication>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

bool task_stopped() { return std::atomic_ref<int16_t>(midi_task_record()->qType).load() == 0; }

void wait_for_stop()
{
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!task_stopped() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(task_stopped());
}

// A pitch-bend note, an FB-01 note and a standard note, then the stop-all.
void queue_phrase(uint32_t start)
{
    prime_midi_task();
    start_note_in_future(60 * 256 + 100, 100, PITCH_BEND, 2, 2, start + 10);
    stop_note_in_future(60 * 256 + 100, PITCH_BEND, 2, 2, start + 30);
    start_note_in_future(64 * 256 + 50, 100, PITCH_FB01, 1, 1, start + 40);
    stop_note_in_future(64 * 256 + 50, PITCH_FB01, 1, 1, start + 50);
    start_note_in_future(67 * 256, 200, PITCH_STANDARD, 0, 1, start + 60);
    stop_all_notes_in_future(start + 80);
}

std::vector<Bytes> phrase_bytes()
{
    std::vector<Bytes> bytes{{0xE2, 127, 79}, {0x92, 60, 63}, {0x92, 60, 0}, {0xF0, 0x43, 0x75, 0x70},
                             {0x11, 64, 31, 63}, {0x01, 64, 31}, {0xF7}, {0x90, 67, 127}, {0x90, 67, 0}};
    for (int channel = 0; channel < 16; ++channel)
        bytes.push_back({uint8_t(0xB0 + channel), 123, 0});
    return bytes;
}

// The bytes of a sequencer event as the program sent them.
Bytes event_bytes(const snd_seq_event_t &ev)
{
    const snd_seq_ev_note_t &n = ev.data.note;
    const snd_seq_ev_ctrl_t &c = ev.data.control;
    switch (ev.type) {
    case SND_SEQ_EVENT_NOTEON: return {uint8_t(0x90 | n.channel), n.note, n.velocity};
    case SND_SEQ_EVENT_NOTEOFF: return {uint8_t(0x80 | n.channel), n.note, n.velocity};
    case SND_SEQ_EVENT_CONTROLLER: return {uint8_t(0xB0 | c.channel), uint8_t(c.param), uint8_t(c.value)};
    case SND_SEQ_EVENT_PITCHBEND:
        return {uint8_t(0xE0 | c.channel), uint8_t((c.value + 8192) & 127), uint8_t((c.value + 8192) >> 7)};
    case SND_SEQ_EVENT_SYSEX: {
        const uint8_t *p = static_cast<const uint8_t *>(ev.data.ext.ptr);
        return {p, p + ev.data.ext.len};
    }
    default: return {uint8_t(0xFF), uint8_t(ev.type)};
    }
}

class DevicePath : public MidiOutputTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(DevicePath, AQueuedPhraseArrivesAsItsBytes)
{
    if (std::string(GetParam()) == "loopback") {
        queue_phrase(midi_clock_now());
        wait_for_stop();
        EXPECT_EQ(capture.sent(), phrase_bytes());
        return;
    }
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq): the loopback case ran instead";
    snd_seq_t *seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    std::string name = "Vorn phrase sink " + std::to_string(getpid());
    int sink = snd_seq_create_simple_port(seq, name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(sink, 0);
    MIDISignOut(0);
    use_midi_devices(nullptr);
    std::vector<std::string> outputs = MIDIOutputDeviceNames();
    auto at = std::find(outputs.begin(), outputs.end(), name);
    ASSERT_NE(at, outputs.end());
    int32_t saved_out = G->midiOutDevice, saved_in = G->midiInDevice;
    G->midiOutDevice = int32_t(at - outputs.begin());
    G->midiInDevice = -1;
    reports.reports.clear();
    ASSERT_TRUE(midi_services_available());
    reset_output();
    queue_phrase(midi_clock_now());
    wait_for_stop();
    std::vector<Bytes> got;
    snd_seq_nonblock(seq, 1);
    auto end = std::chrono::steady_clock::now() + 1s;
    while (got.size() < phrase_bytes().size() && std::chrono::steady_clock::now() < end) {
        snd_seq_event_t *ev = nullptr;
        if (snd_seq_event_input(seq, &ev) >= 0 && ev && ev->dest.port == sink)
            got.push_back(event_bytes(*ev));
        else
            std::this_thread::sleep_for(1ms);
    }
    MIDISignOut(0);
    G->midiOutDevice = saved_out;
    G->midiInDevice = saved_in;
    snd_seq_close(seq);
    EXPECT_EQ(got, phrase_bytes());
}

INSTANTIATE_TEST_SUITE_P(Sinks, DevicePath, ::testing::Values("loopback", "alsa"),
                         [](const auto &info) { return std::string(info.param); });

// The RMS of every 1 ms window of a rendering.
std::vector<double> rms_per_ms(const std::vector<float> &samples, int rate)
{
    int window = rate / 1000;
    std::vector<double> rms;
    for (size_t start = 0; start + size_t(window) <= samples.size(); start += size_t(window)) {
        double sum = 0;
        for (int i = 0; i < window; ++i)
            sum += double(samples[start + size_t(i)]) * samples[start + size_t(i)];
        rms.push_back(std::sqrt(sum / window));
    }
    return rms;
}

using SynthPath = MidiOutputTest;

TEST_F(SynthPath, AQueuedPhraseSoundsAtItsTimes)
{
    ASSERT_NE(synth_soundfont_path(), nullptr) << "install a General MIDI SoundFont";
    std::unique_ptr<Synthesizer> synth = Synthesizer::open(false);
    ASSERT_TRUE(synth);
    // Two notes with a rest between; the task sends them as they fall due.
    uint32_t start = midi_clock_now();
    auto start_at = std::chrono::steady_clock::now();
    const uint32_t on1 = 100, off1 = 400, on2 = 700, off2 = 900, end = 1000;
    prime_midi_task();
    start_note_in_future(60 << 8, 150, PITCH_STANDARD, 0, 1, start + on1);
    stop_note_in_future(60 << 8, PITCH_STANDARD, 0, 1, start + off1);
    start_note_in_future(67 << 8, 150, PITCH_STANDARD, 0, 1, start + on2);
    stop_note_in_future(67 << 8, PITCH_STANDARD, 0, 1, start + off2);
    stop_all_notes_in_future(start + end);
    wait_for_stop();

    // The synthesizer plays what arrived when it arrived. How late the task
    // sends depends on how busy the machine is (the time-manager benchmark
    // measures that); what holds always is the order, that nothing goes
    // out before its time, and that each arrival sounds at once.
    int rate = int(synth->sample_rate());
    std::vector<float> left, right;
    auto render_to = [&](double seconds) {
        size_t n = size_t(std::max(0.0, seconds) * rate);
        if (n <= left.size())
            return;
        size_t at = left.size();
        left.resize(n);
        right.resize(n);
        synth->render(left.data() + at, right.data() + at, int(n - at));
    };
    // Milliseconds from the start to the first note-on (or off) of key.
    std::map<std::pair<int, bool>, double> arrived_ms;
    for (const CaptureDevices::Arrival &a : capture.arrivals()) {
        const double ms = std::chrono::duration<double, std::milli>(a.at - start_at).count();
        render_to(ms / 1000);
        const Bytes &b = a.bytes;
        synth->short_message(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16);
        if (b[0] == 0x90)
            arrived_ms.emplace(std::make_pair(int(b[1]), b[2] != 0), ms);
    }
    ASSERT_EQ(arrived_ms.size(), 4u);
    const double at_on1 = arrived_ms[{60, true}], at_off1 = arrived_ms[{60, false}], at_on2 = arrived_ms[{67, true}];
    // The clocks differ by under 1 ms.
    EXPECT_GE(at_on1, on1 - 1.0);
    EXPECT_GE(at_off1, off1 - 1.0);
    EXPECT_GE(at_on2, on2 - 1.0);
    EXPECT_LT(at_on1, at_off1);
    EXPECT_LT(at_off1, at_on2);
    render_to(at_on2 / 1000 + 0.5);
    std::vector<double> rms = rms_per_ms(left, rate);
    double loud = *std::max_element(rms.begin(), rms.end());
    ASSERT_GT(loud, 0.003);
    auto onset_after = [&](int from) {
        for (size_t ms = size_t(std::max(from, 0)); ms < rms.size(); ++ms)
            if (rms[ms] > 0.05 * loud)
                return int(ms);
        return -1;
    };
    // Sound begins within the instrument's attack (about 10 ms to a twentieth
    // of its peak) of each note-on, not before.
    for (double arrival : {at_on1, at_on2}) {
        SCOPED_TRACE(arrival);
        int onset = onset_after(int(arrival) - 50);
        EXPECT_GE(onset, int(arrival) - 1);
        EXPECT_LE(onset, int(arrival) + 15);
    }
    for (int ms = 0; ms < int(at_on1) - 1; ++ms)
        EXPECT_LT(rms[size_t(ms)], 1e-5) << ms;
    for (int ms = int(at_on1) + 20; ms < int(at_off1); ms += 20)
        EXPECT_GT(rms[size_t(ms)], 0.05 * loud) << ms;
}

} // namespace
