// Commands over a group of annotations of every kind on a formatted page:
// each clears or changes the group one annotation after another, and the
// first change marks the page for its format while the later ones are still
// to be erased and measured from it. Run from a formatted page and from one
// already waiting for its format; the suite fails on the internal report a
// measure from a page half made gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "engine/engine_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/program_fonts.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"

namespace {

class GroupCommandsPage : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        load_program_fonts();
        look_up_platform_fonts();
    }
    void TearDown() override
    {
        if (MODE != MUSIC_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = previous_anno = NIL;
        close_all_views_unsaved();
        piece.reset();
        menus_reset();
        ReaderTest::TearDown();
    }
    static void loop_pass()
    {
        event_loop_pass();
        adjust_menus(LOOP_MODE);
    }
    // Two systems of flute bars; before the first note, every kind of
    // annotation locked to the staff: two texts, a fingering, a hairpin, a
    // bracket with hooks, a curve and a plain line. The page formatted.
    void open()
    {
        ASSERT_EQ(open_new_piece_window(77), 1);
        for (int v = 0; v < voice_count; ++v)
            destroy_Orlan_list(piece_start[v]);
        piece = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = piece->voice("Flute");
        rec(next(next(v.head())))[1] = 1;
        v.clef(TREBLE_CLEF).time(4, 4);
        struct Text {
            const char *chars;
            int16_t y;
            bool fingering;
        };
        for (const Text &t : {Text{"Alpha", 400, false}, Text{"Beta", -500, false}, Text{"12", 500, true}}) {
            v.node(TPARAM).with([&](Node n) {
                set_xtextfont(n, TIMES_FONT);
                set_xtextsize(n, 12);
                set_xtexty(n, t.y);
                set_xfromstaff(n, 1);
                set_xfing(n, t.fingering);
            });
            heads.push_back(v.last());
            v.node(PDATA).node(TEXT).with([&](Node tx) {
                for (int k = 0; t.chars[k]; ++k)
                    set_xtext(tx, k, uint8_t(t.chars[k]));
            });
        }
        struct Line {
            int16_t y, shape;
            bool curve;
        };
        for (const Line &l : {Line{-700, 1, false}, Line{700, 3, false}, Line{900, 0, true}, Line{-900, 0, false}}) {
            v.node(LINE).with([&](Node n) {
                set_xline_fromstaff(n, 1);
                set_xstartx(n, 0);
                set_xstarty(n, l.y);
                set_xendx(n, 900);
                set_xendy(n, 0);
                set_xlinewidth(n, 4);
                set_xmetaline(n, uint32_t(l.shape));
                set_xcurve(n, l.curve);
                if (l.curve) {
                    set_xc1x(n, 300);
                    set_xc1y(n, 200);
                    set_xc2x(n, 600);
                    set_xc2y(n, 200);
                }
            });
            heads.push_back(v.last());
            v.node(PDATA);
        }
        for (int bar = 0; bar < 4; ++bar) {
            for (int i = 0; i < 4; ++i)
                v.note(3, 39 + i);
            bar == 1 ? v.bar().system() : v.bar();
        }
        set_xendpage(v.end(), 1);
        saved_page = 1;
        first_format();
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }
    // The whole group selected, as shift-clicks on each make it.
    void select_all()
    {
        change_MODE(LINE_MODE);
        begin_group_select();
        for (Node head : heads)
            toggle_xselected(head);
        ASSERT_NE(group_selected, 0);
    }
    std::unique_ptr<PieceBuilder> piece;
    std::vector<Node> heads;
};

void assign(const char *field, int16_t value) { assign_field_to_selection(field_name_entry(field), value, 0, 1); }

// The annotation heads of the piece.
int heads_in_piece()
{
    int count = 0;
    for (Node n = piece_start[0]; n; n = next(n))
        count += (raw_kind(n) == TPARAM && !xadjacent(n)) || raw_kind(n) == LINE;
    return count;
}

// A command over the whole group, and what it left: the group's seven
// heads, two of which are texts before the fingering.
struct GroupCommand {
    const char *name;
    std::function<void()> run;
    std::function<void(const std::vector<Node> &)> check;
};

