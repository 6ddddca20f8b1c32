// A text erased to be drawn again (moved, restyled, resized) is drawn in
// white where it stood, which takes away whatever lay under it too: right
// after the command the page shows the staff lines and the notes there as
// the page formatted afresh shows them.
#include "selected_text_fixture.h"

#include "editing/drag_select.h"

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

} // namespace
