// Commands that change notes on the shown page, run as the user runs them,
// and what the page's graphic elements show once the event loop has done
// the format the command asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/spelling.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/accidentals_in_force.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "support/ge_dump.h"
#include "support/internal_reports.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/window_fixture.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

namespace {

class ShownAfterCommands : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(open_window({"A"}, "shown.vrn"));
        rebuild_test_menus();
        if (!PianoWindow)
            create_piano_window();
        ASSERT_NE(PianoWindow, nullptr);
        piano = PianoState{};
        duration_edits = 1;
        set_option_word(current_context, OPT_EDIT_GUARD, 0);
        build();
    }
    void TearDown() override
    {
        for (const Report &r : reports.reports)
            EXPECT_FALSE(internal_report_level(int16_t(r.level))) << r.message;
        MODE = MUSIC_MODE;
        group_selected = 0;
        insertion_point = flashing_node = NIL;
        PARTIALLY_FORMATTED = 0;
        duration_edits = 0;
        WindowTest::TearDown();
        menus_reset();
    }

    // Three measures of four quarters, then a second system of two more.
    void build()
    {
        VoiceBuilder &a = new_piece().voice("A", 0);
        rec(next(next(a.head())))[1] = 1;
        a.clef(TREBLE_CLEF).time(4, 4);
        for (int m = 0; m < 3; ++m)
            a.note(3, 35).note(3, 36).note(3, 37).note(3, 38).bar();
        a.system();
        for (int m = 0; m < 2; ++m)
            a.note(3, 35).note(3, 36).note(3, 37).note(3, 38).bar();
        set_xendpage(a.end(), 1);
        show_page(1);
    }
    std::vector<Node> &notes() { return (*piece)[0].notes; }

    void select(std::initializer_list<int> which)
    {
        for (Node n : notes())
            set_xselected(n, 0);
        insertion_point = flashing_node = NIL;
        for (int i : which)
            set_xselected(notes()[size_t(i)], 1);
        group_selected = 1;
    }
    // The event loop's passes until the format a command asked for is done.
    static void idle()
    {
        for (int i = 0; i < 20 && PARTIALLY_FORMATTED; ++i)
            event_loop_pass();
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }
    static void choose(int16_t menu, int16_t item)
    {
        adjust_menus(LOOP_MODE);
        ASSERT_TRUE(menu_item_enabled(menu, item)) << menu << "/" << item;
        do_menu_item(menu, item, LOOP_MODE);
    }

};

// A mark button clicked on the notes of a dragged selection shows its mark
// on each of them as soon as the event loop has run.
TEST_F(ShownAfterCommands, MarkButtonsShowOnTheSelectedNotes)
{
    const struct {
        int16_t button;
        int code;
    } cases[] = {{2, GP_ACCENT}, {4, GP_STACCATO}};
    for (const auto &c : cases) {
        select({0, 1, 2, 3});
        ASSERT_TRUE(ge_dump_codes({c.code}).empty()) << c.button;
        piano_button(c.button, false);
        idle();
        EXPECT_EQ(ge_dump_codes({c.code}).size(), 4u) << "button " << c.button;
        choose(EDIT_MENU, edit_item::UNDO);
        idle();
        EXPECT_TRUE(ge_dump_codes({c.code}).empty()) << "undone, button " << c.button;
    }
}

// Keys typed faster than the page is formatted: a note entered where the
// page's last format never placed a note (the rest left after a shorter
// note) leaves the insertion point waiting for the next format, and a key
// that interrupts that format is the next note, entered where it belongs.
TEST_F(ShownAfterCommands, NotesTypedBeforeTheFormatAreEntered)
{
    set_selected_note(notes()[0], 0);
    ASSERT_EQ(flashing_node, notes()[0]);
    set_xlgval(template_note, 4); // eighths: each leaves an eighth rest behind it
    set_xdots(template_note, 0);
    const int16_t keys[] = {60, 62, 64, 65};
    for (int16_t key : keys) {
        add_held_note(key, false);
        EXPECT_TRUE(enter_held_chord()) << "key " << key << " was lost";
    }
    idle();
    std::vector<int> steps;
    for (Node n = piece_start[0]; n; n = next(n))
        if (kind(n) == NOTE && !xrest(n) && xlgval(n) == 4)
            steps.push_back(int(int8_t(xmod7(n))));
    EXPECT_EQ(steps, (std::vector<int>{35, 36, 37, 38}));
}

// The accidental buttons (keys = and - by default) on the notes of a
// dragged selection respell them, shown on the page, and they sound at the
// new spelling's pitch; the same button again takes the choice back for the
// next note and leaves the notes as they are. While the insertion point
// waits for a format they act on the next note only, as with a note
// blinking.
TEST_F(ShownAfterCommands, AccidentalButtonsOnSelectedNotes)
{
    constexpr int16_t SHARP_BUTTON = 28;
    const uint32_t natural = xacc(notes()[0]);
    // The semitone each selected note sounds at while it is natural.
    std::vector<int> plain;
    for (int i : {0, 1})
        plain.push_back(node_playback_pitch(notes()[size_t(i)], keysig_toplay(notes()[size_t(i)])) >> 8);
    const struct {
        int16_t button;
        uint32_t acc;
        size_t shown; // accidentals on the page: none for a natural in C
    } cases[] = {{25, 1, 2}, {26, 2, 2}, {27, 3, 0}, {28, 4, 2}, {29, 5, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        set_xacc(template_note, 0);
        select({0, 1});
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            piano_button(c.button, false);
            idle();
            for (size_t i : {size_t(0), size_t(1)}) {
                EXPECT_EQ(xacc(notes()[i]), c.acc);
                EXPECT_EQ(int(xpitch(notes()[i]) >> 8), plain[i] + int(c.acc) - 3) << "the pitch of the spelling";
            }
            EXPECT_EQ(xacc(notes()[2]), natural);
            EXPECT_EQ(ge_dump_codes({GP_ACCIDENTAL}).size(), c.shown);
        }
        EXPECT_EQ(xacc(template_note), 0u) << "the second press takes the choice back";
        choose(EDIT_MENU, edit_item::UNDO);
        idle();
        EXPECT_EQ(xacc(notes()[0]), natural);
        EXPECT_TRUE(ge_dump_codes({GP_ACCIDENTAL}).empty());
    }

    end_group_select(0);
    set_selected_note(notes()[3], 0);
    set_xlgval(template_note, 4);
    add_held_note(60, false);
    ASSERT_TRUE(enter_held_chord());
    ASSERT_FALSE(flashing_node) << "the rest after the eighth is not placed yet";
    set_xacc(template_note, 0);
    piano_button(SHARP_BUTTON, false);
    EXPECT_EQ(xacc(template_note), 4u);
    EXPECT_EQ(xacc(insertion_point), 0u) << "the waiting rest took the accidental";
    idle();
}

} // namespace
