// The system's MIDI devices: the built-in synthesizer (output device 0) and
// the ALSA sequencer's ports, which the program reaches through ports of
// its own. A machine without a sequencer lists no ports.
#include "toolbox/midi_devices.h"
#include "toolbox/synth.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char *synth_name = "Built-in Synthesizer";
constexpr const char *virtual_input_name = "Vorn MIDI Input (virtual port)";

struct PortAddress {
    std::string name;
    int client, port;
};

// Clients this program opened: its own ports are never offered as devices.
std::mutex own_lock;
std::vector<int> own_clients;

void no_alsa_messages(const char *, int, const char *, int, const char *, ...) {}

snd_seq_t *open_sequencer(int streams)
{
    static std::once_flag once;
    // A machine without a sequencer is normal; the lists say so by being empty.
    std::call_once(once, [] { snd_lib_error_set_handler(no_alsa_messages); });
    snd_seq_t *seq = nullptr;
    if (snd_seq_open(&seq, "default", streams, 0) < 0)
        return nullptr;
    snd_seq_set_client_name(seq, "Vorn");
    return seq;
}

// The ports whose capabilities include caps, in the sequencer's order.
std::vector<PortAddress> list_ports(unsigned caps)
{
    std::vector<PortAddress> ports;
    snd_seq_t *seq = open_sequencer(SND_SEQ_OPEN_DUPLEX);
    if (!seq)
        return ports;
    std::vector<int> skip;
    {
        std::lock_guard hold(own_lock);
        skip = own_clients;
    }
    skip.push_back(snd_seq_client_id(seq));
    snd_seq_client_info_t *client;
    snd_seq_port_info_t *port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || std::find(skip.begin(), skip.end(), id) != skip.end())
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0) {
            unsigned have = snd_seq_port_info_get_capability(port);
            if ((have & caps) == caps && !(have & SND_SEQ_PORT_CAP_NO_EXPORT))
                ports.push_back({snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port)});
        }
    }
    snd_seq_close(seq);
    return ports;
}

bool sequencer_present()
{
    snd_seq_t *seq = open_sequencer(SND_SEQ_OPEN_DUPLEX);
    if (seq)
        snd_seq_close(seq);
    return seq != nullptr;
}

constexpr unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;

// A sequencer client with one port of ours, connected to the device's port.
class OwnPort {
public:
    bool open(int streams, const char *name, unsigned caps)
    {
        seq = open_sequencer(streams);
        if (!seq)
            return false;
        port = snd_seq_create_simple_port(seq, name, caps,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        std::lock_guard hold(own_lock);
        own_clients.push_back(snd_seq_client_id(seq));
        return port >= 0;
    }
    ~OwnPort()
    {
        if (!seq)
            return;
        {
            std::lock_guard hold(own_lock);
            std::erase(own_clients, snd_seq_client_id(seq));
        }
        snd_seq_close(seq);
    }
    snd_seq_t *seq = nullptr;
    int port = -1;
};

class SequencerOutput : public MidiOutputDevice {
public:
    bool open(const PortAddress &to)
    {
        return own.open(SND_SEQ_OPEN_OUTPUT, "Vorn output", readable) &&
               snd_seq_connect_to(own.seq, own.port, to.client, to.port) >= 0;
    }

    MidiSend send_short(uint32_t word, int count) override
    {
        snd_seq_event_t ev = event();
        uint8_t b[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
        int channel = b[0] & 0x0F;
        switch (b[0] & 0xF0) {
        case 0x80: snd_seq_ev_set_noteoff(&ev, channel, b[1], b[2]); break;
        case 0x90: snd_seq_ev_set_noteon(&ev, channel, b[1], b[2]); break;
        case 0xA0: snd_seq_ev_set_keypress(&ev, channel, b[1], b[2]); break;
        case 0xB0: snd_seq_ev_set_controller(&ev, channel, b[1], b[2]); break;
        case 0xC0: snd_seq_ev_set_pgmchange(&ev, channel, b[1]); break;
        case 0xD0: snd_seq_ev_set_chanpress(&ev, channel, b[1]); break;
        case 0xE0: snd_seq_ev_set_pitchbend(&ev, channel, ((b[2] << 7) | b[1]) - 8192); break;
        default:
            // System messages and data bytes go to the port as they are.
            return send_long(b, size_t(count));
        }
        return output(&ev);
    }

    MidiSend send_long(const uint8_t *bytes, size_t count) override
    {
        snd_seq_event_t ev = event();
        snd_seq_ev_set_sysex(&ev, unsigned(count), const_cast<uint8_t *>(bytes));
        return output(&ev);
    }

    int last_error() const override { return error; }

private:
    OwnPort own;
    int error = 0;

    snd_seq_event_t event() const
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_source(&ev, own.port);
        snd_seq_ev_set_subs(&ev);
        snd_seq_ev_set_direct(&ev);
        return ev;
    }

