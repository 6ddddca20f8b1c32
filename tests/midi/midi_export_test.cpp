// Export MIDI: the bytes of the file for small pieces built in code, the
// encoding of tempo, time-signature, text and system-exclusive events, the
// safe replacing of an older file, and two independent readers' view of an
// export.
#include "midi_capture.h"
#include "support/piece_builder.h"

#include "documents/header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/output_state.h"
#include "midi/performance.h"
#include "midi/playback.h"
#include "midi/smf_writer.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "toolbox/files.h"

namespace {

constexpr int32_t Q = 16384;

Bytes hex(const std::string &text)
{
    Bytes out;
    for (size_t at = 0; at + 1 < text.size() + 1; at += 3)
        out.push_back(uint8_t(std::stoul(text.substr(at, 2), nullptr, 16)));
    return out;
}

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string export_path;
bool choose_export_path(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", export_path.c_str());
    return true;
}

std::vector<std::string> said;
int keep_report(int16_t level, const char *message)
{
    said.push_back(std::to_string(level) + " " + message);
    return 1;
}

// What a command prints, line by line.
std::vector<std::string> output_lines(const std::string &command)
{
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        lines.push_back(s);
    }
    pclose(pipe);
    return lines;
}

class MidiExport : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("vorn-midi-export-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        export_path = (dir / "out.mid").string();
        saved_runner = sf_dialog_runner;
        sf_dialog_runner = choose_export_path;
        saved_sink = report_error_sink;
        report_error_sink = keep_report;
        said.clear();
    }
    void TearDown() override
    {
        sf_dialog_runner = saved_runner;
        report_error_sink = saved_sink;
        file_faults = FileFaults{};
        all_notes_off(NOTES_OFF_FILE);
        std::filesystem::remove_all(dir);
        MidiOutputTest::TearDown();
    }
    static Node tone(VoiceBuilder &v, int key, int32_t length = Q, int32_t ttn = Q)
    {
        v.note(3).with([&](Node n) {
            set_xpitch(n, uint32_t(key << 8));
            set_xlength(n, length);
            set_xttn(n, ttn);
        });
        return v.last();
    }
    static Node text(VoiceBuilder &v, const std::string &s, const std::function<void(Node)> &change = {})
    {
        v.node(TPARAM).with([&](Node n) {
            set_xtextfont(n, 1);
            if (change)
                change(n);
        });
        Node head = v.last();
        v.node(PDATA);
        v.node(TEXT);
        std::memcpy(xtext_bytes(v.last()), s.data(), std::min<size_t>(s.size(), 21));
        return head;
    }
    // A style run that continues the text before it, in italic, as cut and
    // paste leaves one.
    static void continued(VoiceBuilder &v, const std::string &s)
    {
        v.node(TPARAM).with([](Node n) {
            set_xadjacent(n, 1);
            set_xtextfont(n, 1);
            set_xtextface(n, 2);
        });
        v.node(TEXT);
        std::memcpy(xtext_bytes(v.last()), s.data(), std::min<size_t>(s.size(), 21));
    }
    // The track's events after the writer received them: the bytes between
    // the chunk header and the end of track.
    static Bytes track_events()
    {
        Bytes track = midi_track_bytes();
        return Bytes(track.begin(), track.end() - 4);
    }
    std::filesystem::path dir;
    SFDialogRunner saved_runner = nullptr;
    ReportSink saved_sink = nullptr;
};

} // namespace

// One note: header with division 16384, the tempo the piece plays at (a
// quarter a second) though it has no tempo mark, the note-off the playback
// length later, the end of track one tick after it, and a track
// length of the file's length less the two chunk headers.
TEST_F(MidiExport, OneNotePieceIsByteExact)
{
    PieceBuilder piece;
    tone(piece.voice(), 60, 1000);
    export_midi_file();
    const Bytes file = read_file(export_path);
    EXPECT_EQ(file, hex("4d 54 68 64 00 00 00 06 00 00 00 01 40 00 "
                        "4d 54 72 6b 00 00 00 14 "
                        "00 ff 51 03 0f 42 40 00 90 3c 3f 87 68 90 3c 00 01 ff 2f 00"));
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(uint32_t(file[18] << 24 | file[19] << 16 | file[20] << 8 | file[21]), file.size() - 22);
    EXPECT_TRUE(said.empty());
}

