// The sequencer's ports for real: a port of the test's own receives what
// MIDIWritePacket sends and sends what the input slot receives. Runs only
// where the machine has a sequencer.
#include "toolbox_session.h"

#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/midi_devices.h"

#include <QCoreApplication>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Checks the sequencer path in both directions by giving the test its own ALSA client with two
// ports. SetUp opens the client and makes the ports, and the test then finds them by name in the
// program's device lists and signs in on those indexes. A packet written by the program is read
// back through receive(), while a note sent from the source port has to turn up in
// G->midiInPacket. TearDown signs out before it closes the client, then empties the slot.
class MidiSequencerTest : public ToolboxSession {
protected:
    snd_seq_t *seq = nullptr;
    int sink = -1, source = -1;
    std::string sink_name, source_name;

    void SetUp() override
    {
        ToolboxSession::SetUp();
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does,
        // so seq can be null there.
        if (access("/dev/snd/seq", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine";
        ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
        snd_seq_set_client_name(seq, "Vorn test");
        // The process id keeps two runs on one machine apart, since index_of takes the first port
        // whose name matches.
        std::string pid = std::to_string(getpid());
        sink_name = "Vorn test sink " + pid;
        source_name = "Vorn test source " + pid;
        unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
        sink = snd_seq_create_simple_port(seq, sink_name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, type);
        source = snd_seq_create_simple_port(seq, source_name.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
        ASSERT_GE(sink, 0);
        ASSERT_GE(source, 0);
        G->midiInPacket = {};
    }
    void TearDown() override
    {
        MIDISignOut(0);
        QCoreApplication::processEvents();
        if (seq)
            snd_seq_close(seq);
        G->midiInPacket = {};
        ToolboxSession::TearDown();
    }

    static int index_of(const std::vector<std::string> &names, const std::string &name)
    {
        auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : int(at - names.begin());
    }

    // The next event at the sink, or null after a second.
    snd_seq_event_t *receive()
    {
        auto end = std::chrono::steady_clock::now() + 1s;
        // Without non-blocking mode an empty input would hold the call and the one-second limit
        // would not be checked. Events for other ports are dropped. The event returned lies in the
        // client's input buffer, so use it before the next call.
        snd_seq_nonblock(seq, 1);
        while (std::chrono::steady_clock::now() < end) {
            snd_seq_event_t *ev = nullptr;
            if (snd_seq_event_input(seq, &ev) >= 0 && ev && ev->dest.port == sink)
                return ev;
            std::this_thread::sleep_for(1ms);
        }
        return nullptr;
    }
};

TEST_F(MidiSequencerTest, PacketsReachAPortAndItsNotesReachTheSlot)
{
    int out = index_of(MIDIOutputDeviceNames(), sink_name);
    int in = index_of(MIDIInputDeviceNames(), source_name);
    ASSERT_GT(out, 0) << "listed after the synthesizer";
    ASSERT_GE(in, 0);
    G->midiOutDevice = out;
    G->midiInDevice = in;
    ASSERT_EQ(MIDISignIn(0, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(messages.empty());

    MIDIPacket note{};
    // The length includes six bytes ahead of the data: 6 + 3 = 9 here, and 6 + 10 = 16 for the
    // system-exclusive packet below.
    note.len = 9;
    note.data[0] = 0x92, note.data[1] = 60, note.data[2] = 100;
    ASSERT_EQ(MIDIWritePacket(0, &note), noErr);
    snd_seq_event_t *ev = receive();
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(ev->data.note.channel, 2);
    EXPECT_EQ(ev->data.note.note, 60);
    EXPECT_EQ(ev->data.note.velocity, 100);

    // System-exclusive data goes out as it stands.
    const uint8_t sysex[] = {0xF0, 0x43, 0x75, 0x00, 0x10, 0x20, 0x00, 0x01, 0x02, 0xF7};
    MIDIPacket long_packet{};
    long_packet.len = 16;
    std::copy(std::begin(sysex), std::end(sysex), long_packet.data);
    ASSERT_EQ(MIDIWritePacket(0, &long_packet), noErr);
    ev = receive();
    ASSERT_NE(ev, nullptr);
    ASSERT_EQ(ev->type, SND_SEQ_EVENT_SYSEX);
    const uint8_t *got = static_cast<const uint8_t *>(ev->data.ext.ptr);
    EXPECT_EQ(std::vector<uint8_t>(got, got + ev->data.ext.len), std::vector<uint8_t>(std::begin(sysex), std::end(sysex)));

    snd_seq_event_t played;
    snd_seq_ev_clear(&played);
    snd_seq_ev_set_source(&played, source);
    snd_seq_ev_set_subs(&played);
    // Direct delivery bypasses any queue, and the event goes to the subscribers of source, so it
    // arrives only if signing in connected that port. Channel 1, note 64 and velocity 90 become
    // the bytes 0x91, 64, 90.
    snd_seq_ev_set_direct(&played);
    snd_seq_ev_set_noteon(&played, 1, 64, 90);
    ASSERT_GE(snd_seq_event_output_direct(seq, &played), 0);
    auto end = std::chrono::steady_clock::now() + 2s;
    while (G->midiInPacket.len == 0 && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(G->midiInPacket.len, 3);
    EXPECT_EQ(G->midiInPacket.data[0], 0x91);
    EXPECT_EQ(G->midiInPacket.data[1], 64);
    EXPECT_EQ(G->midiInPacket.data[2], 90);
}

}  // namespace
