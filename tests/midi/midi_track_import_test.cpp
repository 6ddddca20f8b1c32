// Import MIDI of whole tracks (tests/data/midi/make_import_files.py): every
// track of files of five divisions, and a format-0 file with a pickup, is
// imported into a piece of short systems and pages with enough measures;
// every key must arrive at its start with its notated duration, ties
// joined. A piece too short for the track says how much was left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editing/measures.h"
#include "midi_file_fixture.h"
#include "midi/midi_file.h"
#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "support/alert_answers.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/round_trip.h"

namespace {

enum : int16_t { METRONOME = 3, SIMPLE_TRIPLETS = 7, RETAIN_VELOCITIES = 13, TRACK = 25, FIRST_CHANNEL = 26,
                 LAST_CHANNEL = 27 };
constexpr int32_t QUARTER = 16384;
constexpr int OFFERED_BEAT = 5;

struct Meter {
    int beats, unit, measures;
};
struct Case {
    std::string file;
    int track = 0, metronome = -1, triplets = 0, first = 1, last = 16;
    std::vector<Meter> meters;
    std::vector<std::string> notes;    // "key@start+duration", in 48ths of a quarter
    std::vector<std::string> volumes;  // "key@start=volume", a velocity's volume
    int division = 0;
};

// A note as the comparison shows it: times in 48ths of a quarter, which
// holds sixteenths, thirty-seconds and triplets alike; with a volume, the
// volume in place of the duration.
std::string note_text(int key, double start_quarters, double length_quarters, int volume = -1)
{
    char s[64];
    if (volume >= 0)
        std::snprintf(s, sizeof s, "%d@%ld=%d", key, std::lround(start_quarters * 48), volume);
    else
        std::snprintf(s, sizeof s, "%d@%ld+%ld", key, std::lround(start_quarters * 48),
                      std::lround(length_quarters * 48));
    return s;
}

std::vector<Case> read_cases()
{
    std::vector<Case> cases;
    std::ifstream in(midi_data_file("import_cases.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "case") {
            Case c;
            words >> c.file >> c.division >> c.track >> c.metronome >> c.triplets >> c.first >> c.last;
            cases.push_back(c);
        } else if (what == "meter") {
            Meter m{};
            words >> m.beats >> m.unit >> m.measures;
            cases.back().meters.push_back(m);
        } else if (what == "note") {
            int key, velocity;
            double start, length;
            words >> key >> start >> length >> velocity;
            Case &c = cases.back();
            c.notes.push_back(note_text(key, start / c.division, length / c.division));
            c.volumes.push_back(note_text(key, start / c.division, 0, velocity * 200 / 127));
        }
    }
    return cases;
}

Case find_case(const std::string &file, int track)
{
    for (const Case &c : read_cases())
        if (c.file == file && c.track == track)
            return c;
    ADD_FAILURE() << "no case " << file << " " << track;
    return {};
}

// The voice's notes from its start, a tied note and its continuations one
// note, with their durations or their volumes; sorted by start and key.
std::vector<std::string> voice_notes(Node head, bool volumes = false)
{
    struct Sounding {
        int key;
        int32_t start, length;
        int volume;
    };
    std::vector<Sounding> notes;
    std::map<int, size_t> tied;  // key -> the note a tie carries on
    int32_t t = 0;
    for (Node n = head; n; n = next(n)) {
        if (kind(n) != NOTE || xgrace(n))
            continue;
        Node first, last;
        const int32_t d = voice_chord(n, &first, &last);
        std::map<int, size_t> ties_on;
        for (Node m = first;; m = next(m)) {
            if (kind(m) == NOTE && !xrest(m)) {
                const int key = int(xpitch(m) >> 8);
                auto carried = tied.find(key);
                size_t at;
                if (carried != tied.end()) {
                    at = carried->second;
                    notes[at].length += d;
                } else {
                    at = notes.size();
                    notes.push_back({key, t, d, int(xvolume(m))});
                }
                if (xtie(m))
                    ties_on[key] = at;
            }
            if (m == last)
                break;
        }
        tied = ties_on;
        t += d;
        n = last;
    }
    std::vector<std::pair<std::pair<int32_t, int>, std::string>> sorted;
    for (const Sounding &s : notes)
        sorted.push_back({{s.start, s.key}, note_text(s.key, double(s.start) / QUARTER, double(s.length) / QUARTER,
                                                      volumes ? s.volume : -1)});
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> out;
    for (auto &s : sorted)
        out.push_back(s.second);
    return out;
}

class MidiTrackImport : public MidiFileTest {
protected:
    // A piece of the meters given and then extra measures of the last, two
    // measures a system and two systems a page, every measure full of
    // rests; the insertion point on its first rest.
    VoiceBuilder &piece_of(const std::vector<Meter> &meters, int extra)
    {
        built = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = built->voice();
        v.clef(TREBLE_CLEF).key({});
        int measure = 0;
        std::vector<Meter> all = meters;
        all.back().measures += extra;
        for (const Meter &m : all) {
            v.time(m.beats, m.unit);
            MeasureRest rests[16];
            const int count = make_measure_rests(int16_t(m.beats), int16_t(m.unit), rests);
            for (int i = 0; i < m.measures; ++i) {
                if (measure && measure % 4 == 0)
                    v.page();
                else if (measure && measure % 2 == 0)
                    v.system();
                for (int r = 0; r < count; ++r)
                    v.rest(rests[r].lgval).dots(rests[r].dots);
                v.bar();
                ++measure;
            }
        }
        insertion_point = v.notes[0];
        return v;
    }
    // Import MIDI of the case's file and track with its settings.
    int16_t import(const Case &c, const std::function<void(DialogDriver &)> &more = {})
    {
        chosen_midi_path = midi_data_file(c.file);
        DialogDriver driver;
        driver.type(TRACK, std::to_string(c.track));
        // The dialog's buttons, as its item handling gets them; the files'
        // quarter-note click offers the eighth beat.
        driver.then([c] {
            for (int i = 0; c.metronome >= 0 && i < (c.metronome - OFFERED_BEAT + 6) % 6; ++i)
                recimp_dialog_event(nullptr, METRONOME);
            if (c.triplets)
                recimp_dialog_event(nullptr, SIMPLE_TRIPLETS);
        });
        driver.type(FIRST_CHANNEL, std::to_string(c.first)).type(LAST_CHANNEL, std::to_string(c.last));
        if (more)
            more(driver);
        driver.then([] { EXPECT_TRUE(accept_recimp_settings(0, false, true)); });
        const int16_t result = import_midi_file();
        EXPECT_EQ(driver.pending(), 0u);
        return result;
    }
    std::unique_ptr<PieceBuilder> built;
};

} // namespace