    MidiSend output(snd_seq_event_t *ev)
    {
        int result = snd_seq_event_output_direct(own.seq, ev);
        if (result >= 0)
            return MidiSend::sent;
        error = result;
        return result == -EAGAIN ? MidiSend::not_ready : MidiSend::failed;
    }
};

// Reads the port's events on a thread of its own until closed.
class SequencerInput : public MidiInputDevice {
public:
    // Null from: a virtual port of ours, which other programs connect to.
    int open(const PortAddress *from)
    {
        if (!own.open(SND_SEQ_OPEN_INPUT, from ? "Vorn input" : virtual_input_name, writable))
            return -ENODEV;
        int result = from ? snd_seq_connect_from(own.seq, own.port, from->client, from->port) : 0;
        if (result < 0)
            return result;
        stop_fd = eventfd(0, EFD_CLOEXEC);
        if (stop_fd < 0)
            return -errno;
        snd_seq_nonblock(own.seq, 1);
        reader = std::thread([this] { read_events(); });
        return 0;
    }

    ~SequencerInput() override
    {
        if (reader.joinable()) {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(stop_fd, &one, sizeof one);
            reader.join();
        }
        if (stop_fd >= 0)
            close(stop_fd);
    }

private:
    OwnPort own;
    int stop_fd = -1;
    std::thread reader;

    void read_events()
    {
        int count = snd_seq_poll_descriptors_count(own.seq, POLLIN);
        std::vector<pollfd> fds(size_t(count) + 1);
        snd_seq_poll_descriptors(own.seq, fds.data(), unsigned(count), POLLIN);
        fds[size_t(count)] = {stop_fd, POLLIN, 0};
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[size_t(count)].revents)
                return;
            snd_seq_event_t *ev = nullptr;
            while (snd_seq_event_input(own.seq, &ev) >= 0 && ev)
                if (uint32_t word = short_word(*ev))
                    midi_input_arrived(word);
        }
    }

    static uint32_t pack(int status, int d1, int d2) { return uint32_t(status) | uint32_t(d1 & 0x7F) << 8 | uint32_t(d2 & 0x7F) << 16; }

    // The channel message as bytes; 0 for events that are none.
    static uint32_t short_word(const snd_seq_event_t &ev)
    {
        const snd_seq_ev_note_t &n = ev.data.note;
        const snd_seq_ev_ctrl_t &c = ev.data.control;
        switch (ev.type) {
        case SND_SEQ_EVENT_NOTEON: return pack(0x90 | n.channel, n.note, n.velocity);
        case SND_SEQ_EVENT_NOTEOFF: return pack(0x80 | n.channel, n.note, n.velocity);
        case SND_SEQ_EVENT_KEYPRESS: return pack(0xA0 | n.channel, n.note, n.velocity);
        case SND_SEQ_EVENT_CONTROLLER: return pack(0xB0 | c.channel, int(c.param), c.value);
        case SND_SEQ_EVENT_PGMCHANGE: return pack(0xC0 | c.channel, c.value, 0);
        case SND_SEQ_EVENT_CHANPRESS: return pack(0xD0 | c.channel, c.value, 0);
        case SND_SEQ_EVENT_PITCHBEND: return pack(0xE0 | c.channel, (c.value + 8192) & 0x7F, (c.value + 8192) >> 7);
        default: return 0;
        }
    }
};

