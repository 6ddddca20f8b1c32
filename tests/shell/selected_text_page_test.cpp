// Commands on a text selected with Alt+click on a formatted page of an
// untitled piece (offscreen platform), and what the page shows right after
// them: the Style menu's lyric items with their check marks, the Hidden
// Text settings, and the palette's Horizontal Lock on a boxed text.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/program_fonts.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/menus.h"

#include <QAction>

namespace {

struct TextSpec {
    const char *text;
    int16_t y;        // from the staff's middle line
    bool boxed, centred, hidden;
};

class SelectedTextPage : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        load_program_fonts();
        look_up_platform_fonts();
        saved_prefs = prefs;
    }
    void TearDown() override
    {
        if (MODE != MUSIC_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = previous_anno = NIL;
        close_all_views_unsaved();
        piece.reset();
        menus_reset();
        prefs = saved_prefs;
        for (const Report &r : reports.reports)
            EXPECT_TRUE(r.level == 0 || r.level == 2) << r.level << " " << r.message;
        ReaderTest::TearDown();
    }
    // A new window's piece made of one flute bar with a text before each
    // of its first notes; the page formatted.
    void open(std::vector<TextSpec> texts)
    {
        ASSERT_EQ(open_new_piece_window(77), 1);
        for (int v = 0; v < voice_count; ++v)
            destroy_Orlan_list(piece_start[v]);
        piece = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = piece->voice("Flute");
        rec(next(next(v.head())))[1] = 1;
        v.clef(TREBLE_CLEF).time(4, 4);
        for (size_t i = 0; i < 4; ++i) {
            if (i < texts.size()) {
                const TextSpec &t = texts[i];
                v.node(TPARAM).with([&](Node n) {
                    set_xtextfont(n, TIMES_FONT);
                    set_xtextsize(n, 12);
                    set_xtexty(n, t.y);
                    set_xfromstaff(n, 1);
                    set_xboxed(n, t.boxed);
                    set_xjustified(n, t.centred);
                    set_xhidden(n, t.hidden);
                });
                heads.push_back(v.last());
                v.node(PDATA).node(TEXT).with([&](Node tx) {
                    for (int k = 0; t.text[k] && k < 21; ++k)
                        set_xtext(tx, k, uint8_t(t.text[k]));
                });
            }
            v.note(3, 39 + int(i));
        }
        set_xendpage(v.end(), 1);
        saved_page = 1;
        first_format();
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }
    // Alt+click on the text's first letter.
    void alt_click(Node head)
    {
        Node pd = next(head);
        int32_t h = 0, v = 0;
        page_to_window(xscrx1(pd) + 30, xscry1(pd) + 30, &h, &v);
        ASSERT_EQ(anno_option_click(h, v), 1);
        ASSERT_EQ(current_anno, head);
    }
    // The event loop's pass after a command: the menus follow the state
    // and a pending format is done.
    static void loop_pass()
    {
        event_loop_pass();
        adjust_menus(LOOP_MODE);
    }
    static bool checked(int16_t menu, int16_t item)
    {
        QAction *a = menu_item_action(menu_handles[menu], item);
        return a && a->isChecked();
    }
    // The page's text elements, their strings only, in list order.
    static std::vector<std::string> page_texts()
    {
        std::vector<std::string> texts;
        for (const std::string &line : ge_dump())
            if (size_t q = line.find('"'); line.rfind("text ", 0) == 0 && q != std::string::npos)
                texts.push_back(line.substr(q));
        return texts;
    }
    std::unique_ptr<PieceBuilder> piece;
    std::vector<Node> heads;
    Prefs saved_prefs;
};

