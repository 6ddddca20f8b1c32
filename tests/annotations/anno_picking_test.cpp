// Picking in an annotation mode. With Edit > Allow Any Alt-click on, an
// Alt-click (or Alt+Shift-click) nearer to a symbol the formatter drew than
// to any annotation turns the symbol into an annotation of its note and
// picks that; with the switch off, or farther than the picking distance,
// the symbol stays as it is. A view also keeps whether its range selection
// is one of annotations and whether an annotation was dragged since the
// page was formatted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/drag_select.h"
#include "editing/nearest.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "placed_notes.h"

namespace {

// The mouse path of a drag, window points, one per look; empty: the
// button is up.
std::vector<Point> path;
size_t look = 0;
bool scripted_still_down() { return look < path.size(); }
void scripted_mouse(Point *pt)
{
    *pt = path[std::min(look, path.size() - 1)];
    ++look;
}

class EngravedPick : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        notes = three_placed_notes();
        saved_input = drag_input;
        drag_input = {scripted_still_down, scripted_mouse};
        path.clear();
        look = 0;
        // What the formatter drew: a fermata over the second note and a
        // glissando line from the third.
        GEinit(0);
        fermata = GE_char({.x = 1400, .y = 6600, .param = PARAM_FERMATA_ABOVE_NOTE, .code = GP_FERMATA}, notes[1]);
        gliss = GE_line({.x1 = 1800, .y1 = 6300, .x2 = 2100, .y2 = 6100, .width = 10, .code = GP_GLISSANDO},
                        notes[2]);
        GE_list_complete();
        PARTIALLY_FORMATTED = 0;
        forget_undo(1);
        start_undo_group(1);
        change_MODE(TEXT_MODE);
    }
    void TearDown() override
    {
        drag_input = saved_input;
        allow_any_alt_click = 0;
        if (group_selected)
            end_group_select(0);
        if (MODE != MUSIC_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = previous_anno = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }

    static Point window_point(int32_t x, int32_t y)
    {
        int32_t h = 0, v = 0;
        page_to_window(x, y, &h, &v);
        return {h, v};
    }
    // The annotation heads standing before note.
    static std::vector<Node> heads_before(Node note)
    {
        std::vector<Node> found;
        for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n))
            if (kind(n) == TPARAM || kind(n) == LINE)
                found.push_back(n);
        return found;
    }
    // A plain text annotation placed at (x, y) before note.
    static Node add_text(Node note, int16_t x, int16_t y)
    {
        Node head = copyOrlan(template_text_anno);
        Node pd = newOrlan(PDATA, 0);
        set_xscrx1(pd, x);
        set_xscry1(pd, y);
        set_xscrx2(pd, int16_t(x + 200));
        set_xscry2(pd, y);
        // A text has its characters: a head without a TEXT node is one the
        // program never makes, and drawing it is refused.
        Node chars = newOrlan(TEXT, 0);
        set_xtext(chars, 0, uint8_t('A'));
        insertvc(head, back(note));
        insertvc(pd, head);
        insertvc(chars, pd);
        return head;
    }

    std::vector<Node> notes;
    Node fermata = NIL, gliss = NIL;
    DragInput saved_input{};
};