// The built-in synthesizer is made at the first note, not at sign-in: most
// sessions never sound, and a running one keeps its audio threads busy. The
// channel settings sent before (programs, controllers, bends) are kept and
// played into it first. After a while without a note it is let go again,
// threads and all; the settings stay for the next one.
class SynthOutput : public MidiOutputDevice {
public:
    MidiSend send_short(uint32_t word, int) override
    {
        std::lock_guard hold(lock);
        const int status = word & 0xF0;
        const bool note_on = status == 0x90 && ((word >> 16) & 0x7F) != 0;
        const bool note_off = status == 0x80 || (status == 0x90 && !note_on);
        if (!note_on && !note_off)
            keep_setting(word);
        // A synthesizer that did not open is not tried again at every note:
        // each try loads the SoundFont afresh.
        if (!synth && note_on && !open_failed) {
            synth = Synthesizer::open(true);
            open_failed = !synth;
            for (uint32_t setting : settings)
                if (synth)
                    synth->short_message(setting);
        }
        if (synth)
            synth->short_message(word);
        if (note_on)
            ++sounding;
        else if (note_off && sounding > 0)
            --sounding;
        last_message = std::chrono::steady_clock::now();
        if (synth && sounding == 0)
            release_when_quiet();
        return note_on && !(synth && synth->aloud()) ? MidiSend::unheard : MidiSend::sent;
    }
    // It knows no system-exclusive messages (the FB-01 stream among them).
    MidiSend send_long(const uint8_t *, size_t) override { return MidiSend::sent; }

private:
    static constexpr auto quiet_time = std::chrono::seconds(20);

    // One setting per channel, controller or kind: the last one sent.
    void keep_setting(uint32_t word)
    {
        const uint32_t status = word & 0xFF;
        const bool controller = (status & 0xF0) == 0xB0;
        for (uint32_t &kept : settings)
            if ((kept & 0xFF) == status && (!controller || ((kept >> 8) & 0x7F) == ((word >> 8) & 0x7F))) {
                kept = word;
                return;
            }
        settings.push_back(word);
    }

    // Checked on the interface thread once the time has passed; a note
    // meanwhile puts the release off.
    void release_when_quiet()
    {
        if (release_pending)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        release_pending = true;
        QMetaObject::invokeMethod(app, [this, guard = std::weak_ptr<int>(alive)] {
            QTimer::singleShot(quiet_time + std::chrono::seconds(1), [this, guard] {
                if (guard.expired())
                    return;
                std::unique_ptr<Synthesizer> quiet;
                {
                    std::lock_guard hold(lock);
                    release_pending = false;
                    if (sounding == 0 && std::chrono::steady_clock::now() - last_message >= quiet_time)
                        quiet = std::move(synth);
                    else if (synth)
                        release_when_quiet();
                }
            });
        }, Qt::QueuedConnection);
    }

    std::mutex lock;
    std::unique_ptr<Synthesizer> synth;
    std::vector<uint32_t> settings;
    int sounding = 0;
    bool open_failed = false;
    bool release_pending = false;
    std::chrono::steady_clock::time_point last_message{};
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

class SystemDevices : public MidiDevices {
public:
    std::vector<std::string> output_names() override
    {
        std::vector<std::string> names{synth_name};
        for (const PortAddress &p : list_ports(writable))
            names.push_back(p.name);
        return names;
    }

    // The sequencer's ports, then (where there is a sequencer) a virtual
    // port of ours that any other program can play into.
    std::vector<std::string> input_names() override
    {
        std::vector<std::string> names;
        for (const PortAddress &p : list_ports(readable))
            names.push_back(p.name);
        if (sequencer_present())
            names.push_back(virtual_input_name);
        return names;
    }

    std::unique_ptr<MidiOutputDevice> open_output(int device) override
    {
        if (device <= 0)
            return synth_soundfont_path() ? std::make_unique<SynthOutput>() : nullptr;
        std::vector<PortAddress> ports = list_ports(writable);
        if (size_t(device) > ports.size())
            return nullptr;
        auto out = std::make_unique<SequencerOutput>();
        return out->open(ports[size_t(device) - 1]) ? std::move(out) : nullptr;
    }

    std::unique_ptr<MidiInputDevice> open_input(int device, MidiInputOpen *result, int *error) override
    {
        std::vector<PortAddress> ports = list_ports(readable);
        const bool virtual_port = device >= 0 && size_t(device) == ports.size() && sequencer_present();
        if (device < 0 || (size_t(device) >= ports.size() && !virtual_port)) {
            *result = MidiInputOpen::no_device;
            return nullptr;
        }
        auto in = std::make_unique<SequencerInput>();
        *error = in->open(virtual_port ? nullptr : &ports[size_t(device)]);
        *result = *error == 0 ? MidiInputOpen::opened : MidiInputOpen::failed;
        return *error == 0 ? std::move(in) : nullptr;
    }
};

}  // namespace

MidiDevices &system_midi_devices()
{
    static SystemDevices devices;
    return devices;
}
