// The selected annotation's marks on the offscreen page: inverted boxes at
// a line's ends and control points, an X per end for a group member; each
// undone by drawing it again.
#include "plot_fixture.h"

#include <QImage>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/view_state.h"

namespace {

class AnnoHighlightTest : public PlotTest {
protected:
    void TearDown() override
    {
        MODE = MUSIC_MODE;
        PlotTest::TearDown();
    }
    // A line from (1000, 5000) to (3000, 5000) with control points 500
    // right of its start, 300 above and below.
    static Node line()
    {
        Node l = newOrlan(LINE, 0);
        Node pd = newOrlan(PDATA, 0);
        set_next(l, pd);
        set_back(pd, l);
        set_xscrx1(pd, 1000);
        set_xscry1(pd, 5000);
        set_xscrx2(pd, 3000);
        set_xscry2(pd, 5000);
        set_xc1x(l, 500);
        set_xc1y(l, 300);
        set_xc2x(l, 500);
        set_xc2y(l, -300);
        return l;
    }
    static bool inked(int32_t x, int32_t y) { return ink(page_px(x), page_py(y)); }
};

TEST_F(AnnoHighlightTest, BoxesAtTheEndsAndControlPointsCancelOut)
{
    plot_page();
    const QImage before = page().copy();
    Node l = line();
    highlight_anno(l, 1);
    // Inside the 40-unit end boxes, inside the 20-unit control boxes, and
    // clear of both.
    EXPECT_TRUE(inked(1000 + 10, 5000 - 10));
    EXPECT_TRUE(inked(3000 - 10, 5000 + 10));
    EXPECT_TRUE(inked(1500, 5300));
    EXPECT_FALSE(inked(1500 + 15, 5300));
    EXPECT_TRUE(inked(1500, 4700));
    EXPECT_FALSE(inked(2000, 5000));
    highlight_anno(l, 1);
    EXPECT_EQ(page(), before);
}

TEST_F(AnnoHighlightTest, AGroupMemberGetsAnXThatCancelsOut)
{
    plot_page();
    const QImage before = page().copy();
    Node l = line();
    group_highlight_anno(l);
    EXPECT_TRUE(reports.contains("group_highlight_anno in MUSIC_MODE!"));
    EXPECT_EQ(page(), before);

    MODE = LINE_MODE;
    group_highlight_anno(l);
    // On the diagonals of the end box, not in its middle's sides.
    EXPECT_TRUE(inked(1000 - 10, 5000 - 10));
    EXPECT_TRUE(inked(1000 + 10, 5000 - 10));
    EXPECT_FALSE(inked(1000 + 18, 5000));
    group_highlight_anno(l);
    EXPECT_EQ(page(), before);
}

} // namespace
