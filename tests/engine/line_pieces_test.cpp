// Resizable lines that end in a later system, drawn through the real
// passes: a piece per system, each clipped to the staff, continuation
// pieces that exist only while their system is drawn, and ending pieces
// whose first piece went away.
#include "plot_fixture.h"

#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

struct Drawn {
    int ps, x1, y1, x2, clip1, clip2;
};

Drawn drawn(const std::string &l)
{
    Drawn d{};
    int ps2 = 0, y2 = 0, w = 0, cy1 = 0, cy2 = 0;
    std::sscanf(l.c_str() + l.find(" ps"), " ps%d/%d x%d y%d x2 %d y2 %d w%d clip%d,%d,%d,%d", &d.ps, &ps2, &d.x1,
                &d.y1, &d.x2, &y2, &w, &d.clip1, &cy1, &d.clip2, &cy2);
    return d;
}

class LinePiecesTest : public FormattedPageTest {
protected:
    void TearDown() override
    {
        current_anno = NIL;
        FormattedPageTest::TearDown();
    }
    // A resizable line before the next note, from (dx, dy) off its head by
    // (ex, ey), with the clip box a placed line gets.
    static Node line(VoiceBuilder &v, int dx, int dy, int ex, int ey, unsigned ord = 0, unsigned shape = 0)
    {
        v.node(LINE);
        Node l = v.last();
        set_xstartx(l, int16_t(dx));
        set_xstarty(l, int16_t(dy));
        set_xendx(l, int16_t(ex));
        set_xendy(l, int16_t(ey));
        set_xc1x(l, -280);
        set_xc1y(l, int16_t(-280));
        set_xc2x(l, int16_t(ex + 280));
        set_xc2y(l, int16_t(ey + 280));
        set_xlinewidth(l, 10);
        set_xline_resize(l, 1);
        set_xline_ord(l, ord);
        set_xmetaline(l, shape);
        v.node(PDATA);
        return l;
    }
    VoiceBuilder &fresh_voice()
    {
        piece = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = piece->voice();
        v.clef(TREBLE_CLEF).time(4, 4);
        return v;
    }
    static void format(VoiceBuilder &v, int page = 1)
    {
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(int16_t(page), 0), 1);
    }
    // A first (ord 0) or ending (ord 1) piece inserted after place, as the
    // annotation commands insert one.
    static void inserted_piece(Node place, unsigned ord, int16_t dy, bool undo = true)
    {
        Node l = newOrlan(LINE, 0);
        set_xstartx(l, int16_t(ord ? -600 : 0));
        set_xstarty(l, dy);
        set_xendx(l, 600);
        set_xline_resize(l, 1);
        set_xlinewidth(l, 10);
        set_xline_ord(l, ord);
        Node pd = newOrlan(PDATA, 0);
        set_next(l, pd);
        set_back(pd, l);
        undo ? insertvc_list_with_undo(l, pd, place) : insertvc_list(l, pd, place);
    }
    static int hdx(Node note) { return xhdx(ntdata_of(note)); }
    static int lines_in(Node head)
    {
        int count = 0;
        for (Node n = head; n; n = next(n))
            count += kind(n) == LINE;
        return count;
    }
    static int left_edge() { return option_word(current_context, OPT_LEFT_MARGIN) + 0 + 80; }
    static int right_edge() { return system_right_x(0); }

    std::unique_ptr<PieceBuilder> piece;
};

