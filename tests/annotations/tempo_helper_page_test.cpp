// The Tempo helper's text on a formatted page: typed with the helper's
// first choices at the first note of a new window's piece, finished, the
// page formatted and plotted by the same passes a window uses. The text's
// elements against a golden dump worked out by hand, and the page kept as a
// picture among the test artifacts.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"
#include "support/program_fonts.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"

namespace {

std::string artifact_path(const char *file)
{
    return qEnvironmentVariable("VORN_TEST_OUTPUT").toStdString() + "/" + file;
}

class TempoHelperPage : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        // The program's own faces, as start-up installs them.
        load_program_fonts();
        look_up_platform_fonts();
        ASSERT_EQ(open_new_piece_window(77), 1);
        for (int v = 0; v < voice_count; ++v)
            destroy_Orlan_list(piece_start[v]);
        piece = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = piece->voice("Flute");
        rec(next(next(v.head())))[1] = 1;
        v.clef(TREBLE_CLEF).time(4, 4).note(3, 39).note(3, 41).note(3, 43).note(3, 40);
        set_xendpage(v.end(), 1);
        saved_page = 1;
        first_format();
        ASSERT_EQ(PARTIALLY_FORMATTED, 0);
    }
    void TearDown() override
    {
        if (MODE == TEXT_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = NIL;
        close_all_views_unsaved();
        piece.reset();
        ReaderTest::TearDown();
    }
    std::unique_ptr<PieceBuilder> piece;
};

TEST_F(TempoHelperPage, TheTypedTempoMarkIsDrawnAboveTheStaffAtItsNote)
{
    Node first = (*piece)[0].notes[0];
    set_selected_note(first, 0);
    {
        DialogDriver driver;
        driver.click(1);
        ASSERT_EQ(helper_dialog(2), 1);
    }
    Node head = text_finish();
    ASSERT_TRUE(head);
    change_MODE(MUSIC_MODE);
    oldpage = -500;
    ASSERT_EQ(format_page(1, 0), 1);

    // Worked out by hand from the staff and the note the formatter placed
    // (the first lines below):
    // - the five staff lines stand 50 apart, the middle one at y 6372;
    // - the Tempo helper puts the baseline 5/2 + 3 = 5 (whole) spaces above
    //   the middle line: 6372 + 5 x 50 = 6622, stored with Vertical Lock as
    //   250 above the staff, and at the note head's x (710) plus the typing
    //   offset, whose default is 0, stored as 0 from the head;
    // - formatting draws it back at head x + 0 = 710 and staff y + 250;
    // - "Allegro " and " = 120" are in the template's Times 12, the quarter
    //   note escape \q becomes the music face's "e" at 12 points, and each
    //   run goes on where the one before ended (x and y -1111);
    // - neither hidden nor moved back onto the page: no marker lines.
    // The words stay in the template's Times (-5), which the text editor
    // draws with its substitute face; the music glyph is in the music face.
    EXPECT_EQ(int16_t(xtextfont(head)), -5);
    const std::string t = "-5";
    EXPECT_EQ(int16_t(xtextx(head)), 0);
    EXPECT_EQ(int16_t(xtexty(head)), 250);
    EXPECT_EQ(ge_dump_codes({GP_STAFF_LINES, GP_NOTE_HEAD, GP_ANNO}),
              (std::vector<std::string>{
                  "line p10 o0:0 ps0/0 x200 y6472 x2 5400 y2 6472 w4 clip-80,6192,5680,6752 dash0/0",
                  "line p10 o0:0 ps0/0 x200 y6422 x2 5400 y2 6422 w4 clip-80,6142,5680,6702 dash0/0",
                  "line p10 o0:0 ps0/0 x200 y6372 x2 5400 y2 6372 w4 clip-80,6092,5680,6652 dash0/0",
                  "line p10 o0:0 ps0/0 x200 y6322 x2 5400 y2 6322 w4 clip-80,6042,5680,6602 dash0/0",
                  "line p10 o0:0 ps0/0 x200 y6272 x2 5400 y2 6272 w4 clip-80,5992,5680,6552 dash0/0",
                  "char p45 o0:0 ps0 x710 y6297 f-1 c141 s12",
                  "char p45 o0:1 ps0 x1885 y6347 f-1 c141 s12",
                  "char p45 o0:2 ps0 x3061 y6397 f-1 c141 s12",
                  "char p45 o0:3 ps0 x4236 y6322 f-1 c141 s12",
                  "text p1 o0:0 ps0 x710 y6622 f" + t + " s12 \"Allegro \"",
                  "text p1 o0:0 ps0 x-1111 y-1111 f-1 s12 \"e\"",
                  "text p1 o0:0 ps0 x-1111 y-1111 f" + t + " s12 \" = 120\"",
              }));

    // The page as the window shows it: plotted by the formatter into the
    // view's offscreen page, ink where the text starts.
    const int px = 710 / screen_scale, py = page_pixels.height - 6622 / screen_scale;
    bool inked = false;
    for (int y = py - 10; y <= py; ++y)
        for (int x = px; x < px + 40; ++x)
            inked = inked || (offscreen_port.image->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(inked) << "no ink at the text's start";
    EXPECT_TRUE(offscreen_port.image->save(QString::fromStdString(artifact_path("tempo_helper_page.png"))));
}

} // namespace
