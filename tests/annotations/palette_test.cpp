// The annotation palette and the mouse on annotations, in the music window
// of an untitled piece under the offscreen platform: the items each MODE
// shows, check boxes over a mixed group, the Presets popup, and lines and
// texts placed, reshaped and dragged along scripted mouse paths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/drag_select.h"
#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/accidentals_in_force.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/dialog_window.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "support/piece_builder.h"
#include "placed_notes.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"

namespace {

// The mouse path of a drag, window points, one per look.
std::vector<Point> path;
// Index of the next point of path to hand out. It must be set back to 0 whenever a test gives path
// a second time, or the new drag would start in the middle of it or count as already released.
size_t look = 0;
// The button counts as held until scripted_mouse has handed out the last point. Asking here does
// not advance look, so a drag loop that never reads the mouse would never see the release.
bool scripted_still_down() { return look < path.size(); }
// Each read uses up one point, and reads past the end repeat the last one, so a final look after
// the release still gets the end of the drag. With three points, reads 3, 4 and 5 all give
// path[2]. The path needs at least one point before a read.
void scripted_mouse(Point *pt)
{
    *pt = path[std::min(look, path.size() - 1)];
    ++look;
}

std::vector<std::string> kept_reports;
// Takes the place of report_error_sink during a test, so that a test can compare the texts of
// reports or require that there were none.
int keep_report(int16_t, const char *message)
{
    kept_reports.emplace_back(message);
    return 0;
}

// Fixture for the tests below: an untitled piece with three placed notes, its music window and the
// palette in PianoWindow. The mouse and the error reports go through replaceable hooks, which
// SetUp swaps for the scripted ones above and TearDown puts back.
class Palette : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        create_piano_window();
        ASSERT_TRUE(PianoWindow);
        notes = three_placed_notes();
        // The real hooks are saved before they are replaced, as TearDown can restore only what was
        // kept here.
        saved_input = drag_input;
        drag_input = {scripted_still_down, scripted_mouse};
        path.clear();
        look = 0;
        kept_reports.clear();
        saved_sink = report_error_sink;
        // Installed last, so kept_reports holds only what is reported after the set-up and a test
        // may require it to be empty.
        report_error_sink = keep_report;
    }
    void TearDown() override
    {
        // Both hooks are global and would outlast the fixture. They go back first, so the clean-up
        // below already runs with the ordinary sink and mouse.
        report_error_sink = saved_sink;
        drag_input = saved_input;
        // The selection ends before the mode changes. Tests may leave a group open, some by
        // setting group_selected directly, and this covers both ways.
        if (group_selected)
            end_group_select(0);
        if (MODE != MUSIC_MODE)
            change_MODE(MUSIC_MODE);
        // These globals point to nodes of this test's piece, so they are cleared before the views
        // are closed and cannot carry a node over into the next test.
        insertion_point = flashing_node = current_anno = previous_anno = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }

    // Turns page units into window pixels. One pixel is screen_scale page units, and page heights
    // grow upwards while window ones grow downwards, so a mouse move of v - 5 raises a point by 5
    // * screen_scale.
    static Point window_point(int32_t x, int32_t y)
    {
        int32_t h = 0, v = 0;
        page_to_window(x, y, &h, &v);
        return {h, v};
    }
    static bool shown(int16_t item)
    {
        return !item_out_of_sight(get_item_handle(PianoWindow, item));
    }
    // Value of a check box or radio button: 0 for off, 1 for on, and 2 for a check box over a
    // group whose members differ.
    static int16_t check(int16_t item)
    {
        return GetCtlValue(reinterpret_cast<ControlHandle>(get_item_handle(PianoWindow, item)));
    }
    // A placed annotation head (with its PDATA) before note; a text gets
    // one TEXT node.
    static Node add_anno(int node_kind, Node note, int16_t x1, int16_t y1, int16_t x2, int16_t y2)
    {
        // The head is a copy of the template, so it starts with whatever settings the template has
        // at that moment. Tests set the fields they depend on themselves.
        Node head = copyOrlan(node_kind == TPARAM ? template_text_anno : template_line_anno);
        Node pd = newOrlan(PDATA, 0);
        // The screen pair and the plain pair of coordinates get the same values, so the annotation
        // has a position at once, without a reformat.
        set_xscrx1(pd, x1);
        set_xscry1(pd, y1);
        set_xscrx2(pd, x2);
        set_xscry2(pd, y2);
        set_xx1(pd, x1);
        set_xy1(pd, y1);
        set_xx2(pd, x2);
        set_xy2(pd, y2);
        // insertvc puts its first argument behind its second, so the list becomes head, PDATA,
        // then TEXT for a text, then note. Tests rely on this order when they reach the PDATA as
        // next(head) and the text as next(next(head)).
        insertvc(head, back(note));
        insertvc(pd, head);
        if (node_kind == TPARAM) {
            Node text = newOrlan(TEXT, 0);
            std::memcpy(xtext_bytes(text), "mf", 3);
            insertvc(text, pd);
        } else {
            // A line also keeps its extent in the head, and it must agree with the two points of
            // the PDATA: from 1000 to 1800 the extent is 800.
            set_xendx(head, int16_t(x2 - x1));
            set_xendy(head, int16_t(y2 - y1));
        }
        return head;
    }
    // Walks from the start of the first page up to note, which is itself left out, and gathers the
    // nodes of one kind in list order. It covers everything before the note, so annotations of
    // earlier notes are found as well.
    static std::vector<Node> heads_before(Node note, int node_kind)
    {
        std::vector<Node> found;
        for (Node n = next(page_start[0]); n && n != note; n = next(n))
            if (kind(n) == node_kind)
                found.push_back(n);
        return found;
    }

    std::vector<Node> notes;
    DragInput saved_input{};
    ReportSink saved_sink = nullptr;
};

