#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>
#include <vector>

#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "shell/menu_bar.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/menus.h"

namespace {

FieldName name(const char *n) { return field_name_entry(n); }

class SelectionChecks : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        MODE = MUSIC_MODE;
        group_selected = 1;
        insertion_point = current_anno = NIL;
    }
    void TearDown() override
    {
        group_selected = 0;
        MODE = MUSIC_MODE;
        PoolTest::TearDown();
    }
};

} // namespace

// One row per check over three selected notes: the field, the test value,
// what comes before note i and what note i gets, and the result.
TEST_F(SelectionChecks, NoteChecksFoldToTheCommonValueOrMixed)
{
    using Before = std::function<void(VoiceBuilder &, int)>;
    using Set = std::function<void(Node, int)>;
    struct Case {
        const char *field;
        int16_t test;
        Before before;
        Set set;
        int16_t expect;
    };
    auto nothing = [](VoiceBuilder &, int) {};
    auto plain = [](Node, int) {};
    auto tsmod = [](void (*flag)(Node, uint32_t), int notes) {
        return [flag, notes](VoiceBuilder &v, int i) {
            if (i < notes)
                v.node(TSMOD).with([flag](Node t) { flag(t, 1); });
        };
    };
    const Case cases[] = {
        {"xstacc", 0, nothing, [](Node n, int) { set_xstacc(n, 1); }, 1},
        {"xstacc", 0, nothing, [](Node n, int i) { set_xstacc(n, i < 2); }, SELECTION_MIXED},
        {"xaccent", 0, nothing, [](Node n, int) { set_xaccent(n, 2); }, 2},
        {"xlgval", 3, nothing, plain, 3},
        {"xdir", 2, nothing, [](Node n, int) { set_xdir(n, 1); }, 0},
        // Any tie counts with test value 3; a direction only when equal.
        {"xtie", 3, nothing, [](Node n, int i) { set_xtie(n, uint32_t(i + 1)); }, 3},
        {"xtie", 3, nothing, [](Node n, int i) { set_xtie(n, i == 0); }, SELECTION_MIXED},
        {"xtie", 2, nothing, [](Node n, int) { set_xtie(n, 2); }, 2},
        {"xtie", 2, nothing, [](Node n, int) { set_xtie(n, 1); }, 0},
        {"xslur", 1, nothing, [](Node n, int i) { set_xslur(n, i ? 1u : 2u); }, SELECTION_MIXED},
        {"xslur", 3, nothing, [](Node n, int) { set_xslur(n, 3); }, 3},
        // slash: a grace note drawn with its slash.
        {"slash", 0, nothing, [](Node n, int) { set_xgrace(n, 1); }, 1},
        {"slash", 0, nothing, [](Node n, int) { set_xgrace(n, 1), set_xnoslash(n, 1); }, 0},
        {"slash", 0, nothing, plain, 0},
        // defbeam: none of the four beam flags.
        {"defbeam", 0, nothing, plain, 1},
        {"defbeam", 0, nothing, [](Node n, int i) { set_xesbeam(n, i == 1); }, SELECTION_MIXED},
        // xspacc: an SPACC in the run before the note.
        {"xspacc", 0, [](VoiceBuilder &v, int) { v.node(SPACC); }, plain, 1},
        {"xspacc", 0, [](VoiceBuilder &v, int i) { if (i) v.node(SPACC); }, plain, SELECTION_MIXED},
        {"xspacc", 0, nothing, plain, 0},
        // A hang flag lives on the TSMOD before the note; no TSMOD reads 0.
        {"xhangLtie", 0, tsmod(set_xhangLtie, 2), plain, SELECTION_MIXED},
        {"xsplitslur", 0, tsmod(set_xsplitslur, 3), plain, 1},
        {"xhangRslur", 0, tsmod(set_xhangLslur, 3), plain, 0},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        for (int i = 0; i < 3; ++i) {
            c.before(v, i);
            v.note(3);
            c.set(v.last(), i);
        }
        set_xendpage(v.end(), 1);
        for (Node n : v.notes)
            set_xselected(n, 1);
        EXPECT_EQ(check_field_in_selection(0, name(c.field), c.test), c.expect)
            << c.field << " test " << c.test;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// Nothing selected: nothing visited; an unknown name is reported.
TEST_F(SelectionChecks, EmptySelectionAndUnknownFields)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    set_xendpage(v.end(), 1);
    EXPECT_EQ(check_field_in_selection(0, name("xstacc"), 0), SELECTION_NONE);
    group_selected = 0;
    EXPECT_EQ(check_field_in_selection(0, name("xstacc"), 0), SELECTION_NONE);
    insertion_point = v.notes[0];
    EXPECT_EQ(check_field_in_selection(0, name("xmod7"), 0), 0);
    EXPECT_TRUE(reports.contains("unrecognized gselect_field_name in do_note_field_check"));
    insertion_point = NIL;
}

// Text annotations: font and size compare with the test value, the face
// tests style bits; with nothing selected the text template is read.
TEST_F(SelectionChecks, AnnotationChecksReadTheirOwnKindAndTheTemplates)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    auto text = [&](uint32_t face) {
        v.node(TPARAM).with([face](Node t) { set_xtextface(t, face), set_xtextsize(t, 12); });
        v.node(PDATA).with([](Node p) { set_xanno_selected(p, 1); }).note(3);
    };
    text(1);
    text(3);
    text(0);
    v.node(LINE).node(PDATA).with([](Node p) { set_xanno_selected(p, 1); }).note(3);
    set_xendpage(v.end(), 1);
    MODE = TEXT_MODE;
    // bold: two of three texts; the line has no face and adds nothing.
    EXPECT_EQ(check_field_in_selection(1, name("xtextface"), 1), SELECTION_MIXED);
    EXPECT_EQ(check_field_in_selection(1, name("xtextsize"), 12), 12);
    EXPECT_EQ(check_field_in_selection(1, name("xtextsize"), 10), 0);
    EXPECT_EQ(check_field_in_selection(1, name("xlinewidth"), 0), 0);
    EXPECT_EQ(check_field_in_selection(1, name("xcontext"), 0), 0);

    group_selected = 0;
    set_xtextface(template_text_anno, 2);
    EXPECT_EQ(check_field_in_selection(1, name("xtextface"), 2), 2);
    EXPECT_EQ(check_field_in_selection(1, name("xtextface"), 0), -1);
    EXPECT_TRUE(reports.reports.empty());
}

