#pragma once
// A formatted page of an untitled piece (offscreen platform) with texts
// before its first notes, for commands on a text selected with Alt+click
// and what the page shows right after them.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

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
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/changed_flags.h"
#include "model/dialog_items.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/notation_contexts.h"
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



// Pixels a drawing erased and drawn again may differ in, at the edges of
// its glyphs; a hyphen or a mark is more.
constexpr int REDRAWN = 3;

struct TextSpec {
    const char *text;
    int16_t y;        // from the staff's middle line
    bool boxed, centred, hidden;
    int16_t x = 0;    // from the note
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
    // A new window's piece made of flute bars of quarter notes with a text
    // before each of the first notes; the page formatted.
    void open(std::vector<TextSpec> texts, int bars = 1)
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
                    set_xtextx(n, t.x);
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
        for (int bar = 1; bar < bars; ++bar) {
            v.bar();
            for (int i = 0; i < 4; ++i)
                v.note(3, 39 + i);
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
    // The first note or rest of the shown page.
    static Node first_placed()
    {
        for (Node n = page_start[0]; n; n = next(n))
            if (is_placed_note(n))
                return n;
        return NIL;
    }
    // A text or line made from its template before note with both locks,
    // as the palette sets them for copies at each system; the next pass
    // formats the page and places it.
    static Node add_anno(int node_kind, Node note, const char *chars)
    {
        Node head = copyOrlan(node_kind == TPARAM ? template_text_anno : template_line_anno);
        Node pd = newOrlan(PDATA, 0);
        insertvc(head, back(note));
        insertvc(pd, head);
        if (node_kind == TPARAM) {
            set_xfromstaff(head, 1);
            set_xpagemargin(head, 1);
            set_xtextfont(head, TIMES_FONT);
            set_xtextsize(head, 12);
            set_xtexty(head, -420);
            Node text = newOrlan(TEXT, 0);
            for (int k = 0; chars[k] && k < 21; ++k)
                set_xtext(text, k, uint8_t(chars[k]));
            insertvc(text, pd);
        } else {
            set_xline_fromstaff(head, 1);
            set_xstarty(head, -500);
            set_xendx(head, 600);
            set_xendy(head, -500);
        }
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
        loop_pass();
        return head;
    }
    // The systems of the shown page, and the texts spelled chars on it.
    static int systems_on_page()
    {
        int systems = 0;
        for (Node n = next(page_start[0]); n; n = next(n))
            if (kind(n) == ENDSYST && (++systems, xendpage(n) || xendpiece(n)))
                break;
        return systems;
    }
    static int texts_on_page(const char *chars)
    {
        const std::vector<std::string> all = page_texts();
        return int(std::count(all.begin(), all.end(), "\"" + std::string(chars) + "\""));
    }
    // A new notation context showing the piece's one part, made current.
    static void make_second_context()
    {
        DialogDriver d;
        d.click(9) // New
            .then([] {
                auto *parts = qobject_cast<QListWidget *>(DialogDriver::item(3));
                ASSERT_TRUE(parts && parts->count() > 0);
                parts->item(0)->setSelected(true);
            })
            .click(1)  // Done
            .click(1); // the Systems dialog of the new context
        notation_contexts_dialog(1);
        EXPECT_EQ(d.pending(), 0u);
        ASSERT_EQ(current_context, 2);
        loop_pass();
    }
    // The page around a text, in page pixels: its line with the fonts'
    // height, widened by margin page units each way.
    static QRect around(Node head, int32_t margin)
    {
        Node pd = next(head);
        const int s = screen_scale, h = page_pixels.height;
        const int32_t x1 = xscrx1(pd) - margin, x2 = std::max(xscrx2(pd), xscrx1(pd)) + margin;
        const int32_t y1 = xscry1(pd) - margin, y2 = xscry1(pd) + margin;
        return QRect(QPoint(x1 / s, h - y2 / s), QPoint(x2 / s, h - y1 / s));
    }
    static QImage page_image() { return offscreen_port.image->copy(); }
    static int ink(const QImage &image, const QRect &area)
    {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 160;
        return n;
    }
    static int differing(const QImage &a, const QImage &b, const QRect &area)
    {
        int n = 0;
        const QRect r = area.intersected(a.rect()).intersected(b.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    std::unique_ptr<PieceBuilder> piece;
    std::vector<Node> heads;
    Prefs saved_prefs;
};