TEST_F(Palette, EachModeShowsItsItemsAndMarksItsIcon)
{
    struct Case {
        int16_t mode;
        std::vector<int16_t> shown, hidden;
    };
    // The modes run one after another in the same window, so each step also checks that the items
    // of the mode before have gone, such as Presets after TEXT_MODE.
    const Case cases[] = {
        {MUSIC_MODE, {PAL_MUSIC_MODE, PAL_TEXT_MODE, PAL_LINE_MODE, PAL_CURVE_MODE},
         {PAL_CENTERED, PAL_THIN, PAL_CURVE_UP, PAL_HORIZONTAL_LOCK, PAL_ALL_CONTEXTS, PAL_STRIP}},
        {TEXT_MODE, {PAL_PRESETS, PAL_HELPERS, PAL_CENTERED, PAL_BOXED, PAL_LEAVE_SPACE, PAL_HIDDEN,
                     PAL_HORIZONTAL_LOCK, PAL_VERTICAL_LOCK, PAL_DRAW_IN_WHITE, PAL_NOT_IN, PAL_STRIP},
         {PAL_THIN, PAL_RESIZES, PAL_CURVE_UP, PAL_THICKER_CENTER}},
        {LINE_MODE, {PAL_THIN, PAL_REGULAR, PAL_THICK, PAL_RESIZES, PAL_VERTICAL_LOCK, PAL_ONLY_IN},
         {PAL_PRESETS, PAL_CENTERED, PAL_CURVE_DOWN, PAL_THICKER_CENTER}},
        {CURVE_MODE, {PAL_CURVE_UP, PAL_CURVE_DOWN, PAL_THICKER_CENTER, PAL_DRAW_IN_WHITE},
         {PAL_HIDDEN, PAL_THICK, PAL_RESIZES, PAL_HELPERS}},
    };
    for (const Case &c : cases) {
        change_MODE(c.mode);
        ASSERT_EQ(MODE, c.mode);
        for (int16_t item : c.shown)
            EXPECT_TRUE(shown(item)) << "mode " << c.mode << " item " << item;
        for (int16_t item : c.hidden)
            EXPECT_FALSE(shown(item)) << "mode " << c.mode << " item " << item;
        // The chosen icon is drawn inverted: mostly dark, the others light.
        const int16_t icons[] = {PAL_MUSIC_MODE, PAL_TEXT_MODE, PAL_LINE_MODE, PAL_CURVE_MODE};
        // icons is indexed by the mode below, so its order must follow the values of the MODE
        // constants.
        for (int16_t icon : icons) {
            Rect r;
            get_item_rect(PianoWindow, icon, &r);
            int dark = 0, all = 0;
            // Two pixels are left out on every side to keep the icon's edge out of the count.
            // Inverted means that more than half of the rest is dark: in a 20 by 20 icon 256
            // pixels are counted and at least 129 must be dark.
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                for (int x = r.left + 2; x < r.right - 2; ++x, ++all)
                    dark += qGray(PianoWindow->image->pixel(x, y)) < 128;
            EXPECT_EQ(dark * 2 > all, icon == icons[c.mode]) << "mode " << c.mode << " icon " << icon;
        }
    }
    // Saved after the loop, so the picture shows the last case, CURVE_MODE.
    if (const char *dir = std::getenv("VORN_TEST_PNG_DIR"))
        PianoWindow->image->save(QString(dir) + "/palette_curve_mode.png");
    EXPECT_TRUE(kept_reports.empty());
}

