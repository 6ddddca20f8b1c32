// Recording and Import MIDI: synthetic streams of timed messages (no
// device) go through the capture and the transcription; the chords handed
// on for entry are compared with what a musician would write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../editing/note_edit_support.h"
#include "documents/header.h"
#include "editing/played_keys.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "midi/recording.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/alert_answers.h"
#include "support/piece_builder.h"
#include "toolbox/globals.h"

namespace {

// One chord handed on for entry: keys, then the template's value as
// "3" (quarter), "4/3" (a triplet eighth), "3." (dotted), "~" (tied on).
struct Entry {
    std::vector<int16_t> keys;
    std::string value;
    bool operator==(const Entry &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Entry &e)
{
    out << "{";
    for (int16_t k : e.keys)
        out << k << " ";
    return out << e.value << "}";
}

std::vector<Entry> entries;
Node capture_chord(PlayedKey *records, int16_t count, int16_t, int16_t)
{
    Entry e;
    for (int i = 0; i < count; ++i)
        e.keys.push_back(records[i].key);
    e.value = std::to_string(xlgval(template_note));
    if (xdots(template_note))
        e.value += ".";
    if (xtupl(template_note) != 1)
        e.value += "/" + std::to_string(xtupl(template_note));
    if (xtie(template_note))
        e.value += "~";
    entries.push_back(e);
    return template_note;
}

Entry chord(std::vector<int16_t> keys, const char *value) { return {std::move(keys), value}; }

struct Event {
    uint32_t time;
    uint8_t status, key, velocity;
};
Event on(uint32_t t, uint8_t key) { return {t, 0x90, key, 100}; }
Event off(uint32_t t, uint8_t key) { return {t, 0x80, key, 0}; }

class RecordedStream : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        default_record_settings(&record_settings);
        entries.clear();
        enter_played_chord = capture_chord;
        piano = PianoState{};
        // A measure of 4/4 with room for the whole recording at its start.
        v = &piece.voice();
        v->time(4, 4).note(1, 35).bar();
        insertion_point = v->notes[0];
        set_xvolume(template_note, 64);
    }
    void TearDown() override
    {
        free_recording();
        enter_played_chord = add_played_notes;
        recording_running = 0;
        record_settings = RecordSettings{};
        UndoTest::TearDown();
    }
    // The stream as the import loop feeds it: beats every interval before
    // each event, the list closed at the next beat.
    void capture(const std::vector<Event> &events, int32_t interval = 1000)
    {
        ASSERT_TRUE(start_recording(true, 0));
        recording.interval = interval;
        uint32_t next_beat = uint32_t(interval);
        for (const Event &e : events) {
            while (next_beat < e.time) {
                add_metronome_beat(next_beat, true);
                next_beat += uint32_t(interval);
            }
            MIDIPacket &p = G->midiInPacket;
            p = MIDIPacket{};
            p.tStamp = e.time;
            p.len = 2;
            p.data[0] = e.status;
            p.data[1] = e.key;
            p.data[2] = e.velocity;
            process_midi_input(true, true);
        }
        finish_recording(next_beat, true);
    }
    std::vector<Entry> transcribe(const std::vector<Event> &events, int32_t interval = 1000)
    {
        capture(events, interval);
        transcribe_recording();
        return entries;
    }
    PieceBuilder piece;
    VoiceBuilder *v = nullptr;
};

} // namespace

