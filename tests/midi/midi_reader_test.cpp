// The Standard MIDI File reader on hostile files: each refusal gives its
// message and no crash, a truncation anywhere is a premature end, and
// lengths read from the file are never trusted past its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midi/midi_file.h"
#include "midi/recording.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reports in the order they came, each as "level message". SetUp empties the list once per test,
// so a test that loops over cases and wants them apart has to clear it itself.
std::vector<std::string> reports;
int keep_report(int16_t level, const char *message)
{
    reports.push_back(std::to_string(level) + " " + message);
    return 1;
}

// The low n bytes of v, highest first, as MIDI files store numbers: be(96, 2) gives 0x00 0x60.
Bytes be(uint32_t v, int n)
{
    Bytes out;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The length field is written as given, but the three words after it are written whatever it says:
// a length of 5 still has six bytes behind it, and a length of 10 gets four zero bytes more. The
// test for length > 6 also keeps the unsigned subtraction from wrapping round.
Bytes header(uint32_t length, uint16_t format, uint16_t tracks, uint16_t division)
{
    return cat({{'M', 'T', 'h', 'd'}, be(length, 4), be(format, 2), be(tracks, 2), be(division, 2), Bytes(length > 6 ? length - 6 : 0, 0)});
}

// The length field here always matches the events; cases that need a false one spell out the chunk
// by hand.
Bytes track(const Bytes &events) { return cat({{'M', 'T', 'r', 'k'}, be(uint32_t(events.size()), 4), events}); }

// Key 60 on at time 0, off 0x60 = 96 ticks later (a quarter at the division of 96 used below),
// then the end-of-track event: 12 bytes, of which two events reach the caller.
const Bytes ONE_NOTE = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};

// What reading the file gave: the events of the offered track as
// "time:status data..", and the reports.
struct Reading {
    bool header_ok = false;
    std::vector<std::string> events;
    // Stays 0 when the header is refused, since the click is then not asked for.
    int32_t click = 0;
};

class MidiReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_sink = report_error_sink;
        report_error_sink = keep_report;
        reports.clear();
        default_record_settings(&record_settings);
        // Named after the running test, so that two tests do not write to the same file.
        path = std::filesystem::temp_directory_path() /
               ("vorn-midi-reader-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override
    {
        close_midi_reader();
        report_error_sink = saved_sink;
        record_settings = RecordSettings{};
        std::filesystem::remove(path);
    }
    // Writes the bytes to a real file and takes them through the reader in the order it needs:
    // open, header, click, track, byte count, events, close. A negative track means the last one
    // the header declares, counted from 0.
    Reading read(const Bytes &file, int track = -1)
    {
        {
            // The inner block closes the stream, so the bytes are on disk before the file is
            // opened again for reading.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
        }
        Reading r;
        FSSpec where{};
        FSMakeFSSpec(0, 0, path.c_str(), &where);
        int32_t ref = 0;
        EXPECT_EQ(FSpOpenDF(&where, fsRdPerm, &ref), noErr);
        open_midi_reader(ref);
        r.header_ok = read_midi_header();
        if (r.header_ok) {
            // Asked for before the track is sought, so the cases also show that looking for the
            // click does not keep the track from being found.
            r.click = midi_file_click_length();
            if (track < 0)
                track = midi_file_header().tracks - 1;
            const uint32_t length = find_midi_track(int16_t(track));
            if (length) {
                // The length is unsigned and the count of bytes left is signed: 0xFFFFFFFF is cut
                // to 0x7FFFFFFF here, where a bare cast would make it -1.
                set_midi_bytes_left(int32_t(std::min<uint32_t>(length, INT32_MAX)));
                // Reset is true for the first event alone, so running status can carry over
                // between the later ones. The limit of 100 events ends the loop even if the reader
                // were never to report an end.
                for (bool reset = true; read_midi_event(reset) && r.events.size() < 100; reset = false) {
                    const MIDIPacket &p = G->midiInPacket;
                    std::string e = std::to_string(p.tStamp) + ":";
                    // The status byte is data[0] and len counts the bytes after it, hence <=: a
                    // note-on with len 2 gives "0: 144 60 100".
                    for (int i = 0; i <= p.len; ++i)
                        e += " " + std::to_string(p.data[i]);
                    r.events.push_back(e);
                }
            }
        }
        close_midi_reader();
        return r;
    }
    std::filesystem::path path;
    ReportSink saved_sink = nullptr;
};

} // namespace

