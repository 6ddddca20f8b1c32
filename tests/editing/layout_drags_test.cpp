// Ctrl-drags of chords, rests, accidentals and staves on a formatted page
// of a piece built in code, with scripted mouse paths: the adjustment
// nodes they leave (each drag one step of Undo), the inverted feedback in
// the offscreen page, the staff-drag modes, refusals, Clear of each kind
// and the two drag dialogs.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "editing/drag_select.h"
#include "editing/layout_drags.h"
#include "engine/chain_walk.h"
#include "engine/engine_services.h"
#include "engine/screen_map.h"
#include "engine/zones.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/layout_records.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/window_fixture.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"

namespace {

// The mouse path of a drag, one window point per look; at_look runs once
// when the drag reaches that look.
std::vector<Point> path;
size_t look = 0;
size_t at_look = SIZE_MAX;
std::function<void()> at_look_do;
bool scripted_still_down()
{
    if (look == at_look && at_look_do)
        at_look_do();
    return look < path.size();
}
void scripted_mouse(Point *pt)
{
    *pt = path[std::min(look, path.size() - 1)];
    ++look;
}

class LayoutDrags : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(open_window({"A", "B"}, "drags.vrn"));
        saved_prefs = prefs;
        saved_input = drag_input;
        drag_input = {scripted_still_down, scripted_mouse};
        at_look = SIZE_MAX;
        at_look_do = nullptr;
    }
    void TearDown() override
    {
        drag_input = saved_input;
        prefs = saved_prefs;
        menu_alternate_text = 0;
        insertion_point = flashing_node = NIL;
        at_look_do = nullptr;
        WindowTest::TearDown();
    }

    // Voice A on staff 0 and B on staff 1: two bars on the first system,
    // one on the second.
    void build()
    {
        PieceBuilder &built = new_piece();
        VoiceBuilder &a = built.voice("A", 0), &b = built.voice("B", 1);
        for (VoiceBuilder *v : {&a, &b})
            rec(next(next(v->head())))[1] = 1;
        a.clef(TREBLE_CLEF).time(4, 4).note(2, 35).note(2, 37).with([](Node n) {
            set_xacc(n, 4);
            set_xaccplot(n, 1);
        });
        a.bar().rest(2).note(2, 36).bar().system().note(1, 35).bar();
        b.clef(TREBLE_CLEF).time(4, 4).note(1, 30).bar().note(1, 30).bar().system().note(1, 30).bar();
        for (VoiceBuilder *v : {&a, &b})
            set_xendpage(v->end(), 1);
        show_page(1);
    }
    VoiceBuilder &voice(int v) { return (*piece)[v]; }

    static Point window_point(Node note)
    {
        Node d = ntdata_of(note);
        return {conv(xscrhdx(d)) + page_origin.h, page_pixels.height + page_origin.v - conv(xscrhdy(d))};
    }
    static Point staff_point(int16_t pstaff)
    {
        return {page_origin.h + 100, page_pixels.height + page_origin.v - conv(staff_data[pstaff].scr_ymid)};
    }
    // Presses at start and moves by (dx, dy) in two looks; the drag's result.
    static int16_t drag(Node note, int16_t kind_of_drag, int dx, int dy, Point start = {-1, -1})
    {
        // The press selects the note, which blinks as every selected note does.
        insertion_point = note;
        start_flashing(note);
        if (start.h < 0)
            start = window_point(note);
        path = {start, {start.h + dx / 2, start.v + dy / 2}, {start.h + dx, start.v + dy}};
        look = 0;
        return drag_chord(start.h, start.v, start.h, start.v, kind_of_drag);
    }
    static int16_t drag_staff_by(int16_t pstaff, int dy)
    {
        const Point start = staff_point(pstaff);
        path = {start, {start.h, start.v + dy}};
        look = 0;
        Rect music = {0, 0, 10000, 10000};
        return drag_staff(start.h, start.v, &music);
    }
    static int value_of(Node n)
    {
        switch (raw_kind(n)) {
        case CMOVE: return xchordmove(n);
        case AMOVE: return xaccmove(n);
        case RMOVE: return xrestmove(n);
        case SMOVE: return xstaffmove(n);
        default: return 1;
        }
    }
    // The values of the nodes of kind in every voice, in list order.
    static std::vector<int> values(int node_kind)
    {
        std::vector<int> found;
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == node_kind)
                    found.push_back(value_of(n));
        return found;
    }
    // The notes the nodes of kind stand before.
    static std::set<uint32_t> owners(int node_kind)
    {
        std::set<uint32_t> found;
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == node_kind) {
                    Node o = next(n);
                    while (o && raw_kind(o) != NOTE)
                        o = next(o);
                    found.insert(node_number(o));
                }
        return found;
    }
    static void reformat()
    {
        ASSERT_EQ(reformat_page(current_page, 0), 1);
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }

    Prefs saved_prefs{};
    DragInput saved_input{};
};

} // namespace