// One beat's notes against the templates the settings allow.
TEST_F(RecordedStream, BeatsFitTheirTemplates)
{
    struct Case {
        const char *what;
        int16_t metronome, division_offset, simple, mixed;
        int32_t interval;
        std::vector<Event> events;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"one note: template 0", 4, 1, 0, 0, 1000, {on(0, 60), off(980, 60)}, {chord({60}, "3")}},
        {"two halves of a quarter beat: template 1", 4, 1, 0, 0, 1000,
         {on(0, 60), off(480, 60), on(500, 62), off(980, 62)}, {chord({60}, "4"), chord({62}, "4")}},
        {"three notes, templates 0 and 1: the second goes, the third takes the half beat", 4, 1, 0, 0, 1000,
         {on(0, 60), off(300, 60), on(330, 62), off(600, 62), on(660, 64), off(990, 64)},
         {chord({60}, "4"), chord({64}, "4")}},
        {"four sixteenths with sixteenth division", 4, 2, 0, 0, 1000,
         {on(0, 60), on(250, 62), on(500, 64), on(750, 65)},
         {chord({60}, "5"), chord({62}, "5"), chord({64}, "5"), chord({65}, "5")}},
        {"simple triplet", 4, 1, 1, 0, 1000, {on(0, 60), on(333, 62), on(667, 64)},
         {chord({60}, "4/3"), chord({62}, "4/3"), chord({64}, "4/3")}},
        {"mixed triplet, long-short", 4, 1, 0, 1, 1000, {on(0, 60), on(667, 62)},
         {chord({60}, "3/3"), chord({62}, "4/3")}},
        {"dotted beat, one note: template 8", 3, 1, 0, 0, 1500, {on(0, 60), off(1400, 60)}, {chord({60}, "3.")}},
        {"dotted beat, three eighths: template 9", 3, 1, 0, 0, 1500, {on(0, 60), on(500, 62), on(1000, 64)},
         {chord({60}, "4"), chord({62}, "4"), chord({64}, "4")}},
        {"dotted beat, quarter and eighth: template 11", 3, 1, 0, 0, 1500, {on(0, 60), on(1000, 62)},
         {chord({60}, "3"), chord({62}, "4")}},
        {"dotted beat, eighth and quarter: template 10", 3, 1, 0, 0, 1500, {on(0, 60), on(500, 62)},
         {chord({60}, "4"), chord({62}, "3")}},
    };
    for (const Case &c : cases) {
        default_record_settings(&record_settings);
        RecordSettings &s = record_settings;
        s.metronome = c.metronome;
        metronome_setting_values(s.metronome, &s.beat_unit, &s.dotted);
        s.division_offset = c.division_offset;
        s.smallest_division = int16_t(s.beat_unit + (s.dotted ? 1 : c.division_offset));
        s.simple_triplets = c.simple;
        s.mixed_triplets = c.mixed;
        entries.clear();
        EXPECT_EQ(transcribe(c.events, c.interval), c.expected) << c.what;
        free_recording();
    }
}

// Chords: three adjacent keys are a rest with the option on, spread keys
// stay a chord; a tenth key stops the entry after the chords before it.
TEST_F(RecordedStream, ChordsRestsAndTheKeyLimit)
{
    EXPECT_EQ(transcribe({on(0, 60), on(5, 61), on(10, 62), on(1000, 60), on(1005, 62), on(1010, 64)}),
              (std::vector<Entry>{chord({RNOTE_REST}, "3"), chord({60, 62, 64}, "3")}));
    free_recording();
    entries.clear();
    record_settings.three_keys_rest = 0;
    EXPECT_EQ(transcribe({on(0, 60), on(5, 61), on(10, 62)}), (std::vector<Entry>{chord({60, 61, 62}, "3")}));
    free_recording();
    entries.clear();
    std::vector<Event> ten = {on(0, 50)};
    for (uint8_t k = 0; k < 10; ++k)
        ten.push_back(on(1000 + k, uint8_t(60 + 2 * k)));
    ten.push_back(on(2000, 55));
    EXPECT_EQ(transcribe(ten), (std::vector<Entry>{chord({50}, "3")}));
}