TEST_F(Palette, LeavingMusicModeRedrawsThePianoStrip)
{
    // Even when the palette already shows the mode's items.
    palette_shown_mode = LINE_MODE;
    // The flag is cleared just before the change, so a 1 afterwards can only come from
    // change_MODE. With palette_shown_mode already equal to the new mode, a change of items cannot
    // be the reason for the redraw.
    PianoWindow->updatePending = 0;
    change_MODE(LINE_MODE);
    ASSERT_EQ(MODE, LINE_MODE);
    EXPECT_EQ(PianoWindow->updatePending, 1);
    // Between annotation modes the window stays as it is drawn.
    change_MODE(CURVE_MODE);
    // Set after the step to CURVE_MODE, so that the palette again seems to show the items of the
    // mode to come. The same preparation as above must now lead to no redraw, since neither mode
    // is MUSIC_MODE.
    palette_shown_mode = TEXT_MODE;
    PianoWindow->updatePending = 0;
    change_MODE(TEXT_MODE);
    EXPECT_EQ(PianoWindow->updatePending, 0);
}

TEST_F(Palette, ChecksShowAMixedGroupAndSettingsReachTheTemplates)
{
    Node boxed = add_anno(TPARAM, notes[0], 1000, 6400, 1200, 6400);
    Node plain = add_anno(TPARAM, notes[1], 1400, 6400, 1600, 6400);
    // Only one of the two texts is boxed, while both are locked vertically and neither is hidden.
    // That gives the three box states checked below: 2, 1 and 0.
    set_xboxed(boxed, 1);
    set_xfromstaff(boxed, 1);
    set_xfromstaff(plain, 1);
    change_MODE(TEXT_MODE);
    begin_group_select();
    // The texts join the group after begin_group_select, and the boxes are read only after
    // anno_update_palette has worked them out from the group.
    toggle_xselected(boxed);
    toggle_xselected(plain);
    anno_update_palette();
    EXPECT_EQ(check(PAL_BOXED), 2);
    EXPECT_EQ(check(PAL_VERTICAL_LOCK), 1);
    EXPECT_EQ(check(PAL_HIDDEN), 0);
    // Vertical Lock is one setting of both templates.
    EXPECT_EQ(xline_fromstaff(template_line_anno), 1u);

    // Boxed over the group sets it everywhere, and in the template.
    annotate(PAL_BOXED);
    EXPECT_EQ(xboxed(boxed), 1u);
    EXPECT_EQ(xboxed(plain), 1u);
    EXPECT_EQ(check(PAL_BOXED), 1);
    EXPECT_EQ(xboxed(template_text_anno), 1u);
}

TEST_F(Palette, CurveDirectionWithAGroupReportsAndChangesOnlyTheTemplate)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    Node curve = add_anno(LINE, notes[0], 1000, 6400, 1800, 6400);
    // A curve is a LINE node with xcurve set. Its xfattermid starts at 0, so any change made by
    // the palette would show.
    set_xcurve(curve, 1);
    set_xfattermid(curve, 0);
    set_xfattermid(template_line_anno, 0);
    change_MODE(CURVE_MODE);
    begin_group_select();
    toggle_xselected(curve);
    kept_reports.clear();
    annotate(PAL_CURVE_DOWN);
    ASSERT_EQ(kept_reports.size(), 1u) << kept_reports.front();
    EXPECT_EQ(kept_reports[0], "Bad slur down call in anno.c");
    // The direction is the next curve's; the group's curve keeps its shape.
    EXPECT_EQ(curve_direction, 1);
    EXPECT_EQ(xfattermid(curve), 0u);
    // curve_direction is a global that TearDown does not restore, so the test ends by choosing the
    // other direction.
    annotate(PAL_CURVE_UP);
}

