// The preferences record and its settings file: what is written reads back
// the same, the file's layout, old and damaged files, hostile values and
// failed writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

#include "shell/prefs.h"
#include "shell/settings_file.h"
#include "support/pool_fixture.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"

namespace {

// Checks that preferences survive a trip through their settings file and that a bad file can
// neither crash start-up nor be half accepted. The tests that need globals run on a fixture that
// points the program's settings path at a temporary folder, begins from the default record and
// puts the shared state back afterwards. A test then fills the record and writes it, or writes raw
// text and reads it, and compares the record, the file and the messages shown. The last two tests
// drive the text parser alone, with no file or globals.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record, the path and the MIDI, tab and colour settings are program-wide, so they are
        // copied before anything below changes them. A global that a new test alters needs a copy
        // here and a matching line in TearDown.
        saved_prefs_ = prefs;
        std::memcpy(saved_path_, G->iniPath, sizeof saved_path_);
        saved_in_ = G->midiInDevice;
        saved_out_ = G->midiOutDevice;
        saved_swap_ = G->swapTabSpace;
        std::memcpy(saved_colors_, G->customColors, sizeof saved_colors_);
        path_ = (dir_.path() + "/test.ini").toStdString();
        std::snprintf(G->iniPath, sizeof G->iniPath, "%s", path_.c_str());
        default_prefs();
    }
    void TearDown() override
    {
        // Tests that call read_prefs directly do not ask for its corrections. Asking here keeps
        // any still waiting from turning up in the next test's messages.
        report_corrected_prefs();
        // An injected fault is global too. Left set, it would make file operations fail in
        // whichever test runs next.
        file_faults = FileFaults{};
        prefs = saved_prefs_;
        std::memcpy(G->iniPath, saved_path_, sizeof saved_path_);
        G->midiInDevice = saved_in_;
        G->midiOutDevice = saved_out_;
        G->swapTabSpace = saved_swap_;
        std::memcpy(G->customColors, saved_colors_, sizeof saved_colors_);
    }

    // The text goes out with its explicit size, so zero bytes inside it reach the file. Opening
    // for writing alone truncates what was there, and the file is closed when f goes out of scope,
    // before a test reads it.
    void write_file(const std::string &text)
    {
        QFile f(QString::fromStdString(path_));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    // A file that cannot be opened gives the same empty string as an empty file, so comparing with
    // "" cannot tell the two apart.
    std::string file_text()
    {
        QFile f(QString::fromStdString(path_));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "";
    }
    // The messages of init_prefs, as the user sees them after start-up.
    std::vector<Report> start()
    {
        // The capture has to exist before init_prefs runs, so that a message shown by either call
        // lands in it.
        ReportCapture capture;
        init_prefs();
        report_corrected_prefs();
        return capture.reports;
    }

    // The folder is deleted with the fixture object, so no settings file is carried from one test
    // to another.
    QTemporaryDir dir_;
    std::string path_;

private:
    Prefs saved_prefs_;
    char saved_path_[sizeof G->iniPath];
    int32_t saved_in_, saved_out_;
    int16_t saved_swap_;
    uint32_t saved_colors_[USER_COLORS];
};

// The messages shown, one a line ("" none).
std::string messages(const std::vector<Report> &reports)
{
    std::string all;
    for (const Report &r : reports)
        all += r.message + "\n";
    return all;
}

// Compares raw bytes up to the input device's name, then the two names as strings, so leftover
// bytes after a name's terminator do not count. It relies on the layout of Prefs: a field placed
// behind the names would not be compared.
bool same_stored_fields(const Prefs &a, const Prefs &b)
{
    return std::memcmp(&a, &b, offsetof(Prefs, midi_input_device_name)) == 0 &&
           std::strcmp(a.midi_input_device_name, b.midi_input_device_name) == 0 &&
           std::strcmp(a.midi_output_device_name, b.midi_output_device_name) == 0;
}

} // namespace