// Keys struck within the tolerance of the chord's first key join its
// chord; one tick more starts the next. Before the first beat the
// tolerance is 50 ticks; from a beat on, p556's 33 % of the shortest
// division: a quarter beat of 1000 split in eighths, 500 x 33 / 100 = 165.
// Two chords in one beat fill its two eighths.
TEST_F(RecordedStream, KeysJoinAChordUpToTheTolerance)
{
    const struct {
        const char *what;
        std::vector<Event> events;
        std::vector<Entry> expected;
    } cases[] = {
        {"50 before the first beat: one chord", {on(0, 60), on(50, 64), off(980, 60), off(980, 64)},
         {chord({60, 64}, "3")}},
        {"51 before the first beat: two", {on(0, 60), on(51, 64), off(980, 60), off(980, 64)},
         {chord({60}, "4"), chord({64}, "4")}},
        {"165 after a beat: one chord", {on(0, 55), off(990, 55), on(1000, 60), on(1165, 64)},
         {chord({55}, "3"), chord({60, 64}, "3")}},
        {"166 after a beat: two", {on(0, 55), off(990, 55), on(1000, 60), on(1166, 64)},
         {chord({55}, "3"), chord({60}, "4"), chord({64}, "4")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        entries.clear();
        EXPECT_EQ(transcribe(c.events), c.expected);
        free_recording();
    }
}

// A note held over beat lines: one longer note where the measure has room,
// tied notes where it has not; a silence of a beat or more is a rest.
TEST_F(RecordedStream, HeldNotesAndSilences)
{
    // Two quarters left in the measure.
    insertion_point = NIL;
    PieceBuilder other;
    VoiceBuilder &w = other.voice();
    w.time(4, 4).note(2, 35).note(3, 35).note(3, 35).bar();
    insertion_point = w.notes[1];
    EXPECT_EQ(transcribe({on(0, 60), off(1990, 60)}), (std::vector<Entry>{chord({60}, "2")}))
        << "a half note without a tie";
    free_recording();
    entries.clear();
    EXPECT_EQ(transcribe({on(0, 60), off(2990, 60)}), (std::vector<Entry>{chord({60}, "2~"), chord({60}, "3")}))
        << "three beats with two left: a half tied to a quarter";
    free_recording();
    entries.clear();
    insertion_point = v->notes[0];
    EXPECT_EQ(transcribe({on(0, 60), off(2990, 60)}), (std::vector<Entry>{chord({60}, "2.")}))
        << "three beats with four left: a dotted half";
    free_recording();
    entries.clear();
    EXPECT_EQ(transcribe({on(0, 60), off(900, 60), on(2000, 62), off(2900, 62)}),
              (std::vector<Entry>{chord({60}, "3"), chord({RNOTE_REST}, "3"), chord({62}, "3")}));
}

// Beats: foot-switch beats less than 80 ms apart are one; two at the same
// moment make no beat of no length; any of the controllers 64..95 pressed
// down (value 127) is the switch. Start Metronome on First Note waits for
// the first note and puts it on beat 1.
TEST_F(RecordedStream, BeatsFromTheFootSwitchAndTheFirstNote)
{
    struct Press {
        uint32_t t;
        uint8_t controller = 64, value = 127;
    };
    const struct {
        const char *name;
        std::vector<Press> presses;
        std::vector<uint32_t> beats;
    } cases[] = {
        {"50 ms apart and at the same moment", {{1000}, {1050}, {1050}, {2000}, {2000}}, {1000, 2000}},
        {"79 ms apart is the same beat, 80 a new one", {{1000}, {1079}, {1080}}, {1000, 1080}},
        {"controllers 63 and 96 and a value of 126 are no switch",
         {{1000, 63}, {2000, 95}, {3000, 96}, {4000, 64, 126}},
         {2000}},
    };
    record_settings.foot_switch = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_recording(true, 0));
        for (const Press &press : c.presses) {
            MIDIPacket &p = G->midiInPacket;
            p = MIDIPacket{};
            p.tStamp = press.t;
            p.len = 3;
            p.data[0] = 0xB0;
            p.data[1] = press.controller;
            p.data[2] = press.value;
            process_midi_input(true, true);
        }
        EXPECT_EQ(std::vector<uint32_t>(recording.beat + 1, recording.beat + 1 + recording.count), c.beats);
        free_recording();
    }
    ASSERT_TRUE(start_recording(true, 0));
    add_metronome_beat(1000, true);
    add_metronome_beat(2000, true);
    add_metronome_beat(2000, true);
    EXPECT_EQ(recording.count, 2) << "a beat at the time of the last is the same beat";
    free_recording();

    record_settings.foot_switch = 0;
    record_settings.start_on_first_note = 1;
    ASSERT_TRUE(start_recording(false, 0));
    recording.interval = 1000;
    metronome_wakeup(400, 0);
    EXPECT_EQ(recording.count, 0) << "no beats before the first note";
    MIDIPacket &p = G->midiInPacket;
    p = MIDIPacket{};
    p.tStamp = 5000;
    p.len = 3;
    p.data[0] = 0x90;
    p.data[1] = 67;
    p.data[2] = 90;
    process_midi_input(true, false);
    EXPECT_EQ(recording.beat[0], 4000u);
    recording_running = 1;
    for (uint32_t t = 5000; t <= 7000; t += 1000)
        metronome_wakeup(t, 0);
    recording_running = 0;
    EXPECT_EQ(recording.beat[1], 5000u) << "the first note is on beat 1";
    finish_recording(7000, false);
    transcribe_recording();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].keys, std::vector<int16_t>{67}) << "no rest before it";
}

// The beat limit, and a confused analysis given up with Cancel: nothing is
// entered and every node goes back to the pool.
TEST_F(RecordedStream, FailuresEnterNothing)
{
    ASSERT_TRUE(start_recording(false, 0));
    recording.recorded = true;
    recording.count = 9998;
    record_settings.silent = 1;
    metronome_indicator(true);
    EXPECT_TRUE(reports.contains("Too many metronome beats in recording!"));
    EXPECT_TRUE(recording.cancelled);
    metronome_indicator(false);
    free_recording();

    const int32_t in_use = nodes_in_use();
    capture({on(0, 60), on(1000, 62), on(2000, 64), on(3000, 65), on(4000, 67)});
    recording.beat[1] = 2500;  // the third note now lies before the beat ahead of its own
    {
        ScriptedAlerts alerts;
        alerts.answer(2);
        EXPECT_EQ(transcribe_recording(), 0);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_NE(alerts.shown[0].text.find("Confusion in the rhythmic analysis!"), std::string::npos);
    }
    EXPECT_TRUE(entries.empty());
    free_recording();
    EXPECT_EQ(nodes_in_use(), in_use);
}