// Text annotations: a boxed one is a marker, a lyric syllable (a text font,
// Vertical Lock, room left, not italic) gets a space unless it ends one or
// goes on; everything else is a plain text; an empty text writes nothing.
// A text of several style runs is one event of its whole text, typed by
// its first run.
TEST_F(MidiExport, TextLyricAndMarkerEvents)
{
    auto lyric = [](Node n) {
        set_xfromstaff(n, 1);
        set_xleavespace(n, 1);
    };
    struct Case {
        const char *text;
        std::function<void(Node)> change;
        const char *expected;  // type, length, characters
        const char *run = nullptr; // an italic run after it
    };
    const Case cases[] = {
        {"la", lyric, "ff 05 03 6c 61 20"},
        {"la-", lyric, "ff 05 03 6c 61 2d"},
        {"la_", lyric, "ff 05 03 6c 61 5f"},
        {"la ", lyric, "ff 05 03 6c 61 20"},
        {"la", [&](Node n) { lyric(n), set_xtextface(n, 2); }, "ff 01 02 6c 61"},
        {"la", [&](Node n) { lyric(n), set_xtextface(n, 1); }, "ff 05 03 6c 61 20"},
        {"la", [&](Node n) { lyric(n), set_xboxed(n, 1); }, "ff 06 02 6c 61"},
        {"la", [&](Node n) { lyric(n), set_xtextfont(n, 0); }, "ff 01 02 6c 61"},
        {"la", [](Node n) { set_xfromstaff(n, 1); }, "ff 01 02 6c 61"},
        {"la", {}, "ff 01 02 6c 61"},
        {"la", lyric, "ff 05 05 6c 61 6c 61 20", "la"},
        {"la", {}, "ff 01 04 6c 61 6c 61", "la"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        text(v, c.text, c.change);
        if (c.run)
            continued(v, c.run);
        tone(v, 60, 10);
        all_notes_off(NOTES_OFF_FILE);
        hear(true);
        EXPECT_EQ(track_events(), hex(std::string("00 ") + c.expected + " 00 90 3c 3f 0a 90 3c 00"));
    }
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    text(v, "");
    tone(v, 60, 10);
    all_notes_off(NOTES_OFF_FILE);
    hear(true);
    EXPECT_EQ(track_events(), hex("00 90 3c 3f 0a 90 3c 00")) << "an empty text writes nothing";

    // A dynamic is written by its name, not by its glyph of the music font.
    refill_param_table();
    const ParamChar mf = param_array[46].normal.c;  // the mf glyph
    PieceBuilder dynamic;
    VoiceBuilder &d = dynamic.voice();
    text(d, std::string(1, char(mf.ch)), [&](Node n) { set_xtextfont(n, uint32_t(mf.font)); });
    tone(d, 60, 10);
    all_notes_off(NOTES_OFF_FILE);
    hear(true);
    EXPECT_EQ(track_events(), hex("00 ff 01 02 6d 66 00 90 3c 3f 0a 90 3c 00")) << "mf";
}

// Tempo: microseconds a quarter, held to 3 bytes. Time signature: the power
// of the denominator and one click per denominator note; a denominator of
// 0 writes nothing and a short note value still gets a click of 1 clock.
TEST_F(MidiExport, TempoAndTimeSignatureEncoding)
{
    const struct {
        double rate;
        const char *expected;
    } tempos[] = {
        {32.768, "00 ff 51 03 07 a1 20"},  // 120 quarters a minute
        {0.5, "00 ff 51 03 ff ff ff"},     // 32768000 would need 4 bytes
        {1e9, "00 ff 51 03 00 00 01"},
    };
    for (const auto &t : tempos) {
        all_notes_off(NOTES_OFF_FILE);
        playback.clock = 0;
        write_midi_tempo(t.rate);
        EXPECT_EQ(track_events(), hex(t.expected)) << t.rate;
    }
    const struct {
        int16_t numerator, denominator;
        const char *expected;
    } signatures[] = {
        {4, 4, "00 ff 58 04 04 02 18 08"},  {6, 8, "00 ff 58 04 06 03 0c 08"},
        {3, 2, "00 ff 58 04 03 01 30 08"},  {2, 1, "00 ff 58 04 02 00 60 08"},
        {5, 32, "00 ff 58 04 05 05 03 08"}, {5, 64, "00 ff 58 04 05 06 01 08"},
        {7, 256, "00 ff 58 04 07 08 01 08"},
    };
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4);
    const Node timesig = v.last();
    for (const auto &s : signatures) {
        set_xbpm(timesig, s.numerator);
        set_xbeat(timesig, s.denominator);
        all_notes_off(NOTES_OFF_FILE);
        write_midi_time_signature(timesig);
        EXPECT_EQ(track_events(), hex(s.expected)) << s.numerator << "/" << s.denominator;
    }
    for (int16_t bad : {0, -4}) {
        set_xbeat(timesig, bad);
        all_notes_off(NOTES_OFF_FILE);
        write_midi_time_signature(timesig);
        EXPECT_TRUE(track_events().empty()) << "denominator " << bad;
    }
}

