// MIDI calls through a capture double at the device boundary, the frame's
// input slot, the wake-up timer and the one-shot task; where the machine
// has them, the sequencer and the synthesizer themselves.
#include "toolbox_session.h"

#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/midi_devices.h"
#include "toolbox/synth.h"
#include "toolbox/timer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Tests the MIDI layer mostly against CaptureDevices, which logs each message sent and answers as
// the test tells it to. MidiTest installs that double before signing in, and arrive() feeds input
// from a second thread, which reaches the slot once the event loop or a poll runs. The timer tests
// share file-level state with their callbacks, so their fixture resets it before each test. Two
// further tests use the real device list and the real synthesizer, whose rendered sound is
// measured window by window.
struct Sent {
    bool isLong;
    uint32_t word;  // short messages
    int count;
    std::vector<uint8_t> bytes;  // long messages
};

class CaptureDevices : public MidiDevices {
public:
    std::vector<Sent> sent;
    // These settings are read when a device is opened or a message is sent, so a test can change
    // the answers while signed in.
    MidiSend shortAnswer = MidiSend::sent, longAnswer = MidiSend::sent;
    bool outputOpens = true;
    MidiInputOpen inputResult = MidiInputOpen::opened;
    int inputError = 0;

    std::vector<std::string> output_names() override { return {"Capture synth", "Capture port"}; }
    std::vector<std::string> input_names() override { return {"Capture keyboard"}; }

    std::unique_ptr<MidiOutputDevice> open_output(int) override
    {
        return outputOpens ? std::make_unique<Output>(*this) : nullptr;
    }
    std::unique_ptr<MidiInputDevice> open_input(int, MidiInputOpen *result, int *error) override
    {
        *result = inputResult;
        *error = inputError;
        // A plain MidiInputDevice is enough, because the tests inject input through
        // midi_input_arrived() instead of through the device.
        return inputResult == MidiInputOpen::opened ? std::make_unique<MidiInputDevice>() : nullptr;
    }

private:
    struct Output : MidiOutputDevice {
        explicit Output(CaptureDevices &d) : devices(d) {}
        // The log lives in CaptureDevices and not here, so what was sent can still be examined
        // after signing out has closed the output.
        CaptureDevices &devices;
        MidiSend send_short(uint32_t word, int count) override
        {
            // The message is logged before the answer is given, so a refused message appears in
            // sent too.
            devices.sent.push_back({false, word, count, {}});
            return devices.shortAnswer;
        }
        MidiSend send_long(const uint8_t *bytes, size_t count) override
        {
            devices.sent.push_back({true, 0, int(count), {bytes, bytes + count}});
            return devices.longAnswer;
        }
        // This number comes back in the text of the message box for a failed long message.
        int last_error() const override { return 5; }
    };
};

// Builds a packet whose len covers six bytes besides the data, so {0x90, 60, 100} gets 9. An
// explicit len may disagree with the data, which is how the bad lengths are tested. At most 249
// data bytes fit, since 249 + 6 = 255 fills the one-byte length.
MIDIPacket packet(std::vector<uint8_t> bytes, int len = -1)
{
    MIDIPacket p{};
    p.len = uint8_t(len >= 0 ? len : int(bytes.size()) + 6);
    std::copy(bytes.begin(), bytes.end(), p.data);
    return p;
}

// Runs the interface thread's queue until done() or the time is up.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = 2000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    // Asking once more lets a condition that came true during the last pass count, even if the
    // time has run out.
    return done();
}

void pump_for(std::chrono::milliseconds span)
{
    pump_until([] { return false; }, span);
}

class MidiTest : public ToolboxSession {
protected:
    CaptureDevices devices;