TEST_F(Palette, PresetsPopupChosenFromTheMenu)
{
    change_MODE(TEXT_MODE);
    // Boxed and page margin are switched on first, because the Lyrics preset has to clear them as
    // well as set its own fields. From 0 their final value would prove nothing.
    set_xboxed(template_text_anno, 1);
    set_xpagemargin(template_text_anno, 1);
    // annotate does not return while the popup is open. The timer is therefore started before the
    // call and fires inside the menu's own event loop, where it picks the second entry and presses
    // Return.
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[1]->text(), "Lyrics");
        menu->setActiveAction(menu->actions()[1]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    annotate(PAL_PRESETS);
    EXPECT_EQ(xleavespace(template_text_anno), 1u);
    EXPECT_EQ(xjustified(template_text_anno), 1u);
    EXPECT_EQ(xboxed(template_text_anno), 0u);
    EXPECT_EQ(xpagemargin(template_text_anno), 0u);
    // The preset locks the height in both templates, though the palette is in TEXT_MODE, because
    // Vertical Lock is shared between texts and lines.
    EXPECT_EQ(xfromstaff(template_text_anno), 1u);
    EXPECT_EQ(xline_fromstaff(template_line_anno), 1u);
}

TEST_F(Palette, PressAndReleaseInLineModeLeavesNoLine)
{
    change_MODE(LINE_MODE);
    // Older undo steps are dropped and a new group is opened, so the single undo_redo below can
    // concern only this click.
    forget_undo(1);
    start_undo_group(1);
    const Point at = window_point(1000, 7000);
    // The mouse moves one pixel each way before the release, which still counts as a click. The
    // line begun at the press must go again together with its PDATA, and Undo must not bring it
    // back.
    path = {at, {at.h + 1, at.v + 1}};
    place_annotation(at.h, at.v, 1);
    EXPECT_TRUE(heads_before(notes[0], LINE).empty());
    EXPECT_TRUE(heads_before(notes[0], PDATA).empty());
    EXPECT_EQ(current_anno, NIL);
    start_undo_group(0);
    undo_redo(1);
    EXPECT_TRUE(heads_before(notes[0], LINE).empty());
}

TEST_F(Palette, PlacedLineFollowsTheMouseAndUndoRemovesIt)
{
    change_MODE(LINE_MODE);
    forget_undo(1);
    start_undo_group(1);
    const Point at = window_point(1000, 7000);
    // Only the last point counts for the size: 30 pixels right and 5 up from the press give an
    // extent of 30 and 5 times screen_scale. The stop at 10 pixels leaves no trace.
    path = {at, {at.h + 10, at.v}, {at.h + 30, at.v - 5}};
    ASSERT_TRUE(is_placed_note(insertion_point));
    place_annotation(at.h, at.v, 1);
    EXPECT_EQ(look, 3u);
    std::vector<Node> lines = heads_before(notes[0], LINE);
    ASSERT_EQ(lines.size(), 1u);
    Node line = lines[0];
    EXPECT_EQ(xendx(line), 30 * screen_scale);
    EXPECT_EQ(xendy(line), 5 * screen_scale);
    // After the release the line is no longer the current annotation but is remembered as the
    // previous one.
    EXPECT_EQ(previous_anno, line);
    EXPECT_EQ(current_anno, NIL);

    // Its end handle drags it longer.
    current_anno = line;
    Node pd = next(line);
    const Point end = window_point(xscrx2(pd), xscry2(pd));
    // Part 4 is the end of the line and part 1 its start, while a point 40 pixels below the start
    // hits nothing. The part found is what drag_anno_point takes as its third argument.
    EXPECT_EQ(anno_hit_part(end.h, end.v), 4);
    EXPECT_EQ(anno_hit_part(at.h, at.v), 1);
    EXPECT_EQ(anno_hit_part(at.h, at.v + 40), 0);
    // A group of its own makes the stretching a separate undo step from the placing.
    start_undo_group(1);
    path = {end, {end.h + 20, end.v}};
    look = 0;
    drag_anno_point(end.h, end.v, 4, 1);
    // The drag adds to the length already there: 30 pixels from the placing and 20 from this path
    // make 50.
    EXPECT_EQ(xendx(line), 50 * screen_scale);
    current_anno = NIL;

    // Each undo_redo takes back one group: the first brings the length from 50 pixels to 30, the
    // second removes the line. The line is looked up in the list again each time instead of
    // trusting the node held from before the undo.
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(xendx(heads_before(notes[0], LINE).at(0)), 30 * screen_scale);
    start_undo_group(0);
    undo_redo(1);
    EXPECT_TRUE(heads_before(notes[0], LINE).empty());
}

