// The track writer: the file pass's packets, tempo, time-signature and text
// events, kept until the pass is over and then encoded in tick order.
#include "midi/smf_writer.h"

#include <algorithm>
#include <cstring>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "midi/midi_output.h"
#include "midi/playback.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "toolbox/midi.h"

namespace {

struct Writer {
    std::vector<MidiFileEvent> events;
    std::vector<uint8_t> bytes;
};
Writer writer;

// Tempo, time-signature and text events take the tick the walk has reached.
uint32_t walk_tick() { return clamp_time(playback.clock); }

void add_event(uint32_t tick, uint8_t kind, const void *data, size_t count, uint8_t text_type = 0, double rate = 0)
{
    const auto *p = static_cast<const uint8_t *>(data);
    writer.events.push_back({tick, kind, text_type, uint32_t(writer.bytes.size()), uint32_t(count), rate});
    writer.bytes.insert(writer.bytes.end(), p, p + count);
}

void put(std::vector<uint8_t> &out, std::initializer_list<uint8_t> b) { out.insert(out.end(), b); }

void put_bytes(std::vector<uint8_t> &out, const uint8_t *p, uint32_t count) { out.insert(out.end(), p, p + count); }

// Microseconds a quarter note (16384 ticks) lasts, held to the 3 bytes the
// event has.
uint32_t tempo_microseconds(double rate)
{
    if (!(rate > 0))
        return 0xFFFFFF;
    return uint32_t(std::clamp(16384000.0 / rate, 1.0, double(0xFFFFFF)));
}

// MIDI clocks per metronome click for a denominator of 2^power: one click
// per denominator note.
uint8_t clocks_per_click(int power)
{
    static const uint8_t table[] = {96, 48, 24, 12, 6, 3};
    return power < 6 ? table[power] : uint8_t(std::max(96 >> std::min(power, 31), 1));
}

} // namespace

const std::vector<MidiFileEvent> &midi_file_events() { return writer.events; }

const uint8_t *midi_file_event_bytes(const MidiFileEvent &event) { return writer.bytes.data() + event.at; }

bool write_midi_value(std::vector<uint8_t> &out, uint32_t v, int16_t n)
{
    if (n == -1) {
        uint8_t groups[5];
        int count = 0;
        do {
            groups[count++] = uint8_t(v & 0x7F);
            v >>= 7;
        } while (v);
        while (count > 1)
            out.push_back(uint8_t(groups[--count] | 0x80));
        out.push_back(groups[0]);
        return true;
    }
    if (n < 1 || n > 4)
        return false;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
    return true;
}

bool midi_file_write_packet(const MIDIPacket *packet)
{
    if (!packet) {
        writer.events.clear();
        writer.bytes.clear();
        return true;
    }
    const int count = std::clamp(packet->len - 6, 0, int(sizeof packet->data));
    if (count)
        add_event(packet->tStamp, FILE_PACKET, packet->data, size_t(count));
    return true;
}

bool write_midi_tempo(double rate)
{
    add_event(walk_tick(), FILE_TEMPO, nullptr, 0, 0, rate);
    return true;
}

void write_midi_start_tempo(double rate)
{
    for (const MidiFileEvent &e : writer.events)
        if (e.kind == FILE_TEMPO && e.tick == 0)
            return;
    writer.events.insert(writer.events.begin(), {0, FILE_TEMPO, 0, uint32_t(writer.bytes.size()), 0, rate});
}

bool write_midi_time_signature(Node timesig)
{
    const int16_t words[2] = {int16_t(xbpm(timesig)), int16_t(xbeat(timesig))};
    uint8_t data[4];
    std::memcpy(data, words, sizeof data);
    add_event(walk_tick(), FILE_TIME_SIGNATURE, data, sizeof data);
    return true;
}