TEST_F(LayoutDrags, ChordMovesAddUpInOneNodeAndGoAtZero)
{
    build();
    Node chord = voice(0).notes[1];
    const int step = 6 * screen_scale;
    ASSERT_EQ(drag(chord, DRAG_CHORD, 6, 0), 1);
    EXPECT_EQ(values(CMOVE), std::vector<int>{step});
    EXPECT_EQ(owners(CMOVE), std::set<uint32_t>{node_number(chord)});
    reformat();
    EXPECT_EQ(drag(chord, DRAG_CHORD, 6, 0), 1);
    EXPECT_EQ(values(CMOVE), std::vector<int>{2 * step}) << "one node holds the sum";
    reformat();
    EXPECT_EQ(drag(chord, DRAG_CHORD, -12, 0), 1);
    EXPECT_TRUE(values(CMOVE).empty()) << "back at 0 the move goes";
    menu_undo_redo(1);
    EXPECT_EQ(values(CMOVE), std::vector<int>{2 * step}) << "each drag is one step of Undo";
    reformat();
    // Partly formatted, only rests and accidentals can be dragged.
    PARTIALLY_FORMATTED = 1;
    EXPECT_EQ(drag(chord, DRAG_CHORD, 6, 0), 0);
    EXPECT_EQ(values(CMOVE), std::vector<int>{2 * step});
    PARTIALLY_FORMATTED = 0;
}

TEST_F(LayoutDrags, ZonesRestsAndAccidentalsLeaveTheirNodes)
{
    build();
    struct Case {
        const char *what;
        int voice, note;
        int16_t kind;
        int dx, dy;
        int node_kind; // 0: nothing is made
    };
    const Case cases[] = {
        {"a zone at the start of the system", 0, 0, DRAG_ZONE, 10, 0, 0},
        {"a zone", 0, 1, DRAG_ZONE, 10, 0, ZONE},
        {"a rest", 0, 2, DRAG_REST, 0, 7, RMOVE},
        {"a rest drag of a note", 0, 1, DRAG_REST, 0, 7, 0},
        {"an accidental", 0, 1, 'c', -6, 0, AMOVE},
        {"a move under 3 pixels is a click", 0, 1, DRAG_CHORD, 4, 0, 0},
    };
    for (const Case &c : cases) {
        Node note = voice(c.voice).notes[size_t(c.note)];
        EXPECT_EQ(drag(note, c.kind, c.dx, c.dy), c.node_kind ? 1 : 0) << c.what;
        for (int k : {CMOVE, ZONE, RMOVE, AMOVE})
            EXPECT_EQ(values(k).size(), k == c.node_kind ? 1u : 0u) << c.what << ", kind " << k;
        if (c.node_kind == RMOVE) {
            // Whole steps of the rest's staff, down the page a negative move.
            const int moved = c.dy * screen_scale, space = int(xstsize(ntdata_of(note)));
            const int value = values(RMOVE).front();
            EXPECT_LT(value, 0) << c.what;
            EXPECT_LE(-value * space, moved) << c.what;
            EXPECT_GT((-value + 1) * space, moved) << c.what;
        }
        if (c.node_kind == AMOVE) {
            EXPECT_EQ(values(AMOVE).front(), c.dx * screen_scale) << c.what;
        }
        if (c.node_kind) {
            menu_undo_redo(1);
            EXPECT_TRUE(values(c.node_kind).empty()) << c.what << ": undone";
        }
        reformat();
    }
}