// Packets handed over out of order (a bend or glissando writes ahead) are
// written in tick order, so no later event is pulled back to delta 0; a
// system-exclusive message still open goes on in continuation events until
// its closing byte.
TEST_F(MidiExport, EventsInTickOrderAndSystemExclusiveContinuations)
{
    all_notes_off(NOTES_OFF_FILE);
    send_bytes({0x90, 60, 64}, 0, true);
    send_bytes({0xE0, 0, 70}, 300, true);   // a bend ramp queued ahead
    send_bytes({0x91, 62, 64}, 100, true);  // another voice, later in the walk
    send_bytes({0x91, 62, 0}, 200, true);
    EXPECT_EQ(track_events(), hex("00 90 3c 40 64 91 3e 40 64 91 3e 00 64 e0 00 46"));

    all_notes_off(NOTES_OFF_FILE);
    send_bytes({0xF0, 0x43, 0x75, 0x70}, 0, true);
    send_bytes({0x12, 0x34}, 5, true);
    send_bytes({0xF7}, 6, true);
    send_bytes({0x90, 60, 64}, 6, true);
    send_bytes({0xF0, 0x43, 0xF7}, 7, true);  // complete in one packet
    send_bytes({0x90, 60, 0}, 8, true);
    EXPECT_EQ(track_events(), hex("00 f0 03 43 75 70 05 f7 02 12 34 01 f7 01 f7 00 90 3c 40 "
                                  "01 f0 02 43 f7 01 90 3c 00"));
}

// An export over a longer file leaves none of its tail; a failed one
// reports and leaves the older file as it was.
TEST_F(MidiExport, ReplacesAnOlderFileOnlyWhenComplete)
{
    const Bytes old(5000, 0xAA);
    {
        std::ofstream out(export_path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(old.data()), std::streamsize(old.size()));
    }
    PieceBuilder piece;
    tone(piece.voice(), 60, 1000);
    file_faults.failing_write = 1;
    export_midi_file();
    EXPECT_EQ(read_file(export_path), old);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("2 Error in program.  OsErr = ", 0), 0u) << said[0];
    file_faults = FileFaults{};
    export_midi_file();
    EXPECT_EQ(read_file(export_path).size(), 22u + 20u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no side file left behind";
}

// Two independent readers of the format see the events at their times: a
// time signature, a tempo mark's tempo, a lyric, and two voices' notes.
TEST_F(MidiExport, OtherReadersSeeTheEvents)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    text(a, "Ah", [](Node n) {
        set_xfromstaff(n, 1);
        set_xleavespace(n, 1);
    });
    tone(a, 60, Q / 2);
    tone(a, 62, Q / 2);
    VoiceBuilder &b = piece.voice();
    b.time(3, 4);  // the last voice leads
    tone(b, 48, 2 * Q, 2 * Q);
    playback.clock = 0;
    export_midi_file();
    ASSERT_TRUE(said.empty()) << said[0];
    const std::vector<std::string> csv = output_lines("/usr/bin/midicsv '" + export_path + "'");
    EXPECT_EQ(csv, (std::vector<std::string>{
                       "0, 0, Header, 0, 1, 16384",
                       "1, 0, Start_track",
                       "1, 0, Tempo, 1000000",
                       "1, 0, Lyric_t, \"Ah \"",
                       "1, 0, Note_on_c, 0, 60, 63",
                       "1, 0, Time_signature, 3, 2, 24, 8",
                       "1, 0, Note_on_c, 0, 48, 63",
                       "1, 8192, Note_on_c, 0, 60, 0",
                       "1, 16384, Note_on_c, 0, 62, 63",
                       "1, 24576, Note_on_c, 0, 62, 0",
                       "1, 32768, Note_on_c, 0, 48, 0",
                       "1, 32769, End_track",
                       "0, 0, End_of_file",
                   }));
    const std::vector<std::string> mido = output_lines(
        "/usr/bin/python3 -c 'import sys, mido\n"
        "f = mido.MidiFile(sys.argv[1])\n"
        "print(f.type, f.ticks_per_beat, len(f.tracks))\n"
        "t = 0\n"
        "for m in f.tracks[0]:\n"
        "    t += m.time\n"
        "    print(t, m.type, getattr(m, \"note\", \"\"), getattr(m, \"velocity\", \"\"))' '" +
        export_path + "'");
    EXPECT_EQ(mido, (std::vector<std::string>{
                        "0 16384 1",
                        "0 set_tempo  ",
                        "0 lyrics  ",
                        "0 note_on 60 63",
                        "0 time_signature  ",
                        "0 note_on 48 63",
                        "8192 note_on 60 0",
                        "16384 note_on 62 63",
                        "24576 note_on 62 0",
                        "32768 note_on 48 0",
                        "32769 end_of_track  ",
                    }));
}