const GroupCommand group_commands[] = {
    {"Clear Annotation", [] { do_menu_item(CLEAR_MENU, clear_item::ANNOTATION, LOOP_MODE); },
     [](const std::vector<Node> &) { EXPECT_EQ(heads_in_piece(), 0); }},
    {"Clear Annotation, Undo, Redo",
     [] {
         start_undo_group(1);
         do_menu_item(CLEAR_MENU, clear_item::ANNOTATION, LOOP_MODE);
         do_menu_item(EDIT_MENU, edit_item::UNDO, LOOP_MODE);
         EXPECT_EQ(heads_in_piece(), 7);
         do_menu_item(EDIT_MENU, edit_item::REDO, LOOP_MODE);
     },
     [](const std::vector<Node> &) { EXPECT_EQ(heads_in_piece(), 0); }},
    {"Cut", [] { do_menu_item(EDIT_MENU, edit_item::CUT, LOOP_MODE); },
     [](const std::vector<Node> &) { EXPECT_EQ(heads_in_piece(), 0); }},
    {"Duplicate At Each System, Clear At Each System, Duplicate",
     [] {
         do_menu_item(DUPLICATE_MENU, duplicate_item::AT_EACH_SYSTEM, LOOP_MODE);
         EXPECT_EQ(heads_in_piece(), 14);
         do_menu_item(CLEAR_MENU, clear_item::AT_EACH_SYSTEM, LOOP_MODE);
         EXPECT_EQ(heads_in_piece(), 7);
         do_menu_item(DUPLICATE_MENU, duplicate_item::AT_EACH_SYSTEM, LOOP_MODE);
     },
     [](const std::vector<Node> &) { EXPECT_EQ(heads_in_piece(), 14); }},
    {"Bold",
     [] {
         // Bold turns over the template's face, which the last row left bold.
         set_xtextface(template_text_anno, 0);
         do_menu_item(STYLE_MENU, style_item::BOLD, LOOP_MODE);
     },
     [](const std::vector<Node> &h) {
         for (int i = 0; i < 3; ++i)
             EXPECT_NE(xtextface(h[size_t(i)]), 0u) << i;
     }},
    {"colour", [] { assign("xtext_color", 3), assign("xline_color", 3); },
     [](const std::vector<Node> &h) {
         for (size_t i = 0; i < h.size(); ++i)
             EXPECT_EQ(i < 3 ? xtext_color(h[i]) : xline_color(h[i]), 3u) << i;
     }},
    {"Hidden", [] { assign("xhidden", 1); }, [](const std::vector<Node> &h) { EXPECT_NE(xhidden(h[0]), 0u); }},
    {"locks off and on",
     [] {
         assign("xfromstaff", 0), assign("xline_fromstaff", 0), assign("xline_pagemargin", 1);
         assign("xline_pagemargin", 0), assign("xline_fromstaff", 1), assign("xfromstaff", 1);
     },
     [](const std::vector<Node> &h) {
         for (size_t i = 0; i < h.size(); ++i)
             EXPECT_NE(i < 3 ? xfromstaff(h[i]) : xline_fromstaff(h[i]), 0u) << i;
     }},
    {"line width and dashes", [] { assign("xlinewidth", 8), assign("xdashlth", 40), assign("xgaplth", 40); },
     [](const std::vector<Node> &h) { EXPECT_EQ(xlinewidth(h[3]), 8); }},
    {"Align Top",
     [] {
         DialogDriver d;
         d.click(4).click(1); // Top, OK
         do_menu_item(EDIT_MENU, edit_item::ALIGN_ANNOTATIONS, LOOP_MODE);
         EXPECT_EQ(d.pending(), 0u);
     },
     [](const std::vector<Node> &h) { EXPECT_EQ(xscry1(next(h[0])), xscry1(next(h[1]))); }},
};

// Every command of the table over the group, from a formatted page and
// from one already waiting for its format.
TEST_F(GroupCommandsPage, EveryKindOfAnnotationIsMeasuredFromTheFormattedPageThroughTheCommand)
{
    for (const GroupCommand &c : group_commands)
        for (bool waiting : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (waiting ? " on a page waiting for its format" : ""));
            open();
            for (Node head : heads)
                ASSERT_NE(xscrx1(next(head)), -1000) << "placed by the format";
            select_all();
            if (waiting)
                set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
            c.run();
            loop_pass();
            EXPECT_EQ(PARTIALLY_FORMATTED, 0);
            c.check(heads);
            close_all_views_unsaved();
            heads.clear();
        }
}

} // namespace