// Two staccato notes and one plain show the gray check; all three the plain
// check; none no check.
TEST_F(SelectionChecks, MenuCheckShowsTheGrayMarkForAMixedSelection)
{
    // With no view there is no selection to end: the fixture's comes after.
    group_selected = 0;
    ASSERT_TRUE(start_frame_without_views());
    rebuild_test_menus();
    group_selected = 1; // the frame's start empties the view's state
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3);
    set_xendpage(v.end(), 1);
    for (Node n : v.notes)
        set_xselected(n, 1);
    MenuHandle note = menu_handles[NOTE_MENU];
    ASSERT_TRUE(note);
    // A plain item of the Note menu: not a separator, not a submenu.
    int16_t item = 1;
    while (item <= CountMItems(note) &&
           (menu_item_action(note, item)->isSeparator() || menu_item_action(note, item)->menu()))
        ++item;
    ASSERT_LE(item, CountMItems(note));
    int16_t mark = 0;
    set_xstacc(v.notes[0], 1);
    set_xstacc(v.notes[1], 1);
    check_menu_from_selection(NOTE_MENU, item, name("xstacc"), 1);
    GetItemMark(note, item, &mark);
    EXPECT_EQ(mark, '?');
    set_xstacc(v.notes[2], 1);
    check_menu_from_selection(NOTE_MENU, item, name("xstacc"), 1);
    GetItemMark(note, item, &mark);
    EXPECT_EQ(mark, 'x');
    check_menu_from_selection(NOTE_MENU, item, name("xstacc"), 0);
    GetItemMark(note, item, &mark);
    EXPECT_EQ(mark, 0);
}
