// A text erased to be drawn again (moved, restyled, resized) is drawn in
// white where it stood, which takes away whatever lay under it too: right
// after the command the page shows the staff lines and the notes there as
// the page formatted afresh shows them. So does the page after a line is
// reshaped by a handle, and after a text is drawn anew in another way
// (hidden, drawn in white, a syllable resized beside its neighbour's
// hyphen).
#include "selected_text_fixture.h"

#include "annotations/palette.h"
#include "editing/drag_select.h"
#include "engine/anno_drawing.h"

namespace {

// The mouse path of an Alt+drag, window points, one per look; empty: the
// button is up.
std::vector<Point> path;
size_t look = 0;
bool scripted_still_down() { return look < path.size(); }
void scripted_mouse(Point *pt)
{
    *pt = path[std::min(look, path.size() - 1)];
    ++look;
}

class ErasedTextPage : public SelectedTextPage {
protected:
    void SetUp() override
    {
        SelectedTextPage::SetUp();
        saved_input = drag_input;
        drag_input = {scripted_still_down, scripted_mouse};
        path.clear();
        look = 0;
    }
    void TearDown() override
    {
        drag_input = saved_input;
        SelectedTextPage::TearDown();
    }
    // Pixels of the area where the page shown now differs from the page
    // formatted afresh.
    static int differs_from_fresh(const QRect &area)
    {
        const QImage shown = page_image();
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
        loop_pass();
        return differing(shown, page_image(), area);
    }
    // An Alt+press on the text's first letter, dragged up (page units) in
    // four steps; the text is then the selected one.
    static void alt_drag(Node head, int32_t up)
    {
        Node pd = next(head);
        int32_t h = 0, v = 0;
        page_to_window(xscrx1(pd) + 30, xscry1(pd) + 30, &h, &v);
        path = {{h, v}};
        for (int i = 1; i <= 4; ++i)
            path.push_back({h, v - up / screen_scale * i / 4});
        look = 0;
        last_click_h = h;
        last_click_v = v;
        ASSERT_EQ(anno_option_click(h, v), 1);
        ASSERT_EQ(current_anno, head);
        path.clear();
        look = 0;
    }
    // Drags from a window point by (right, up) page units in four steps.
    static void script_drag(int32_t h, int32_t v, int32_t right, int32_t up)
    {
        path = {{h, v}};
        for (int i = 1; i <= 4; ++i)
            path.push_back({h + right / screen_scale * i / 4, v - up / screen_scale * i / 4});
        look = 0;
    }
    // The page around a line: its ends widened by margin page units.
    static QRect around_line(Node line, int32_t margin)
    {
        Node pd = next(line);
        const int s = screen_scale, h = page_pixels.height;
        const int32_t x1 = std::min(xscrx1(pd), xscrx2(pd)) - margin, x2 = std::max(xscrx1(pd), xscrx2(pd)) + margin;
        const int32_t y1 = std::min(xscry1(pd), xscry2(pd)) - margin, y2 = std::max(xscry1(pd), xscry2(pd)) + margin;
        return QRect(QPoint(x1 / s, h - y2 / s), QPoint(x2 / s, h - y1 / s));
    }
    void close_piece()
    {
        deselect_annotation(1);
        current_anno = NIL;
        close_all_views_unsaved();
        heads.clear();
    }
    DragInput saved_input{};
};

// A text on the staff, over the staff lines, the first note's head and
// stem: moved off and on again, or restyled there, it leaves the music
// under its old look whole. The page is read around each place the text
// stood.
TEST_F(ErasedTextPage, ATextMovedOrRestyledOverTheMusicLeavesTheMusicWhole)
{
    constexpr int16_t ON_STAFF = -40, BELOW = -420;
    constexpr int32_t RISE = ON_STAFF - BELOW;
    const struct {
        const char *name;
        int16_t y; // where the text is typed
        std::vector<int32_t> drags; // page units up, one Alt+drag each
        std::vector<std::pair<int16_t, int16_t>> items; // menu and item, in turn
    } cases[] = {
        {"dragged onto the staff and back", BELOW, {RISE, -RISE}, {}},
        {"dragged off the staff", ON_STAFF, {-RISE}, {}},
        {"bold then plain", ON_STAFF, {}, {{STYLE_MENU, style_item::BOLD}, {STYLE_MENU, style_item::PLAIN}}},
        {"24 point then 12",
         ON_STAFF,
         {},
         {{FONT_MENU, font_item::FIRST_SIZE + 5}, {FONT_MENU, font_item::FIRST_SIZE + 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open({{"Legato", c.y, false, false, false}});
        Node head = heads[0];
        QRect places = around(head, 200);
        if (c.drags.empty())
            alt_click(head);
        for (int32_t up : c.drags) {
            loop_pass();
            alt_drag(head, up);
            places |= around(head, 200);
        }
        for (const auto &[menu, item] : c.items) {
            loop_pass();
            do_menu_item(menu, item, LOOP_MODE);
        }
        loop_pass();
        EXPECT_LE(differs_from_fresh(places), REDRAWN);
        close_piece();
    }
}

// A line picked with Alt+click and reshaped by dragging its end handle:
// on release the old line is gone and the music under it back, as after a
// whole-line drag. A hairpin, a plain line and a bracket below the staff
// with their ends dragged onto it, and a level hairpin on the staff
// dragged longer.
TEST_F(ErasedTextPage, ALineReshapedByItsEndHandleLeavesNoOldLine)
{
    constexpr int16_t HAIRPIN = 1, PLAIN = 0, BRACKET = 2;
    const struct {
        const char *name;
        int16_t shape, y;
        int32_t right, up; // the end handle's drag, page units
    } cases[] = {
        {"hairpin, end onto the staff", HAIRPIN, -500, 0, 460},
        {"plain line, end onto the staff", PLAIN, -500, 0, 460},
        {"tuplet bracket, end onto the staff", BRACKET, -500, 0, 460},
        {"level hairpin on the staff, end further right", HAIRPIN, -20, 400, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open({});
        Node line = add_anno(LINE, first_placed(), "");
        set_xmetaline(line, c.shape);
        set_xstarty(line, c.y);
        set_xendy(line, c.y);
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
        loop_pass();
        Node pd = next(line);
        int32_t h = 0, v = 0;
        page_to_window(xscrx1(pd) + 20, xscry1(pd), &h, &v);
        ASSERT_EQ(anno_option_click(h, v), 1);
        ASSERT_EQ(current_anno, line);
        QRect places = around_line(line, 300);
        page_to_window(xscrx2(pd), xscry2(pd), &h, &v);
        ASSERT_EQ(anno_hit_part(h, v), 4);
        script_drag(h, v, c.right, c.up);
        drag_anno_point(h, v, 4, 1);
        path.clear();
        look = 0;
        places |= around_line(line, 300);
        EXPECT_NE(xscrx2(pd) + xscry2(pd), 0);
        loop_pass();
        EXPECT_LE(differs_from_fresh(places), REDRAWN);
        close_piece();
    }
}

// A text drawn anew in another way by a palette box or a menu: at once the
// page is the page the format draws. Hidden ticked and unticked (the
// format draws its marker dotted under a band cleared on the screen), drawn
// in white (the format clears only what its ink covers), and a syllable
// resized between two others (the hyphen before it is centred anew).
TEST_F(ErasedTextPage, ATextDrawnAnewIsDrawnAsTheFormatDrawsIt)
{
    constexpr int16_t ON_STAFF = -40, BELOW = -420;
    const auto size = [](int i) { return std::pair<int16_t, int16_t>{FONT_MENU, int16_t(font_item::FIRST_SIZE + i)}; };
    prefs.disp_flags = 0xFF; // every hidden text shown on the screen
    const struct {
        const char *name;
        std::vector<TextSpec> texts;
        size_t picked;
        std::vector<int16_t> boxes; // palette items, in turn
        std::vector<std::pair<int16_t, int16_t>> items; // menu and item, in turn
    } cases[] = {
        {"hidden, unticked", {{"Legato", ON_STAFF, false, false, true}}, 0, {PAL_HIDDEN}, {}},
        {"hidden, ticked", {{"Legato", ON_STAFF, false, false, false}}, 0, {PAL_HIDDEN}, {}},
        {"drawn in white", {{"Legato", ON_STAFF, false, false, false}}, 0, {PAL_DRAW_IN_WHITE}, {}},
        {"drawn in white and back", {{"Legato", ON_STAFF, false, false, false}}, 0,
         {PAL_DRAW_IN_WHITE, PAL_DRAW_IN_WHITE}, {}},
        {"a syllable 24 point then 12",
         {{"Ky-", BELOW, false, true, false}, {"ri-", BELOW, false, true, false}, {"e", BELOW, false, true, false}},
         1, {}, {size(5), size(1)}},
        {"a syllable 18 point",
         {{"Ky-", BELOW, false, true, false}, {"ri-", BELOW, false, true, false}, {"e", BELOW, false, true, false}},
         1, {}, {size(3)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.texts);
        loop_pass();
        Node head = heads[c.picked];
        alt_click(head);
        QRect places;
        for (Node h : heads)
            places |= around(h, 200);
        for (int16_t box : c.boxes) {
            annotate(box);
            loop_pass();
        }
        for (const auto &[menu, item] : c.items) {
            do_menu_item(menu, item, LOOP_MODE);
            loop_pass();
        }
        for (Node h : heads)
            places |= around(h, 200);
        // To the pixel: a hyphen left beside its new place differs in four.
        EXPECT_EQ(differs_from_fresh(places), 0);
        close_piece();
    }
}

} // namespace