TEST_F(PrefsFile, EveryFieldWrittenReadsBackTheSame)
{
    // Menus run from 1 to 22 and items from 25 down to 0, so neighbouring keys differ and a
    // shifted index shows. Key 25, for example, gets menu 4 and item 0.
    for (int i = 0; i < 26; ++i)
        prefs.command_keys[i] = {int16_t(i % 22 + 1), int16_t(25 - i)};
    for (int i = 0; i < 16; ++i)
        prefs.user_colors[i] = {int16_t(i * 3), int16_t(255 - i), int16_t(i * 16)};
    prefs.midi_echo = 0;
    prefs.default_music_font = 1;
    prefs.save_file_reminder = 0;
    prefs.piano_pos[0] = -40, prefs.piano_pos[1] = 700;
    prefs.disp_flags = HIDDEN_FING | HIDDEN_TEMPO | HIDDEN_OTHER;
    // Differs from the display flags above, so a mix-up of the two groups in the file would be
    // noticed.
    prefs.print_flags = HIDDEN_FING | HIDDEN_PEDAL | HIDDEN_MIDI | HIDDEN_DYNAMIC | HIDDEN_PARAM;
    prefs.color_flags = COLOR_MODVOL | COLOR_MODPITCH;
    prefs.metrochan = 15;
    prefs.metropitch = 32767;
    prefs.swapTabSpace = 1;
    prefs.chordDragType = 97;
    prefs.staffDragType = 555;
    // A key with h 0 is not written, hence the extra 1 for n = 0, where the product is 0. For n =
    // 1 the division already gives 1, and n = 255 gives 503.
    for (int n = 0; n < 256; ++n)
        prefs.piano_keys[n] = {n * 503 / 255 + (n == 0), n % 97};
    G->midiInDevice = 0;
    G->midiOutDevice = 0; // the built-in synthesizer is always there
    ASSERT_EQ(write_prefs(), 1);
    const Prefs written = prefs;

    // Wipes the record and the device number, so that the values compared below can have come from
    // nowhere but the file.
    prefs = default_prefs_record();
    G->midiOutDevice = -1;
    ASSERT_EQ(read_prefs(), 1);
    EXPECT_TRUE(same_stored_fields(prefs, written));
    EXPECT_EQ(G->midiOutDevice, 0);
    EXPECT_EQ(G->swapTabSpace, 1);
    // A colour is packed with red in the low byte, then green, then blue: 3, 254 and 16 make
    // 0x10FE03.
    EXPECT_EQ(G->customColors[1], uint32_t(3 | 254 << 8 | 16 << 16));
    EXPECT_EQ(messages(start()), "") << "nothing in range is reported";
}

TEST_F(PrefsFile, FileHasTheSectionsKeysAndOrderWithTheVersionLast)
{
    prefs.piano_keys['A'] = {0, 40}; // h 0: not written
    ASSERT_EQ(write_prefs(), 1);
    const std::string text = file_text();
    // The search for each piece starts where the last match ended, so a section or key out of
    // order is not found. Text between two pieces is skipped, not compared.
    size_t at = 0;
    // Each in turn, in this order.
    for (const char *line :
         {"[Colors]\nuser[0]=0 0 0\n", "user[15]=128 128 128\n\n[Commands]\n^A=0x050A\n", "^Q=0x0000\n",
          "^Z=0x0301\n\n[Hidden Text]\ndisp_tempo=0\ndisp_dynamic=0\ndisp_midi=0\ndisp_param=0\ndisp_pedal=0\n"
                         "disp_fing=0\ndisp_other=0\nprint_tempo=0\n",
          "print_other=0\n\n[PianoWindowKeys]\nkey[48].h=87\nkey[48].v=54\n", "key[221].v=39\n\n[Options]\nmidi_echo=1\ndefault_music_font=0\nsave_file_reminder=1\nmetrochan=0\nmetropitch=0\n"
          "staffDragType=333\nchordDragType=124\nswapTabSpace=0\ncolor_modvol=0\ncolor_modpitch=0\n"
          "midi_input_device_id=0\nmidi_output_device_id=-1\nmidi_input_device_name=",
          "midi_output_device_name=\n\n[Windows]\n", "piano_pos=0 0\nversion=7.25\n"}) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << text;
        at = found + std::strlen(line);
    }
    // The last piece ends with the version line, so reaching the end of the text proves nothing
    // follows it.
    EXPECT_EQ(at, text.size()) << "the version is the last line";
    EXPECT_EQ(text.find("key[65]"), std::string::npos);
    EXPECT_EQ(text.find("PWinLoc"), std::string::npos);
    // The vertical 40 set above is lost along with the horizontal 0: a key that was not written
    // reads back as 0, 0.
    ASSERT_EQ(read_prefs(), 1);
    EXPECT_EQ(prefs.piano_keys['A'].h, 0);
    EXPECT_EQ(prefs.piano_keys['A'].v, 0);
}