TEST_F(EngravedPick, AltClickTurnsTheNearestSymbolIntoAnAnnotation)
{
    struct Case {
        const char *what;
        bool switch_on;
        int32_t x, y;     // the click, page units
        bool nearer_text; // a text annotation stands 20 units from the click
        int picked_kind;  // 0: nothing picked
        int16_t mode;     // MODE afterwards when something is picked
        int code;         // the symbol turned, 0 none
    } cases[] = {
        {"switch off: the symbol is no annotation", false, 1410, 6600, false, 0, TEXT_MODE, 0},
        {"a character becomes a text", true, 1410, 6600, false, TPARAM, TEXT_MODE, GP_FERMATA},
        {"a line becomes a line", true, 2090, 6100, false, LINE, LINE_MODE, GP_GLISSANDO},
        {"an annotation nearer wins", true, 1440, 6600, true, TPARAM, TEXT_MODE, 0},
        {"beyond the picking distance", true, 1400, 6900, false, 0, TEXT_MODE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.switch_on != (allow_any_alt_click != 0))
            do_edit_menu(edit_item::ANY_ALT_CLICK, LOOP_MODE);
        ASSERT_EQ(allow_any_selection != 0, c.switch_on) << "the selection code reads the menu's switch";
        Node text = c.nearer_text ? add_text(notes[0], 1460, 6600) : NIL;
        PARTIALLY_FORMATTED = 0;
        start_undo_group(1);
        const Point at = window_point(c.x, c.y);
        EXPECT_EQ(anno_option_click(at.h, at.v), c.picked_kind ? 1 : 0);
        EXPECT_EQ(gremove(fermata), c.code == GP_FERMATA ? 1u : 0u);
        EXPECT_EQ(gremove(gliss), c.code == GP_GLISSANDO ? 1u : 0u);
        if (c.picked_kind) {
            ASSERT_TRUE(current_anno);
            EXPECT_EQ(kind(current_anno), c.picked_kind);
            EXPECT_EQ(MODE, c.mode);
        }
        if (c.code) {
            Node owner = c.code == GP_FERMATA ? notes[1] : notes[2];
            EXPECT_EQ(heads_before(owner), std::vector<Node>{current_anno}) << "it stands before the symbol's note";
            EXPECT_EQ(c.code == GP_FERMATA ? xeocvar(current_anno) : xline_eocvar(current_anno),
                      uint32_t(c.code))
                << "it replaces that symbol at every format";
            EXPECT_EQ(insertion_point, owner);
            EXPECT_NE(PARTIALLY_FORMATTED, 0) << "the page is formatted again with the annotation";
            // One step of Undo takes the annotation away again.
            deselect_annotation(0);
            start_undo_group(0);
            undo_redo(1);
            EXPECT_TRUE(heads_before(owner).empty());
            // The next format would show the symbol again.
            set_gremove(c.code == GP_FERMATA ? fermata : gliss, 0);
        } else if (c.picked_kind) {
            EXPECT_EQ(current_anno, text);
        }
        deselect_annotation(0);
        if (text)
            delete_anno_nodes(text);
    }
}

TEST_F(EngravedPick, AltShiftClickAddsTheTurnedSymbolToAGroup)
{
    do_edit_menu(edit_item::ANY_ALT_CLICK, LOOP_MODE);
    change_MODE(MUSIC_MODE);
    const Point at = window_point(1800, 6300);
    anno_shift_click(at.h, at.v);
    EXPECT_EQ(gremove(gliss), 1u);
    ASSERT_EQ(heads_before(notes[2]).size(), 1u);
    Node line = heads_before(notes[2])[0];
    EXPECT_EQ(kind(line), LINE);
    EXPECT_EQ(MODE, LINE_MODE) << "the group is one of lines";
    EXPECT_NE(group_selected, 0);
    EXPECT_EQ(xanno_selected(next(line)), 1u);
    EXPECT_EQ(anno_group_selected, 1) << "the view's range selection is one of annotations";
    end_group_select(0);
    EXPECT_EQ(xanno_selected(next(line)), 0u);
    EXPECT_EQ(anno_group_selected, 0);
}

TEST_F(EngravedPick, ADraggedAnnotationIsRememberedUntilTheNextFormat)
{
    Node text = add_text(notes[0], 1000, 6800);
    const Point grab = window_point(1000, 6800);
    last_click_h = grab.h;
    last_click_v = grab.v;
    anno_moved = 0;
    path = {grab, {grab.h + 1, grab.v}};
    EXPECT_EQ(drag_annotations(text, notes[0]), 0) << "below the drag threshold";
    EXPECT_EQ(anno_moved, 0);
    path = {grab, {grab.h + 20, grab.v - 10}};
    look = 0;
    EXPECT_EQ(drag_annotations(text, notes[0]), 1);
    EXPECT_EQ(anno_moved, 1);
}

// An Alt+press on a text's start and a drag: the text follows the mouse,
// however far its note lies from the press.
TEST_F(EngravedPick, AnAltDragMovesTheTextAsFarAsTheMouse)
{
    struct Case {
        const char *what;
        int step_h, step_v, steps; // window pixels per step
    } cases[] = {
        {"down 20 pixels in steps of 4", 0, 4, 5},
        {"up 16 pixels in steps of 4", 0, -4, 4},
        {"right and down", 3, 2, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Node text = add_text(notes[0], 1000, 6800);
        const Point press = window_point(1000, 6800);
        path = {press};
        for (int i = 1; i <= c.steps; ++i)
            path.push_back({press.h + c.step_h * i, press.v + c.step_v * i});
        look = 0;
        ASSERT_EQ(anno_option_click(press.h, press.v), 1);
        ASSERT_EQ(current_anno, text);
        Node pd = next(text);
        EXPECT_EQ(xscrx1(pd), 1000 + c.step_h * c.steps * screen_scale);
        EXPECT_EQ(xscry1(pd), 6800 - c.step_v * c.steps * screen_scale) << "page y grows upward";
        deselect_annotation(0);
        delete_anno_nodes(text);
    }
}

} // namespace
