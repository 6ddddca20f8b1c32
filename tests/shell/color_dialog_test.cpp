// The Color dialog driven by item number: a colour click applies it and
// closes, OK closes without a change, colour 0 removes the COLOR node, the
// same colour twice leaves the piece unchanged, Shift-click customizes any
// colour but the first; annotation colours reach the templates and the
// selection. And the colour a note is drawn in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPoint>

#include <string>
#include <vector>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/color_dialog.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/event_input.h"
#include "toolbox/events.h"
#include "toolbox/picker.h"

namespace {

// Runs the real Color dialog from a script and reads the outcome from the note tree, the undo data
// and the preferences. Clicks are queued in a DialogDriver before color_dialog is called, because
// that call returns only once the dialog has closed; checks on the open dialog therefore run as
// queued steps. Item FIRST_COLOR + n stands for colour n, so item 8 is colour 3. The fixture
// offers a voice with two notes, the insertion point on the second, and puts back the global state
// that the dialog and the tests change.
enum : int16_t { OK = 1, FIRST_COLOR = 5 };

// Filled by choose_red and read from inside the queued steps. SetUp empties it, so its size counts
// the chooser calls of the running test alone.
std::vector<std::string> chooser_titles;

// Takes the place of the colour chooser through color_dialog_runner, so no second window waits for
// an answer. It notes the prompt, ignores the colour it is offered and always accepts the same
// red.
bool choose_red(const char *prompt, const RGBColor &, uint32_t *, RGBColor *chosen)
{
    chooser_titles.push_back(prompt);
    *chosen = RGBColor{200, 10, 20};
    return true;
}

class ColorDialogTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        // Tests write to prefs directly or through the dialog, so TearDown needs this copy to keep
        // custom colours and flags from reaching the next test.
        saved_prefs = prefs;
        saved_runner = color_dialog_runner;
        color_dialog_runner = choose_red;
        chooser_titles.clear();
        VoiceBuilder &v = piece.voice("Flute");
        v.node(TPARAM).node(PDATA).note(3).note(3);
        voice = &v;
        // The builder put TPARAM and PDATA before the first note, so two steps back from that note
        // reach the TPARAM.
        tparam = back(back(v.notes[0]));
        insertion_point = v.notes[1];
        MODE = 0;
        OrlanDirty = 0;
        start_undo_group(1);
    }
    void TearDown() override
    {
        prefs = saved_prefs;
        color_dialog_runner = saved_runner;
        // These globals name nodes of this test's piece and must not outlast it.
        insertion_point = NIL;
        current_anno = previous_anno = NIL;
        OrlanDirty = 0;
        MODE = 0;
        PoolTest::TearDown();
    }
    Node color_of(Node note) { return findfirst(COLOR, note, 0); }
    // One run of the dialog for notes with a click on the item.
    void run_notes(int16_t item)
    {
        DialogDriver driver;
        driver.click(item);
        // The argument picks the target: 1 colours notes, 0 colours annotations as in the
        // annotation test.
        color_dialog(1);
        // An empty queue proves the click was really delivered; without this check a dialog that
        // closed early could pass.
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(DialogDriver::front(), nullptr) << "the dialog closed";
    }
    PieceBuilder piece;
    VoiceBuilder *voice = nullptr;
    Node tparam;
    Prefs saved_prefs;
    ColorDialogRunner saved_runner = nullptr;
};

TEST_F(ColorDialogTest, AColourClickAppliesItAndOkChangesNothing)
{
    Node note = insertion_point;
    run_notes(OK);
    EXPECT_FALSE(color_of(note));
    EXPECT_EQ(OrlanDirty, 0);

    run_notes(FIRST_COLOR + 3);
    ASSERT_TRUE(color_of(note));
    EXPECT_EQ(next(color_of(note)), note) << "the COLOR stands right before the note";
    EXPECT_EQ(xnote_color(color_of(note)), 3u);
    EXPECT_EQ(node_color(note), 3);
    EXPECT_EQ(OrlanDirty, 1);

    // The click before left the flag at 1, so it is cleared to make a new change visible. The undo
    // count also catches a rewrite that ends in the same colour.
    OrlanDirty = 0;
    int32_t undo_nodes = undo_node_count;
    run_notes(FIRST_COLOR + 3);
    EXPECT_EQ(OrlanDirty, 0) << "the same colour again changes nothing";
    EXPECT_EQ(undo_node_count, undo_nodes);

    // A new undo group separates this removal from the earlier colouring, so the single undo below
    // brings back colour 3 instead of taking back both changes.
    start_undo_group(1);
    run_notes(FIRST_COLOR);
    EXPECT_FALSE(color_of(note)) << "colour 0 is no COLOR node";
    EXPECT_EQ(node_color(note), 0);

    start_undo_group(0);
    undo_redo(1);
    ASSERT_TRUE(color_of(note)) << "undone";
    EXPECT_EQ(xnote_color(color_of(note)), 3u);
}