    void SetUp() override
    {
        ToolboxSession::SetUp();
        // The double has to be in place before a test signs in, or the system's devices would be
        // opened.
        use_midi_devices(&devices);
        G->midiInPacket = {};
    }
    void TearDown() override
    {
        // The wake-up timer stops first, then signing out ends any timer task and closes the
        // devices. What they queued is drained while the double is still installed, and only then
        // is it withdrawn and the slot emptied.
        MIDIWakeUp(0, 0, 0, nullptr);
        MIDISignOut(0);
        QCoreApplication::processEvents();
        use_midi_devices(nullptr);
        G->midiInPacket = {};
        toolbox_debug = false;
        ToolboxSession::TearDown();
    }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // goes on.
    void sign_in() { ASSERT_EQ(MIDISignIn(0, 0, nullptr, nullptr), 0); }

    // Input arrives from the device's own thread.
    static void arrive(std::initializer_list<uint32_t> words)
    {
        // Copying an initializer_list does not copy its elements, so the join below also keeps the
        // words alive while the thread reads them. After it the messages have been handed over,
        // but the event loop has not yet run.
        std::thread device([words] {
            for (uint32_t w : words)
                midi_input_arrived(w);
        });
        device.join();
    }
};

TEST_F(MidiTest, PacketsGoOutAsOneShortOrOneLongMessage)
{
    std::vector<uint8_t> sysex{0xF0, 0x43, 0x75, 0x00, 0x10, 0x20, 0x00, 0x01, 0x02, 0xF7};
    std::vector<uint8_t> full(249, 0x11);
    // A short message packs its first byte lowest: 0x90, 60, 100 becomes 0x643C90. Data starting
    // with 0xF0 or with a byte below 0x80 goes out as a long message instead. A len of 6 or less
    // leaves no data, so the call fails and nothing may reach the device.
    struct Case {
        const char *what;
        MIDIPacket p;
        OSErr result;
        std::vector<Sent> sent;
    } cases[] = {
        {"note-on, len 9", packet({0x90, 60, 100}), noErr, {{false, 0x643C90, 3, {}}}},
        {"program change, len 8", packet({0xC3, 5}), noErr, {{false, 0x05C3, 2, {}}}},
        {"one byte, len 7", packet({0xFE}), noErr, {{false, 0xFE, 1, {}}}},
        {"system exclusive of 10 bytes", packet(sysex), noErr, {{true, 0, 10, sysex}}},
        {"a fragment starting with data bytes", packet({1, 2, 3, 4}), noErr, {{true, 0, 4, {1, 2, 3, 4}}}},
        {"len 255 reads the packet's 249 bytes", packet(full, 255), noErr, {{true, 0, 249, full}}},
        {"len 6: no data", packet({0x90, 60, 100}, 6), midiWriteErr, {}},
        {"len 0", packet({0x90, 60, 100}, 0), midiWriteErr, {}},
        {"len 3", packet({0x90, 60, 100}, 3), midiWriteErr, {}},
    };
    sign_in();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        devices.sent.clear();
        EXPECT_EQ(MIDIWritePacket(0, &c.p), c.result);
        // The sizes must agree before the loop indexes both lists; for the failing cases this also
        // proves that nothing was sent.
        ASSERT_EQ(devices.sent.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(devices.sent[i].isLong, c.sent[i].isLong);
            EXPECT_EQ(devices.sent[i].word, c.sent[i].word);
            EXPECT_EQ(devices.sent[i].count, c.sent[i].count);
            EXPECT_EQ(devices.sent[i].bytes, c.sent[i].bytes);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(MidiTest, RefusedMessagesAndMissingDevices)
{
    MIDIPacket note = packet({0x90, 60, 100});
    MIDIPacket sysex = packet({0xF0, 1, 2, 3, 0xF7});
    EXPECT_EQ(MIDIWritePacket(0, &note), midiWriteErr) << "not signed in";

    devices.outputOpens = false;
    // A failed opening gives 1, and writing afterwards fails just as it does before signing in.
    EXPECT_EQ(MIDISignIn(0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(MIDIWritePacket(0, &note), midiWriteErr);

    devices.outputOpens = true;
    sign_in();
    // The two long-message failures differ: not_ready gives an error without a message box, while
    // failed shows the device's error number and still returns noErr.
    devices.longAnswer = MidiSend::not_ready;
    EXPECT_EQ(MIDIWritePacket(0, &sysex), midiWriteErr);
    EXPECT_TRUE(messages.empty());
    devices.longAnswer = MidiSend::failed;
    EXPECT_EQ(MIDIWritePacket(0, &sysex), noErr);
    EXPECT_EQ(messages, std::vector<std::string>{"MIDIWritePacket():\nmidiOutLongMsg() returned 5."});
    // A short message the device refuses is not reported as sent.
    devices.shortAnswer = MidiSend::failed;
    EXPECT_EQ(MIDIWritePacket(0, &note), midiWriteErr);
}

// A synthesizer without sound output takes every note and nobody hears
// them: the user is told why once a session, from the interface thread's
// queue and never from inside a send (the timer's task sends too).
TEST_F(MidiTest, NotesNobodyHearsAreExplainedOnceFromTheInterfaceThread)
{
    // Whether the user was told outlasts a sign-out, so it is cleared here and again at the end to
    // keep tests independent of their order.
    forget_nothing_heard_told();
    sign_in();
    devices.shortAnswer = MidiSend::unheard;
    MIDIPacket note = packet({0x90, 60, 100});
    std::thread task([&note] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(MIDIWritePacket(0, &note), noErr);
    });
    // Joining does not run the event loop, so the notice can only be waiting in the queue when
    // messages is checked below. The four unheard sends together produce one notice.
    task.join();
    EXPECT_EQ(MIDIWritePacket(0, &note), noErr);
    EXPECT_TRUE(messages.empty());
    pump_for(100ms);
    EXPECT_EQ(messages, std::vector<std::string>{nothing_heard_text});

    // A later Hear, on a device signed in again, says nothing more.
    MIDISignOut(0);
    sign_in();
    EXPECT_EQ(MIDIWritePacket(0, &note), noErr);
    pump_for(50ms);
    EXPECT_EQ(messages.size(), 1u);
    forget_nothing_heard_told();
}

// A played key sounds when it goes down and is entered when it comes up:
// the message waits until the key is let go, so that it takes no key-up.
TEST_F(MidiTest, NothingHeardWaitsUntilTheKeyIsLetGo)
{
    forget_nothing_heard_told();
    sign_in();
    devices.shortAnswer = MidiSend::unheard;
    WindowPtr w = open_window("played");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
    // sendEvent delivers before it returns, so the key already counts as down when the note is
    // written.
    QCoreApplication::sendEvent(w->hwnd, &down);
    MIDIPacket note = packet({0x90, 67, 100});
    EXPECT_EQ(MIDIWritePacket(0, &note), noErr);
    // The notice would have had time to open in this span if the held key did not keep it back.
    pump_for(200ms);
    EXPECT_TRUE(messages.empty()) << "the message opened while the key was down";
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_G, Qt::NoModifier, "g");
    QCoreApplication::sendEvent(w->hwnd, &up);
    pump_for(200ms);
    EXPECT_EQ(messages, std::vector<std::string>{nothing_heard_text});
    forget_nothing_heard_told();
}

TEST_F(MidiTest, InputProblemsAreReportedButLeaveOutputUsable)
{
    struct Case {
        MidiInputOpen result;
        const char *message;
    } cases[] = {
        {MidiInputOpen::no_device, "No MIDI input device driver is installed on your computer!\n"
                                   "You will be limited to MIDI output without MIDI input."},
        {MidiInputOpen::failed, "MIDISignIn():\nAn error in midiInOpen() = 19"},
        {MidiInputOpen::opened, nullptr},
    };
    for (const Case &c : cases) {
        messages.clear();
        devices.inputResult = c.result;
        // The number is set for all three cases, but only the failed opening may show it.
        devices.inputError = 19;
        sign_in();
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        MIDIPacket note = packet({0x90, 60, 100});
        EXPECT_EQ(MIDIWritePacket(0, &note), noErr);
        // Signing out makes the next round open the input again and so meet the next result.
        MIDISignOut(0);
    }
}

TEST_F(MidiTest, TheInputSlotKeepsNotesAndControllersOnly)
{
    sign_in();
    // The status is the lowest byte, so program change 0xC5, pitch bend 0xE0 and 0xFE are dropped,
    // and 0x407F90 is kept as 0x90, 0x7F, 0x40.
    arrive({0x0040C5, 0x2000E0, 0x00FE, 0x407F90});
    ASSERT_TRUE(pump_until([&] { return G->midiInPacket.len != 0; }));
    EXPECT_EQ(G->midiInPacket.len, 3);
    EXPECT_EQ((std::vector<uint8_t>{G->midiInPacket.data, G->midiInPacket.data + 3}),
              (std::vector<uint8_t>{0x90, 0x7F, 0x40}));
    EXPECT_LE(MIDIGetCurTime(0) - G->midiInPacket.tStamp, 2000u);

    // A controller (0xB3) and a note-off (0x81) are kept as well. Setting len to 0 is what marks
    // the slot as free for the next one.
    for (uint32_t word : {0x000040B3u, 0x00003C81u}) {
        G->midiInPacket.len = 0;
        arrive({word});
        ASSERT_TRUE(pump_until([&] { return G->midiInPacket.len != 0; })) << std::hex << word;
        EXPECT_EQ(G->midiInPacket.data[0], uint8_t(word));
    }
}

TEST_F(MidiTest, ASecondNoteOnReplacesTheFirstAndPollTakesOneAtATime)
{
    sign_in();
    // With this flag set, overwriting a full slot is reported in a message box; TearDown clears it
    // again.
    toolbox_debug = true;
    arrive({0x403C90, 0x403E90});
    pump_for(50ms);
    EXPECT_EQ(G->midiInPacket.data[1], 0x3E) << "the second note-on replaced the first";
    EXPECT_EQ(messages, std::vector<std::string>{"FrameWndProc():\nLost some MIDI input."});

    // The slot taken, the poll moves the queued messages in one by one,
    // before the event loop hands them over.
    G->midiInPacket.len = 0;
    arrive({0x404090, 0x404190});
    // No events are pumped between arrive() and here, so the poll itself must have fetched the
    // message.
    MIDIPoll(0, 0);
    EXPECT_EQ(G->midiInPacket.data[1], 0x40);
    MIDIPoll(0, 0);
    EXPECT_EQ(G->midiInPacket.data[1], 0x40) << "a full slot is not overwritten by a poll";
    G->midiInPacket.len = 0;
    // MIDIWorldChanged polls too: it moves the second message into the freed slot while answering
    // false.
    EXPECT_FALSE(MIDIWorldChanged(0));
    EXPECT_EQ(G->midiInPacket.data[1], 0x41);
    G->midiInPacket.len = 0;
    // The event loop now meets whatever arrive() had posted and must not deliver the two polled
    // messages a second time.
    pump_for(20ms);
    EXPECT_EQ(G->midiInPacket.len, 0) << "what the poll took does not come again";
}

// Atomic because a tick on the wrong thread is just what the test looks for, and it must be able
// to record that without a data race.
std::atomic<int> ticks{0};
std::atomic<bool> tick_off_interface_thread{false};
std::atomic<uint32_t> last_tick_time{0};

void count_tick(uint32_t time, uint32_t)
{
    ++ticks;
    last_tick_time = time;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        tick_off_interface_thread = true;
}

TEST_F(MidiTest, WakeUpTicksOnTheInterfaceThreadAndPeriodZeroOnlyStops)
{
    ticks = 0;
    MIDIWakeUp(0, 0, 10, count_tick);
    EXPECT_EQ(G->timeProc, count_tick);
    // Ticks are run by the interface thread's event loop, so waiting without pumping would not see
    // any.
    ASSERT_TRUE(pump_until([] { return ticks >= 5; }));
    EXPECT_FALSE(tick_off_interface_thread);
    EXPECT_LE(MIDIGetCurTime(0) - last_tick_time, 1000u);

    MIDIWakeUp(0, 0, 0, nullptr);
    EXPECT_EQ(G->timeProc, nullptr);
    // Ticks already queued when the timer stopped may still run, so the count is taken only after
    // they have drained.
    pump_for(10ms);  // ticks posted before the stop
    int stopped_at = ticks;
    pump_for(60ms);
    EXPECT_EQ(ticks, stopped_at);

    MIDIWakeUp(0, 0, 0, count_tick);  // sets the procedure, starts nothing
    pump_for(40ms);
    EXPECT_EQ(ticks, stopped_at);
}

// The task is global because timer_task primes it again by address, and it has to outlive every
// arming.
TMTask task;
std::atomic<int> task_runs{0};
std::atomic<int> rearm_until{0};
std::atomic<bool> task_on_interface_thread{false};
std::atomic<bool> task_started{false};
std::atomic<bool> task_finished{false};
// Not atomic, so a test may change it only while no run is under way: before priming, or after
// MIDISignOut has waited for the task.
std::chrono::milliseconds task_work{0};

void timer_task(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t)
{
    // Cleared before task_started is set, so that a test which sees the start cannot read a finish
    // left over from an earlier run.
    task_finished = false;
    task_started = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        task_on_interface_thread = true;
    MIDIPacket note = packet({0x90, 60, 100});
    MIDIWritePacket(0, &note);
    std::this_thread::sleep_for(task_work);
    // With rearm_until at 4 the first three runs prime the task again and the fourth does not;
    // with 0 it runs once per priming by the test.
    if (++task_runs < rearm_until)
        PrimeTime(&task, 5);
    // Set after the re-arming, so a sign-out that waits for the run has waited for that attempt
    // too.
    task_finished = true;
}

// The task's type word as the interface thread must read it.
int16_t qtype() { return std::atomic_ref<int16_t>(task.qType).load(); }

class TimeTaskTest : public MidiTest {
protected:
    void SetUp() override
    {
        MidiTest::SetUp();
        task = {};
        // PrimeTime is given only the task, so the procedure must be stored in it beforehand.
        task.tmAddr = timer_task;
        task_runs = 0;
        rearm_until = 0;
        task_on_interface_thread = false;
        task_started = false;
        task_finished = false;
        task_work = 0ms;
    }
};

TEST_F(TimeTaskTest, PrimedTaskRunsOnceOffTheInterfaceThread)
{
    sign_in();
    rearm_until = 4;
    PrimeTime(&task, 5);
    EXPECT_EQ(qtype(), -1);
    // The limit only ends a test whose runs never come.
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (task_runs < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Six times the re-arming delay of 5, long enough for an unwanted fifth run to show itself.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(task_runs, 4) << "each priming runs the task once";
    EXPECT_FALSE(task_on_interface_thread);
    EXPECT_EQ(qtype(), -1) << "stays armed-looking until the procedure clears it";
    EXPECT_EQ(devices.sent.size(), 4u);
}

TEST_F(TimeTaskTest, SignOutCancelsAnArmedTaskAndWaitsForARunningOne)
{
    sign_in();
    PrimeTime(&task, 200);
    MIDISignOut(0);
    EXPECT_EQ(qtype(), 0) << "cancelled: the application may prime it again";
    // Waits past the 200 for which the task was primed, so a cancellation that failed would show
    // as a run.
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(task_runs, 0);

    // A task that runs while the program signs out finishes first; its
    // re-arming is refused, and nothing reaches the closed device.
    sign_in();
    // A limit this high means the procedure still tries to re-arm when the sign-out comes, and 30
    // ms of work keeps it running until then.
    rearm_until = 1000;
    task_work = 30ms;
    PrimeTime(&task, 1);
    while (!task_started)
        std::this_thread::sleep_for(1ms);
    MIDISignOut(0);
    EXPECT_TRUE(task_finished);
    EXPECT_EQ(qtype(), 0);
    // Both counts are taken after signing out; 60 ms is far more than the re-arming delay, so a
    // task primed in spite of the refusal would raise them.
    size_t sent = devices.sent.size();
    int runs = task_runs;
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(task_runs, runs);
    EXPECT_EQ(devices.sent.size(), sent);

    // Signed in again, the task can be primed as before.
    sign_in();
    rearm_until = 0;
    task_work = 0ms;
    PrimeTime(&task, 1);
    EXPECT_EQ(qtype(), -1);
    // The count rises before the procedure ends, so the run may still be finishing here; the
    // sign-out in TearDown waits for it.
    while (task_runs == runs)
        std::this_thread::sleep_for(1ms);
}

// The system's devices: the synthesizer is listed on every machine, and a
// machine without a sequencer lists no ports without failing.
TEST(MidiSystemDevices, TheSynthesizerIsAlwaysTheFirstOutput)
{
    std::vector<std::string> outputs = system_midi_devices().output_names();
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.front(), "Built-in Synthesizer");
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
        EXPECT_EQ(outputs.size(), 1u);
        EXPECT_TRUE(system_midi_devices().input_names().empty());
    }
}

// RMS of each window of the rendered left channel.
std::vector<double> window_rms(const std::vector<float> &samples, int window)
{
    std::vector<double> rms;
    // Only whole windows are measured; samples left over at the end are ignored.
    for (size_t start = 0; start + size_t(window) <= samples.size(); start += size_t(window)) {
        double sum = 0;
        for (int i = 0; i < window; ++i)
            sum += double(samples[start + size_t(i)]) * samples[start + size_t(i)];
        rms.push_back(std::sqrt(sum / window));
    }
    return rms;
}

TEST(Synthesizer, RendersItsNotesAtTheirTimes)
{
    ASSERT_NE(synth_soundfont_path(), nullptr) << "install timgm6mb-soundfont";
    std::unique_ptr<Synthesizer> synth = Synthesizer::open(false);
    ASSERT_TRUE(synth);
    int rate = int(synth->sample_rate());
    int window = rate / 20;  // 50 ms
    std::vector<float> left, right;
    auto render = [&](double seconds) {
        // Each call appends to what was rendered before, so sample positions stay true times. The
        // buffers grow before their addresses are taken, because resizing can move them.
        size_t at = left.size(), n = size_t(seconds * rate);
        left.resize(at + n);
        right.resize(at + n);
        synth->render(left.data() + at, right.data() + at, int(n));
    };
    // Silence, a note of 0.3 s, 1.7 s for its release, a bent note.
    render(0.5);
    // Note 60 starts at 0.5 s, which is window 10, and is released at 0.8 s, which is window 16.
    synth->short_message(0x643C90);
    render(0.3);
    synth->short_message(0x003C80);
    render(1.7);
    // The data bytes 0x00 and 0x60 give a bend of 0x60 * 128 = 12288, above the centre of 8192.
    synth->short_message(0x6000E0);  // pitch bend up, then the note
    synth->short_message(0x644390);
    render(0.3);
    std::vector<double> rms = window_rms(left, window);
    // The four spans add up to 2.8 s, or 56 windows of 50 ms.
    ASSERT_EQ(rms.size(), 56u);
    // The loudest window of the first note is the yardstick for the limits below, so they do not
    // depend on how loud the soundfont is.
    double loud = *std::max_element(rms.begin() + 10, rms.begin() + 16);
    for (int w = 0; w < 10; ++w)
        EXPECT_LT(rms[size_t(w)], 1e-5) << "window " << w << " comes before the first note";
    for (int w = 10; w < 16; ++w)
        EXPECT_GT(rms[size_t(w)], 0.1 * loud) << "window " << w << " lies within the first note";
    // An absolute floor, since the relative limits alone would accept a note too faint to hear.
    EXPECT_GT(loud, 0.003);
    // These windows are the last 0.2 s before the second note, 1.5 s or more after the first was
    // released.
    for (int w = 46; w < 50; ++w)
        EXPECT_LT(rms[size_t(w)], 0.02 * loud) << "window " << w << " lies after the release";
    for (int w = 50; w < 56; ++w)
        EXPECT_GT(rms[size_t(w)], 0.1 * loud) << "window " << w << " lies within the second note";
}

}  // namespace