// What the user ticks in the palette while T mode's new text is still
// empty is for that text: a click on another note moves the empty text
// there and leaves the boxes ticked, and the text typed there has them. A
// line's shape chosen before a click in L mode stays chosen the same way.
TEST_F(Palette, BoxesTickedForTheNextTextStayWhenANoteIsClicked)
{
    const struct {
        int16_t item;
        const char *field;
    } boxes[] = {
        {PAL_CENTERED, "xjustified"}, {PAL_BOXED, "xboxed"},   {PAL_HIDDEN, "xhidden"},
        {PAL_DRAW_IN_WHITE, "xdrawmode"}, {PAL_LEAVE_SPACE, "xleavespace"},
    };
    // Sends a click on the note's head straight to content_click, without the event queue. The
    // event carries a screen position, so the window point is mapped to global coordinates first.
    auto click_note = [](Node note) {
        const Point at = window_point(xscrhdx(ntdata_of(note)), xscrhdy(ntdata_of(note)));
        const QPoint global = MusicWindow->hwnd->mapToGlobal(QPoint(at.h, at.v));
        G->msg.message = WM_LBUTTONDOWN;
        EventRecord down{mouseDown, reinterpret_cast<uintptr_t>(MusicWindow), TickCount(), {global.x(), global.y()}, 0};
        content_click(&down);
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.field);
        const FieldDesc *field = field_by_name(b.field);
        ASSERT_TRUE(field);
        // Each setting starts at 0 in the template, so the 1 read after annotate comes from the
        // tick, and the 1 read after the click shows that the click left it alone.
        field_set(template_text_anno, *field, 0);
        // The note is selected before the mode changes, so that the empty text opens at notes[0]
        // and the click on notes[2] really has to move it.
        set_selected_note(notes[0], 0);
        change_MODE(TEXT_MODE);
        ASSERT_TRUE(text_edit_open());
        annotate(b.item);
        ASSERT_EQ(field_get(template_text_anno, *field), 1);
        click_note(notes[2]);
        ASSERT_EQ(insertion_point, notes[2]);
        ASSERT_TRUE(text_edit_open()) << "the empty text moved to the note clicked";
        EXPECT_EQ(field_get(template_text_anno, *field), 1) << "the box was cleared by the click";
        EXPECT_EQ(check(b.item), 1);
        text_paste_string(0, 0, "Zq");
        // Leaving TEXT_MODE closes the text being typed and puts it into the list before notes[2],
        // where its own copy of the setting can be read.
        change_MODE(MUSIC_MODE);
        const std::vector<Node> texts = heads_before(notes[2], TPARAM);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(field_get(texts[0], *field), 1) << "the text typed lacks the box ticked for it";
        // Removes everything from the head up to the node before the note, so that the next pass
        // again finds exactly one text there.
        removevc_list(texts[0], back(notes[2]));
        field_set(template_text_anno, *field, 0);
    }

    set_xmetaline(template_line_anno, 1); // Style > Hairpin
    set_selected_note(notes[0], 0);
    change_MODE(LINE_MODE);
    click_note(notes[1]);
    ASSERT_EQ(insertion_point, notes[1]);
    EXPECT_EQ(xmetaline(template_line_anno), 1u) << "the hairpin went back to a plain line";
    set_xmetaline(template_line_anno, 0);
}

TEST_F(Palette, DraggingACentredTextChangesOnlyItsHeight)
{
    Node text = add_anno(TPARAM, notes[1], 1300, 6600, 1500, 6600);
    set_xjustified(text, 1);
    // Two arbitrary starting values: the first must come through the drag unchanged, the second
    // must grow by the vertical move alone.
    set_xtextx(text, 77);
    set_xtexty(text, 600);
    forget_undo(1);
    start_undo_group(1);
    const Point grab = window_point(1300, 6600);
    // drag_annotations is given no starting point, so the place of the press is set here. It
    // matches the first point of the path, which makes that first look a move of zero.
    last_click_h = grab.h;
    last_click_v = grab.v;
    path = {grab, {grab.h + 40, grab.v - 20}};
    EXPECT_EQ(drag_annotations(text, notes[1]), 1);
    EXPECT_EQ(xtextx(text), 77);
    EXPECT_EQ(xscrx1(next(text)), 1300);
    // The mouse goes 40 pixels right and 20 up, and only the 20 arrive, as 20 * screen_scale. Undo
    // then brings the height back to 600.
    EXPECT_EQ(xtexty(text), 600 + 20 * screen_scale);
    start_undo_group(0);
    undo_redo(1);
    Node again = heads_before(notes[1], TPARAM).at(0);
    EXPECT_EQ(xtexty(again), 600);
}