// Sections and keys match without regard to case. The user's heading [OPTIONS] stays as typed,
// while the key's line is rewritten in the program's own spelling.
TEST_F(PrefsFile, WritingKeepsWhatItDoesNotKnowAndDropsClearedPianoKeys)
{
    write_file("; kept comment\n[Extra]\nfoo=bar\n\n[OPTIONS]\nMIDI_ECHO=0\nunknown=1\n"
               "[PianoWindowKeys]\nkey[65].h=231\nkey[65].v=18\n");
    prefs.piano_keys['A'] = {0, 0}; // cleared by the user since
    ASSERT_EQ(write_prefs(), 1);
    const std::string text = file_text();
    // Searching backwards from position 0 can match at the very start or not at all, so this is a
    // test for a prefix.
    EXPECT_EQ(text.rfind("; kept comment\n[Extra]\nfoo=bar\n\n[OPTIONS]\nmidi_echo=1\nunknown=1\n", 0), 0u) << text;
    EXPECT_EQ(text.find("midi_echo", text.find("midi_echo") + 1), std::string::npos) << "one key, changed in place";
    EXPECT_EQ(text.find("key[65]"), std::string::npos) << "a cleared key does not come back";
}

// The version is compared as text, not as a number: 7.250 is refused although it equals 7.25.
TEST_F(PrefsFile, OldOrMissingVersionGivesTheDefaults)
{
    for (const char *version : {"version=7.2\n", "", "version=7.250\n", "version=\n"}) {
        SCOPED_TRACE(version);
        write_file(std::string("[Windows]\n") + version + "[Options]\nmetrochan=5\n[Colors]\nuser[0]=9 9 9\n");
        // Neither the file's 5 nor the default, so finding 3 afterwards shows that read_prefs gave
        // up before touching the record.
        prefs.metrochan = 3;
        EXPECT_EQ(read_prefs(), 0);
        EXPECT_EQ(prefs.metrochan, 3) << "nothing else is read";
        EXPECT_EQ(messages(start()), "");
        EXPECT_TRUE(same_stored_fields(prefs, default_prefs_record()));
        // The default record holds 0 here, whereas a file of the current version that lacks the
        // key gives 19200, as the next test shows.
        EXPECT_EQ(prefs.metropitch, 0);
        EXPECT_EQ(G->midiOutDevice, -1);
    }
}

