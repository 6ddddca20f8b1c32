// Style commands while a text annotation is typed in the music window of an
// untitled piece (offscreen platform): Bold over the selected characters
// makes the finished text bold; Fingering finishes the text and starts a
// new one with the fingering's settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/anno_drawing.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"

namespace {

// Types into the open text record, sends a Style command and then reads the style both from the
// text nodes before the first note and from template_text_anno. SetUp builds a two-note piece by
// hand, selects the first note and enters TEXT_MODE, which opens text_record. The typed characters
// become nodes only when the text is finished, by leaving the mode or by the Fingering command, so
// heads_at is called after that.
class EditedTextStyle : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.note(3).note(3).page();
        notes = v.notes;
        // The positions are set by hand: the first note stands at x 1000, the second at 1400, both
        // at y 6000, which is also made the staff's ymid below.
        StaffChain chain(0, 0);
        for (size_t i = 0; i < notes.size(); ++i) {
            chain.chord({notes[i]});
            Node d = ntdata_of(notes[i]);
            set_xscrhdx(d, int16_t(1000 + 400 * int(i)));
            set_xhdx(d, int16_t(1000 + 400 * int(i)));
            set_xscrhdy(d, 6000);
            set_xhdy(d, 6000);
        }
        staff_data[0].ymid = 6000;
        // The template starts with face and fingering at 0, so a 1 found later must come from the
        // command under test.
        set_xtextfont(template_text_anno, TIMES_FONT);
        set_xtextsize(template_text_anno, 12);
        set_xtextface(template_text_anno, 0);
        set_xfing(template_text_anno, 0);
        // The note is selected before text mode is entered; the tests look for the finished text
        // at this note.
        set_selected_note(notes[0], 0);
        change_MODE(TEXT_MODE);
        ASSERT_TRUE(text_record);
    }
    void TearDown() override
    {
        // A test may end with a text still open, as the fingering one does. The mode is left while
        // the piece and its nodes still exist.
        if (MODE == TEXT_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = previous_anno = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    // Each character goes in twice: as a Qt key press to the edit widget, then as a keyDown record
    // to anno_dialog_event, which must answer 1. The record holds only the low byte, so '3'
    // arrives as 0x33, and characters above 0xFF would be cut.
    static void type(const QString &chars)
    {
        for (QChar c : chars) {
            QTextEdit *edit = (*text_record)->inPort->hwnd;
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &e);
            EventRecord down{keyDown, uintptr_t(c.unicode() & 0xFF), 0, {}, 0};
            ASSERT_EQ(anno_dialog_event(&down), 1);
        }
    }
    static void choose(int16_t item)
    {
        // The check mark is cleared first, so the command starts from an unticked item whatever
        // the menu showed before.
        CheckItem(menu_handles[STYLE_MENU], item, false);
        do_menu_item(STYLE_MENU, item, LOOP_MODE);
    }
    // The finished texts before the note, heads only.
    std::vector<Node> heads_at(Node note) const
    {
        std::vector<Node> v;
        // With no text at the note the list stays empty, which the size checks in the tests catch
        // before heads[0] is read.
        for (Node t = findfirst(TPARAM, note, 0); t; t = findnext(TPARAM, t))
            if (!xadjacent(t))
                v.push_back(t);
        return v;
    }
    std::vector<Node> notes;
};

TEST_F(EditedTextStyle, BoldOverTheSelectedCharactersMakesTheTextBold)
{
    type("ab");
    TESetSelect(0, 2, text_record);
    choose(style_item::BOLD);
    EXPECT_EQ(int(xtextface(template_text_anno)), 1);
    change_MODE(MUSIC_MODE); // finishes the text
    const std::vector<Node> heads = heads_at(notes[0]);
    ASSERT_EQ(heads.size(), 1u);
    std::string text;
    collect_text(text, heads[0]);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(int(xtextface(heads[0])), 1);
}

TEST_F(EditedTextStyle, FingeringFinishesTheTextAndStartsAnother)
{
    type("3");
    choose(style_item::FINGERING);
    const std::vector<Node> heads = heads_at(notes[0]);
    ASSERT_EQ(heads.size(), 1u) << "the typed text is finished";
    std::string text;
    collect_text(text, heads[0]);
    EXPECT_EQ(text, "3");
    // The finished text takes the fingering setting as well, not just the one opened after it.
    EXPECT_EQ(int(xfing(heads[0])), 1);
    EXPECT_EQ(int(xfromstaff(heads[0])), 1);
    ASSERT_TRUE(text_record) << "a new text is open";
    // A record was already open before the command, so the zero length is what shows that the "3"
    // did not carry over.
    EXPECT_EQ((*text_record)->teLength, 0);
    EXPECT_EQ(int(xfing(template_text_anno)), 1);
}

} // namespace