// A line from the first system to a note two systems later: the first
// piece is clipped at the right edge, the middle one spans the staff, the
// last starts at the left edge (80 in from the margin, parameter 685) and
// ends at its note. Between drawings the voice holds only the two pieces.
TEST_F(LinePiecesTest, ALineEndingTwoSystemsLaterIsDrawnInThreePieces)
{
    VoiceBuilder &v = fresh_voice();
    line(v, 0, -400, 600, 0);
    v.note(2, 42).note(2, 42).bar().system();
    v.note(1, 42).bar().system();
    v.note(2, 42);
    line(v, -600, -400, 600, 0, 1);
    v.note(2, 42).bar();
    format(v);
    ASSERT_EQ(pstaves, 3);
    std::vector<std::string> lines = ge_dump_codes({GP_ANNO});
    ASSERT_EQ(lines.size(), 3u);
    const Drawn a = drawn(lines[0]), b = drawn(lines[1]), c = drawn(lines[2]);
    const int start = hdx(v.notes[0]), end = hdx(v.notes[4]);
    EXPECT_EQ(a.ps, 0);
    EXPECT_EQ(a.x1, start);
    EXPECT_EQ(a.clip2, right_edge());
    // Half the piece's width again past the edge, so a hairpin keeps its angle.
    EXPECT_EQ(a.x2 - a.x1, (right_edge() - start) * 3 / 2);
    EXPECT_EQ(b.ps, 1);
    EXPECT_EQ(b.clip1, left_edge());
    EXPECT_EQ(b.clip2, right_edge());
    EXPECT_EQ(c.ps, 2);
    EXPECT_EQ(c.clip1, left_edge());
    EXPECT_EQ(c.x2, end);
    EXPECT_EQ(lines_in(v.head()), 2);

    // The plotted page shows the first piece up to the edge and no further.
    plot_page();
    page().save(QString::fromStdString(test_output_path("line_in_three_pieces.png")));
    // The line's row, within a pixel of where the element puts it.
    std::vector<int> ink;
    for (int row = page_py(a.y1) - 2; row <= page_py(a.y1) + 2; ++row)
        if (std::vector<int> here = inked_columns(row); here.size() > ink.size())
            ink = here;
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.back(), right_edge() / screen_scale + 1);
    EXPECT_GE(ink.back(), right_edge() / screen_scale - 1);

    // Formatting again draws the same pieces: fitting has settled.
    format(v);
    std::vector<std::string> again = ge_dump_codes({GP_ANNO});
    EXPECT_EQ(again, lines);
}

// Two lines that end in the fourth system, one from the first and one from
// the second: each system between gets a piece of each, the third one of
// the line begun two systems back too (its walk back goes past the second
// system to where that line began).
TEST_F(LinePiecesTest, LinesRunningOnThroughTwoSystemsHaveAPieceInEach)
{
    VoiceBuilder &v = fresh_voice();
    line(v, 0, -400, 600, 0);
    v.note(2, 42).note(2, 42).bar().system();
    line(v, 0, -800, 500, 0);
    v.note(2, 42).note(2, 42).bar().system();
    v.note(1, 42).bar().system();
    v.note(2, 42);
    line(v, -600, -400, 600, 0, 1);
    line(v, -500, -800, 500, 0, 1);
    v.note(2, 42).bar();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "formatted again" : "first format");
        format(v);
        ASSERT_EQ(pstaves, 4);
        std::vector<int> per_staff(4, 0);
        for (const std::string &l : ge_dump_codes({GP_ANNO}))
            ++per_staff.at(size_t(drawn(l).ps));
        EXPECT_EQ(per_staff, (std::vector<int>{1, 2, 2, 2}));
        EXPECT_EQ(lines_in(v.head()), 4);
    }
}

// A hairpin whose first piece has less than 60 (parameter 260) left to the
// system's end keeps its stored length and clip.
TEST_F(LinePiecesTest, AHairpinTooCloseToTheSystemEndIsDrawnUnchanged)
{
    VoiceBuilder &v = fresh_voice();
    v.note(2, 42);
    Node first = line(v, 0, -400, 900, 60, 0, 1);
    v.note(2, 42).bar().system();
    v.note(2, 42);
    Node ending = line(v, -300, -400, 900, 60, 1, 1);
    v.note(2, 42).bar();
    format(v);
    // Now the start stands 30 short of the edge, the pieces as first made.
    set_xstartx(first, int16_t(right_edge() - hdx(v.notes[1]) - 30));
    set_xendx(first, 900);
    set_xc2x(first, 900 + 280);
    set_xstartx(ending, -300);
    set_xendx(ending, 900);
    format(v);
    std::vector<std::string> legs = ge_dump_codes({GP_HAIRPIN_FIRST});
    ASSERT_EQ(legs.size(), 2u);
    const Drawn d = drawn(legs[0]);
    EXPECT_EQ(d.x1, right_edge() - 30);
    EXPECT_EQ(d.x2 - d.x1, 900);
    EXPECT_EQ(d.clip2, d.x1 + 900 + 280);
}

