// The helpers' texts on a formatted page: typed with the helper's first
// choices at the first note of a new window's piece, finished, the page
// formatted and plotted by the same passes a window uses. The Tempo text's
// elements against a golden dump worked out by hand, and the page kept as a
// picture among the test artifacts; a dynamic on a piano's upper staff
// checked clear of the lower staff's ink.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/helper_tables.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/collisions.h"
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
        fill(*piece);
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
    virtual void fill(PieceBuilder &p)
    {
        VoiceBuilder &v = p.voice("Flute");
        rec(next(next(v.head())))[1] = 1;
        v.clef(TREBLE_CLEF).time(4, 4).note(3, 39).note(3, 41).note(3, 43).note(3, 40);
        set_xendpage(v.end(), 1);
    }
    // The helper's text at the first note, finished, the page formatted.
    Node type_helper_text(int16_t which)
    {
        set_selected_note((*piece)[0].notes[0], 0);
        {
            DialogDriver driver;
            driver.click(1);
            EXPECT_EQ(helper_dialog(which), 1);
        }
        Node head = text_finish();
        change_MODE(MUSIC_MODE);
        oldpage = -500;
        EXPECT_EQ(format_page(1, 0), 1);
        return head;
    }
    std::unique_ptr<PieceBuilder> piece;
};

// A piano resting for eight measures, as a new piece starts: each staff's
// rest count is drawn above it, the lower one's just below where a dynamic
// of the upper staff goes.
class DynamicHelperPage : public TempoHelperPage {
protected:
    void fill(PieceBuilder &p) override
    {
        VoiceBuilder &upper = p.voice("Piano", 0);
        VoiceBuilder &lower = p.voice("Piano", 1);
        rec(next(next(upper.head())))[1] = 1;
        upper.clef(TREBLE_CLEF).time(4, 4);
        lower.clef(BASS_CLEF).time(4, 4);
        for (int m = 0; m < 8; ++m) {
            upper.rest(1).bar();
            lower.rest(1).bar();
        }
        set_xendpage(upper.end(), 1);
        set_xendpage(lower.end(), 1);
    }
};

TEST_F(DynamicHelperPage, TheDynamicKeepsClearOfTheOtherStaff)
{
    Node head = type_helper_text(HELPER_DYNAMIC);
    ASSERT_TRUE(head);
    EXPECT_TRUE(offscreen_port.image->save(QString::fromStdString(artifact_path("dynamic_helper_page.png"))));
    const std::vector<std::string> text = ge_dump_codes({GP_ANNO}), digit = ge_dump_codes({GP_MULTIREST_DIGIT});
    int text_y = 0, digit_y = 0;
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(std::sscanf(text.front().c_str(), "text p1 o%*s ps0 x%*d y%d", &text_y), 1) << text.front();
    ASSERT_TRUE(std::any_of(digit.begin(), digit.end(), [&](const std::string &d) {
        return std::sscanf(d.c_str(), "char p44 o%*s ps1 x%*d y%d", &digit_y) == 1;
    })) << "the lower staff's rest count is drawn";
    EXPECT_EQ(collision_faults(), std::vector<std::string>{}) << text.front() << "\n" << digit.back();

    // The check sees the text: moved down onto the rest's count, it meets it.
    set_xtexty(head, int16_t(int16_t(xtexty(head)) + digit_y - text_y));
    oldpage = -500;
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_NE(collision_faults(), std::vector<std::string>{}) << testing::PrintToString(ge_dump_codes({GP_ANNO}));
}

