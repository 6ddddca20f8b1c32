// Ties and slurs that run over a system or page end, through the real
// formatter: the end of one system draws them to its right edge and
// records them in the voice's ENDSYST; the next system, on this page or
// formatted alone later, draws their continuation from its left edge.
#include "plot_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

class ContinuationTest : public FormattedPageTest {
protected:
    PieceBuilder piece;
};

int field(const std::string &line, const char *name)
{
    size_t at = line.find(name);
    return at == std::string::npos ? -99999 : std::atoi(line.c_str() + at + std::strlen(name));
}

// One voice: a tied, slurred quarter at the end of system 1, its
// continuation on system 2, which ends page 1 with another tied, slurred
// quarter; page 2 continues it.
void tied_piece(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice("Part", 0);
    auto tied = [](Node n) {
        set_xtie(n, 2);
        set_xslur(n, 2);
    };
    v.clef(TREBLE_CLEF).time(2, 4).note(3, 37).note(3, 37).with(tied).bar().system();
    v.note(3, 37).note(3, 37).with(tied).bar().page();
    v.note(3, 37).note(3, 37).bar();
    set_xendpage(v.end(), 1);
}

TEST_F(ContinuationTest, TiesAndSlursRunOverASystemBreak)
{
    tied_piece(piece);
    count_pages();
    ASSERT_EQ(page_count, 2);
    ASSERT_EQ(format_page(1, 0), 1);
    // System 1 draws the tie and slur off its right edge (its right x +
    // p193); system 2 draws both from its notes' start - p669 into its
    // first chord, and again off its own end (page 1 ends there).
    const int right0 = system_right_x(0) + 160;
    Dump ties = ge_dump_codes({GP_TIE}), slurs = ge_dump_codes({GP_SLUR});
    ASSERT_EQ(ties.size(), 3u);
    ASSERT_EQ(slurs.size(), 3u);
    EXPECT_EQ(field(ties[0], " x2 "), right0 - 15) << ties[0];
    EXPECT_EQ(field(ties[0], " ps"), 0);
    EXPECT_EQ(field(ties[1], " ps"), 1);
    EXPECT_LT(field(ties[1], " x"), field(ties[1], " x2 "));
    EXPECT_EQ(field(slurs[1], " ps"), 1);
    // The continued tie ends before the first head of system 2.
    EXPECT_LT(field(ties[1], " x2 "), xhdx(ntdata_of(piece[0].notes[2])));
    // The tie keeps its height over the break.
    EXPECT_EQ(field(ties[0], " y") - staff_data[0].ymid, field(ties[1], " y") - staff_data[1].ymid);
    // The ENDSYST between the systems carries the tie's staff step.
    Node e = piece[0].notes[2];
    while (kind(e) != ENDSYST)
        e = back(e);
    EXPECT_EQ(xsys_tieup(e, 0), 37u);
    EXPECT_EQ(xsys_tieup(e, 1), 0u);
    EXPECT_TRUE(xsys_slurup(e));
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(ContinuationTest, APageFormattedAloneDrawsWhatThePreviousPageCarriedIn)
{
    tied_piece(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    ASSERT_EQ(format_page(2, 0), 1);
    Dump ties = ge_dump_codes({GP_TIE}), slurs = ge_dump_codes({GP_SLUR});
    ASSERT_EQ(ties.size(), 1u);
    ASSERT_EQ(slurs.size(), 1u);
    // Both start left of the first head and end at it.
    const int head = xhdx(ntdata_of(piece[0].notes[4]));
    EXPECT_LT(field(ties[0], " x"), head);
    EXPECT_LT(field(ties[0], " x2 "), head);
    EXPECT_LT(field(slurs[0], " x"), head);

    // Page 1 edited so that nothing runs over, and formatted again: page 2
    // then draws no continuation.
    set_xtie(piece[0].notes[3], 0);
    set_xslur(piece[0].notes[3], 0);
    ASSERT_EQ(format_page(1, 0), 1);
    ASSERT_EQ(format_page(2, 0), 1);
    EXPECT_TRUE(ge_dump_codes({GP_TIE, GP_SLUR}).empty());
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
