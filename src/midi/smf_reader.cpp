// The Standard MIDI File reader: header, chunks, variable-length numbers
// and the channel messages of one track, read through a buffer against a
// byte budget. Every length read from the file is checked against the
// file's size before it is trusted.
#include "midi/midi_file.h"

#include <algorithm>
#include <cstring>

#include "midi/recording.h"
#include "model/record_settings.h"
#include "model/report_error.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"

namespace {

constexpr int32_t BUFFER_SIZE = 1 << 16;
constexpr int32_t UNLIMITED = INT32_MAX;

struct Reader {
    int32_t file = 0;
    bool open = false;
    int64_t size = 0;        // the file's length
    int64_t pos = 0;         // where the next byte comes from
    int64_t buffer_start = 0;
    int32_t buffered = 0;
    int32_t budget = 0;
    bool end = false;
    bool quiet = false;      // a look ahead whose failures the import meets later
    int16_t running_status = 0;
    uint32_t running_time = 0;
    MidiFileHeader header;
    uint8_t buffer[BUFFER_SIZE];
};
Reader reader;

// Stops reading for good with a message.
bool refuse(const char *message)
{
    reader.end = true;
    if (!reader.quiet)
        report_error(2, "%s", message);
    return false;
}

bool fill_buffer()
{
    Reader &r = reader;
    OSErr err = SetFPos(r.file, fsFromStart, int32_t(std::min<int64_t>(r.pos, INT32_MAX)));
    int32_t count = BUFFER_SIZE;
    if (err == noErr)
        err = FSRead(r.file, &count, r.buffer);
    if (err != noErr && err != eofErr) {
        r.end = true;
        if (!r.quiet)
            report_oserr(err);
        return false;
    }
    r.buffer_start = r.pos;
    r.buffered = count;
    if (count <= 0 || r.pos >= INT32_MAX)
        return refuse("Premature end of MIDI file!");
    return true;
}

// Passes over n bytes of the budget without reading them; false when the
// budget ends first.
bool skip_bytes(uint32_t n)
{
    Reader &r = reader;
    if (r.end || int64_t(n) > r.budget) {
        r.budget = 0;
        return false;
    }
    r.budget -= int32_t(n);
    r.pos += n;
    return true;
}

bool seek_to(int64_t offset)
{
    if (offset < 0 || offset >= reader.size)
        return false;
    reader.pos = offset;
    return true;
}

enum class ChunkHeader { read, outside, unreadable };

// The identifier and length of the chunk at offset. Any 32-bit length is
// the file's word, 0xFFFFFFFF too: only the end flag says a read failed
// (and the read has said why).
ChunkHeader read_chunk_header(int64_t offset, uint32_t *id, uint32_t *length)
{
    if (!reader.open || !seek_to(offset))
        return ChunkHeader::outside;
    set_midi_bytes_left(UNLIMITED);
    *id = read_midi_value(4);
    *length = read_midi_value(4);
    return reader.end ? ChunkHeader::unreadable : ChunkHeader::read;
}

// Where the chunk after the one at offset starts, in 64 bits: a length near
// 4 GB lies past the end of any file the reader opens, and never wraps back
// into it.
int64_t next_chunk(int64_t offset, uint32_t length) { return offset + 8 + int64_t(length); }

} // namespace

MidiFileHeader midi_file_header() { return reader.header; }

void open_midi_reader(int32_t file)
{
    Reader &r = reader;
    r.file = file;
    r.open = true;
    int32_t eof = 0;
    r.size = GetEOF(file, &eof) == noErr ? eof : 0;
    r.pos = 0;
    r.buffer_start = 0;
    r.buffered = 0;
    r.budget = int32_t(std::min<int64_t>(r.size, INT32_MAX));
    r.end = false;
    r.running_status = 0;
    r.running_time = 0;
    r.header = {};
}

void close_midi_reader()
{
    if (reader.open)
        FSClose(reader.file);
    reader.open = false;
    reader.end = true;
    reader.buffered = 0;
}

void set_midi_bytes_left(int32_t n)
{
    reader.budget = n;
    reader.end = false;
}

bool read_midi_byte(uint8_t *b)
{
    Reader &r = reader;
    if (r.budget <= 0 || r.end || !r.open)
        return false;
    if (r.pos < r.buffer_start || r.pos >= r.buffer_start + r.buffered)
        if (!fill_buffer())
            return false;
    *b = r.buffer[r.pos - r.buffer_start];
    ++r.pos;
    --r.budget;
    return true;
}

