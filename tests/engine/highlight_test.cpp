// Note highlighting on the offscreen page of a formatted piece: inverted
// selection boxes and dimming that cancel exactly, voices switched, hidden
// rests left alone, and the boxes of notes, rests and accidentals at three
// display scales.
#include "plot_fixture.h"

#include <algorithm>
#include <vector>

#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "support/piece_builder.h"

namespace {

class HighlightTest : public FormattedPageTest {
protected:
    // Four voices on four staves; the first has a sharp, a grace note, a
    // rest and a hidden rest.
    void build()
    {
        for (int s = 0; s < 4; ++s) {
            VoiceBuilder &v = piece.voice("Part", s);
            v.clef(TREBLE_CLEF).time(4, 4);
            if (s == 0) {
                v.note(3, 38).with([](Node n) {
                    set_xacc(n, 4);
                    set_xaccplot(n, 1);
                });
                v.note(4, 40).grace().note(3, 37).rest(3).rest(3).with([](Node n) { set_xhider(n, 1); });
            } else {
                v.note(2, 36 + s).note(2, 35 + s);
            }
            v.bar();
            set_xendpage(v.end(), 1);
        }
    }
    void format_and_plot()
    {
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        plot_page();
    }
    Node note(int voice, int i) { return piece[voice].notes.at(size_t(i)); }
    // The pixels that differ between two images, as a bounding rectangle
    // test: every differing pixel inside one of the boxes.
    static bool differences_within(const QImage &a, const QImage &b, const std::vector<Rect> &boxes)
    {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Rect &r) {
                    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                });
                if (!inside)
                    return false;
            }
        return true;
    }
    // The columns and rows with ink of the elements of owner with the
    // purpose code, plotted alone.
    Rect ink_of(Node owner, int code)
    {
        std::vector<Node> hidden;
        Node current = NIL;
        for (Node e = next(GE_head); e; e = next(e)) {
            if (raw_kind(e) == NOTEPTR) {
                current = xnoteptr(e);
                continue;
            }
            if (!(current == owner && raw_kind(e) == GE_CHAR && int(gcharvar(e)) == code) && !gremove(e)) {
                set_gremove(e, 1);
                hidden.push_back(e);
            }
        }
        plot_page();
        for (Node e : hidden)
            set_gremove(e, 0);
        Rect r{32767, 32767, -1, -1};
        for (int y = 0; y < page().height(); ++y)
            for (int x = 0; x < page().width(); ++x)
                if (ink(x, y)) {
                    r.left = int16_t(std::min<int>(r.left, x));
                    r.right = int16_t(std::max<int>(r.right, x + 1));
                    r.top = int16_t(std::min<int>(r.top, y));
                    r.bottom = int16_t(std::max<int>(r.bottom, y + 1));
                }
        return r;
    }
    PieceBuilder piece;
};

TEST_F(HighlightTest, BoxesCancelAndSkipHiddenRests)
{
    build();
    format_and_plot();
    const QImage plotted = page().copy();
    for (Node n : {note(0, 0), note(0, 1), note(0, 3), note(1, 0)}) {
        group_highlight_note(n);
        EXPECT_NE(page(), plotted);
        group_unhighlight_note(n);
        EXPECT_EQ(page(), plotted);
        dim_note(n, 0);
        EXPECT_NE(page(), plotted);
        dim_note(n, 1);
        EXPECT_EQ(page(), plotted);
    }
    Node hidden = note(0, 4);
    ASSERT_TRUE(xhider(hidden));
    group_highlight_note(hidden);
    dim_note(hidden, 0);
    EXPECT_EQ(page(), plotted);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// Moving the highlighting from voice 2 to voice 3 repaints only their
// notes and ends as if voice 3 had been highlighted from the start.
TEST_F(HighlightTest, SwitchingVoicesTouchesOnlyTheirNotes)
{
    build();
    format_and_plot();
    const QImage plotted = page().copy();
    highlight_voice(NO_VOICE, 3);
    const QImage three = page().copy();
    page() = plotted.copy();
    highlight_voice(NO_VOICE, 2);
    const QImage two = page().copy();
    highlight_voice(2, 3);
    EXPECT_EQ(page(), three);
    std::vector<Rect> boxes;
    for (int v : {2, 3})
        for (Node n : piece[v].notes) {
            Rect r;
            OrlanRect(n, &r);
            boxes.push_back(r);
        }
    EXPECT_TRUE(differences_within(two, page(), boxes));
    highlight_voice(3, NO_VOICE);
    EXPECT_EQ(page(), plotted);

    // For a person to look at: voice 2 highlighted, so the others dimmed,
    // and one selected note.
    page() = plotted.copy();
    highlight_voice(NO_VOICE, 2);
    group_highlight_note(note(2, 0));
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("highlighted_voice.png"))));
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// The boxes fall on what they box at every display scale: a head, a grace
// head and a rest within a pixel of their note's box across, and every
// column of a shown accidental inside its box.
TEST_F(HighlightTest, NoteAndAccidentalBoxesAtThreeScales)
{
    build();
    for (int scale : {5, 10, 20}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ASSERT_EQ(set_up_offscreen_grafport(int16_t(scale), 85, 110), 1);
        SetPort(&offscreen_port);
        format_and_plot();
        struct Case {
            Node n;
            int code;
        } cases[] = {{note(0, 0), GP_NOTE_HEAD}, {note(0, 1), GP_NOTE_HEAD}, {note(0, 3), GP_REST}};
        for (const Case &c : cases) {
            Rect box;
            OrlanRect(c.n, &box);
            const Rect inked = ink_of(c.n, c.code);
            ASSERT_LT(inked.left, inked.right);
            EXPECT_NEAR(box.left, inked.left, 1);
            EXPECT_NEAR(box.right, inked.right, 2);
            EXPECT_LT(box.top, inked.bottom);
            EXPECT_GT(box.bottom, inked.top);
        }
        // page_origin is the page's top left in the window: none here.
        Rect acc;
        accidental_rect(note(0, 0), &acc);
        const Rect inked = ink_of(note(0, 0), GP_ACCIDENTAL);
        ASSERT_LT(inked.left, inked.right);
        EXPECT_LE(acc.left, inked.left);
        EXPECT_GE(acc.right, inked.right);
        EXPECT_LT(acc.right - inked.right, 6);
        Rect none;
        accidental_rect(note(0, 2), &none);
        EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
