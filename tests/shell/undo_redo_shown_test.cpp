// Notes typed on the piano window's computer keys into a new piece, then
// taken back with Undo and brought again with Redo: after every step the
// page the event loop formatted shows what a format from scratch shows.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "editing/drag_select.h"
#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/music_window.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/format_steps.h"
#include "support/ge_dump.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

namespace {

uint32_t fake_ticks = 5000;
uint32_t fake_clock() { return fake_ticks; }
bool released() { return false; }
void no_mouse(Point *) {}

// The system drawing step, given way once at the second system as a
// format does when a key comes.
bool interrupt_next = false;
int16_t (*drawing_run)() = nullptr;
int16_t interruptible_drawing()
{
    if (interrupt_next && system_on_page == 2) {
        interrupt_next = false;
        return 0;
    }
    return drawing_run();
}

class UndoRedoShown : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        tick_count_source = fake_clock;
        saved_input = drag_input;
        drag_input = {released, no_mouse};
        std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
        document_spec.vRefNum = 81;
        DialogDriver answer;
        answer.type(9, "8").click(21).click(1); // 8 measures, Single Staff, OK
        ASSERT_EQ(open_view(1), 1);
        rebuild_test_menus();
        if (!PianoWindow)
            create_piano_window();
        ASSERT_NE(PianoWindow, nullptr);
        piano = PianoState{};
        idle();
    }
    void TearDown() override
    {
        drag_input = saved_input;
        tick_count_source = nullptr;
        MODE = MUSIC_MODE;
        insertion_point = flashing_node = NIL;
        PARTIALLY_FORMATTED = 0;
        close_all_views_unsaved();
        menus_reset();
        ReaderTest::TearDown();
    }

    static void idle()
    {
        for (int i = 0; i < 20 && PARTIALLY_FORMATTED; ++i)
            event_loop_pass();
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }
    // A click on a note where the window shows it.
    static void click_note(Node note)
    {
        Node d = note;
        while (raw_kind(d) != NTDATA)
            d = next(d);
        const int32_t h = xscrhdx(d) / screen_scale + page_origin.h;
        const int32_t v = page_pixels.height + page_origin.v - xscrhdy(d) / screen_scale;
        QPoint global = MusicWindow->hwnd->mapToGlobal(QPoint(h, v));
        G->msg.message = WM_LBUTTONDOWN;
        fake_ticks += 600;
        EventRecord down{mouseDown, reinterpret_cast<uintptr_t>(MusicWindow), fake_ticks, {global.x(), global.y()}, 0};
        content_click(&down);
        EventRecord up{mouseUp, reinterpret_cast<uintptr_t>(MusicWindow), fake_ticks, {global.x(), global.y()}, 0};
        remember_mouse_up(up.when, &up);
        idle();
    }
    // Keys as the keyboard sends them, by key code: pressed in order and
    // held together, then let go in the same order.
    static void keys(const std::vector<uint8_t> &codes)
    {
        for (uint8_t c : codes) {
            fake_ticks += 600;
            EventRecord e{keyDown, c, fake_ticks, {0, 0}, 0};
            piano_key_down(&e);
        }
        for (uint8_t c : codes) {
            fake_ticks += 60;
            EventRecord e{keyUp, c, fake_ticks, {0, 0}, 0};
            piano_key_up(&e);
        }
        idle();
    }
    // Keys struck one at a time ("=" and "-" are the codes of their keys).
    static void type(const char *text)
    {
        for (const char *p = text; *p; ++p) {
            if (*p == ' ')
                continue;
            keys({code(*p)});
        }
    }
    static uint8_t code(char c)
    {
        if (c == '=')
            return 187;
        if (c == '-')
            return 189;
        return uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // A menu command with no idle time after it.
    static void choose_only(int16_t menu, int16_t item)
    {
        adjust_menus(LOOP_MODE);
        ASSERT_TRUE(menu_item_enabled(menu, item)) << menu << "/" << item;
        do_menu_item(menu, item, LOOP_MODE);
    }
    // The notes of each measure of system s (0 the first) by letter, rests
    // as "r", the notes of a chord joined by "+".
    static std::vector<std::string> measures_of_system(int s)
    {
        std::vector<std::string> measures;
        std::string m;
        int ends = 0; // the ENDSYST nodes passed: the first starts system 0
        for (Node n = piece_start[0]; n && ends <= s + 1; n = next(n)) {
            const int k = raw_kind(n);
            if (k == ENDSYST)
                ++ends;
            else if (ends != s + 1)
                continue;
            else if (k == NOTE)
                m += (xrest(n) ? std::string("r") : std::string(1, "CDEFGAB"[xmod7(n) % 7])) + (xendvcd(n) ? " " : "+");
            else if (k == BAR && !m.empty()) {
                measures.push_back(m.substr(0, m.size() - 1));
                m.clear();
            }
        }
        return measures;
    }
    // The page formatted again from scratch.
    static std::vector<std::string> formatted_afresh()
    {
        mark_every_view_for_reformat();
        reformat_this_context = 1;
        idle();
        return ge_dump();
    }

    DragInput saved_input{};
};

// Eight measures of notes typed into a new piece (a chord of two keys, a
// tuplet, a chord of three), five commands taken back with Undo as quick
// keys do (each format given way to the next key at the second system),
// then brought again one Redo at a time: each Redo restores runs that still
// hold the layout nodes of the page they were taken from, and the page it
// shows must be what a format from scratch shows.
TEST_F(UndoRedoShown, EachRedoShowsWhatAFreshFormatShows)
{
    Node rest = piece_start[0];
    while (raw_kind(rest) != NOTE)
        rest = next(rest);
    click_note(rest);
    ASSERT_EQ(insertion_point, rest);
    type("3 a s d f");
    type("2 g 3");
    keys({code('h'), code('k')});
    type("= f");
    type("9 d d - j i");
    type("0 a s d f 0");
    type("4 7 g h j 7 3 k 2 l");
    type("2 a 3 s");
    type("1");
    keys({code('a'), code('d'), code('g')});
    type("g");
    ASSERT_EQ(measures_of_system(1), (std::vector<std::string>{"G A B C D", "C D", "C+E+G", "G"}));

    FormatPass *step = format_step("system drawing");
    drawing_run = step->run;
    step->run = interruptible_drawing;
    for (int i = 0; i < 5; ++i) {
        choose_only(EDIT_MENU, edit_item::UNDO);
        interrupt_next = true;
        event_loop_pass();
        EXPECT_FALSE(interrupt_next) << "undo " << i + 1 << ": the format did not reach the second system";
    }
    step->run = drawing_run;
    idle();
    EXPECT_EQ(measures_of_system(1), (std::vector<std::string>{"G A B C r r r r r r", "r", "r", "r"}));
    EXPECT_EQ(ge_dump(), formatted_afresh()) << "after the undos";

    for (int i = 1; i <= 5; ++i) {
        choose_only(EDIT_MENU, edit_item::REDO);
        idle();
        const std::vector<std::string> shown = ge_dump();
        EXPECT_EQ(shown, formatted_afresh()) << "redo " << i;
    }
    EXPECT_EQ(measures_of_system(1), (std::vector<std::string>{"G A B C D", "C D", "C+E+G", "G"}));
    EXPECT_TRUE(reports.reports.empty());
}

} // namespace