uint32_t read_midi_value(int16_t n)
{
    uint8_t b = 0;
    uint32_t v = 0;
    if (n == -1) {
        // Four groups of 7 bits are the most a number may have.
        for (int i = 0; i < 4; ++i) {
            if (!read_midi_byte(&b))
                return MIDI_READ_FAILED;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        refuse("A number in your MIDI file is longer than 4 bytes!");
        return MIDI_READ_FAILED;
    }
    for (int i = 0; i < n; ++i) {
        if (!read_midi_byte(&b))
            return MIDI_READ_FAILED;
        v = (v << 8) | b;
    }
    return v;
}

bool read_midi_header()
{
    Reader &r = reader;
    // The budget is the file's length: running out of it is the file's end.
    auto cut_short = [&r] { return r.end ? false : refuse("Premature end of MIDI file!"); };
    char id[4];
    for (char &c : id) {
        uint8_t b = 0;
        if (!read_midi_byte(&b))
            return cut_short();
        c = char(b);
    }
    if (std::memcmp(id, "MThd", 4) != 0)
        return refuse("The is not a valid MIDI file!");
    MidiFileHeader h;
    h.length = read_midi_value(4);
    const uint32_t format = read_midi_value(2);
    const uint32_t tracks = read_midi_value(2);
    const uint32_t division = read_midi_value(2);
    if (division == MIDI_READ_FAILED)
        return cut_short();
    h.format = uint16_t(format);
    h.tracks = uint16_t(tracks);
    h.division = uint16_t(division);
    r.header = h;
    if (h.length < 6)
        return refuse("The header of your MIDI file is too short!");
    if (h.division & 0x8000)
        return refuse("The timing in your MIDI file must be in divisions of quarter notes, not absolute time!");
    if (h.division == 0)
        return refuse("Your MIDI file gives no divisions of a quarter note!");
    if (h.format > 1)
        return refuse("Vorn can only import MIDI files of format 0 or 1, not of format 2!");
    // Format 1's first track holds the tempo map, which is not offered.
    if (h.tracks == 0 || (h.format == 1 && h.tracks < 2))
        return refuse("Your MIDI file has no track to import!");
    return true;
}

int16_t lowest_import_track(const MidiFileHeader &h) { return h.format == 1 ? 1 : 0; }

int16_t highest_import_track(const MidiFileHeader &h)
{
    return int16_t(std::clamp(int32_t(h.tracks) - 1, 0, int32_t(INT16_MAX)));
}

uint32_t find_midi_track(int16_t n)
{
    Reader &r = reader;
    int64_t offset = int64_t(r.header.length) + 8;
    uint32_t id = 0, length = 0;
    for (int count = 0; n >= 0;) {
        const ChunkHeader got = read_chunk_header(offset, &id, &length);
        if (got == ChunkHeader::unreadable) {
            // The read said what went wrong.
            close_midi_reader();
            return 0;
        }
        if (got == ChunkHeader::outside)
            break;
        if (id == four_cc("MTrk") && count++ == n)
            return length;
        offset = next_chunk(offset, length);
    }
    close_midi_reader();
    report_error(2, "Could not find track in your MIDI file!");
    return 0;
}

bool read_midi_event(bool reset)
{
    Reader &r = reader;
    if (reset) {
        r.running_time = 0;
        r.running_status = 0;
    }
    const RecordSettings &s = record_settings_now();
    for (;;) {
        const uint32_t delta = read_midi_value(-1);
        uint8_t b = 0;
        if (delta == MIDI_READ_FAILED || !read_midi_byte(&b))
            return false;
        r.running_time += delta;
        if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
            if (b == 0xFF && !read_midi_byte(&b))
                return false;
            const uint32_t count = read_midi_value(-1);
            if (count == MIDI_READ_FAILED || !skip_bytes(count))
                return false;
            continue;
        }
        if (b & 0x80)
            r.running_status = b;
        else if (!r.running_status)
            return refuse("Missing 'Status Byte' in your MIDI file!");
        if (r.running_status >= 0xF0)
            return refuse("Illegal 'System Status Byte' in your MIDI file!");
        const uint8_t status = uint8_t(r.running_status);
        const int count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        MIDIPacket &packet = G->midiInPacket;
        uint8_t data[3] = {status, 0, 0};
        int at = 1;
        if (!(b & 0x80))
            data[at++] = b;
        while (at <= count)
            if (!read_midi_byte(&data[at++]))
                return false;
        const int channel = status & 0x0F;
        if (channel < s.first_channel || channel > s.last_channel)
            continue;
        packet = MIDIPacket{};
        packet.tStamp = r.running_time;
        packet.len = uint8_t(count);
        std::memcpy(packet.data, data, sizeof data);
        return true;
    }
}

namespace {

int32_t click_length()
{
    constexpr int32_t QUARTER_CLICK = 8;
    Reader &r = reader;
    int64_t offset = int64_t(r.header.length) + 8;
    uint32_t id = 0, length = 0;
    for (;;) {
        if (read_chunk_header(offset, &id, &length) != ChunkHeader::read)
            return QUARTER_CLICK;
        if (id == four_cc("MTrk"))
            break;
        offset = next_chunk(offset, length);
    }
    set_midi_bytes_left(int32_t(std::min<uint32_t>(length, INT32_MAX)));
    uint8_t b = 0;
    while (read_midi_value(-1) == 0 && read_midi_byte(&b) && b == 0xFF) {
        uint8_t type = 0;
        if (!read_midi_byte(&type))
            break;
        const uint32_t count = read_midi_value(-1);
        if (count == MIDI_READ_FAILED)
            break;
        if (type == 0x58 && count >= 4) {
            read_midi_value(2);  // numerator and denominator power
            const uint32_t cc = read_midi_value(1);
            const uint32_t bb = read_midi_value(1);
            if (bb == MIDI_READ_FAILED)
                break;
            return int32_t(bb * cc / 24);
        }
        if (!skip_bytes(count))
            break;
    }
    return QUARTER_CLICK;
}

} // namespace

int32_t midi_file_click_length()
{
    // Only a preset of the dialog: what is wrong with the file is said when
    // the track is read.
    reader.quiet = true;
    const int32_t click = click_length();
    reader.quiet = false;
    return click;
}
