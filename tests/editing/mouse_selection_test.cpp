// Selecting by nearness, cycling through stacked annotations, moving the
// insertion point by command, and the blink of the insertion point under a
// clock the test sets.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>

#include "documents/header.h"
#include "editing/nearest.h"
#include "engine/page_queries.h"
#include "editing/selection.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "toolbox/events.h"

namespace {

uint32_t fake_ticks = 1000;
uint32_t fake_clock() { return fake_ticks; }

class MouseSelection : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        MODE = MUSIC_MODE;
        group_selected = 0;
        insertion_point = flashing_node = NIL;
        selected_voice = NO_VOICE;
        note_entry_mode = 0;
        page_origin = {0, 0};
        screen_scale = 10;
        page_pixels.height = 800;
        tick_count_source = fake_clock;
    }
    void TearDown() override
    {
        tick_count_source = nullptr;
        insertion_point = flashing_node = NIL;
        voice_count = 0;
        PoolTest::TearDown();
    }
    // Places the note at a page position (page units).
    static void place(Node note, int x, int y)
    {
        Node d = ensure_ntdata(note);
        set_xscrhdx(d, int16_t(x));
        set_xscrhdy(d, int16_t(y));
        set_xaccx(d, 255);
    }
    // An annotation head and its data with both ends at one point.
    static Node annotation(VoiceBuilder &v, int x, int y)
    {
        v.node(TPARAM);
        Node head = v.last();
        v.node(PDATA);
        Node d = v.last();
        set_xscrx1(d, int16_t(x));
        set_xscry1(d, int16_t(y));
        set_xscrx2(d, int16_t(x));
        set_xscry2(d, int16_t(y));
        return head;
    }
};

} // namespace

TEST_F(MouseSelection, NearestNoteFavoursTheLowerVoiceThenTheEarlierNoteAndSeesShownAccidentals)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A"), &b = piece.voice("B");
    a.note(3).note(3).note(3).page();
    b.note(3).page();
    place(a.notes[0], 1000, 500);
    place(a.notes[1], 1200, 500); // as far from (1100, 500) as the first
    place(a.notes[2], 3000, 500);
    place(b.notes[0], 1000, 500); // the same place as voice A's first
    Node accidental = a.notes[2];
    set_xaccplot(accidental, 1);
    set_xaccx(ntdata_of(accidental), 60); // shown 300 units left of its head

    struct Case {
        int x, y;
        int16_t all_voices;
        int16_t selected;
        Node expected;
    } cases[] = {
        {1100, 500, 1, NO_VOICE, a.notes[0]}, // equal distances: the first found
        {1000, 500, 1, NO_VOICE, a.notes[0]}, // equal distances: the lower voice
        {2720, 500, 1, NO_VOICE, accidental}, // nearer the accidental than any head
        {1000, 500, 0, 1, b.notes[0]},        // only the selected voice takes clicks
        {1000, 500, 0, NO_VOICE, NIL},
    };
    for (const Case &c : cases) {
        selected_voice = c.selected;
        EXPECT_EQ(find_nearest_visnote(c.x, c.y, 0, c.all_voices), c.expected) << c.x << ", " << c.all_voices;
    }

    // A window point is taken to the page and moved 30 units down-left:
    // (100, 750) is page (1000, 500), searched at (970, 470).
    selected_voice = NO_VOICE;
    EXPECT_EQ(find_nearest_visnote(100, 750, 1, 1), a.notes[0]);
}

TEST_F(MouseSelection, RepeatedClicksStepThroughStackedAnnotations)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    Node first = annotation(v, 1000, 500), second = annotation(v, 1000, 500), third = annotation(v, 1000, 500);
    annotation(v, 4000, 500);
    v.page();
    // Window (100, 750) is page (1000, 500).
    std::vector<Node> got;
    int16_t distance = -1;
    for (int i = 0; i < 4; ++i)
        got.push_back(find_nearest_annotation(100, 750, 1, &distance));
    EXPECT_EQ(got, (std::vector<Node>{first, second, third, first}));
    EXPECT_EQ(distance, 0);

    // An annotation that stands for an engraved symbol takes no clicks
    // unless any annotation may be selected.
    set_xeocvar(first, 3);
    set_xeocvar(second, 3);
    set_xeocvar(third, 3);
    EXPECT_NE(find_nearest_annotation(100, 750, 1, nullptr), first);
    allow_any_selection = 1;
    // The nearest was last given: the next click goes on with the second.
    EXPECT_EQ(find_nearest_annotation(100, 750, 1, nullptr), second);
    allow_any_selection = 0;
}

TEST_F(MouseSelection, NextAndPreviousNoteStayOnTheShownPage)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).page().note(3).page();
    for (Node n : v.notes)
        place(n, 1000, 500);
    EXPECT_EQ(next_note(), 0) << "no insertion point";
    set_selected_note(v.notes[0], 0);
    EXPECT_EQ(next_note(), 1);
    EXPECT_EQ(insertion_point, v.notes[1]);
    EXPECT_EQ(next_note(), 0) << "the page ends before the next note";
    EXPECT_EQ(insertion_point, v.notes[1]);
    EXPECT_EQ(previous_note(), 1);
    EXPECT_EQ(previous_note(), 0) << "the voice starts before it";
    EXPECT_EQ(insertion_point, v.notes[0]);
}

