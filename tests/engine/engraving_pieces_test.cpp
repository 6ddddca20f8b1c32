// Small pieces that once drew ink over ink: formatted and plotted end to
// end, each checked with the collision check of the dense pages and kept
// as a PNG for a person to look at.
#include "plot_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "support/collisions.h"
#include "support/ge_dump.h"
#include "support/head_positions.h"
#include "support/piece_builder.h"

namespace {

auto tied = [](Node n) { set_xtie(n, 3); };

void end_page(PieceBuilder &piece, int voices)
{
    for (int v = 0; v < voices; ++v)
        set_xendpage(piece[v].end(), 1);
}

// Dotted notes tied on, on lines and in spaces, with their stems up and
// down: alone on the staff, then as the upper and the lower of two voices
// (whose dots and ties take the voice's side).
void tied_dotted_notes(PieceBuilder &piece)
{
    VoiceBuilder &upper = piece.voice("Horn", 0, 0);
    VoiceBuilder &lower = piece.voice("Horn", 0, 1);
    upper.clef(TREBLE_CLEF).time(3, 4);
    lower.clef(TREBLE_CLEF).time(3, 4);
    // Alone: stems up below the middle line, down above it.
    for (int step : {37, 38, 43, 44}) {
        upper.note(3, step).dots(1).with(tied).note(4, step).note(3, step).bar();
        lower.rest(2).dots(1).bar();
    }
    // Two voices, a second apart and far apart, the lower voice's ties
    // below, the upper's above.
    for (int gap : {1, 4}) {
        for (int step : {41, 42}) {
            upper.note(3, step).dots(1).with(tied).note(4, step).note(3, step).bar();
            lower.note(3, step - gap).dots(1).with(tied).note(4, step - gap).note(3, step - gap).bar();
        }
    }
    end_page(piece, 2);
}

// A piano whose left hand runs up fourteen ledger lines over its staff,
// into the right hand's room, while the right hand holds a note tied over
// the bar at the foot of its own staff.
void climbing_left_hand(PieceBuilder &piece)
{
    VoiceBuilder &upper = piece.voice("Piano", 0);
    VoiceBuilder &lower = piece.voice("Piano", 1);
    upper.clef(TREBLE_CLEF).time(4, 4);
    lower.clef(BASS_CLEF).time(4, 4);
    upper.note(1, 37).with(tied).bar().note(1, 37).bar();
    for (int i = 0; i < 16; ++i) {
        lower.note(4, 32 + 2 * i);
        if (i == 7)
            lower.bar();
    }
    lower.bar();
    end_page(piece, 2);
}

// The climbing left hand on the last of five piano systems that fill the
// page: its staves have little room left at the page's foot.
void climbing_left_hand_on_a_full_page(PieceBuilder &piece)
{
    VoiceBuilder &upper = piece.voice("Piano", 0);
    VoiceBuilder &lower = piece.voice("Piano", 1);
    upper.clef(TREBLE_CLEF).time(4, 4);
    lower.clef(BASS_CLEF).time(4, 4);
    for (int s = 0; s < 4; ++s) {
        upper.note(1, 37 + s).bar().note(1, 38 + s).bar().system().clef(TREBLE_CLEF);
        lower.note(1, 28 - s).bar().note(1, 27 - s).bar().system().clef(BASS_CLEF);
    }
    upper.note(1, 37).with(tied).bar().note(1, 37).bar();
    for (int i = 0; i < 16; ++i) {
        lower.note(4, 32 + 2 * i);
        if (i == 7)
            lower.bar();
    }
    lower.bar();
    end_page(piece, 2);
}

struct Piece {
    const char *name;
    std::function<void(PieceBuilder &)> build;
};

class EngravingPieceTest : public FormattedPageTest, public testing::WithParamInterface<Piece> {};

TEST_P(EngravingPieceTest, NothingCollides)
{
    PieceBuilder piece;
    GetParam().build(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    plot_page();
    EXPECT_TRUE(page().save(
        QString::fromStdString(test_output_path((std::string("engraving_") + GetParam().name + ".png").c_str()))));
    EXPECT_EQ(collision_faults(), std::vector<std::string>{});
    EXPECT_EQ(head_position_faults(), std::vector<std::string>{});
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

INSTANTIATE_TEST_SUITE_P(Pieces, EngravingPieceTest,
                         testing::Values(Piece{"tied_dotted_notes", tied_dotted_notes},
                                         Piece{"climbing_left_hand", climbing_left_hand},
                                         Piece{"climbing_left_hand_on_a_full_page",
                                               climbing_left_hand_on_a_full_page}),
                         [](const testing::TestParamInfo<Piece> &info) { return std::string(info.param.name); });

// Each tie that starts at a dotted note starts right of the note's last
// dot by at least the gap a tie keeps from a head.
TEST_F(FormattedPageTest, ATieFromADottedNoteStartsPastItsDots)
{
    PieceBuilder piece;
    tied_dotted_notes(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    std::map<std::string, int> last_dot; // by owner
    for (const std::string &l : ge_dump_codes({GP_DOT})) {
        char owner[32] = {};
        int x = 0;
        ASSERT_EQ(std::sscanf(l.c_str(), "char p%*d o%31s ps%*d x%d", owner, &x), 2) << l;
        last_dot[owner] = std::max(last_dot.count(owner) ? last_dot[owner] : x, x);
    }
    const int gap = xval_int(PARAM_SPACE_LEFT_BETWEEN_TIE_END_NOTE, piece[0].notes[0], nullptr);
    int ties = 0;
    for (const std::string &l : ge_dump_codes({GP_TIE})) {
        char owner[32] = {};
        int x = 0;
        ASSERT_EQ(std::sscanf(l.c_str(), "curve p%*d o%31s ps%*d/%*d x%d", owner, &x), 2) << l;
        if (!last_dot.count(owner))
            continue;
        ++ties;
        EXPECT_GE(x - last_dot[owner], gap) << l;
    }
    EXPECT_EQ(ties, 12);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