TEST_F(Palette, OptionClickOnACurvePicksItsModeAndSettings)
{
    Node curve = add_anno(LINE, notes[2], 1800, 6800, 2400, 6800);
    set_xcurve(curve, 1);
    set_xline_fromstaff(curve, 1);
    set_xlinewidth(curve, 25);
    // The text template starts unlocked, so the 1 found later must have come from the curve. The
    // pick also has to change the mode, the current annotation and the insertion point together.
    set_xfromstaff(template_text_anno, 0);
    const Point at = window_point(1800, 6800);
    EXPECT_EQ(anno_option_click(at.h, at.v), 1);
    EXPECT_EQ(MODE, CURVE_MODE);
    EXPECT_EQ(current_anno, curve);
    EXPECT_EQ(insertion_point, notes[2]);
    EXPECT_EQ(xlinewidth(template_line_anno), 25u);
    EXPECT_EQ(xfromstaff(template_text_anno), 1u);
    EXPECT_EQ(check(PAL_THICK), 1);
    // Nothing near: nothing picked.
    const Point far = window_point(4000, 2000);
    EXPECT_EQ(anno_option_click(far.h, far.v), 0);
}

TEST_F(Palette, ClearAndApplyActOnThePendingSpecialAccidentals)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // The list of waiting codes is made by the test itself and destroyed at its end, where the
    // pointer is set back to NIL as well.
    template_spacc = newOrlan(SPACC, 0);
    size_palette_window();
    ASSERT_EQ(MODE, MUSIC_MODE);
    // The two items are shown only while codes wait.
    EXPECT_FALSE(shown(PAL_CLEAR_CODES));
    ASSERT_TRUE(add_pending_code(20));
    ASSERT_TRUE(add_pending_code(41));
    EXPECT_TRUE(shown(PAL_CLEAR_CODES));
    EXPECT_TRUE(shown(PAL_APPLY_CODES));

    annotate(PAL_CLEAR_CODES);
    EXPECT_EQ(xnumspacc(template_spacc), 0u);
    EXPECT_FALSE(shown(PAL_APPLY_CODES));

    // Apply: the two selected notes take the list, the one between them
    // does not, and one Undo takes both back.
    for (Node n : notes)
        EXPECT_EQ(spacc_list_of(n), NIL);
    add_pending_code(20);
    add_pending_code(41);
    // The selection is built directly from the flags of the first and third note, with
    // group_selected set by hand. TearDown sees that flag and ends the selection.
    set_xselected(notes[0], 1);
    set_xselected(notes[2], 1);
    group_selected = 1;
    forget_undo(1);
    start_undo_group(1);
    annotate(PAL_APPLY_CODES);
    EXPECT_EQ(xnumspacc(template_spacc), 0u);
    EXPECT_FALSE(shown(PAL_APPLY_CODES));
    for (Node n : {notes[0], notes[2]}) {
        Node list = spacc_list_of(n);
        ASSERT_NE(list, NIL);
        // Both notes receive the codes in the order they were added, 20 and then 41, and the
        // waiting list is emptied, which also hides the two items.
        ASSERT_EQ(xnumspacc(list), 2u);
        EXPECT_EQ(xspacc(list, 0), 20u);
        EXPECT_EQ(xspacc(list, 1), 41u);
    }
    EXPECT_EQ(spacc_list_of(notes[1]), NIL);
    start_undo_group(0);
    undo_redo(1);
    for (Node n : notes)
        EXPECT_EQ(spacc_list_of(n), NIL);

    // In music mode every other item is a fault of the caller.
    EXPECT_TRUE(kept_reports.empty());
    annotate(PAL_BOXED);
    ASSERT_EQ(kept_reports.size(), 1u);
    EXPECT_EQ(kept_reports[0], "Unexpected PianoWindow dialog item in MUSIC_MODE");
    EXPECT_EQ(MODE, MUSIC_MODE);
    destroyOrlan(template_spacc);
    template_spacc = NIL;
}