TEST_F(MouseSelection, SelectingANoteOfAnotherVoiceMovesTheSelectedVoice)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A"), &b = piece.voice("B");
    a.note(3).page();
    b.note(3).page();
    place(a.notes[0], 1000, 500);
    place(b.notes[0], 2000, 500);
    set_xmidichan(b.vinfo(), 5);
    set_xmidisynth(b.vinfo(), uint32_t(-3 & 0xFF));
    set_xvoice(b.notes[0], 1);

    select_nearest_note(2000, 500, 0, 1);
    EXPECT_EQ(insertion_point, b.notes[0]);
    EXPECT_EQ(selected_voice, 1);
    EXPECT_EQ(current_voice_channel, 5);
    EXPECT_EQ(current_voice_synth, -3);
    EXPECT_EQ(flashing_node, b.notes[0]);
    // The last click point finds the note again.
    select_nearest_note(1000, 500, 0, 1);
    select_nearest_note(last_click_h, last_click_v, 1, 1);
    EXPECT_EQ(insertion_point, a.notes[0]);
}

TEST_F(MouseSelection, NextVoiceWrapsAndTheFirstNoteFinderCopesWithNoVoice)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("A"), &b = piece.voice("B"), &c = piece.voice("C");
    a.note(3).page();
    b.note(3).page();
    c.note(3).page();
    for (VoiceBuilder *v : {&a, &b, &c})
        place(v->notes[0], 1000, 500);

    // No insertion point and no voice: the search starts at voice 0.
    EXPECT_EQ(first_note_of_voices(NO_VOICE, 1, 1), a.notes[0]);
    EXPECT_EQ(first_note_of_voices(-1, 1, 1), c.notes[0]) << "a negative voice wraps to the last";
    selected_voice = 2;
    next_voice(1);
    EXPECT_EQ(selected_voice, 0) << "Next Voice at the last voice wraps to the first";
    EXPECT_EQ(insertion_point, a.notes[0]);
    next_voice(-1);
    EXPECT_EQ(selected_voice, 2);
    EXPECT_EQ(insertion_point, c.notes[0]);
}

TEST_F(MouseSelection, WithoutVoicesNothingIsSelectedAndNoVoiceIsInvented)
{
    PieceBuilder piece;
    EXPECT_EQ(first_note_of_voices(NO_VOICE, 1, 1), NIL);
    set_selected_voice(0);
    EXPECT_TRUE(reports.contains("Voice number 0 is out of range in set_selected_voice!  There are 0 voices."));
    EXPECT_EQ(selected_voice, NO_VOICE);
    EXPECT_EQ(current_voice_channel, 16);
    goto_measure(3);
    EXPECT_EQ(insertion_point, NIL);
}

TEST_F(MouseSelection, GoToMeasurePastTheEndTakesTheFirstNoteOfThePage)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(1).bar().note(1).bar().note(1).page();
    for (size_t i = 0; i < v.notes.size(); ++i)
        place(v.notes[i], 1000 + 500 * int(i), 500);
    set_option_word(current_context, OPT_FIRST_BAR_NUMBER, 1);
    note_entry_mode = 1;
    goto_measure(2);
    EXPECT_EQ(insertion_point, v.notes[1]);
    EXPECT_EQ(note_entry_mode, 0);
    goto_measure(40);
    EXPECT_EQ(insertion_point, v.notes[0]);
    goto_measure(3);
    goto_measure(-1);
    EXPECT_EQ(insertion_point, v.notes[0]);
}

TEST_F(MouseSelection, TheInsertionPointBlinksAtTheCaretPaceWithoutCatchingUp)
{
    ASSERT_NE(qGuiApp, nullptr);
    QStyleHints *hints = QGuiApplication::styleHints();
    const int kept = hints->cursorFlashTime();
    hints->setCursorFlashTime(1000); // 500 ms on, 500 off: 30 ticks
    ASSERT_EQ(GetCaretTime(), 30u);

    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).page();
    place(v.notes[0], 1000, 500);
    start_flashing(v.notes[0]);
    std::vector<int> states;
    for (uint32_t t : {0, 29, 30, 59, 60, 300, 301, 329, 330}) {
        fake_ticks = 1000 + t;
        flash_tick();
        states.push_back(flash_state);
    }
    // The first toggle is due at once; one toggle per interval, and a long
    // pause gives one toggle, not a burst.
    EXPECT_EQ(states, (std::vector<int>{0, 0, 1, 1, 0, 1, 1, 1, 0}));

    hints->setCursorFlashTime(0); // no blinking
    start_flashing(v.notes[0]);
    fake_ticks += 1000;
    flash_tick();
    EXPECT_EQ(flash_state, 1);
    stop_flashing(v.notes[0]);
    hints->setCursorFlashTime(kept);
}

// Don't Combine Rest copies the template note's bit to each selected rest,
// with undo, and marks the piece for formatting; notes and rests that
// already agree are left alone.
TEST_F(MouseSelection, DontCombineRestCopiesTheTemplateBitToRestsOnly)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.rest(3).note(3).rest(3).page();
    set_xseparate(v.notes[2], 1);
    set_xseparate(template_note, 1);
    start_undo_group(1);
    PARTIALLY_FORMATTED = 0;
    struct Case {
        Node n;
        uint32_t after;
        int16_t reformat;
    } cases[] = {{v.notes[1], 0, 0}, {v.notes[2], 1, 0}, {v.notes[0], 1, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(set_dont_combine_rest(c.n), 1);
        EXPECT_EQ(xseparate(c.n), c.after);
        EXPECT_EQ(PARTIALLY_FORMATTED != 0, c.reformat != 0);
    }
    start_undo_group(1);
    undo_redo(1);
    EXPECT_EQ(xseparate(v.notes[0]), 0u);
    EXPECT_EQ(xseparate(v.notes[2]), 1u);
    set_xseparate(template_note, 0);
    set_dont_combine_rest(v.notes[2]);
    EXPECT_EQ(xseparate(v.notes[2]), 0u);
}
