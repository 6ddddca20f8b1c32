// Import MIDI on the project's own files (tests/data/midi): the Import MIDI
// dialog's presets from the file, the track, channel and key choices, the
// chords handed on for entry, the question about a starting note inside a
// measure, and the Shift dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "midi/midi_file.h"
#include "midi_file_fixture.h"
#include "midi/midi_services.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "support/alert_answers.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"

namespace {

enum : int16_t { TRACK = 25, FIRST_CHANNEL = 26, LAST_CHANNEL = 27, LOWEST_KEY_ITEM = 28, HIGHEST_KEY_ITEM = 30 };

// One chord handed on for entry: its keys and the template's value, "3" a
// quarter, "3." dotted, "~" tied on.
std::vector<std::string> entries;
Node capture_chord(PlayedKey *records, int16_t count, int16_t, int16_t)
{
    std::string e;
    for (int i = 0; i < count; ++i)
        e += std::to_string(records[i].key) + " ";
    e += std::to_string(xlgval(template_note));
    if (xdots(template_note))
        e += ".";
    if (xtie(template_note))
        e += "~";
    entries.push_back(e);
    return template_note;
}

std::string chosen_file;
int file_dialogs = 0;
bool choose_file(const SFDialogRequest &, char *path, size_t size)
{
    ++file_dialogs;
    std::snprintf(path, size, "%s", chosen_file.c_str());
    return true;
}

class MidiImport : public MidiFileTest {
protected:
    void SetUp() override
    {
        MidiFileTest::SetUp();
        entries.clear();
        file_dialogs = 0;
        enter_played_chord = capture_chord;
        sf_dialog_runner = choose_file;
        v = &piece.voice();
        v->time(4, 4).note(1, 35).bar().note(3, 35).note(3, 35);
        insertion_point = v->notes[0];
        set_xvolume(template_note, 64);
    }
    void TearDown() override
    {
        menu_alternate_text = 0;
        MidiFileTest::TearDown();
    }
    // Import MIDI of a data file, the dialog answered by the steps given
    // (then OK); what the dialog offered is kept.
    int16_t import(const char *name, const std::function<void(DialogDriver &)> &steps = {})
    {
        return import_path(midi_data_file(name), steps);
    }
    int16_t import_path(const std::string &path, const std::function<void(DialogDriver &)> &steps = {})
    {
        chosen_file = path;
        DialogDriver driver;
        driver.then([this] {
            offered_track = DialogDriver::text(TRACK);
            offered_metronome = record_settings.metronome;
        });
        if (steps)
            steps(driver);
        // OK, as the dialog's button calls it.
        driver.then([] { EXPECT_TRUE(accept_recimp_settings(0, false, true)); });
        const int16_t result = import_midi_file();
        EXPECT_EQ(driver.pending(), 0u);
        return result;
    }
    PieceBuilder piece;
    VoiceBuilder *v = nullptr;
    std::string offered_track;
    int16_t offered_metronome = -1;
};

} // namespace

// The format-0 file: the track offered is 0, a quarter click gives an
// eighth beat; running status (across deltas and under a program change),
// velocity-0 note-offs, and the system-exclusive and text events between
// the notes give two quarters and a half-note chord.
TEST_F(MidiImport, FormatZeroFile)
{
    EXPECT_NE(import("format0.mid"), 0);
    EXPECT_EQ(offered_track, "0");
    EXPECT_EQ(offered_metronome, 5);
    EXPECT_EQ(entries, (std::vector<std::string>{"60 3", "64 3", "60 64 67 2"}));
}

