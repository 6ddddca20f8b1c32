// Export MIDI, then Import MIDI of that file with the dialog's defaults into
// a piece of empty measures of the same time signature, then Export MIDI
// again: the two files agree byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "editing/measures.h"
#include "midi_file_fixture.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/performance.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"

namespace {

std::vector<uint8_t> exported()
{
    std::remove(chosen_midi_path.c_str());
    export_midi_file();
    std::ifstream in(chosen_midi_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The voice's notes with the playback data the program gives new notes.
void perform(VoiceBuilder &v)
{
    set_default_performance(v.notes.front(), v.notes.back(), 1, 1, PERF_NOTATED, 0);
}

class MidiRoundTrip : public MidiFileTest {
protected:
    void SetUp() override
    {
        MidiFileTest::SetUp();
        chosen_midi_path = testing::TempDir() + "round-trip-" + std::to_string(getpid()) + ".mid";
    }
    void TearDown() override
    {
        all_notes_off(NOTES_OFF_FILE);
        std::remove(chosen_midi_path.c_str());
        MidiFileTest::TearDown();
    }
};

} // namespace

// One voice of plain and dotted values, rests and a chord, no tempo mark,
// every volume the template's, in a simple and a compound time, and a
// piece that starts with a rest.
TEST_F(MidiRoundTrip, ExportImportExportGivesTheSameFile)
{
    struct Case {
        int beats, beat;
        std::function<void(VoiceBuilder &)> music;
    };
    const Case cases[] = {
        {4, 4, [](VoiceBuilder &v) {
             v.note(3, 35).note(3, 36).dots(1).note(4, 37).rest(3).bar();
             v.note(2, 35).chord(2, 37).chord(2, 39).note(3, 38).rest(4).note(4, 40).bar();
             v.note(1, 42).bar();
         }},
        // Begun off the beat, after an eighth rest.
        {4, 4, [](VoiceBuilder &v) {
             v.rest(4).note(4, 37).note(3, 38).note(2, 40).bar();
             v.note(1, 35).bar();
         }},
        {6, 8, [](VoiceBuilder &v) {
             v.note(3, 39).dots(1).note(4, 38).note(4, 37).note(4, 36).bar();
             v.note(4, 35).rest(4).note(4, 37).chord(4, 40).note(3, 39).dots(1).bar();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.beats) + "/" + std::to_string(c.beat));
        PieceBuilder built;
        VoiceBuilder &v = built.voice();
        v.clef(TREBLE_CLEF).key({}).time(c.beats, c.beat);
        c.music(v);
        perform(v);
        // Without Retain Key Velocities the notes take the template's volume.
        set_xvolume(template_note, xvolume(v.notes[0]));
        const std::vector<uint8_t> first = exported();
        ASSERT_GT(first.size(), 22u);

        // A new piece of the same time signature: measures of the rests
        // New Piece fills them with.
        PieceBuilder target;
        VoiceBuilder &w = target.voice();
        w.clef(TREBLE_CLEF).key({}).time(c.beats, c.beat);
        MeasureRest rests[16];
        const int count = make_measure_rests(int16_t(c.beats), int16_t(c.beat), rests);
        ASSERT_GT(count, 0);
        for (int m = 0; m < 5; ++m) {
            for (int r = 0; r < count; ++r)
                w.rest(rests[r].lgval).dots(rests[r].dots);
            w.bar();
        }
        perform(w);
        insertion_point = w.notes[0];
        record_settings = RecordSettings{};
        DialogDriver driver;
        driver.then([] { EXPECT_TRUE(accept_recimp_settings(0, false, true)); });
        EXPECT_NE(import_midi_file(), 0);
        EXPECT_EQ(driver.pending(), 0u);

        EXPECT_EQ(exported(), first);
    }
}
