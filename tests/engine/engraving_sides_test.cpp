// Which side of the notes a symbol takes, and how far past the head a
// ledger line reaches: a beamed triplet's number stands over its beam
// (on the head side it would name no group the eye can see), an unbeamed
// one on the head side; ledger lines stand out equally on both sides of
// the head. The page is kept as a PNG.
#include "plot_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

int field(const std::string &line, const char *name)
{
    size_t at = line.find(name);
    return at == std::string::npos ? -30000 : std::atoi(line.c_str() + at + std::string(name).size());
}

class EngravingSidesTest : public FormattedPageTest {
protected:
    PieceBuilder piece;
};

TEST_F(EngravingSidesTest, TupletNumbersAndLedgerLines)
{
    // 3/4 on one treble staff: a rising beamed triplet of eighths (G A B,
    // stems up) and a quarter; a triplet of quarters (stems up, unbeamed);
    // then E below the staff (three ledger lines) and two quarters.
    VoiceBuilder &v = piece.voice("Violin", 0);
    v.clef(TREBLE_CLEF).time(3, 4);
    for (int i = 0; i < 3; ++i)
        v.note(4, 39 + i).tuplet(3, 8);
    v.note(3, 39).note(3, 40).bar();
    for (int i = 0; i < 3; ++i)
        v.note(3, 37 + i).tuplet(3, 8);
    v.bar();
    v.note(3, 30).note(3, 39).note(3, 39).bar();
    set_xendpage(v.end(), 1);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    plot_page();
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("engraving_sides.png"))));

    const SDATA &sd = staff_data[0];
    Dump numbers = ge_dump_codes({GP_TUPLET_NUMBER});
    ASSERT_EQ(numbers.size(), 2u);
    // The beamed "3" stands at its middle chord (A), p219 (10) over the
    // beam's top: the stem's end (the beam's middle) plus half the beam's
    // width (25).
    Dump stems = ge_dump_codes({GP_BEAMED_STEM_FIRST + 1});
    ASSERT_EQ(stems.size(), 3u);
    EXPECT_NE(numbers[0].find(" o0:1 ps0 "), std::string::npos) << numbers[0];
    EXPECT_EQ(field(numbers[0], " y"), field(stems[1], " y2 ") + 25 / 2 + 10) << numbers[0] << "\n" << stems[1];
    // The unbeamed "3" keeps the head side: below the staff, p219 and the
    // number's height (70) under the bottom line.
    EXPECT_NE(numbers[1].find(" o0:6 ps0 "), std::string::npos) << numbers[1];
    EXPECT_EQ(field(numbers[1], " y"), sd.ymid - 2 * sd.yspace - 10 - 70) << numbers[1];

    // E below the staff: lines on C, A and F below the bottom line, each
    // reaching p177 (20) left of the head and as far right of it.
    Node e = v.notes[8];
    const int x = xhdx(ntdata_of(e)), w = hdw(e, true);
    const int width = xval_int(PARAM_LEDGER_LINE_WIDTH, e, nullptr);
    Dump expected;
    for (int k = 1; k <= 3; ++k) {
        char line[200];
        const int y = sd.ymid - 2 * sd.yspace - k * sd.yspace;
        std::snprintf(line, sizeof line, "line p24 o0:8 ps0/0 x%d y%d x2 %d y2 %d w%d", x - 20, y, x + w + 20, y,
                      width);
        expected.push_back(line);
    }
    Dump ledgers = ge_dump_codes({GP_LEDGER_FIRST});
    for (std::string &l : ledgers)
        l = l.substr(0, l.find(" clip"));
    EXPECT_EQ(ledgers, expected);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