TEST_F(PrefsFile, MissingAndMalformedKeys)
{
    write_file("[Windows]\nversion=7.25\npiano_pos=12 x\n[Commands]\n^A=zz\n^B=0x0305\n^C=770\n"
               "[Colors]\nuser[3]=12 x 7\n[Hidden Text]\ndisp_fing=x\nprint_fing=1\n"
               "[Options]\nswapTabSpace=12abc\nmetrochan=\nmidi_echo=99999999999\nPWinLocx=5\nPWinLocy=6\n");
    ASSERT_EQ(read_prefs(), 1);
    EXPECT_EQ(prefs.metropitch, 19200) << "a file without the key";
    EXPECT_EQ(prefs.metrochan, 0);
    // Trailing letters spoil the whole number: 12abc reads as 0, not as 12.
    EXPECT_EQ(prefs.swapTabSpace, 0);
    EXPECT_EQ(prefs.midi_echo, 0);
    EXPECT_EQ(prefs.command_keys[0].menu, 0);
    EXPECT_EQ(prefs.command_keys[0].item, 0);
    EXPECT_EQ(prefs.command_keys[1].menu, 3);
    EXPECT_EQ(prefs.command_keys[1].item, 5);
    // Decimal is accepted as well as hexadecimal. The menu is the high byte and the item the low
    // one, so 770 = 3 * 256 + 2 gives menu 3, item 2.
    EXPECT_EQ(prefs.command_keys[2].menu, 3);
    EXPECT_EQ(prefs.command_keys[2].item, 2);
    EXPECT_EQ(prefs.command_keys['Z' - 'A'].menu, 0) << "a missing key reads 0";
    // A malformed triple keeps the fields after the bad one.
    EXPECT_EQ(prefs.user_colors[3].red, 12);
    // Reading stops at the x, so the 7 after it is not used for blue either.
    EXPECT_EQ(prefs.user_colors[3].green, default_prefs_record().user_colors[3].green);
    EXPECT_EQ(prefs.user_colors[3].blue, default_prefs_record().user_colors[3].blue);
    EXPECT_EQ(prefs.user_colors[4].red, 0) << "a missing colour reads 0 0 0";
    EXPECT_EQ(prefs.disp_flags, 0);
    EXPECT_EQ(prefs.print_flags, HIDDEN_FING);
    // piano_pos replaces PWinLoc, as far as it reads.
    EXPECT_EQ(prefs.piano_pos[0], 12);
    // The x leaves the second number unread, so the 6 from PWinLocy stands, while 12 has replaced
    // the 5 from PWinLocx.
    EXPECT_EQ(prefs.piano_pos[1], 6);
    // Without drag modes in the file, the default modes, not none.
    EXPECT_EQ(prefs.staffDragType, 333);
    EXPECT_EQ(prefs.chordDragType, 124);
    EXPECT_EQ(messages(start()), "") << "missing and malformed keys are not out of range";
}

