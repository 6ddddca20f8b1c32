// Transposing notes by half steps: octaves keep the spelling, other
// amounts are spelled as played keys, and a note whose staff step or MIDI
// key would leave the range stays as it was. The Transpose command
// remembers its amount and is one step of Undo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../model/undo_fixture.h"
#include "note_edit_support.h"
#include "documents/header.h"
#include "editing/layout_drags.h"
#include "editing/spelling.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"

namespace {

class Transpose : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        std::memset(key_spelling, 0, sizeof key_spelling);
    }
    void TearDown() override
    {
        set_transpose_amount(12);
        std::memset(key_spelling, 0, sizeof key_spelling);
        header_defaults();
        UndoTest::TearDown();
    }
};

uint16_t word(int semitone) { return uint16_t(semitone * 256); }

} // namespace

TEST_F(Transpose, NotesMoveWithinTheStaffAndTheKeyboard)
{
    struct Case {
        const char *what;
        int amount, step, acc, semitone; // the note before
        int preferred_class, preferred;
        bool applied;
        int new_step, new_acc, new_semitone;
    };
    const Case cases[] = {
        {"an octave down keeps the accidental", -12, 40, SHARP, 70, 0, 0, true, 33, SHARP, 58},
        {"two octaves up", 24, 35, NATURAL, 60, 0, 0, true, 49, NATURAL, 84},
        {"an octave up from step 70 leaves the staff", 12, 70, NATURAL, 120, 0, 0, false, 0, 0, 0},
        {"a half step is spelled as a played key", 1, 35, NATURAL, 60, 1, 0, true, 35, SHARP, 61},
        {"with the preferred flat spelling", 1, 35, NATURAL, 60, 1, 1, true, 36, FLAT, 61},
        {"a fifth down", -7, 39, NATURAL, 67, 0, 0, true, 35, NATURAL, 60},
        // A note that sounds higher than it is written (its pitch word is
        // its own) must not be raised past the last MIDI key...
        {"an octave past key 127", 12, 63, NATURAL, 120, 0, 0, false, 0, 0, 0},
        {"a half step past key 127", 5, 72, NATURAL, 124, 0, 0, false, 0, 0, 0},
        // ... nor lowered below key 0.
        {"an octave below key 0", -12, 14, NATURAL, 5, 0, 0, false, 0, 0, 0},
        // The last step and key that stay, and the first that do not.
        {"an octave up to key 127", 12, 60, NATURAL, 115, 0, 0, true, 67, NATURAL, 127},
        {"an octave up to key 128", 12, 60, NATURAL, 116, 0, 0, false, 0, 0, 0},
        {"an octave up to step 72", 12, 65, NATURAL, 110, 0, 0, true, 72, NATURAL, 122},
        {"an octave up to step 73", 12, 66, NATURAL, 112, 0, 0, false, 0, 0, 0},
        {"an octave down to step 0 and key 0", -12, 7, NATURAL, 12, 0, 0, true, 0, NATURAL, 0},
        {"an octave down to step -1", -12, 6, NATURAL, 11, 0, 0, false, 0, 0, 0},
        {"an octave down to key -1", -12, 14, NATURAL, 11, 0, 0, false, 0, 0, 0},
        {"a half step down to key 0", -1, 0, SHARP, 1, 0, 0, true, 0, NATURAL, 0},
        {"a half step down to key -1", -1, 0, NATURAL, 0, 0, 0, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::memset(key_spelling, 0, sizeof key_spelling);
        key_spelling[c.preferred_class] = int16_t(c.preferred);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).note(3, c.step).with([&](Node n) {
            set_xacc(n, uint32_t(c.acc));
            set_xpitch(n, word(c.semitone));
        });
        v.bar();
        Node n = v.notes[0];
        set_transpose_amount(int16_t(c.amount));
        EXPECT_EQ(transpose_note(n), c.applied ? 1 : 0) << c.what;
        EXPECT_EQ(int(xmod7(n)), c.applied ? c.new_step : c.step) << c.what;
        EXPECT_EQ(int(xacc(n)), c.applied ? c.new_acc : c.acc) << c.what;
        EXPECT_EQ(xpitch(n), word(c.applied ? c.new_semitone : c.semitone)) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(Transpose, RestsStayAndTheAccidentalIsShownAgainWhereNeeded)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).rest(3).note(3, 35).with([](Node n) {
        set_xacc(n, NATURAL);
        set_xpitch(n, word(60));
    });
    v.bar();
    Node rest = v.notes[0], note = v.notes[1];
    const auto before = image(v.head());
    set_transpose_amount(1);
    EXPECT_EQ(transpose_note(rest), 0);
    EXPECT_EQ(image(v.head()), before);
    EXPECT_EQ(transpose_note(note), 1);
    EXPECT_EQ(xacc(note), uint32_t(SHARP));
    EXPECT_EQ(xaccplot(note), 1u) << "a sharp outside the key is shown";
}

// The command asks the amount (12 the first time, then the last one),
// transposes the selection, and Undo takes it back in one step.
TEST_F(Transpose, TheCommandRemembersItsAmountAndUndoesInOneStep)
{
    ASSERT_TRUE(start_frame_without_views());
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).with([](Node n) {
        set_xacc(n, NATURAL);
        set_xpitch(n, word(60));
    });
    v.bar();
    Node n = v.notes[0];
    insertion_point = n;
    const auto before = image(v.head());
    std::string offered;
    {
        DialogDriver driver;
        driver.then([&] { offered = DialogDriver::text(NUMBER_FIELD); }).type(NUMBER_FIELD, "-12").click(NUMBER_OK);
        start_undo_group(0);
        transpose_selection();
    }
    EXPECT_EQ(offered, "12");
    EXPECT_EQ(xmod7(n), 28u);
    EXPECT_EQ(xpitch(n), word(48));
    {
        DialogDriver driver;
        driver.then([&] { offered = DialogDriver::text(NUMBER_FIELD); }).click(NUMBER_CANCEL);
        transpose_selection();
    }
    EXPECT_EQ(offered, "-12");
    EXPECT_EQ(xmod7(n), 28u) << "Cancel changes nothing";
    menu_undo_redo(1);
    EXPECT_EQ(image(v.head()), before);
}