TEST_F(ColorDialogTest, ShiftClickCustomizesEveryColourButBlack)
{
    // Builds a step that runs later, hence the capture of item by value. The InputScope lives only
    // as long as the step, which keeps Shift away from the plain OK click at the end.
    auto shift_click = [](int16_t item) {
        return [item] {
            InputScope scope(QPoint(), shiftKey);
            DialogDriver::item(item)->setFocus();
            static_cast<QAbstractButton *>(DialogDriver::item(item))->click();
        };
    };
    DialogDriver driver;
    driver.then(shift_click(FIRST_COLOR))
        .then([] { EXPECT_TRUE(chooser_titles.empty()) << "black is not customized"; })
        .then(shift_click(FIRST_COLOR + 2))
        .then([] {
            ASSERT_EQ(chooser_titles.size(), 1u);
            EXPECT_EQ(chooser_titles[0], "Set Custom Brightness and Color:");
            EXPECT_NE(DialogDriver::front(), nullptr) << "the dialog stays";
            EXPECT_TRUE(DialogDriver::item(FIRST_COLOR + 2)->styleSheet().contains("rgb(200, 10, 20)"))
                << "the button shows the new colour";
        })
        .click(OK);
    color_dialog(1);
    // Item 7 is FIRST_COLOR + 2, so the chosen red lands in entry 2, while entry 0 keeps its
    // black.
    EXPECT_EQ(prefs.user_colors[2].red, 200);
    EXPECT_EQ(prefs.user_colors[2].blue, 20);
    EXPECT_EQ(prefs.user_colors[0].red, 0);
    EXPECT_FALSE(color_of(insertion_point)) << "customizing applies nothing";
}

TEST_F(ColorDialogTest, AnnotationColoursGoToTheTemplatesAndTheSelection)
{
    // Both templates stand outside any voice, so the test owns them: it destroys them at the end
    // and resets the globals to NIL.
    template_text_anno = newOrlan(TPARAM, 0);
    template_line_anno = newOrlan(LINE, 0);
    MODE = TEXT_MODE;
    current_anno = tparam;
    DialogDriver driver;
    driver.click(FIRST_COLOR + 6);
    color_dialog(0);
    EXPECT_EQ(xtext_color(template_text_anno), 6u);
    EXPECT_EQ(xline_color(template_line_anno), 6u);
    EXPECT_EQ(xtext_color(tparam), 6u);
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(xtext_color(tparam), 0u) << "undone";
    destroyOrlan(template_text_anno);
    destroyOrlan(template_line_anno);
    template_text_anno = template_line_anno = NIL;
}

TEST_F(ColorDialogTest, ChangedPlaybackShowsInColour15WhenAsked)
{
    Node note = voice->notes[0];
    Node color = newOrlan(COLOR, 0);
    set_xnote_color(color, 4);
    insertvc(color, back(note));
    // A flag selects which modification is watched, and colour 15 appears only when a watched one
    // is set. With COLOR_MODVOL, modvol 1 gives 15, but modpitch 1 alone leaves the note's own
    // colour 4.
    struct Case {
        uint8_t flags;
        int modvol, modpitch;
        int16_t expected;
    } cases[] = {
        {0, 1, 1, 4},
        {COLOR_MODVOL, 1, 0, 15},
        {COLOR_MODVOL, 0, 1, 4},
        {COLOR_MODPITCH, 0, 1, 15},
        {COLOR_MODVOL | COLOR_MODPITCH, 0, 0, 4},
    };
    for (const Case &c : cases) {
        prefs.color_flags = c.flags;
        set_xmodvol(note, uint32_t(c.modvol));
        set_xmodpitch(note, uint32_t(c.modpitch));
        EXPECT_EQ(node_color(note), c.expected) << int(c.flags) << c.modvol << c.modpitch;
    }
    EXPECT_EQ(node_color(voice->notes[1]), 0) << "no COLOR node";
}

} // namespace
