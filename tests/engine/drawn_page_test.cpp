// A piece built in code formatted and plotted end to end through the
// offscreen page: a flute on a bracket of its own and a piano on a brace,
// the right hand with two voices, over two systems. The page is kept as a
// PNG for a person to look at; the test checks its element dump and finds
// every staff line at its pixel row.
#include "plot_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/head_positions.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

class DrawnPageTest : public FormattedPageTest {
protected:
    PieceBuilder piece;
};

// A text annotation in front of the voice's next note, y from the staff's
// middle line.
void text(VoiceBuilder &v, const char *s, int font, int y)
{
    v.node(TPARAM).with([&](Node t) {
        set_xtextfont(t, int16_t(font));
        set_xtextsize(t, font == VOSK_FONT ? 24 : 12);
        set_xtexty(t, int16_t(y));
        set_xfromstaff(t, 1);
    });
    v.node(PDATA).node(TEXT).with([&](Node tx) {
        for (int i = 0; s[i] && i < 21; ++i)
            set_xtext(tx, i, uint8_t(s[i]));
    });
}

// One piece of a widening hairpin below the staff: the first runs from its
// note, the ending piece (piece 1) into its note.
void hairpin(VoiceBuilder &v, int dx, int length, int piece)
{
    v.node(LINE).with([&](Node l) {
        set_xstartx(l, int16_t(dx));
        set_xstarty(l, -260);
        set_xendx(l, int16_t(length));
        set_xendy(l, int16_t(piece ? -50 : -100));
        set_xline_fromstaff(l, 1);
        set_xlinewidth(l, 10);
        set_xmetaline(l, 1);
        set_xline_ord(l, uint32_t(piece));
    });
    v.node(PDATA);
}

// Notes within their staff, so that nothing reaches off the page while
// every chord still stands where spacing will move it from.
int build_piece(PieceBuilder &piece)
{
    VoiceBuilder &flute = piece.voice("Flute", 0);
    VoiceBuilder &upper = piece.voice("Piano", 1, 0);
    VoiceBuilder &lower = piece.voice("Piano", 1, 1);
    VoiceBuilder &bass = piece.voice("Piano", 2);
    // Flute alone on a bracket that ends at its staff; the piano's two
    // staves on a brace without a bracket. The piece's start and the
    // second system's start each say so.
    struct Group {
        VoiceBuilder *v;
        int bracket, brace;
    } groups[] = {{&flute, 1, 0}, {&upper, 2, 1}, {&lower, 2, 1}, {&bass, 2, 0}};
    auto group = [](const Group &g) {
        return [g](Node n) {
            if (kind(n) == PRINT) {
                set_xfirst_bracket(n, uint32_t(g.bracket));
                set_xfirst_brace(n, uint32_t(g.brace));
            } else {
                set_xbracket(n, uint32_t(g.bracket));
                set_xbrace(n, uint32_t(g.brace));
            }
        };
    };
    for (const Group &g : groups)
        group(g)(next(next(g.v->head())));
    // Beamed eighths: a rising pair in the flute, a falling run of four in
    // the bass, and in the piano's upper voice a pair whose beam runs over
    // the system break into the next system's first pair.
    auto continues = [](Node n) { set_xcbeam(n, 1); };
    // The flute's eighths are staccato and its half note is tied over the
    // system break; the bass's run is slurred; the upper voice's second
    // bar has a triplet and its first half note an accent; the lower
    // voice ends on a fermata. Annotations, placed from the staff so that
    // they line up: a tempo text above the flute, a dynamic and lyrics below
    // it with a hyphen and an extender that resumes after the break, and a
    // hairpin cut there.
    auto staccato = [](Node n) { set_xstacc(n, 1); };
    auto slurred = [](Node n) { set_xslur(n, 3); };
    flute.clef(TREBLE_CLEF).time(4, 4);
    text(flute, "Allegro", TIMES_FONT, 450);
    text(flute, "v", VOSK_FONT, -250); // the music font's p dynamic
    text(flute, "Sing-", TIMES_FONT, -420);
    flute.note(3, 39);
    text(flute, "ing", TIMES_FONT, -420);
    flute.note(4, 40).with(staccato);
    hairpin(flute, 0, 1200, 0);
    text(flute, "a", TIMES_FONT, -420);
    flute.note(4, 42).with(staccato);
    text(flute, "song_", TIMES_FONT, -420);
    flute.note(2, 41).with([](Node n) { set_xtie(n, 2); }).bar().system().with(group(groups[0]));
    upper.clef(TREBLE_CLEF).time(4, 4).note(2, 42).with([](Node n) { set_xaccent(n, 2); });
    upper.note(3, 41).note(4, 40).note(4, 41).with(continues);
    upper.bar().system().with(group(groups[1]));
    lower.clef(TREBLE_CLEF).time(4, 4).note(2, 37).note(2, 38).bar().system().with(group(groups[2]));
    bass.clef(BASS_CLEF).time(4, 4).note(4, 32).with(slurred).note(4, 30).with(slurred).note(4, 29).with(slurred);
    bass.note(4, 28).note(2, 28).bar().system().with(group(groups[3]));
    hairpin(flute, -60, 600, 1);
    text(flute, "_,", TIMES_FONT, -420);
    flute.note(1, 41).bar();
    upper.note(4, 42).note(4, 41);
    for (int i = 0; i < 3; ++i)
        upper.note(3, 40).tuplet(3, 8);
    upper.note(3, 39).bar();
    lower.note(1, 37).with([](Node n) { set_xferm(n, 1); }).bar();
    bass.note(1, 29).bar();
    // The page ends with the piece.
    for (const Group &g : groups)
        set_xendpage(g.v->end(), 1);
    int notes = 0;
    for (int v = 0; v < voice_count; ++v)
        notes += int(piece[v].notes.size());
    return notes;
}