TEST_F(Palette, TheStripNamesTheClassesOfTheCurrentAnnotation)
{
    // A text's characters: plain bytes, and each glyph parameter given as
    // its character in its font (the first glyph's font is the text's).
    struct Piece {
        const char *bytes;
        int16_t glyph;
    };
    struct Case {
        int node_kind;
        std::vector<Piece> text;
        bool every_part, each_system, each_page;
        const char *strip;
    };
    // A class has its long name when it stands alone and a shorter one below a duplication line,
    // such as Parameter and Param. Spaces around the equals sign are evened out, so "=60" is shown
    // as "= 60".
    const Case cases[] = {
        {TPARAM, {{"rit.", 0}}, false, false, false, ""},
        {TPARAM, {{"", 46}}, false, false, false, "  Dynamic\n"},
        {TPARAM, {{"", 606}}, false, false, false, "  Pedal\n"},
        {TPARAM, {{"", 670}}, false, false, false, "  Breath\n"},
        {TPARAM, {{"param 12 3", 0}}, false, false, false, "  Parameter\n"},
        {TPARAM, {{"param 12 3", 0}}, true, false, false, "  In Every Part\n  Param\n"},
        {TPARAM, {{"program 17", 0}}, false, false, false, "  MIDI Message\n"},
        {TPARAM, {{"control 7 90", 0}}, false, true, false, "  At Each System\n  MIDI\n"},
        {TPARAM, {{"", 14}, {" = 120", 0}}, false, false, false, "  \\q = 120\n"},
        {TPARAM, {{"", 13}, {"", 582}, {"=60", 0}}, false, false, true, "  On Each Page\n  \\hd = 60\n"},
        {LINE, {}, true, true, true, "  In Every Part\n  At Each System\n  On Each Page\n"},
    };
    change_MODE(TEXT_MODE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strip);
        Node head = add_anno(c.node_kind, notes[1], 1400, 6400, 1600, 6400);
        if (c.node_kind == TPARAM) {
            std::string bytes;
            for (const Piece &p : c.text) {
                if (!p.glyph) {
                    bytes += p.bytes;
                    continue;
                }
                const ParamChar g = xval_char(p.glyph, notes[1], nullptr);
                // Only a glyph at the very start sets the font of the text. In the case with 13
                // and 582 the second glyph leaves the font of the first in place.
                if (bytes.empty())
                    set_xtextfont(head, g.font);
                bytes += char(g.ch);
            }
            // Overwrites the "mf" that add_anno put into the TEXT node. The extra byte copies the
            // closing zero, which a shorter text needs to end in the right place.
            std::memcpy(xtext_bytes(next(next(head))), bytes.c_str(), bytes.size() + 1);
            set_xeverypart(head, c.every_part);
            set_xeachsys(head, c.each_system);
            set_xeachpage(head, c.each_page);
        } else {
            set_xline_everypart(head, c.every_part);
            set_xline_eachsys(head, c.each_system);
            set_xline_eachpage(head, c.each_page);
        }
        draw_anno_palette(-1, 0, head, NIL);
        char strip[256] = {};
        GetIText(get_item_handle(PianoWindow, PAL_STRIP), strip, sizeof strip);
        // Read back, line breaks come as the dialogs' 3.
        std::string lines = strip;
        std::replace(lines.begin(), lines.end(), '\3', '\n');
        EXPECT_EQ(lines, c.strip);
        // A text consists of three nodes and a line of two, so the last node to remove differs.
        // Leaving one behind would put stray nodes before the note in the next case.
        removevc_list(head, c.node_kind == TPARAM ? next(next(head)) : next(head));
    }
    EXPECT_TRUE(kept_reports.empty());
}

