// Texts typed with escapes, "Allegro \q = 120" and "\mf", built into their
// node groups as the text editor builds them and formatted on a page
// through the real passes: the page's text elements (fonts, sizes and
// positions) against a golden dump, and the plotted page kept as a picture.
#include "plot_fixture.h"

#include <string>
#include <vector>

#include "annotations/text_edit.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

class EscapedTextPage : public FormattedPageTest {
protected:
    // The text as typed in Times 12 before the note where a click at the
    // note of the formatted page starts it; the page is formatted again.
    static void type_before(Node note, const char *typed)
    {
        oldpage = -500;
        ASSERT_EQ(format_page(1, 0), 1);
        default_text_place(note);
        TextStyle times{};
        times.tsFont = OrlanToMacFont(TIMES_FONT);
        times.tsSize = 12;
        Node group = build_text_nodes(typed, [&](int) { return times; }, note);
        ASSERT_NE(group, NIL) << typed;
        insertvc_list(group, NIL, back(note));
    }
};

} // namespace

TEST_F(EscapedTextPage, TempoAndDynamicShowTheirMusicGlyphsBetweenTheirWords)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).time(4, 4).note(3, 39).note(3, 41).note(3, 43).note(3, 40);
    set_xendpage(v.end(), 1);
    count_pages();
    type_before(v.notes[0], "Allegro \\q = 120");
    type_before(v.notes[2], "\\mf");
    oldpage = -500;
    ASSERT_EQ(format_page(1, 0), 1);

    // The quarter-note and mf glyphs of the music face sit between the
    // words in Times, each piece going on where the one before ended.
    EXPECT_EQ(ge_dump_codes({GP_ANNO}), (std::vector<std::string>{
                                            R"(text p1 o0:0 ps0 x710 y6002 f-5 s12 "Allegro ")",
                                            R"(text p1 o0:0 ps0 x-1111 y-1111 f-1 s12 "e")",
                                            R"(text p1 o0:0 ps0 x-1111 y-1111 f-5 s12 " = 120")",
                                            R"(text p1 o0:2 ps0 x3382 y6002 f-1 s12 "n")",
                                        }));
    plot_page();
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("escaped_texts.png"))));
}
