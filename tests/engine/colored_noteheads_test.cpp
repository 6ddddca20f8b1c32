// Noteheads with COLOR nodes formatted and plotted through the real page
// path: the element dump carries each head's colour index, and the heads
// are inked in the user colour on the page (kept as a PNG to look at).
#include "plot_fixture.h"

#include <QColor>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "shell/prefs.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

class ColoredNoteheadsTest : public FormattedPageTest {
protected:
    void SetUp() override
    {
        FormattedPageTest::SetUp();
        saved = prefs;
        prefs.color_flags = 0;
        prefs.user_colors[0] = {0, 0, 0};
        prefs.user_colors[3] = {0, 0, 255};
        prefs.user_colors[5] = {255, 0, 255};
    }
    void TearDown() override
    {
        prefs = saved;
        FormattedPageTest::TearDown();
    }
    PieceBuilder piece;
    Prefs saved;
};

TEST_F(ColoredNoteheadsTest, HeadsCarryTheirColourIntoTheDumpAndOntoThePage)
{
    VoiceBuilder &flute = piece.voice("Flute", 0);
    flute.clef(TREBLE_CLEF).time(4, 4).note(3, 35).note(3, 37).note(3, 39).note(3, 41).bar();
    set_xendpage(flute.end(), 1);
    // Blue on the second note, magenta on the fourth.
    const int colours[] = {0, 3, 0, 5};
    for (int i = 0; i < 4; ++i) {
        if (!colours[i])
            continue;
        Node c = newOrlan(COLOR, 0);
        set_xnote_color(c, uint32_t(colours[i]));
        insertvc(c, back(flute.notes[size_t(i)]));
    }
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    plot_page();
    EXPECT_TRUE(page().save(QString::fromStdString(test_output_path("colored_noteheads.png"))));

    std::vector<std::string> heads = ge_dump_codes({GP_NOTE_HEAD});
    ASSERT_EQ(heads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const std::string &l = heads[size_t(i)];
        std::string owner = " o0:" + std::to_string(i) + " ";
        EXPECT_NE(l.find(owner), std::string::npos) << l;
        std::string colour = colours[i] ? " col" + std::to_string(colours[i]) : "";
        EXPECT_EQ(l.size() >= colour.size() && l.compare(l.size() - colour.size(), colour.size(), colour) == 0,
                  true)
            << l;
        EXPECT_EQ(colours[i] == 0, l.find(" col") == std::string::npos) << l;

        // The head inked in its colour near its origin.
        const PrefsColor want = prefs.user_colors[colours[i]];
        int px = page_px(std::atoi(l.c_str() + l.find(" x") + 2));
        int py = page_py(std::atoi(l.c_str() + l.find(" y") + 2));
        bool found = false;
        for (int x = px; x <= px + 12 && !found; ++x)
            for (int y = py - 6; y <= py + 6 && !found; ++y) {
                QColor c = page().pixelColor(x, y);
                found = std::abs(c.red() - want.red) < 40 && std::abs(c.green() - want.green) < 40 &&
                        std::abs(c.blue() - want.blue) < 40;
            }
        EXPECT_TRUE(found) << l;
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

} // namespace