// The click's channel and note at the edges of their ranges: the last
// legal value is kept without a word, the first past it brings back the
// recorder's click (channel 9, note 19200) and names the key at fault.
TEST_F(PrefsFile, ClickChannelAndNoteAtTheEdgesOfTheirRanges)
{
    // A note may be 0 or lie from 256 to 32767; 255 and 32768 are refused. Channels run from 0 to
    // 15.
    const struct {
        int channel, pitch;
        const char *corrected; // null: kept
    } cases[] = {
        {0, 0, nullptr},         {15, 32767, nullptr},      {15, 256, nullptr},
        {16, 19200, "metrochan"}, {-1, 19200, "metrochan"}, {3, 255, "metropitch"},
        {3, 32768, "metropitch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " note " << c.pitch);
        write_file("[Windows]\nversion=7.25\n[Options]\nmetrochan=" + std::to_string(c.channel) +
                   "\nmetropitch=" + std::to_string(c.pitch) + "\n");
        const std::string said = messages(start());
        // Channel and note are corrected as a pair: channel 3 with note 255 becomes 9 and 19200,
        // although 3 alone was legal.
        EXPECT_EQ(prefs.metrochan, c.corrected ? 9 : c.channel);
        EXPECT_EQ(prefs.metropitch, c.corrected ? 19200 : c.pitch);
        if (c.corrected) {
            EXPECT_NE(said.find(std::string("Options ") + c.corrected), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(PrefsFile, HostileValuesAreCorrectedAndReportedOnce)
{
    write_file("[Windows]\nversion=7.25\nframe_pos=-30000 -30000 100 100\n[Colors]\nuser[2]=300 0 -5\n"
               "[Options]\nmetrochan=20\nmetropitch=300\nstaffDragType=7\nchordDragType=5\n"
               "midi_input_device_id=99\nmidi_output_device_id=99\n"
               "[PianoWindowKeys]\nkey[65].h=900\nkey[65].v=900\nkey[66].h=10\nkey[66].v=-1\n");
    std::vector<Report> reports = start();
    // Nine settings are wrong, yet the user gets a single message that lists them, not one for
    // each.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 2);
    const std::string &m = reports[0].message;
    EXPECT_NE(m.find(path_), std::string::npos) << m;
    for (const char *key : {"Colors user[2]", "Options metrochan", "Options staffDragType", "Options chordDragType",
                            "Options midi_input_device_id", "Options midi_output_device_id",
                            "PianoWindowKeys key[65]", "PianoWindowKeys key[66]", "Windows frame_pos"})
        EXPECT_NE(m.find(key), std::string::npos) << key << " in " << m;
    // Colour parts are clamped to the nearest legal value, 300 to 255 and -5 to 0. The drag modes
    // further down go back to their defaults instead.
    EXPECT_EQ(prefs.user_colors[2].red, 255);
    EXPECT_EQ(prefs.user_colors[2].blue, 0);
    EXPECT_EQ(G->customColors[2], 255u);
    EXPECT_EQ(prefs.metrochan, 9);
    // The file's 300 is a legal note, but it is replaced together with the bad channel 20.
    EXPECT_EQ(prefs.metropitch, 19200);
    EXPECT_EQ(prefs.staffDragType, 333);
    EXPECT_EQ(prefs.chordDragType, 124);
    EXPECT_EQ(G->midiInDevice, 0);
    EXPECT_EQ(G->midiOutDevice, -1);
    EXPECT_EQ(prefs.piano_keys['A'].h, 231) << "the key's default point";
    EXPECT_EQ(prefs.piano_keys['B'].h, 0);
}

// The output's number 57 is out of range but does no harm, because the name finds the device
// first. The input's name matches no port, so its number 0 is used.
TEST_F(PrefsFile, MidiDeviceIsFoundByNameBeforeNumber)
{
    std::vector<std::string> outputs = MIDIOutputDeviceNames();
    ASSERT_FALSE(outputs.empty());
    write_file("[Windows]\nversion=7.25\n[Options]\nmidi_output_device_id=57\nmidi_output_device_name=" +
               outputs[0] + "\nmidi_input_device_name=no such port\nmidi_input_device_id=0\n");
    EXPECT_EQ(messages(start()), "") << "a device found by its name is no correction";
    EXPECT_EQ(G->midiOutDevice, 0);
    EXPECT_EQ(G->midiInDevice, 0);
}

TEST_F(PrefsFile, DamagedFileGivesDefaultsAndAMessageAndIsNotOverwritten)
{
    // The file begins with a valid version so that its excessive size is the sole reason for
    // refusing it.
    std::string huge(size_t(SettingsText::MAX_SIZE) + 10, 'x');
    huge.replace(0, 22, "[Windows]\nversion=7.25\n");
    write_file(huge);
    prefs.metrochan = 4;
    std::vector<Report> reports = start();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].message.find("cannot be read"), std::string::npos) << reports[0].message;
    EXPECT_TRUE(same_stored_fields(prefs, default_prefs_record()));
    ReportCapture capture;
    // A file that could not be read is not replaced by defaults: the write reports failure and the
    // user's text stays for repair by hand.
    EXPECT_EQ(write_prefs(), 0);
    EXPECT_EQ(file_text(), huge);

    // Bytes that are no text at all are a file of another version.
    write_file(std::string("\0\xff[\n=\r\n[Windows\nversion=7.25\0", 28));
    // The bytes are passed with a length because the leading zero would otherwise end the string
    // at once. The heading has no closing bracket, so the version line belongs to no Windows
    // section.
    EXPECT_EQ(read_prefs(), 0);
}

// Makes the save fail at a different step in each case, from opening to the final rename, and
// expects the same outcome: 0 returned, a message, and the old text intact.
TEST_F(PrefsFile, FailedWriteLeavesTheOldFileAsItWas)
{
    const std::string old_text = "[Windows]\nversion=7.25\n[Options]\nmetrochan=3\n";
    const struct {
        const char *name;
        FileFaults faults;
    } cases[] = {
        {"read-only", {.open_for_writing = true}},
        {"write", {.failing_write = 1}},
        {"disk full", {.failing_write = 1, .disk_full = true}},
        {"sync", {.sync = true}},
        {"rename", {.rename = true}},
    };
    // Differs from the 3 in the old file, so a write that got through would change the text.
    prefs.metrochan = 8;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(old_text);
        ReportCapture capture;
        file_faults = c.faults;
        EXPECT_EQ(write_prefs(), 0);
        // Cleared before the checks, so that they look at the folder under normal conditions.
        file_faults = FileFaults{};
        EXPECT_EQ(file_text(), old_text);
        EXPECT_TRUE(capture.contains("could not save")) << "the failure is told";
        // Hidden files are counted too, so a leftover temporary file is seen even if its name
        // starts with a dot.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no side file is left";
    }
}

// The reader on its own, over the kinds of line a hand-edited file holds.
TEST(SettingsText, ReadsWhatAHandEditedFileHolds)
{
    // A key with nothing after the equals sign is found and has an empty value, which is not the
    // same as a null result for a key that is absent.
    const struct {
        const char *name, *text, *section, *key;
        const char *value; // null: not found
    } cases[] = {
        {"plain", "[Options]\nmetrochan=5\n", "Options", "metrochan", "5"},
        {"CRLF line ends", "[Options]\r\nmetrochan=5\r\nmetropitch=7\r\n", "Options", "metrochan", "5"},
        {"CRLF after a heading", "[Options]\r\nmetropitch=7\r\n", "options", "METROPITCH", "7"},
        {"CRLF on the last line, no LF", "[Options]\r\nmetrochan=5\r", "Options", "metrochan", "5"},
        {"the first of two equal keys", "[Options]\nmetrochan=5\nmetrochan=6\n", "Options", "metrochan", "5"},
        {"equal keys differing in case", "[Options]\nMetroChan=5\nmetrochan=6\n", "options", "metrochan", "5"},
        {"the same section twice: the first is read", "[Options]\nmetrochan=5\n[Options]\nmetrochan=6\n",
         "Options", "metrochan", "5"},
        {"a comment with ;", "[Options]\n;metrochan=5\n", "Options", ";metrochan", nullptr},
        {"a comment with #", "[Options]\n# metrochan=5\n", "Options", "# metrochan", nullptr},
        {"a comment is no key", "[Options]\n;metrochan=5\nmetrochan=6\n", "Options", "metrochan", "6"},
        {"a key before any heading", "metrochan=5\n[Options]\n", "Options", "metrochan", nullptr},
        {"blanks around name and value", "[ Options ]\n\t metrochan \t=  5 x \t\n", "Options", "metrochan", "5 x"},
        {"an empty value", "[Options]\nmetrochan=\n", "Options", "metrochan", ""},
        {"a line without =", "[Options]\nmetrochan\n", "Options", "metrochan", nullptr},
        {"= in the value", "[Options]\nname=a=b\n", "Options", "name", "a=b"},
        {"a key in another section", "[Colors]\nmetrochan=5\n[Options]\n", "Options", "metrochan", nullptr},
        {"no closing bracket", "[Options\nmetrochan=5\n", "Options", "metrochan", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsText file;
        file.parse(c.text);
        const std::string *value = file.find(c.section, c.key);
        // Stops the test when found and expected disagree, so the comparison below has a real
        // string on both sides.
        ASSERT_EQ(value != nullptr, c.value != nullptr);
        if (value) {
            EXPECT_EQ(*value, c.value);
        }
    }
}

// A value set or removed changes the first of equal keys only and keeps
// every other line; CRLF line ends are written back as LF.
TEST(SettingsText, ChangesTheFirstOfEqualKeysAndKeepsTheRest)
{
    SettingsText file;
    file.parse("; top\r\n[Options]\r\nmetrochan=5\r\n# note\r\nmetrochan=6\r\n\r\n[Colors]\r\nuser[0]=1 2 3\r\n");
    // The name matches in any case, and the line then takes the caller's spelling, MetroChan,
    // while the heading keeps its own.
    file.set("OPTIONS", "MetroChan", "9");
    EXPECT_EQ(*file.find("Options", "metrochan"), "9");
    EXPECT_EQ(file.text(), "; top\n[Options]\nMetroChan=9\n# note\nmetrochan=6\n\n[Colors]\nuser[0]=1 2 3\n");
    file.remove("options", "METROCHAN");
    // Removing the first line does not promote the second: metrochan=6 stays in the text, yet the
    // lookup finds nothing.
    EXPECT_EQ(file.find("Options", "metrochan"), nullptr) << "the second is no key of its own";
    EXPECT_EQ(file.text(), "; top\n[Options]\n# note\nmetrochan=6\n\n[Colors]\nuser[0]=1 2 3\n");
    file.set("Options", "metropitch", "7");
    EXPECT_EQ(file.text(), "; top\n[Options]\n# note\nmetrochan=6\nmetropitch=7\n\n[Colors]\nuser[0]=1 2 3\n")
        << "added after the section's last key, before its blank line";
}
