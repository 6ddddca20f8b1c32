// The Record dialog under the offscreen platform: its item rules, the note
// pictures of the beat, the boxes that cannot be switched on, and the
// metronome's click reaching the output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "documents/header.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/recording.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "shell/prefs.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/quickdra.h"

#include "midi_capture.h"

namespace {

enum : int16_t { METRONOME = 3, DIVISION = 4, SIMPLE = 7, MIXED = 8, SILENT = 9, EXACT = 14, PLAY_ALONG = 24 };
enum : int16_t { BEAT_PICTURE = 18, DIVISION_PICTURE = 19, SIMPLE_PICTURE = 20, MIXED_PICTURE = 21 };

class RecordDialog : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        param_table_init(ParamTableInputs{});
        record_settings = RecordSettings{};
        v = &piece.voice();
        v->time(4, 4).note(1, 35).bar();
        insertion_point = v->notes[0];
        ASSERT_TRUE(start_recording(false, 0));
        open_recimp_dialog(false);
        ASSERT_NE(recimp_dialog(), nullptr);
    }
    void TearDown() override
    {
        close_recimp_dialog();
        free_recording();
        record_settings = RecordSettings{};
        insertion_point = NIL;
        MidiOutputTest::TearDown();
    }
    // Dark pixels in an item's picture.
    static int ink(int16_t item)
    {
        Rect r;
        get_item_rect(recimp_dialog(), item, &r);
        const QImage &picture = *recimp_dialog()->image;
        int dark = 0;
        for (int y = std::max<int>(0, r.top - 30); y < r.bottom; ++y)
            for (int x = r.left; x < r.right && x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        return dark;
    }
    static bool enabled(int16_t item) { return DialogDriver::item(item)->isEnabled(); }
    PieceBuilder piece;
    VoiceBuilder *v = nullptr;
};

} // namespace

// The first opening gives the defaults: a quarter beat, eighth division,
// the rest rule on, the click note checked.
TEST_F(RecordDialog, FirstOpeningGivesTheDefaults)
{
    const RecordSettings &s = record_settings;
    EXPECT_EQ(s.metronome, 4);
    EXPECT_EQ(s.beat_unit, 3);
    EXPECT_EQ(s.smallest_division, 4);
    EXPECT_EQ(s.beat_interval, 1000);
    EXPECT_EQ(s.three_keys_rest, 1);
    EXPECT_EQ(s.last_channel, 15);
    EXPECT_EQ(s.highest_key, 127);
    EXPECT_TRUE(prefs.metrochan <= 15);
    EXPECT_FALSE(enabled(EXACT)) << "Retain Exact Durations cannot be switched on";
    EXPECT_FALSE(enabled(PLAY_ALONG)) << "nor Play Along";
    QString dir = qEnvironmentVariable("VORN_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    EXPECT_TRUE(recimp_dialog()->image->save(dir + "/record-dialog.png"));
}

// Both forms of the dialog show every text whole, the import's long check
// box labels too.
TEST_F(RecordDialog, EveryTextFitsItsBox)
{
    EXPECT_THAT(DialogDriver::clipped_texts(), ::testing::IsEmpty()) << "Record";
    close_recimp_dialog();
    open_recimp_dialog(true);
    ASSERT_NE(recimp_dialog(), nullptr);
    EXPECT_THAT(DialogDriver::clipped_texts(), ::testing::IsEmpty()) << "Import MIDI";
}

// The beat pictures: a quarter beat shows the triplet pictures; the dotted
// quarter (setting 3) blanks them. The Metronome button steps through the
// settings and the division follows it, only before anything is recorded.
TEST_F(RecordDialog, MetronomeSettingsAndTheirPictures)
{
    RecordSettings &s = record_settings;
    EXPECT_GT(ink(BEAT_PICTURE), 0);
    EXPECT_GT(ink(SIMPLE_PICTURE), 0);
    EXPECT_GT(ink(MIXED_PICTURE), 0);
    recimp_dialog_event(nullptr, SIMPLE);
    EXPECT_EQ(s.simple_triplets, 1);
    for (int16_t expected : {5, 0, 1, 2, 3}) {
        recimp_dialog_event(nullptr, METRONOME);
        EXPECT_EQ(s.metronome, expected);
    }
    EXPECT_EQ(s.beat_unit, 3);
    EXPECT_EQ(s.dotted, 1);
    EXPECT_EQ(s.smallest_division, 4) << "a dotted beat divides in its thirds";
    EXPECT_EQ(s.simple_triplets, 0) << "and has no triplets";
    recimp_dialog_event(nullptr, MIXED);
    EXPECT_EQ(s.mixed_triplets, 0);
    EXPECT_GT(ink(BEAT_PICTURE), 0);
    EXPECT_EQ(ink(SIMPLE_PICTURE), 0);
    EXPECT_EQ(ink(MIXED_PICTURE), 0);
    EXPECT_FALSE(enabled(EXACT));

    recording.recorded = true;
    recimp_dialog_event(nullptr, METRONOME);
    recimp_dialog_event(nullptr, DIVISION);
    EXPECT_EQ(s.metronome, 3) << "fixed once a note is recorded";
    EXPECT_EQ(s.smallest_division, 4);
}

// Each beat the indicator turns on and the click sounds: a note-on of the
// click pitch with volume 96 on the click channel, and its note-off; Silent
// keeps it quiet. An unknown item is a logic error.
TEST_F(RecordDialog, TheClickReachesTheOutput)
{
    prefs.metrochan = 9;
    prefs.metropitch = 19200;
    reset_output();
    metronome_indicator(true);
    metronome_indicator(false);
    std::vector<Bytes> sent = capture.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0x99, 75, uint8_t(volume_to_velocity(96))}));
    EXPECT_EQ(sent[1][1], 75);
    reset_output();
    recimp_dialog_event(nullptr, SILENT);
    metronome_indicator(true);
    metronome_indicator(false);
    EXPECT_TRUE(capture.sent().empty());
    recimp_dialog_event(nullptr, 99);
    EXPECT_TRUE(reports.contains("Unexpected item returned from record dialog 99"));
}