// Each track of each file arrives whole: every key at its start with its
// notated duration, across systems, pages and meter changes.
TEST_F(MidiTrackImport, EveryNoteOfEveryTrackArrives)
{
    const std::vector<Case> cases = read_cases();
    ASSERT_GE(cases.size(), 21u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + " track " + std::to_string(c.track) + " metronome " + std::to_string(c.metronome));
        record_settings = RecordSettings{};
        VoiceBuilder &v = piece_of(c.meters, 3);
        ScriptedAlerts alerts;
        EXPECT_NE(import(c), 0);
        EXPECT_EQ(voice_notes(v.head()), c.notes);
        expect_reopens_without_message();
    }
}

// A piece of one measure takes the first measure of the track and says how
// much was left out; the notes entered are the track's first.
TEST_F(MidiTrackImport, APieceTooShortSaysWhatWasLeftOut)
{
    const Case c = find_case("tracks_480.mid", 1);  // the melody
    VoiceBuilder &v = piece_of({{4, 4, 1}}, 0);
    ScriptedAlerts alerts;
    alerts.answer(1);
    EXPECT_NE(import(c), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "The piece has no more room: 15 notes in 30 beats were left out.  Add measures "
                                    "at the end and try again.");
    const std::vector<std::string> first_measure(c.notes.begin(), c.notes.begin() + 6);
    std::vector<std::string> entered = voice_notes(v.head());
    ASSERT_EQ(entered.size(), 7u);
    entered.pop_back();  // the half note tied over the bar line, cut at it
    EXPECT_EQ(entered, first_measure);
}

// The track typed stays when a box is ticked after it, and Retain Key
// Velocities gives each note the volume of its velocity.
TEST_F(MidiTrackImport, TypedTrackStaysAndVelocitiesAreKept)
{
    const Case c = find_case("tracks_480.mid", 2);  // the chords
    VoiceBuilder &v = piece_of(c.meters, 0);
    EXPECT_NE(import(c, [](DialogDriver &d) { d.then([] { recimp_dialog_event(nullptr, RETAIN_VELOCITIES); }); }),
              0);
    EXPECT_EQ(voice_notes(v.head(), true), c.volumes);
}