TEST_F(LayoutDrags, AZoneNeedsASystemWithWidth)
{
    build();
    Node note = voice(0).notes[1];
    // Margins that leave the line no width.
    set_option_word(current_context, OPT_RIGHT_MARGIN, int16_t(screen_scale * page_pixels.width));
    start_undo_group(0);
    make_zone(note, int16_t(xscrhdx(ntdata_of(note)) + 100));
    EXPECT_TRUE(values(ZONE).empty());
    EXPECT_TRUE(reported("No width for a zone in make_zone"));
}

TEST_F(LayoutDrags, FeedbackIsInvertedIntoTheOffscreenPageAndTakenOff)
{
    build();
    ASSERT_TRUE(offscreen_port.image);
    const QImage before = offscreen_port.image->copy();
    QImage during;
    at_look = 3;
    at_look_do = [&] { during = offscreen_port.image->copy(); };
    ASSERT_EQ(drag(voice(0).notes[1], DRAG_CHORD, 8, 0), 1);
    EXPECT_NE(during, before) << "the moved chord is shown while the button is down";
    // Released: the page image is as it was until the reformat.
    EXPECT_EQ(*offscreen_port.image, before);
    reformat();

    const QImage formatted = offscreen_port.image->copy();
    at_look = 2;
    during = QImage();
    ASSERT_EQ(drag_staff_by(0, 8), 1);
    EXPECT_FALSE(during.isNull());
    EXPECT_NE(during, formatted) << "the staff's lines follow the mouse";
}

TEST_F(LayoutDrags, StaffDragModesPutMovesInTheirChains)
{
    build();
    VoiceBuilder &a = voice(0), &b = voice(1);
    struct Case {
        int16_t mode;
        std::set<uint32_t> owners;
    } cases[] = {
        {STAFF_DRAG_STAFF, {node_number(a.notes[0])}},
        {STAFF_DRAG_SYSTEM, {node_number(a.notes[0]), node_number(b.notes[0])}},
        {STAFF_DRAG_REST_OF_PIECE, {node_number(a.notes[0]), node_number(a.notes[4])}},
    };
    for (const Case &c : cases) {
        prefs.staffDragType = c.mode;
        start_undo_group(0);
        ASSERT_EQ(move_staff(0, 40), 1) << c.mode;
        EXPECT_EQ(owners(SMOVE), c.owners) << c.mode;
        for (int v : values(SMOVE))
            EXPECT_EQ(v, 40) << c.mode;
        reformat();
        EXPECT_EQ(staff_move_total(a.notes[1]), 40) << c.mode;
        EXPECT_EQ(staff_move_total(b.notes[0]), c.mode == STAFF_DRAG_SYSTEM ? 40 : 0) << c.mode;
        menu_undo_redo(1);
        EXPECT_TRUE(values(SMOVE).empty()) << c.mode;
        reformat();
    }
    // The staff slots count the staves of the systems before.
    EXPECT_EQ(node_staff_slot(a.notes[1]), 0);
    EXPECT_EQ(node_staff_slot(b.notes[1]), 1);
    EXPECT_EQ(node_staff_slot(a.notes[4]), 2);
    EXPECT_EQ(node_staff_slot(b.notes[2]), 3);

    // Dragged with its system, a staff keeps its own earlier move.
    prefs.staffDragType = STAFF_DRAG_STAFF;
    start_undo_group(0);
    ASSERT_EQ(move_staff(1, 100), 1);
    prefs.staffDragType = STAFF_DRAG_SYSTEM;
    start_undo_group(0);
    ASSERT_EQ(move_staff(0, 40), 1);
    EXPECT_EQ(values(SMOVE), (std::vector<int>{40, 140}));
    menu_undo_redo(1);
    menu_undo_redo(1);
    EXPECT_TRUE(values(SMOVE).empty());
    reformat();

    prefs.staffDragType = 777;
    EXPECT_EQ(move_staff(0, 40), 1);
    EXPECT_TRUE(reported("Bad drag type in next_drag_staff!"));
    EXPECT_TRUE(values(SMOVE).empty());
}