TEST_F(MidiReader, HostileFilesAreRefusedWithAMessage)
{
    struct Case {
        const char *what;
        Bytes file;
        // Starts with the level keep_report puts in front.
        std::string message;  // "" for none
        // What must still arrive before reading stops; a refusal in mid-track keeps the events
        // already read.
        std::vector<std::string> events;
    };
    // Times add up over the deltas: in the last row the delta of 5 puts 211 40 at 5, and the delta
    // of 0 after it leaves 211 41 at 5 too. The meta event's length, 0x8F 0xFF 0xFF 0x7F, is
    // 33554431, far past its track, and ends the reading without a message.
    const Case cases[] = {
        {"a sound file", cat({{'R', 'I', 'F', 'F'}, be(4, 4), {'W', 'A', 'V', 'E'}}), "2 The is not a valid MIDI file!", {}},
        {"an empty file", {}, "2 Premature end of MIDI file!", {}},
        {"a header of 5 bytes", cat({header(5, 0, 1, 96), track(ONE_NOTE)}), "2 The header of your MIDI file is too short!", {}},
        {"SMPTE timing", cat({header(6, 0, 1, 0xE728), track(ONE_NOTE)}),
         "2 The timing in your MIDI file must be in divisions of quarter notes, not absolute time!", {}},
        {"division 0", cat({header(6, 0, 1, 0), track(ONE_NOTE)}), "2 Your MIDI file gives no divisions of a quarter note!", {}},
        {"format 2", cat({header(6, 2, 1, 96), track(ONE_NOTE)}),
         "2 Vorn can only import MIDI files of format 0 or 1, not of format 2!", {}},
        {"no tracks", header(6, 0, 0, 96), "2 Your MIDI file has no track to import!", {}},
        {"format 1 with only its tempo track", cat({header(6, 1, 1, 96), track(ONE_NOTE)}),
         "2 Your MIDI file has no track to import!", {}},
        {"65535 tracks, one there", cat({header(6, 0, 65535, 96), track(ONE_NOTE)}),
         "2 Could not find track in your MIDI file!", {}},
        {"a longer header is passed over", cat({header(10, 0, 1, 96), track(ONE_NOTE)}), "", {"0: 144 60 100", "96: 128 60 0"}},
        {"a track longer than the file", cat({header(6, 0, 1, 96), {'M', 'T', 'r', 'k'}, be(0x7FFFFFF0, 4), ONE_NOTE}),
         "2 Premature end of MIDI file!", {"0: 144 60 100", "96: 128 60 0"}},
        // All 32 bits set: a length, not the reader's mark of a failed read.
        {"a track that claims 4 GB", cat({header(6, 0, 1, 96), {'M', 'T', 'r', 'k'}, be(0xFFFFFFFF, 4), ONE_NOTE}),
         "2 Premature end of MIDI file!", {"0: 144 60 100", "96: 128 60 0"}},
        {"a chunk longer than the file before the track",
         cat({header(6, 0, 1, 96), {'J', 'U', 'N', 'K'}, be(0xFFFFFFF0, 4), track(ONE_NOTE)}),
         "2 Could not find track in your MIDI file!", {}},
        {"a chunk of 4 GB before the track", cat({header(6, 0, 1, 96), {'J', 'U', 'N', 'K'}, be(0xFFFFFFFF, 4), track(ONE_NOTE)}),
         "2 Could not find track in your MIDI file!", {}},
        // Four bytes are the most a number may take: 2^21 here, one 0x80 short of the row below.
        {"a delta of 4 bytes", cat({header(6, 0, 1, 96), track({0x00, 0x90, 60, 100, 0x81, 0x80, 0x80, 0x00, 0x80, 60, 0})}),
         "", {"0: 144 60 100", "2097152: 128 60 0"}},
        {"a delta of 5 bytes", cat({header(6, 0, 1, 96), track({0x00, 0x90, 60, 100, 0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 60, 0})}),
         "2 A number in your MIDI file is longer than 4 bytes!", {"0: 144 60 100"}},
        {"a system status byte", cat({header(6, 0, 1, 96), track({0x00, 0x90, 60, 100, 0x10, 0xF2, 0, 0})}),
         "2 Illegal 'System Status Byte' in your MIDI file!", {"0: 144 60 100"}},
        {"data before any status", cat({header(6, 0, 1, 96), track({0x00, 60, 100})}),
         "2 Missing 'Status Byte' in your MIDI file!", {}},
        {"a meta event longer than the track", cat({header(6, 0, 1, 96), track({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F})}),
         "", {}},
        {"running status under program change and pressure",
         cat({header(6, 0, 1, 96), track({0x00, 0xC3, 5, 0x00, 6, 0x05, 0xD3, 40, 0x00, 41})}), "",
         {"0: 195 5", "0: 195 6", "5: 211 40", "5: 211 41"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        const Reading r = read(c.file);
        // Compares the whole list, so a second message for the same file fails as well.
        EXPECT_EQ(reports, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(r.events, c.events);
    }
}

// A file cut short at any offset gives one message, "Premature end of MIDI
// file!" (or, cut just before the track, that there is none), and no more
// than the events before the cut.
TEST_F(MidiReader, TruncationAtEveryOffset)
{
    // 34 bytes: 14 of header, 8 of track chunk header and 12 of events. The note-on is complete
    // from size 26 and the note-off from 30; even at 33, with both read, the cut end-of-track
    // event must be reported.
    const Bytes whole = cat({header(6, 0, 1, 96), track(ONE_NOTE)});
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        reports.clear();
        const Reading r = read(Bytes(whole.begin(), whole.begin() + long(size)));
        // An ASSERT, because the next line indexes the first report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], size == 14 ? "2 Could not find track in your MIDI file!" : "2 Premature end of MIDI file!");
        EXPECT_LE(r.events.size(), 2u);
    }
}

// The click of the file's first time signature among the opening events at
// delta 0, in thirty-second notes; 8 when a note or a later delta comes
// first.
TEST_F(MidiReader, ClickLengthFromTheTimeSignature)
{
    // The last two data bytes of a time signature are MIDI clocks per click, 24 to a quarter, and
    // thirty-seconds per quarter. So 36 and 8 give 36 * 8 / 24 = 12, and 24 and 16 give 16. The
    // tempo event at delta 0 in the second row does not end the search.
    const struct {
        Bytes events;
        int32_t click;
    } cases[] = {
        {{0x00, 0xFF, 0x58, 4, 6, 3, 36, 8, 0x00, 0xFF, 0x2F, 0}, 12},
        {{0x00, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0x00, 0xFF, 0x58, 4, 2, 1, 48, 8, 0x00, 0xFF, 0x2F, 0}, 16},
        {{0x00, 0xFF, 0x58, 4, 4, 2, 24, 16, 0x00, 0xFF, 0x2F, 0}, 16},
        {{0x00, 0x90, 60, 1, 0x00, 0xFF, 0x58, 4, 6, 3, 36, 8}, 8},
        {{0x01, 0xFF, 0x58, 4, 6, 3, 36, 8, 0x00, 0xFF, 0x2F, 0}, 8},
    };
    for (const auto &c : cases) {
        const Reading r = read(cat({header(6, 0, 1, 96), track(c.events)}));
        EXPECT_EQ(r.click, c.click);
    }
    // Reports are not cleared between the cases, so this covers all of them, including the fourth,
    // whose track stops without an end-of-track event. The message is evaluated only on failure,
    // when there is a first report to show.
    EXPECT_TRUE(reports.empty()) << reports[0];
}
