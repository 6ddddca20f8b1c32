// Commands on a text selected with Alt+click on a formatted page of an
// untitled piece (offscreen platform), and what the page shows right after
// them: the Style menu's lyric items with their check marks, the Hidden
// Text settings, the palette's Horizontal Lock on a boxed text, copies at
// each system of a long new piece, a selected line's dashes, and the
// every-context commands in a notation context other than the score.
#include "selected_text_fixture.h"

namespace {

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

// Extend Underline on a syllable ending in "_": after each choice the page
// shows the extender line to the next syllable, or the "_" kept in the
// text and no line.
TEST_F(SelectedTextPage, ExtendUnderlineShowsOnThePageAfterEachChoice)
{
    open({{"Dol_", -420, false, false, false}, {"ce", -420, false, false, false}});
    // The page's lines: the staff, the bar lines, the stems and the one
    // extender.
    const auto lines = [] {
        const std::vector<std::string> all = ge_dump();
        return std::count_if(all.begin(), all.end(), [](const std::string &l) { return l.rfind("line ", 0) == 0; });
    };
    const auto with_extender = lines();
    alt_click(heads[0]);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        loop_pass();
        const bool extended = xkeep_underline(heads[0]) == 0;
        do_menu_item(STYLE_MENU, style_item::EXTEND_UNDERLINE, LOOP_MODE);
        loop_pass();
        EXPECT_EQ(lines(), extended ? with_extender - 1 : with_extender) << testing::PrintToString(ge_dump());
        EXPECT_EQ(page_texts(), extended ? (std::vector<std::string>{"\"Dol_\"", "\"ce\""})
                                         : (std::vector<std::string>{"\"Dol\"", "\"ce\""}));
    }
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

// A text on the first system of a page of several: one copy at the first
// note of each other system, drawn on the page at once, and never a look
// at the staves while the page waits for its format.
TEST_F(SelectedTextPage, DuplicateAtEachSystemCopiesTheTextToEveryOtherSystemOfThePage)
{
    ASSERT_EQ(open_new_piece_window(77, "40"), 1);
    loop_pass();
    Node head = add_anno(TPARAM, first_placed(), "Hi");
    const int systems = systems_on_page();
    ASSERT_GT(systems, 2);
    ASSERT_EQ(texts_on_page("Hi"), 1);
    alt_click(head);
    do_menu_item(DUPLICATE_MENU, duplicate_item::AT_EACH_SYSTEM, LOOP_MODE);
    loop_pass();
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_EQ(texts_on_page("Hi"), systems);
    // Later pages get theirs too, placed when they are formatted.
    int later_systems = 0, copies = 0, placed = 0;
    for (Node n = next(head); n; n = next(n)) {
        later_systems += kind(n) == ENDSYST && !xendpiece(n);
        if (kind(n) == TPARAM && xeachsys(n))
            ++copies, placed += kind(next(n)) == PDATA;
    }
    EXPECT_EQ(copies, later_systems);
    EXPECT_EQ(placed, systems - 1) << "the copies on this page are drawn";
}

// Two numbers asked, two fields set on the line: the second is set on a
// page the first made wait for its format.
TEST_F(SelectedTextPage, DashedLinesOnASelectedLineSetsBothLengths)
{
    open({});
    Node line = add_anno(LINE, first_placed(), "");
    alt_click(line);
    {
        DialogDriver d;
        d.type(NUMBER_FIELD, "6").click(NUMBER_OK).type(NUMBER_FIELD, "4").click(NUMBER_OK);
        do_menu_item(STYLE_MENU, style_item::DASHED_LINES, LOOP_MODE);
        EXPECT_EQ(d.pending(), 0u);
    }
    EXPECT_EQ(xdashlth(line), 6u);
    EXPECT_EQ(xgaplth(line), 4u);
    loop_pass();
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
}

// Copies for every context are made and cleared from the score alone:
// elsewhere Duplicate In Every Context says so and copies nothing, and
// Clear In Every Context is not offered for an every-context copy.
TEST_F(SelectedTextPage, EveryContextCommandsOutsideTheScoreChangeNothing)
{
    open({{"Solo", -420, false, false, false}}, 8);
    make_second_context();
    Node head = heads[0];
    ASSERT_EQ(kind(head), TPARAM) << "a text of every context shows here too";
    alt_click(head);
    const auto texts_in_piece = [] {
        int count = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            count += raw_kind(n) == TPARAM;
        return count;
    };
    const int before = texts_in_piece();
    do_menu_item(DUPLICATE_MENU, duplicate_item::IN_EVERY_CONTEXT, LOOP_MODE);
    EXPECT_TRUE(reported("Duplicate In Every Context works in the score only.  Choose the score in the Context "
                         "menu, then duplicate the annotation there."));
    EXPECT_EQ(texts_in_piece(), before);
    EXPECT_EQ(xeverypart(head), 0u);
    set_xeverypart(head, 1);
    loop_pass();
    QAction *clear = menu_item_action(menu_handles[CLEAR_MENU], clear_item::IN_EVERY_CONTEXT);
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isEnabled());
}