// The format-1 file: a chunk that is no track is passed over uncounted, the
// last track is offered, the dotted-quarter click of the tempo track's 6/8
// presets a dotted-quarter beat, and the channel and key ranges filter.
TEST_F(MidiImport, FormatOneFileTracksChannelsAndKeys)
{
    struct Case {
        const char *what;
        std::function<void(DialogDriver &)> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the offered track, every channel", {}, {"38 67 3.", "69 3."}},
        {"channel 2 only", [](DialogDriver &d) { d.type(FIRST_CHANNEL, "2").type(LAST_CHANNEL, "2"); },
         {"67 3.", "69 3."}},
        {"keys from 40", [](DialogDriver &d) { d.type(LOWEST_KEY_ITEM, "40"); }, {"67 3.", "69 3."}},
        {"keys up to 40", [](DialogDriver &d) { d.type(HIGHEST_KEY_ITEM, "40"); }, {"38 3."}},
        {"track 1: three quarters are two tied beats", [](DialogDriver &d) { d.type(TRACK, "1"); },
         {"72 3.~", "72 3."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        entries.clear();
        record_settings = RecordSettings{};
        EXPECT_NE(import("format1.mid", c.steps), 0);
        EXPECT_EQ(offered_track, "2");
        EXPECT_EQ(offered_metronome, 3);
        EXPECT_EQ(entries, c.expected);
    }
}

namespace {

// A file of `tracks` tracks, every one there: each empty but the one at
// `with_note`, which holds a quarter note. One track makes a format-0 file.
std::string file_of_tracks(int tracks, int with_note)
{
    auto word = [](std::string &s, uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    std::string bytes = "MThd";
    word(bytes, 6, 4);
    word(bytes, tracks == 1 ? 0 : 1, 2);
    word(bytes, uint32_t(tracks), 2);
    word(bytes, 480, 2);
    const std::string empty("\x00\xFF\x2F\x00", 4);
    const std::string note("\x00\x90\x3C\x40\x83\x60\x80\x3C\x40\x00\xFF\x2F\x00", 13);
    for (int t = 0; t < tracks; ++t) {
        const std::string &events = t == with_note ? note : empty;
        bytes += "MTrk";
        word(bytes, uint32_t(events.size()), 4);
        bytes += events;
    }
    const std::string path = testing::TempDir() + "tracks-" + std::to_string(tracks) + ".mid";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

} // namespace

// The track the dialog offers is one it takes: the last one, or the last one
// a track number can name when a file declares more.
TEST_F(MidiImport, TheOfferedTrackIsOneTheDialogTakes)
{
    const struct {
        int tracks;
        const char *offered;
    } cases[] = {{1, "0"}, {2, "1"}, {32767, "32766"}, {57601, "32767"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tracks);
        entries.clear();
        record_settings = RecordSettings{};
        const std::string path = file_of_tracks(c.tracks, std::atoi(c.offered));
        EXPECT_NE(import_path(path), 0);
        EXPECT_EQ(offered_track, c.offered);
        EXPECT_FALSE(entries.empty()) << "the offered track's note";
        std::remove(path.c_str());
    }
}

// A track whose length field claims 4 GB is read to the end of the file:
// its note arrives and the premature end is said. The file is read under
// the watch, and the cursor in force before comes back.
TEST_F(MidiImport, ATrackClaimingFourGigabytesIsReadToTheFileEndUnderTheWatch)
{
    std::string bytes("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\xFF\xFF\xFF\xFF", 22);
    bytes += std::string("\x00\x90\x3C\x40\x83\x60\x80\x3C\x40\x00\xFF\x2F\x00", 13);
    const std::string path = testing::TempDir() + "claims-4-gb.mid";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    static std::vector<std::pair<std::string, int16_t>> told;
    told.clear();
    const ReportSink saved = report_error_sink;
    report_error_sink = [](int16_t, const char *message) {
        told.emplace_back(message, current_cursor);
        return 2;
    };
    set_cursor(ARROW_CURSOR);
    EXPECT_NE(import_path(path), 0);
    const int16_t after = current_cursor;
    report_error_sink = saved;
    std::remove(path.c_str());
    EXPECT_EQ(told, (std::vector<std::pair<std::string, int16_t>>{{"Premature end of MIDI file!", WATCH_CURSOR}}));
    EXPECT_EQ(entries, (std::vector<std::string>{"60 3"}));
    EXPECT_EQ(after, ARROW_CURSOR);
}

// A starting note inside a measure is asked about; Cancel asks for no file.
TEST_F(MidiImport, StartInsideAMeasureIsAskedAbout)
{
    insertion_point = v->notes[2];
    ScriptedAlerts alerts;
    alerts.answer(2);
    EXPECT_EQ(import_midi_file(), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("is not at the beginning of a measure"), std::string::npos);
    EXPECT_EQ(file_dialogs, 0);
}

// With Shift held the file is shown in pages of 80 bytes; No stops, and so
// does the end of the file (99 bytes: two pages).
TEST_F(MidiImport, ShiftShowsTheFileInPages)
{
    chosen_file = midi_data_file("format0.mid");
    menu_alternate_text = 1;
    for (int16_t first : {1, 2}) {
        ScriptedAlerts alerts;
        alerts.answer(first);
        if (first == 1)
            alerts.answer(1);
        EXPECT_EQ(import_midi_file(), 0);
        std::string all;
        for (const ShownAlert &a : alerts.shown)
            all += a.text + "|";
        ASSERT_EQ(alerts.shown.size(), first == 1 ? 2u : 1u) << all;
        // The alert shows the line break of the text as its own.
        EXPECT_EQ(alerts.shown[0].text.rfind("Dump of format0.mid (page 1):", 0), 0u) << alerts.shown[0].text;
        EXPECT_NE(alerts.shown[0].text.find("4d 54 68 64  0  0  0  6  0  0  0  1  1 e0 4d"), std::string::npos);
        if (first == 1) {
            EXPECT_EQ(alerts.shown[1].text.substr(alerts.shown[1].text.size() - 57),
                      " 0 43 50 87 40 3c  0  0 80 40  0  0 80 43  0  0 ff 2f  0 ");
        }
        EXPECT_TRUE(entries.empty());
    }
}