// On a formatted page the staff moves at once: its heads, its staff line
// and its SMOVE, with no reformat; a second drag adds to the first.
TEST_F(LayoutDrags, AStaffDragMovesAFormattedPageAtOnce)
{
    build();
    prefs.staffDragType = STAFF_DRAG_STAFF;
    Node head = ntdata_of(voice(0).notes[0]), other = ntdata_of(voice(1).notes[0]);
    const int16_t y = xscrhdy(head), other_y = xscrhdy(other), ymid = staff_data[0].scr_ymid;
    ASSERT_EQ(drag_staff_by(0, 6), 1);
    const int amount = 6 * screen_scale;
    EXPECT_EQ(values(SMOVE), std::vector<int>{amount});
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_EQ(xscrhdy(head), y - amount);
    EXPECT_EQ(staff_data[0].scr_ymid, ymid - amount);
    EXPECT_EQ(xscrhdy(other), other_y) << "the other staff stays";
    ASSERT_EQ(drag_staff_by(0, 6), 1);
    EXPECT_EQ(values(SMOVE), std::vector<int>{2 * amount});
    // The formatter puts the staff where the move left it.
    reformat();
    EXPECT_EQ(staff_data[0].scr_ymid, ymid - 2 * amount);
}

// After an annotation was dragged the element list still has it at its old
// place: a staff drag then formats the page instead of moving elements,
// and the format forgets the drag.
TEST_F(LayoutDrags, AStaffDragAfterAnAnnotationDragFormatsThePage)
{
    build();
    prefs.staffDragType = STAFF_DRAG_STAFF;
    anno_moved = 1;
    ASSERT_EQ(drag_staff_by(0, 6), 1);
    EXPECT_EQ(values(SMOVE), std::vector<int>{6 * screen_scale});
    EXPECT_NE(PARTIALLY_FORMATTED, 0);
    reformat();
    EXPECT_EQ(anno_moved, 0);
    ASSERT_EQ(drag_staff_by(0, 6), 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0) << "a formatted page moves at once again";
}

TEST_F(LayoutDrags, StaffDragsRefuseEmptyStavesAndUnformattedPages)
{
    build();
    // Staff 1's first chain left empty, as for a staff whose voices all
    // print in other layers.
    set_xpnext(ntdata_of(staff_data[1].ppnt[0]), NIL);
    start_undo_group(0);
    EXPECT_EQ(move_staff(1, 40), 0);
    EXPECT_TRUE(reported("Sorry, you cannot move an empty staff."));
    EXPECT_TRUE(values(SMOVE).empty());

    PARTIALLY_FORMATTED = 1;
    EXPECT_EQ(drag_staff_by(0, 6), 0);
    EXPECT_TRUE(values(SMOVE).empty());
    PARTIALLY_FORMATTED = 0;

    // Formatting begins once the drag has started: refused with a word.
    at_look = 1;
    at_look_do = [] { PARTIALLY_FORMATTED = 1; };
    EXPECT_EQ(drag_staff_by(0, 8), 0);
    EXPECT_TRUE(reported("Staff position cannot be changed until the screen is up to date."));
    EXPECT_TRUE(values(SMOVE).empty());
    PARTIALLY_FORMATTED = 0;
}

