// A short piece heard in real time through the timer task, rendered by the
// built-in synthesizer as the bytes arrived: sound where the notes were
// queued (2000 ms after Hear), silence between and after the stop-all. The
// rendering is left as playback.wav among the test artifacts.
#include "midi_capture.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "midi/playback.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "toolbox/synth.h"

namespace {

using namespace std::chrono_literals;

uint32_t ms_of(std::chrono::steady_clock::time_point t)
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

void write_wav(const std::vector<float> &left, const std::vector<float> &right, int rate)
{
    QByteArray out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char(v >> (8 * i)));
    };
    uint32_t data = uint32_t(left.size() * 4);
    out.append("RIFF");
    put(36 + data, 4);
    out.append("WAVEfmt ");
    put(16, 4), put(1, 2), put(2, 2), put(uint32_t(rate), 4), put(uint32_t(rate) * 4, 4), put(4, 2), put(16, 2);
    out.append("data");
    put(data, 4);
    for (size_t i = 0; i < left.size(); ++i)
        for (float s : {left[i], right[i]})
            put(uint32_t(uint16_t(int16_t(std::clamp(s, -1.0f, 1.0f) * 32767))), 2);
    QFile file(qEnvironmentVariable("VORN_TEST_OUTPUT") + "/playback.wav");
    if (file.open(QIODevice::WriteOnly))
        file.write(out);
}

using PlaybackSound = MidiOutputTest;

TEST_F(PlaybackSound, AHeardPieceSoundsAtItsTimesAndStopsAtTheEnd)
{
    ASSERT_NE(synth_soundfont_path(), nullptr) << "install a General MIDI SoundFont";
    std::unique_ptr<Synthesizer> synth = Synthesizer::open(false);
    ASSERT_TRUE(synth);
    ASSERT_TRUE(start_test_frame());
    // Two notes of 250 ms, 500 ms apart (quarter = 60: 16.384 ticks a ms).
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    for (int key : {60, 67})
        v.note(3).with([&](Node n) {
            set_xpitch(n, uint32_t(key << 8));
            set_xvolume(n, 150);
            set_xlength(n, 4096);
            set_xttn(n, 8192);
        });
    insertion_point = NIL;
    DialogDriver driver;
    driver.click(1);
    hear(false);
    ASSERT_TRUE(is_hearing());
    uint32_t first = 0;
    for (Node n : future_queue_nodes())
        if (xplay_operation(n) == START_NOTE)
            first = xplay_time(n);
    ASSERT_NE(first, 0u);
    while (is_hearing()) {
        play_music(0, 0);
        std::this_thread::sleep_for(10ms);
    }
    auto until = std::chrono::steady_clock::now() + 6s;
    while (std::atomic_ref<int16_t>(midi_task_record()->qType).load() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(std::atomic_ref<int16_t>(midi_task_record()->qType).load(), 0) << "the stop-all ended the task";

    // Rendered from 100 ms before the first note, each message when it came.
    const uint32_t origin = first - 100;
    int rate = int(synth->sample_rate());
    std::vector<float> left, right;
    auto render_to = [&](double ms) {
        size_t n = size_t(std::max(0.0, ms) * rate / 1000);
        if (n <= left.size())
            return;
        size_t at = left.size();
        left.resize(n), right.resize(n);
        synth->render(left.data() + at, right.data() + at, int(n - at));
    };
    // A busy machine may deliver a message late, never early: the sound is
    // checked where each note really arrived, and each arrival against the
    // time it was queued for.
    uint32_t stop_all = 0;
    std::vector<uint32_t> note_ons, note_offs;
    for (const CaptureDevices::Arrival &a : capture.arrivals()) {
        uint32_t at = ms_of(a.at) - origin;
        render_to(double(int32_t(at)));
        const Bytes &b = a.bytes;
        if (b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 123)
            stop_all = at;
        if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] != 0)
            note_ons.push_back(at);
        else if (b.size() == 3 && ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90))
            note_offs.push_back(at);
        if (!b.empty() && b.size() <= 3)
            synth->short_message(uint32_t(b[0]) | uint32_t(b.size() > 1 ? b[1] : 0) << 8 |
                                 uint32_t(b.size() > 2 ? b[2] : 0) << 16);
    }
    ASSERT_GT(stop_all, 0u);
    ASSERT_EQ(note_ons.size(), 2u);
    ASSERT_EQ(note_offs.size(), 2u);
    EXPECT_GE(note_ons[0], 100u - 1) << "the first note came before its time";
    EXPECT_GE(note_ons[1], 600u - 1) << "the second note came before its time";
    render_to(stop_all + 1500.0);
    write_wav(left, right, rate);

    // RMS of 10 ms windows, from the origin.
    auto rms_at = [&](uint32_t ms) {
        size_t from = size_t(ms) * size_t(rate) / 1000, n = size_t(rate) / 100;
        double sum = 0;
        for (size_t i = from; i < from + n && i < left.size(); ++i)
            sum += double(left[i]) * left[i];
        return std::sqrt(sum / double(n));
    };
    // Within the note: 50 ms in, or halfway when a late timer sent its end
    // close behind it.
    auto inside = [&](int i) { return note_ons[i] + std::min(50u, (note_offs[i] - note_ons[i]) / 2); };
    double loud = std::max(rms_at(inside(0)), rms_at(inside(1)));
    ASSERT_GT(loud, 0.003);
    EXPECT_LT(rms_at(0), 1e-5) << "silence before the first note";
    EXPECT_GT(rms_at(inside(0)), 0.05 * loud) << "first note";
    EXPECT_GT(rms_at(inside(1)), 0.05 * loud) << "second note";
    EXPECT_LT(rms_at(stop_all + 1000), 0.01 * loud) << "silence after the stop-all";
}

} // namespace