// In a notation context of any name the palette's items keep to their
// places and to the window: a check box or radio button holds its box and
// its whole title, a button's title is cut at its end so that it reads from
// its first letter, and the information strip holds its three duplication
// lines in full.
TEST_F(Palette, EveryItemsTextFitsItsPlaceInEveryContext)
{
    const int16_t saved_context = current_context;
    char saved_name[CONTEXT_NAME_SIZE];
    // The name is copied because the loop overwrites it in place. It goes back at the end along
    // with the current context and the context byte of both templates.
    std::memcpy(saved_name, ncontext_name[2], CONTEXT_NAME_SIZE);
    Node head = add_anno(LINE, notes[1], 1400, 6400, 1600, 6400);
    set_xline_everypart(head, 1);
    set_xline_eachsys(head, 1);
    set_xline_eachpage(head, 1);
    set_xcontext(head, 0); // shown in every context
    const QRect window(0, 0, PALETTE_WIDTH, PALETTE_HEIGHT);
    for (const char *name : {"NewContext", "Violoncello Solo", "WWWWWWWWWWWWWWWW"}) {
        // The whole field is zeroed first, so a shorter name leaves no letters of a longer one
        // behind it and is closed by a zero.
        std::memset(ncontext_name[2], 0, CONTEXT_NAME_SIZE);
        std::memcpy(ncontext_name[2], name, std::strlen(name));
        // As choosing the context does: the templates make annotations of it.
        current_context = 2;
        for (Node t : {template_text_anno, template_line_anno})
            rec(t)[1] = 2;
        for (int16_t mode : {TEXT_MODE, LINE_MODE, CURVE_MODE}) {
            change_MODE(mode);
            anno_update_palette();
            draw_anno_palette(-1, 0, head, NIL);
            for (const DialogItemTemplate &t : anno_palette_items()) {
                // Only items belonging to this mode are measured. User items are passed over, as
                // they have no text of their own to fit.
                if (t.kind == ItemKind::user_item || !palette_item_in_mode(t.number, mode))
                    continue;
                QWidget *w = item_widget(get_item_handle(PianoWindow, t.number));
                ASSERT_TRUE(w);
                const std::string where = std::string(name) + " mode " + std::to_string(mode) + " item " +
                                          std::to_string(t.number) + " " + item_qtext(w).toStdString();
                EXPECT_TRUE(window.contains(w->geometry())) << where;
                const QFontMetrics metrics = w->fontMetrics();
                // The text as shown may be cut, while item_qtext gives the whole title. Comparing
                // the two tells whether anything was lost.
                const QString shown = item_shown_text(w);
                if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                    EXPECT_EQ(shown, item_qtext(w)) << where;
                    EXPECT_LE(w->sizeHint().width(), w->width()) << where;
                    EXPECT_LE(metrics.height(), w->height()) << where;
                } else if (auto *b = qobject_cast<QPushButton *>(w)) {
                    QStyleOptionButton option;
                    option.initFrom(b);
                    // The style decides how much of a button is left for its title, so the width
                    // is measured against that inner rectangle and not against the whole button.
                    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
                    EXPECT_TRUE(b->rect().contains(room)) << where;
                    EXPECT_LE(metrics.horizontalAdvance(shown), room.width()) << where;
                    // A title may lose its end but not its beginning: its first six letters must
                    // still be readable.
                    EXPECT_TRUE(shown.startsWith(item_qtext(w).left(6))) << where << " shows " << shown.toStdString();
                } else {
                    const QStringList lines = shown.split('\n');
                    // Line spacing includes the gap below a line, which the last line does not
                    // need, so one gap is allowed on top. With a text height of 12 and a gap of 2,
                    // three lines take 42 and fit into 40.
                    EXPECT_LE(int(lines.size()) * metrics.lineSpacing(), w->height() + metrics.leading()) << where;
                    for (const QString &line : lines)
                        EXPECT_LE(metrics.horizontalAdvance(line), w->width()) << where;
                    EXPECT_TRUE(shown.startsWith("  In Every Part\n  At Each System\n  On Each Page")) << where
                        << " shows " << shown.toStdString();
                }
            }
            const QString only_in = item_shown_text(item_widget(get_item_handle(PianoWindow, PAL_ONLY_IN)));
            EXPECT_TRUE(only_in.startsWith("Only in ")) << only_in.toStdString();
            // "NewContext" has exactly ten letters and must show whole. For the longer names only
            // the leading "Only in " is required, since the rest may be cut.
            if (std::strlen(name) <= 10) {
                EXPECT_EQ(only_in, QString("Only in ") + name) << "a short name shows whole";
            }
        }
    }
    current_context = saved_context;
    for (Node t : {template_text_anno, template_line_anno})
        rec(t)[1] = uint8_t(saved_context);
    std::memcpy(ncontext_name[2], saved_name, CONTEXT_NAME_SIZE);
    EXPECT_TRUE(kept_reports.empty()) << testing::PrintToString(kept_reports);
}

} // namespace