TEST_F(DrawnPageTest, MultiStaffPieceIsDrawnAndPlotted)
{
    const int notes = build_piece(piece);
    count_pages();
    SystemEnds ends;
    ASSERT_EQ(format_page(1, 0), 1);
    ASSERT_EQ(pstaves, 6); // three staves in each of two systems
    plot_page();
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("drawn_multi_staff.png"))));

    std::vector<std::string> dump = ge_dump();
    EXPECT_EQ(ge_dump_codes({GP_NOTE_HEAD}).size(), size_t(notes));
    EXPECT_EQ(ge_dump_codes({GP_STAFF_LINES}).size(), 30u);
    // The flute's bracket closes at once; the piano's brace has its parts.
    EXPECT_EQ(ge_dump_codes({13, 16}).size(), 4u);
    EXPECT_EQ(ge_dump_codes({GP_BRACE_TOP}).size(), 2u);
    // Five beams: the flute's pair, the bass's two pairs, and the upper
    // voice's pair on each side of the break; every eighth is beamed, so
    // no flag is drawn, and every beamed stem ends on its beam.
    EXPECT_EQ(ge_dump_codes({GP_BEAM}).size(), 5u);
    EXPECT_EQ(ge_dump_codes({GP_BEAMED_STEM_FIRST, GP_BEAMED_STEM_FIRST + 1}).size(), 10u);
    EXPECT_TRUE(ge_dump_codes({GP_FLAG_UP, GP_FLAG_DOWN}).empty());
    // The annotations: seven texts and a hyphen, the extenders after "song"
    // and before ",", and a hairpin's two legs on each side of the break.
    EXPECT_EQ(ge_dump_codes({GP_ANNO}).size(), 10u);
    Dump legs = ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1});
    ASSERT_EQ(legs.size(), 4u);
    EXPECT_NE(legs[0].find(" ps0/0 "), std::string::npos) << legs[0];
    EXPECT_NE(legs[3].find(" ps3/3 "), std::string::npos) << legs[3];
    EXPECT_EQ(beamed_stem_faults(), std::vector<std::string>{});
    // The flute's tie is drawn off the first system and into the second;
    // one slur over the bass's run; two staccato dots, an accent, a
    // fermata and the triplet's number.
    EXPECT_EQ(ge_dump_codes({GP_TIE}).size(), 2u);
    EXPECT_EQ(ge_dump_codes({GP_SLUR}).size(), 1u);
    EXPECT_EQ(ge_dump_codes({GP_STACCATO}).size(), 2u);
    EXPECT_EQ(ge_dump_codes({GP_ACCENT}).size(), 1u);
    EXPECT_EQ(ge_dump_codes({GP_FERMATA}).size(), 1u);
    EXPECT_EQ(ge_dump_codes({GP_TUPLET_NUMBER}).size(), 1u);
    for (const std::string &l : dump) {
        int x = std::atoi(l.c_str() + l.find(" x") + 2), y = std::atoi(l.c_str() + l.find(" y") + 2);
        EXPECT_GE(x, 0) << l;
        // The page as plotted: the system's right x stands on it.
        EXPECT_LE(x, int(screen_scale) * page_pixels.width) << l;
        EXPECT_GE(y, 0) << l;
        EXPECT_LE(y, option_word(current_context, OPT_PAGE_HEIGHT) * 72) << l;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    EXPECT_EQ(head_position_faults(), std::vector<std::string>{});
    EXPECT_EQ(ends.faults(), std::vector<std::string>{});

    // Every staff line inked at its row, a little way into the staff.
    for (int k = 0; k < pstaves; ++k) {
        const SDATA &sd = staff_data[k];
        int x = page_px(system_left_x(int16_t(k)) + 300);
        for (int i = -2; i <= 2; ++i) {
            int row = page_py(sd.ymid + i * sd.yspace);
            SCOPED_TRACE(testing::Message() << "staff " << k << " line " << i << " row " << row);
            EXPECT_TRUE(ink(x, row) || ink(x, row - 1) || ink(x, row + 1));
        }
    }
    // Every piece of the braces inked beside its origin. The brace's face is
    // missing here; its substitute must be drawn in a variant that has the
    // brace pieces, not merely be named.
    for (const std::string &l : ge_dump_codes({GP_BRACE_TOP, GP_BRACE_UPPER_EXT, GP_BRACE_MIDDLE,
                                               GP_BRACE_LOWER_EXT, GP_BRACE_BOTTOM})) {
        const int px = page_px(std::atoi(l.c_str() + l.find(" x") + 2));
        const int py = page_py(std::atoi(l.c_str() + l.find(" y") + 2));
        bool inked = false;
        for (int x = px - 1; x <= px + 5; ++x)
            for (int y = py - 8; y <= py + 8; ++y)
                inked = inked || ink(x, y);
        EXPECT_TRUE(inked) << l;
    }
}

} // namespace