// The palette's All Notation Contexts and Only in (the score) leave the
// selected text shown in the score: it is drawn again with its marks, just
// as it was picked, and leaving for music mode takes the marks away.
TEST_F(SelectedTextPage, ContextChoicesKeepingTheTextShownDrawItAgain)
{
    open({{"Solo", 400, false, false, false}});
    const QImage read = page_image();
    alt_click(heads[0]);
    const QImage picked = page_image();
    const QRect area = around(heads[0], 400);
    ASSERT_GT(differing(read, picked, area), 0) << "the pick marks the text";
    for (int16_t item : {PAL_ALL_CONTEXTS, PAL_ONLY_IN}) {
        annotate(item);
        loop_pass();
        EXPECT_EQ(current_anno, heads[0]);
        EXPECT_LE(differing(picked, page_image(), area), REDRAWN) << "item " << item;
    }
    change_MODE(MUSIC_MODE);
    EXPECT_LE(differing(read, page_image(), area), REDRAWN) << "marks left on the page";
}

// What a style, colour, font or size change erases and draws again leaves
// the page as the text's first look once the text is back as it was: a
// coloured fingering column leaves no ink, a syllable made large and small
// again (reaching over the next syllable at 24) keeps its hyphen and
// leaves the next syllable whole.
TEST_F(SelectedTextPage, TextChangedAndChangedBackLeavesThePageAsItWas)
{
    // A fingering keeps the syllable's hyphen in its text when it is made
    // a line again: only the column's place below the line is as before.
    const struct {
        const char *name;
        int16_t colour;
        std::vector<std::pair<int16_t, int16_t>> items;  // menu and item, in turn
        bool column_only;
    } cases[] = {
        {"red fingering", 1, {{STYLE_MENU, style_item::FINGERING}, {STYLE_MENU, style_item::FINGERING}}, true},
        {"24 point and 12", 0, {{FONT_MENU, font_item::FIRST_SIZE + 5}, {FONT_MENU, font_item::FIRST_SIZE + 1}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open({{"Dolcissimamente-", -420, false, false, false}, {"ce", -420, false, false, false}});
        alt_click(heads[0]);
        if (c.colour) {
            assign_field_to_selection(field_name_entry("xtext_color"), c.colour, 0, 0);
            loop_pass();
        }
        const QImage before = page_image();
        const int hyphen = xhyphen_w(next(heads[0]));
        ASSERT_GT(hyphen, 0);
        // The syllables' line, or the column a fingering hangs below it.
        const QRect line = around(heads[0], 120) | around(heads[1], 120);
        QRect area = line | around(heads[0], 1200);
        if (c.column_only)
            area.setTop(line.bottom() + 1);
        for (const auto &[menu, item] : c.items) {
            loop_pass();
            do_menu_item(menu, item, LOOP_MODE);
        }
        loop_pass();
        EXPECT_LE(differing(before, page_image(), area), REDRAWN);
        if (!c.column_only) {
            EXPECT_EQ(int(xhyphen_w(next(heads[0]))), hyphen);
            // The hyphen between the syllables, whole: a few pixels at
            // this scale, but every one of them.
            const QRect gap(QPoint(around(heads[0], 0).right() + 1, line.top()),
                            QPoint(around(heads[1], 0).left() - 1, line.bottom()));
            EXPECT_EQ(ink(page_image(), gap), ink(before, gap));
        }
        deselect_annotation(1);
        current_anno = NIL;
        close_all_views_unsaved();
        heads.clear();
    }
}

// Texts grouped with Shift+Alt+click and aligned: each shows its X marks
// once at its new place, and again once after Bold: taking each mark off
// leaves the page as it is drawn anew without the group's marks.
TEST_F(SelectedTextPage, AlignedGroupShowsEachMarkOnce)
{
    open({{"a", 400, false, false, false}, {"b", 700, false, false, false}, {"c", 500, false, false, false}});
    for (Node head : heads) {
        Node pd = next(head);
        int32_t h = 0, v = 0;
        page_to_window(xscrx1(pd) + 30, xscry1(pd) + 30, &h, &v);
        anno_shift_click(h, v);
    }
    ASSERT_NE(group_selected, 0);
    for (Node head : heads)
        ASSERT_EQ(xanno_selected(next(head)), 1u);
    const auto marks_once = [&](const char *step) {
        SCOPED_TRACE(step);
        for (Node head : heads)
            group_highlight_anno(head);
        const QImage unmarked = page_image();
        const int16_t group = group_selected;
        group_selected = 0;
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
        loop_pass();
        group_selected = group;
        for (Node head : heads)
            EXPECT_LE(differing(unmarked, page_image(), around(head, 60)), REDRAWN);
        for (Node head : heads)
            group_highlight_anno(head);
    };
    {
        DialogDriver d;
        d.click(4).click(1); // Top, OK
        do_menu_item(EDIT_MENU, edit_item::ALIGN_ANNOTATIONS, LOOP_MODE);
        EXPECT_EQ(d.pending(), 0u);
    }
    loop_pass();
    EXPECT_EQ(xscry1(next(heads[0])), xscry1(next(heads[1])));
    marks_once("aligned");
    loop_pass();
    do_menu_item(STYLE_MENU, style_item::BOLD, LOOP_MODE);
    loop_pass();
    marks_once("bold");
}

} // namespace
