// Voice on Channel as the piano window then plays: the channel and the
// pitch-bend channels the dialog stored carry the played notes, each note
// with the bend of its own tuning.
#include "midi_capture.h"

#include "documents/header.h"
#include "editing/editing_services.h"
#include "midi/piano_window.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/view_state.h"
#include "shell/playback_settings.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

namespace {

class VoiceChannelPlayback : public MidiOutputTest {
protected:
    void SetUp() override
    {
        MidiOutputTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        header_defaults();
        piece.voice("Viola").note(3);
        selected_voice = 0;
        insertion_point = flashing_node = NIL;
        piano = PianoState{};
    }
    void TearDown() override
    {
        piano = PianoState{};
        // The voice's bend channels and the tuning go with the test: a click
        // or a note of the next one must not bend.
        set_selected_voice(NO_VOICE);
        header_defaults();
        MidiOutputTest::TearDown();
    }
    PieceBuilder piece;
};

} // namespace

TEST_F(VoiceChannelPlayback, NotesGoOutOnTheBendChannelsTheDialogStored)
{
    // C a quarter tone sharp, D 10 cents flat: both need a bend.
    set_tuning_cents(0, 3, 25.0f);
    set_tuning_cents(1, 3, -10.0f);
    DialogDriver d;
    d.type(5, "3").click(8).type(11, "2").click(1);
    voice_channel_dialog();
    ASSERT_EQ(d.pending(), 0u);
    Node info = voice_vinfo(0);
    EXPECT_EQ(xmidichan(info), 2u);
    EXPECT_EQ(xmidisynth(info), 2);
    EXPECT_EQ(xmonochans(info), 2);

    reset_output();
    add_held_note(60, true);
    add_held_note(62, true);
    const std::vector<Bytes> sent = capture.sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0][0], 0xE2);
    EXPECT_EQ(sent[1][0], 0x92);
    EXPECT_EQ(sent[1][1], 60);
    EXPECT_EQ(sent[2][0], 0xE3);
    EXPECT_EQ(sent[3][0], 0x93);
    EXPECT_EQ(sent[3][1], 61); // 10 cents below D bends up from C sharp
    EXPECT_NE(sent[0], (Bytes{0xE2, 0, 64})) << "C is bent";
    EXPECT_NE(Bytes(sent[0].begin() + 1, sent[0].end()), Bytes(sent[2].begin() + 1, sent[2].end()))
        << "each note has its own bend";
}