// Three systems of one staff on the page, for texts duplicated at each.
class SystemsHelperPage : public TempoHelperPage {
protected:
    void fill(PieceBuilder &p) override
    {
        VoiceBuilder &v = p.voice("Flute");
        rec(next(next(v.head())))[1] = 1;
        v.clef(TREBLE_CLEF).time(4, 4);
        for (int s = 0; s < 3; ++s) {
            v.note(3, 39).note(3, 41).note(3, 43).note(3, 40);
            s < 2 ? v.bar().system() : v.bar();
        }
        set_xendpage(v.end(), 1);
    }
    // The helper's text at the first note, typed as the user does (T, the
    // helper, M) and left on a page waiting for its format.
    Node typed(int16_t which, const char *text, bool delete_existing)
    {
        set_selected_note((*piece)[0].notes[0], 0);
        change_MODE(TEXT_MODE);
        {
            DialogDriver driver;
            if (text)
                driver.type(4, text);
            if (delete_existing)
                driver.click(5);
            driver.click(1);
            EXPECT_EQ(helper_dialog(which), 1);
        }
        Node head = text_finish();
        change_MODE(MUSIC_MODE);
        EXPECT_EQ(PARTIALLY_FORMATTED, 1);
        return head;
    }
    std::vector<std::string> texts_at_first_note()
    {
        std::vector<std::string> found;
        for (Node n = next(piece_start[0]); n != (*piece)[0].notes[0]; n = next(n))
            if (raw_kind(n) == TPARAM) {
                Node t = next(n);
                while (t && raw_kind(t) == PDATA)
                    t = next(t);
                found.emplace_back(reinterpret_cast<const char *>(xtext_bytes(t)));
            }
        return found;
    }
};

// The Title and Composer helpers' Delete clears every earlier title or
// composer's name, one after another, and the Duplicate commands clear and
// make copies over the earlier ones: each from a page waiting for its
// format, and none measured from a page half made (the suite fails on the
// internal report).
TEST_F(SystemsHelperPage, DeletingAndDuplicatingOverEarlierTextsOnAPageWaitingForItsFormat)
{
    for (int16_t which : {HELPER_TITLE, HELPER_COMPOSER})
        for (int earlier : {2, 3}) {
            SCOPED_TRACE(std::to_string(which) + " over " + std::to_string(earlier));
            const char *names[] = {"Alpha", "Beta", "Gamma"};
            const size_t before = texts_at_first_note().size();
            for (int i = 0; i < earlier; ++i) {
                Node head = typed(which, names[i], false);
                // A composer's name typed where the helper puts it stands
                // just under the staff's middle; the earlier ones were moved
                // up, where Delete looks for them.
                if (which == HELPER_COMPOSER)
                    set_xtexty(head, 300);
            }
            EXPECT_EQ(texts_at_first_note().size(), before + size_t(earlier));
            Node omega = typed(which, "Omega", true);
            if (which == HELPER_COMPOSER)
                set_xtexty(omega, 300);
            // The title typed first stays through the composer's Delete.
            const std::vector<std::string> left(which == HELPER_TITLE ? 1 : 2, "Omega");
            EXPECT_EQ(texts_at_first_note(), left);
        }

    // A tempo mark duplicated at each system, then (its copies on a page
    // waiting for its format) cleared and made again, twice over.
    Node tempo = typed(HELPER_TEMPO, nullptr, false);
    ASSERT_TRUE(tempo);
    ASSERT_EQ(format_page(1, 0), 1);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        set_selected_note((*piece)[0].notes[0], 0);
        current_anno = tempo;
        change_MODE(TEXT_MODE);
        start_undo_group(1);
        if (round > 0) {
            ASSERT_EQ(clear_duplicates_at_each_system(tempo), 1);
            EXPECT_EQ(PARTIALLY_FORMATTED, 1);
        }
        ASSERT_EQ(duplicate_at_each_system(tempo), 1);
        EXPECT_EQ(PARTIALLY_FORMATTED, 1);
        current_anno = NIL;
        change_MODE(MUSIC_MODE);
        int copies = 0;
        for (Node n = piece_start[0]; n; n = next(n))
            copies += raw_kind(n) == TPARAM && xeachsys(n) && n != tempo;
        EXPECT_EQ(copies, 2);
    }
    ASSERT_EQ(format_page(1, 0), 1);
}

TEST_F(TempoHelperPage, TheTypedTempoMarkIsDrawnAboveTheStaffAtItsNote)
{
    Node head = type_helper_text(HELPER_TEMPO);
    ASSERT_TRUE(head);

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