// Taking Resizes off the first piece orphans the ending piece: it is not
// drawn, but it stays, so Undo brings the whole line back.
TEST_F(LinePiecesTest, AnOrphanedEndingPieceIsSkippedAndReturnsWithUndo)
{
    VoiceBuilder &v = fresh_voice();
    Node first = line(v, 0, -400, 600, 0);
    v.note(2, 42).note(2, 42).bar().system();
    v.note(2, 42);
    line(v, -600, -400, 600, 0, 1);
    v.note(2, 42).bar();
    format(v);
    ASSERT_EQ(ge_dump_codes({GP_ANNO}).size(), 2u);

    start_undo_group(1);
    modifyvc_with_undo(first);
    set_xline_resize(first, 0);
    format(v);
    std::vector<std::string> lines = ge_dump_codes({GP_ANNO});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(drawn(lines[0]).ps, 0);
    EXPECT_EQ(lines_in(v.head()), 2);

    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(xline_resize(first), 1u);
    format(v);
    lines = ge_dump_codes({GP_ANNO});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(drawn(lines[1]).ps, 1);
}

// A line added after a page was drawn runs on through the next page's
// systems: what was remembered of the first page's systems does not hide it.
TEST_F(LinePiecesTest, ALineAddedLaterRunsOnThroughTheNextPage)
{
    VoiceBuilder &v = fresh_voice();
    v.note(2, 42).note(2, 42).bar().system();
    v.note(1, 42).bar().page();
    v.note(1, 42).bar().system();
    v.note(2, 42).note(2, 42).bar();
    format(v, 1);
    format(v, 2);
    format(v, 1);
    ASSERT_TRUE(ge_dump_codes({GP_ANNO}).empty());

    start_undo_group(1);
    inserted_piece(back(v.notes[0]), 0, 0);
    inserted_piece(back(v.notes[5]), 1, 0);
    format(v, 2);
    std::vector<std::string> lines = ge_dump_codes({GP_ANNO});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(drawn(lines[0]).ps, 0);
    EXPECT_EQ(drawn(lines[0]).clip1, left_edge());
    EXPECT_EQ(drawn(lines[1]).ps, 1);
}

// What the walks back remember of each system's floor must follow every
// edit that can open a line at a later system: after each edit, page 3
// drawn first must show what a walk that remembers nothing finds.
TEST_F(LinePiecesTest, RememberedFloorsFollowEditsBeforeTheSystem)
{
    struct Lines {
        Node a, b;
    };
    using Change = std::function<void(VoiceBuilder &, const Lines &)>;
    const Change no_change = [](VoiceBuilder &, const Lines &) {};
    struct Edit {
        const char *what;
        Change before, run;
        bool then_undo = false;
    } edits[] = {
        {"line to the last system added without undo", no_change,
         [](VoiceBuilder &v, const Lines &l) {
             inserted_piece(back(l.a), 0, -1200, false);
             inserted_piece(back(v.notes[6]), 1, -1200, false);
         }},
        {"line to the last system added with undo", no_change,
         [](VoiceBuilder &v, const Lines &l) {
             inserted_piece(back(l.a), 0, -1200, true);
             inserted_piece(back(v.notes[6]), 1, -1200, true);
         }},
        {"line removed, then the removal undone",
         [](VoiceBuilder &, const Lines &l) { removevc_list_with_undo(l.b, next(l.b)); }, no_change, true},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        VoiceBuilder &v = fresh_voice();
        Lines l{};
        l.a = line(v, 0, -400, 600, 0);
        l.b = line(v, 0, -800, 600, 0);
        v.note(2, 42).note(2, 42).bar().system();
        v.note(1, 42).bar().page();
        line(v, -600, -400, 600, 0, 1);
        v.note(1, 42).bar().system();
        v.note(1, 42).bar().page();
        v.note(1, 42).bar().system();
        v.note(2, 42);
        line(v, -600, -800, 600, 0, 1);
        v.note(2, 42).bar();
        start_undo_group(1);
        e.before(v, l);
        for (int page : {1, 2, 3})
            format(v, page);
        const std::vector<std::string> before = ge_dump_codes({GP_ANNO});
        start_undo_group(1);
        e.run(v, l);
        if (e.then_undo) {
            start_undo_group(0);
            undo_redo(1);
        }
        format(v, 3);
        const std::vector<std::string> remembered = ge_dump_codes({GP_ANNO});
        forget_open_line_floors();
        format(v, 3);
        const std::vector<std::string> walked = ge_dump_codes({GP_ANNO});
        EXPECT_EQ(remembered, walked);
        EXPECT_NE(walked, before) << "the edit must change what page 3 shows";
        forget_undo(1);
    }
}

} // namespace