namespace {

// A dynamic's name as readers show it: its glyphs are characters of the
// music font, which mean nothing in a text event.
bool dynamic_name(Node anno, std::string &text)
{
    static const char *const names[DYNAMIC_INDEXES] = {"pppp", "ppp", "pp", "p",  "mp",  "mf", "f", "ff",
                                                       "fff",  "ffff", "sp", "sf", "sfz", "fz", "fp"};
    int16_t trailing = -1;
    const uint16_t index = dynamic_index_of_text(anno, anno, &trailing);
    if (index >= DYNAMIC_INDEXES)
        return false;
    text = names[index];
    if (trailing >= 0 && index >= DYNAMIC_LEVELS)
        text += names[trailing];
    return true;
}

} // namespace

bool write_midi_text(Node anno)
{
    std::string text;
    // A text edited in several styles is stored as pieces; a reader gets it
    // whole, typed by its head.
    if (!dynamic_name(anno, text))
        collect_annotation_text(text, anno);
    if (text.empty())
        return true;
    uint8_t type = 1;
    if (xboxed(anno)) {
        type = 6;
    } else if (is_lyric(anno)) {
        // A lyric syllable: the space stands for the gap before the next
        // word, except after a syllable that goes on.
        type = 5;
        if (char last = text.back(); last != ' ' && last != '-' && last != '_')
            text += ' ';
    }
    add_event(walk_tick(), FILE_TEXT, text.data(), text.size(), type);
    return true;
}

std::vector<uint8_t> midi_track_bytes()
{
    std::vector<const MidiFileEvent *> order;
    order.reserve(writer.events.size());
    for (const MidiFileEvent &e : writer.events)
        order.push_back(&e);
    std::stable_sort(order.begin(), order.end(),
                     [](const MidiFileEvent *a, const MidiFileEvent *b) { return a->tick < b->tick; });
    std::vector<uint8_t> out;
    out.reserve(writer.bytes.size() + writer.events.size() * 4 + 8);
    uint32_t last = 0;
    bool sysex_open = false;
    for (const MidiFileEvent *e : order) {
        const uint8_t *data = midi_file_event_bytes(*e);
        // Sorted: never earlier than the last event.
        const uint32_t delta = e->tick - last;
        switch (e->kind) {
        case FILE_TEMPO: {
            write_midi_value(out, delta, -1);
            put(out, {0xFF, 0x51, 0x03});
            write_midi_value(out, tempo_microseconds(e->rate), 3);
            break;
        }
        case FILE_TIME_SIGNATURE: {
            int16_t words[2];
            std::memcpy(words, data, sizeof words);
            // A denominator of 0 (or below) names no note value.
            if (words[1] <= 0)
                continue;
            int power = 0;
            for (int d = words[1]; d > 1; d /= 2)
                ++power;
            write_midi_value(out, delta, -1);
            put(out, {0xFF, 0x58, 0x04, uint8_t(words[0]), uint8_t(power), clocks_per_click(power), 8});
            break;
        }
        case FILE_TEXT:
            write_midi_value(out, delta, -1);
            put(out, {0xFF, e->text_type});
            write_midi_value(out, e->count, -1);
            put_bytes(out, data, e->count);
            break;
        default:
            write_midi_value(out, delta, -1);
            if (data[0] == 0xF7) {
                put(out, {0xF7, 0x01, 0xF7});
                sysex_open = false;
            } else if (data[0] == 0xF0 || sysex_open) {
                // A message still open goes on in a continuation event.
                const bool start = data[0] == 0xF0;
                out.push_back(start ? 0xF0 : 0xF7);
                write_midi_value(out, e->count - (start ? 1 : 0), -1);
                put_bytes(out, data + (start ? 1 : 0), e->count - (start ? 1 : 0));
                sysex_open = data[e->count - 1] != 0xF7;
            } else {
                put_bytes(out, data, e->count);
            }
        }
        last = e->tick;
    }
    put(out, {0x01, 0xFF, 0x2F, 0x00});
    return out;
}