// Each of the three items is checked while the formatter does what it
// names (the flag clear), and choosing it sets or clears the flag on the
// selected text, which the page shows after the next pass: for a lyric's
// hyphen, the centred hyphen goes and the syllable keeps its own, then the
// other way about.
TEST_F(SelectedTextPage, LyricItemsShowTheirStateAndThePageFollowsAtOnce)
{
    open({{"Dol-", -420, false, false, false}, {"ce", -420, false, false, false}});
    EXPECT_EQ(page_texts(), (std::vector<std::string>{"\"Dol\"", "\"ce\"", "\"-\""}));
    alt_click(heads[0]);
    const struct {
        int16_t item;
        const char *field;
    } items[] = {
        {style_item::CENTER_HYPHEN, "xkeep_hyphen"},
        {style_item::CUE_SIZE_ADJUST, "xcue_same_size"},
        {style_item::EXTEND_UNDERLINE, "xkeep_underline"},
    };
    for (const auto &it : items) {
        SCOPED_TRACE(it.field);
        const FieldDesc &f = *field_by_name(it.field);
        for (int round = 0; round < 2; ++round) {
            loop_pass();
            const bool was_clear = field_get(heads[0], f) == 0;
            EXPECT_EQ(checked(STYLE_MENU, it.item), was_clear) << "round " << round;
            do_menu_item(STYLE_MENU, it.item, LOOP_MODE);
            EXPECT_EQ(field_get(heads[0], f), was_clear ? 1 : 0) << "round " << round;
            loop_pass();
            EXPECT_EQ(PARTIALLY_FORMATTED, 0);
            EXPECT_EQ(checked(STYLE_MENU, it.item), !was_clear) << "round " << round;
            if (it.item == style_item::CENTER_HYPHEN) {
                EXPECT_EQ(page_texts(), was_clear ? (std::vector<std::string>{"\"Dol-\"", "\"ce\""})
                                                  : (std::vector<std::string>{"\"Dol\"", "\"ce\"", "\"-\""}))
                    << "round " << round;
            }
        }
    }
    // With nothing selected the marks show the template.
    deselect_annotation(1);
    current_anno = NIL;
    set_xkeep_hyphen(template_text_anno, 0);
    loop_pass();
    EXPECT_TRUE(checked(STYLE_MENU, style_item::CENTER_HYPHEN));
}

TEST_F(SelectedTextPage, HiddenTextSettingsShowOrHideTextsAtOnce)
{
    prefs.disp_flags = prefs.print_flags = 0;
    open({{"rit.", 400, false, false, true}, {"cresc.", -420, false, false, false}});
    EXPECT_EQ(page_texts(), std::vector<std::string>{"\"cresc.\""});
    // "Other Hidden Text Annotations" under "Show on screen", then again.
    const std::vector<std::string> shown_after[] = {{"\"rit.\"", "\"cresc.\""}, {"\"cresc.\""}};
    for (const auto &shown : shown_after) {
        {
            DialogDriver d;
            d.click(10).click(1);
            do_menu_item(SYMBOL_MENU, symbol_item::HIDDEN_TEXT, LOOP_MODE);
            EXPECT_EQ(d.pending(), 0u);
        }
        loop_pass();
        EXPECT_EQ(PARTIALLY_FORMATTED, 0);
        EXPECT_EQ(page_texts(), shown);
    }
}

// Horizontal Lock moves a centred text to its place from the page margin;
// what it drew at its old place, box and all, leaves the page.
TEST_F(SelectedTextPage, HorizontalLockLeavesNothingOfABoxedTextBehind)
{
    open({{"Solo", 400, true, true, false}});
    // The box's sides as the formatter drew them, in page pixels.
    std::vector<QRect> sides;
    for (const std::string &line : ge_dump()) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0;
        if (std::sscanf(line.c_str(), "line p1 o0:0 ps0/0 x%d y%d x2 %d y2 %d w%d", &x1, &y1, &x2, &y2, &w) != 5)
            continue;
        const int s = screen_scale, h = page_pixels.height;
        sides.push_back(QRect(QPoint(std::min(x1, x2) / s, h - std::max(y1, y2) / s),
                              QPoint(std::max(x1, x2) / s, h - std::min(y1, y2) / s)));
    }
    ASSERT_EQ(sides.size(), 4u) << testing::PrintToString(ge_dump());
    const QRect old_box = sides[0] | sides[1] | sides[2] | sides[3];
    auto ink_on_sides = [&] {
        int ink = 0;
        for (const QRect &r : sides)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += qGray(offscreen_port.image->pixel(x, y)) < 128;
        return ink;
    };
    ASSERT_GT(ink_on_sides(), 0);
    alt_click(heads[0]);
    annotate(PAL_HORIZONTAL_LOCK);
    EXPECT_EQ(xpagemargin(heads[0]), 1u);
    Node pd = next(heads[0]);
    const int s = screen_scale, h = page_pixels.height;
    const QRect now(QPoint(xscrx1(pd) / s - 20, 0), QPoint(xscrx2(pd) / s + 20, h));
    ASSERT_FALSE(now.intersects(old_box)) << "the text moved clear of its old place";
    EXPECT_EQ(ink_on_sides(), 0);
}

} // namespace
