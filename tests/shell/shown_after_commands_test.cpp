// Commands that change notes on the shown page, run as the user runs them,
// and what the page's graphic elements show once the event loop has done
// the format the command asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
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
#include "support/ge_dump.h"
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

} // namespace