// Export, then read the file back as another program would: every note at
// its start with its played length (the playback-duration rule: 90 % plain,
// 50 % staccato, 75 % marcato, 100 % under a slur, a tie sounding as one
// note), its velocity and its part's channel; each part's program; the
// tempo of a piece that starts without a tempo mark and of its later tempo
// mark; the leading voice's time signature; a text of two style runs, whole.
TEST_F(MidiExport, ReadBackKeepsNotesTimesTempoProgramsAndChannels)
{
    header_defaults(); // the Default Playback percentages
    refill_param_table();
    PieceBuilder piece;
    VoiceBuilder &upper = piece.voice("Flute");
    set_xmidichan(upper.vinfo(), 2);
    upper.clef(TREBLE_CLEF).key({}).time(3, 4);
    text(upper, "program 41");
    text(upper, "Alpha ");
    continued(upper, "beta");
    upper.note(3, 35).note(3, 36).with([](Node n) { set_xstacc(n, 1); });
    upper.note(3, 37).with([](Node n) { set_xmarc(n, 1); }).bar();
    const ParamChar quarter = param_array[PARAM_TEMPO_QUARTER_NOTE].normal.c;
    text(upper, std::string(1, char(quarter.ch)) + "=90", [&](Node n) { set_xtextfont(n, uint32_t(quarter.font)); });
    upper.note(2, 39).dots(1).with([](Node n) { set_xtie(n, 3); }).bar();
    upper.note(3, 39).note(3, 40).with([](Node n) { set_xslur(n, 3); }).note(3, 42);
    VoiceBuilder &lower = piece.voice("Bass");
    set_xmidichan(lower.vinfo(), 9);
    lower.clef(TREBLE_CLEF).key({}).time(3, 4);
    text(lower, "program 33");
    lower.note(2, 28).dots(1).bar().note(2, 30).dots(1).bar().note(2, 28).dots(1).chord(2, 32).dots(1);
    for (VoiceBuilder *v : {&upper, &lower}) {
        set_default_performance(v->notes.front(), v->notes.back(), 1, 0, PERF_NOTATED, 0);
        for (Node n : v->notes)
            set_xvolume(n, 100);
    }
    set_xvolume(upper.notes.back(), 150);

    export_midi_file();
    ASSERT_TRUE(said.empty()) << said[0];
    const std::string script = (dir / "read_back.py").string();
    std::ofstream(script) << R"(import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type, 'division', f.ticks_per_beat, 'tracks', len(f.tracks))
t, on, notes = 0, {}, []
for m in f.tracks[0]:
    t += m.time
    if m.type == 'set_tempo':
        print('tempo', t, m.tempo)
    elif m.type == 'time_signature':
        print('meter', t, m.numerator, m.denominator)
    elif m.type == 'program_change':
        print('program', t, m.channel, m.program)
    elif m.type == 'text':
        print('text', t, repr(m.text))
    elif m.type == 'note_on' and m.velocity:
        on[m.channel, m.note] = t, m.velocity
    elif m.type in ('note_on', 'note_off'):
        start, velocity = on.pop((m.channel, m.note))
        notes.append((start, m.channel, m.note, t - start, velocity))
for n in sorted(notes):
    print('note at %d channel %d key %d for %d velocity %d' % n)
print('unended', len(on))
)";
    const std::vector<std::string> read = output_lines("/usr/bin/python3 '" + script + "' '" + export_path + "'");
    EXPECT_EQ(read, (std::vector<std::string>{
                        "type 0 division 16384 tracks 1",
                        "tempo 0 1000000",
                        "program 0 2 40",
                        "text 0 'Alpha beta'",
                        "meter 0 3 4",
                        "program 0 9 32",
                        "tempo 49152 666666",
                        "note at 0 channel 2 key 60 for 14745 velocity 63",
                        "note at 0 channel 9 key 48 for 44236 velocity 63",
                        "note at 16384 channel 2 key 62 for 8192 velocity 63",
                        "note at 32768 channel 2 key 64 for 12288 velocity 63",
                        "note at 49152 channel 2 key 67 for 63897 velocity 63",
                        "note at 49152 channel 9 key 52 for 44236 velocity 63",
                        "note at 98304 channel 9 key 48 for 44236 velocity 63",
                        "note at 98304 channel 9 key 55 for 44236 velocity 63",
                        "note at 114688 channel 2 key 69 for 16384 velocity 63",
                        "note at 131072 channel 2 key 72 for 14745 velocity 95",
                        "unended 0",
                    }));
}
