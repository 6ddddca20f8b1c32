// Moving selected annotations to another notation context: out of the shown
// context they leave the page and the range selection, and the whole text
// (its style runs and their characters) goes with its head.
#include "anno_builders.h"
#include "anno_fixture.h"

#include <QImage>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "engine/engine_services.h"
#include "engine/screen_map.h"
#include "model/view_state.h"

namespace {

class AnnoContextTest : public AnnoTest {
protected:
    void SetUp() override
    {
        AnnoTest::SetUp();
        ASSERT_EQ(set_up_offscreen_grafport(10, 85, 110), 1);
        SetPort(&offscreen_port);
        offscreen_port.image->fill(Qt::white);
    }
    void TearDown() override
    {
        SetPort(nullptr);
        offscreen_dispose();
        group_selected = 0;
        current_context = 1;
        context_count = 1;
        AnnoTest::TearDown();
    }
    // A text of two style runs and a line, each after a view node, before
    // two placed notes; both drawn on the page, selected and highlighted.
    void build()
    {
        piece = PieceBuilder();
        VoiceBuilder &v = piece.voice();
        v.node(PVIEW);
        text = add_text(v, "solo", 1100, 5000);
        v.node(TPARAM).with([](Node t) {
            set_xadjacent(t, 1);
            set_xtextsize(t, 12);
        });
        v.node(TEXT).with([](Node t) { set_xtext(t, 0, 'x'); });
        v.note(3);
        v.node(PVIEW).node(LINE);
        line = v.last();
        set_xlinewidth(line, 20);
        v.node(PDATA).with([](Node d) {
            set_xscrx1(d, 2100);
            set_xscry1(d, 5000);
            set_xscrx2(d, 2800);
            set_xscry2(d, 5000);
        });
        v.note(3).page().layout();
        for (size_t i = 0; i < v.notes.size(); ++i)
            place_note(v.notes[i], int16_t(1000 + 1000 * int(i)), 4800);
        // Made while the score was shown: only in the score.
        for (Node n = v.head(); n; n = next(n))
            if (raw_kind(n) == PVIEW || raw_kind(n) == TPARAM || raw_kind(n) == TEXT || raw_kind(n) == LINE)
                rec(n)[1] = 1;
        context_count = 3;
        current_context = 1;
        MODE = TEXT_MODE;
        group_selected = 1;
        for (Node h : {text, line}) {
            anno_draw(h, 0, 0);
            set_xanno_selected(next(h), 1);
            group_highlight_anno(h);
        }
    }
    // Pixels darker than mid grey about the line, (2100, 5000) to
    // (2800, 5000) in page units.
    static int inked_pixels()
    {
        const QImage &page = *offscreen_port.image;
        int inked = 0;
        for (int y = page_py(5000) - 4; y <= page_py(5000) + 4; ++y)
            for (int x = page_px(2100) - 2; x <= page_px(2800) + 2; ++x)
                inked += qGray(page.pixel(x, y)) < 128;
        return inked;
    }
    // The nodes that stay in the voice whatever the context: kinds and
    // contexts of all but the place data and the view nodes.
    std::vector<std::pair<int, int>> permanent()
    {
        std::vector<std::pair<int, int>> v;
        for (Node n = piece[0].head(); n; n = next(n))
            if (raw_kind(n) != PDATA && raw_kind(n) != PVIEW)
                v.emplace_back(raw_kind(n), raw_context(n));
        return v;
    }
    int count_kind(int k)
    {
        int c = 0;
        for (Node n = piece[0].head(); n; n = next(n))
            c += raw_kind(n) == k;
        return c;
    }
    PieceBuilder piece;
    Node text, line;
};

TEST_F(AnnoContextTest, AnnotationsMovedOutOfTheShownContextLeaveThePageAndTheSelection)
{
    struct Case {
        int16_t context;
        bool leaves; // seen no more in the score
        int views;   // PVIEW nodes left
    } cases[] = {
        {2, true, 0},
        // Every context but the score, while the score is shown.
        {-1, true, 0},
        // The shown context: the derived view nodes go, the place stays.
        {1, false, 0},
        // Every context: nothing is removed.
        {0, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.context);
        build();
        ASSERT_GT(inked_pixels(), 0);
        const auto before = permanent();
        start_undo_group(0);
        assign_field_to_selection(field_name_entry("xcontext"), c.context, 0, 0);

        // The text's head, its style run and their characters all move.
        for (Node n = text; n != piece[0].notes[0]; n = next(n))
            if (raw_kind(n) != PDATA) {
                EXPECT_EQ(raw_context(n), c.context) << "kind " << raw_kind(n);
            }
        EXPECT_EQ(raw_context(line), c.context);
        EXPECT_EQ(count_kind(PVIEW), c.views);
        for (Node h : {text, line}) {
            EXPECT_EQ(bool(pdata_of(h)), !c.leaves);
            EXPECT_EQ(kind(h) == NA, c.leaves);
            if (!c.leaves) {
                EXPECT_TRUE(xanno_selected(pdata_of(h))) << "still in the selection";
            }
        }
        if (c.leaves) {
            // Erased, and not drawn again.
            EXPECT_EQ(inked_pixels(), 0);
            EXPECT_EQ(check_field_in_selection(1, field_name_entry("xcontext"), 0), SELECTION_NONE);
        }

        // One Undo brings every node back to its context.
        menu_undo_redo(1);
        EXPECT_EQ(permanent(), before);
        forget_undo(1);
        offscreen_port.image->fill(Qt::white);
    }
}

// With nothing selected the checks read the templates, which the palette
// gives another context ("Not in Score", "Only in" a part): they are read
// as what they are, never as nodes of no kind, whatever context is shown.
TEST_F(AnnoContextTest, TemplatesOfAnotherContextAreCheckedWithoutAReport)
{
    build();
    group_selected = 0;
    current_anno = NIL;
    const int8_t text_context = int8_t(rec(template_text_anno)[1]), line_context = int8_t(rec(template_line_anno)[1]);
    set_xtextsize(template_text_anno, 14);
    set_xlinewidth(template_line_anno, 25);
    for (int8_t context : {int8_t(-1), int8_t(2), int8_t(0)}) {
        SCOPED_TRACE(int(context));
        rec(template_text_anno)[1] = uint8_t(context);
        rec(template_line_anno)[1] = uint8_t(context);
        EXPECT_EQ(check_field_in_selection(1, field_name_entry("xcontext"), 0), context);
        EXPECT_EQ(check_field_in_selection(1, field_name_entry("xtextsize"), 14), 14);
        EXPECT_EQ(check_field_in_selection(1, field_name_entry("xlinewidth"), 0), 25);
    }
    rec(template_text_anno)[1] = uint8_t(text_context);
    rec(template_line_anno)[1] = uint8_t(line_context);
}

} // namespace