// The notes really entered: one Undo takes the whole recording back, and
// the sustain pedal kept with the velocities becomes pedal marks at the
// notes it was pressed and let go during.
TEST_F(RecordedStream, EnteredNotesUndoInOneStepWithTheirPedalMarks)
{
    enter_played_chord = add_played_notes;
    PieceBuilder real;
    VoiceBuilder &w = real.voice();
    w.time(4, 4).note(3, 35).note(3, 35).note(3, 35).note(3, 35).bar();
    insertion_point = w.notes[0];
    const auto before = image(w.head());
    recording_running = 1;
    record_settings.retain_velocities = 1;
    capture({on(0, 60), {500, 0xB0, 64, 127}, on(1000, 62), on(2000, 64), {2500, 0xB0, 64, 0}, on(3000, 65),
             off(3900, 65)});
    EXPECT_EQ(transcribe_recording(), 1);
    EXPECT_EQ(rhythm(w.head()).substr(0, 11), "n3 n3 n3 n3");
    std::vector<std::pair<int, int>> marks;  // (note index, kind)
    int index = 0;
    for (Node n = w.head(); n; n = next(n)) {
        if (raw_kind(n) == NOTE)
            ++index;
        if (raw_kind(n) == TPARAM)
            for (Node m = n; m; m = next(m))
                if (raw_kind(m) == NOTE) {
                    marks.push_back({index, pedal_mark_kind(m, n)});
                    break;
                }
    }
    EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{0, 606}, {2, 607}}));
    menu_undo_redo(1);
    EXPECT_EQ(image(w.head()), before);
}

// Rests of an import that run to the end of the measure, a row per beat
// they start on, in 4/4 and 2/2 counted in quarters (and in eighths from
// the half beat). The transcription's table decides them: a run of whole
// beats that exactly fills the beats left is one rest, dotted for three
// (from beat 2, a dotted half; from beat 3 1/2 in eighths, a dotted
// quarter), so those stand as the table gives them.
TEST_F(RecordedStream, RestsToTheEndOfTheMeasureByTheBeatTheyStartOn)
{
    struct Row {
        int bpm, beat, metronome;
        int32_t interval;
        int start;          // in the beat unit, from 0
        const char *rest;   // the rest entered
    };
    const Row rows[] = {
        {4, 4, 4, 1000, 0, "1"}, {4, 4, 4, 1000, 1, "2."}, {4, 4, 4, 1000, 2, "2"}, {4, 4, 4, 1000, 3, "3"},
        {2, 2, 4, 1000, 0, "1"}, {2, 2, 4, 1000, 1, "2."}, {2, 2, 4, 1000, 2, "2"}, {2, 2, 4, 1000, 3, "3"},
        {4, 4, 5, 500, 5, "3."}, {2, 2, 5, 500, 5, "3."}, {4, 4, 5, 500, 6, "3"},
    };
    for (const Row &r : rows) {
        const std::string what = std::to_string(r.bpm) + "/" + std::to_string(r.beat) + " from unit " +
                                 std::to_string(r.start) + " of metronome " + std::to_string(r.metronome);
        default_record_settings(&record_settings);
        record_settings.metronome = r.metronome;
        metronome_setting_values(r.metronome, &record_settings.beat_unit, &record_settings.dotted);
        record_settings.smallest_division = int16_t(record_settings.beat_unit + 1);
        // A measure of notes of the beat unit; the rests start at one.
        PieceBuilder other;
        VoiceBuilder &w = other.voice();
        w.time(r.bpm, r.beat);
        const int units = r.metronome == 5 ? 8 : 4;
        for (int i = 0; i < units; ++i)
            w.note(record_settings.beat_unit, 35);
        w.bar();
        insertion_point = w.notes[size_t(r.start)];
        entries.clear();
        const uint32_t end = uint32_t((units - r.start) * r.interval);
        EXPECT_EQ(transcribe({on(end, 60), off(end + uint32_t(r.interval) - 10, 60)}, r.interval),
                  (std::vector<Entry>{chord({RNOTE_REST}, r.rest),
                                      chord({60}, std::to_string(record_settings.beat_unit).c_str())}))
            << what;
        free_recording();
    }
    insertion_point = v->notes[0];
}