TEST_F(LayoutDrags, ClearRemovesEachKindOfAdjustment)
{
    build();
    VoiceBuilder &a = voice(0);
    prefs.staffDragType = STAFF_DRAG_REST_OF_PIECE;
    start_undo_group(0);
    ASSERT_EQ(move_staff(0, 40), 1);
    reformat();
    ASSERT_EQ(drag(a.notes[1], DRAG_CHORD, 6, 0), 1);
    reformat();
    ASSERT_EQ(drag(a.notes[1], 'c', -6, 0), 1);
    reformat();
    ASSERT_EQ(drag(a.notes[2], DRAG_REST, 0, 7), 1);
    reformat();
    ASSERT_EQ(drag(a.notes[3], DRAG_ZONE, 10, 0), 1);
    reformat();
    EXPECT_TRUE(has_chord_drag(a.notes[1]));
    EXPECT_TRUE(has_accidental_drag(a.notes[1]));
    EXPECT_FALSE(has_accidental_drag(a.notes[3]));

    struct Case {
        const char *what;
        int16_t (*clear)(Node);
        Node note;
        int node_kind;
        size_t left; // of that kind afterwards
    } cases[] = {
        {"chord move", remove_cmoves, a.notes[1], CMOVE, 0},
        {"accidental move", remove_amoves, a.notes[1], AMOVE, 0},
        {"rest move", remove_rmoves, a.notes[2], RMOVE, 0},
        {"zone", remove_zones, a.notes[3], ZONE, 0},
        {"staff moves of this system only", remove_smoves, a.notes[1], SMOVE, 1},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(values(c.node_kind).empty()) << c.what;
        start_undo_group(0);
        EXPECT_EQ(c.clear(c.note), 1) << c.what;
        EXPECT_EQ(values(c.node_kind).size(), c.left) << c.what;
        // The page is formatted again before the next command, as the
        // program's idle work does.
        reformat();
    }
    EXPECT_FALSE(has_chord_drag(a.notes[1]));
    // Shift at menu time: every staff move of the piece.
    menu_alternate_text = 1;
    EXPECT_EQ(remove_smoves(a.notes[1]), 1);
    EXPECT_TRUE(values(SMOVE).empty());
}

TEST_F(LayoutDrags, TheDialogsKeepTheChosenKindInThePreferences)
{
    build();
    prefs.chordDragType = DRAG_ZONE;
    {
        DialogDriver driver;
        driver.click(5).click(1);
        chord_drag_dialog();
    }
    EXPECT_EQ(prefs.chordDragType, DRAG_CHORD);
    {
        DialogDriver driver;
        driver.click(6).click(2);
        chord_drag_dialog();
    }
    EXPECT_EQ(prefs.chordDragType, DRAG_CHORD) << "Cancel keeps the kind";
    prefs.staffDragType = STAFF_DRAG_STAFF;
    {
        DialogDriver driver;
        driver.click(6).click(1);
        staff_drag_dialog();
    }
    EXPECT_EQ(prefs.staffDragType, STAFF_DRAG_REST_OF_PIECE);
}

// Clear offers each kind of drag at a note that has one; Transpose and
// Swing Eighth Beam are offered at a note that they can change.
TEST_F(LayoutDrags, TheMenusOfferClearWhereThereIsADragToClear)
{
    build();
    rebuild_test_menus();
    VoiceBuilder &a = voice(0);
    const struct {
        int16_t menu, item;
    } items[] = {{CLEAR_MENU, clear_item::STAFF_DRAG},
                 {CLEAR_MENU, clear_item::CHORD_DRAG},
                 {CLEAR_MENU, clear_item::ACCIDENTAL_DRAG}};
    insertion_point = a.notes[1];
    adjust_menus(LOOP_MODE);
    for (const auto &i : items)
        EXPECT_FALSE(menu_item_enabled(i.menu, i.item)) << i.item;
    EXPECT_TRUE(menu_item_enabled(NOTE_MENU, note_item::TRANSPOSE));
    EXPECT_FALSE(menu_item_enabled(STEM_MENU, stem_item::SWING_EIGHTH_BEAM)) << "a half note";

    ASSERT_EQ(drag(a.notes[1], DRAG_CHORD, 6, 0), 1);
    reformat();
    ASSERT_EQ(drag(a.notes[1], 'c', -6, 0), 1);
    reformat();
    prefs.staffDragType = STAFF_DRAG_STAFF;
    start_undo_group(0);
    ASSERT_EQ(move_staff(0, 40), 1);
    insertion_point = a.notes[1];
    adjust_menus(LOOP_MODE);
    for (const auto &i : items)
        EXPECT_TRUE(menu_item_enabled(i.menu, i.item)) << i.item;
    menus_reset();
}
