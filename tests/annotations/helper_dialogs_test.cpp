// The helper dialogs under the offscreen platform, driven by item number:
// the texts they type into a new text annotation at the insertion point.
#include <gtest/gtest.h>

#include <QComboBox>

#include <string>

#include "anno_builders.h"
#include "annotations/annotations_services.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "midi/param_anno.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"

namespace {

// Opens helper dialogs on a two-note piece in a real window and checks the text each one leaves in
// the text editor. A DialogDriver is given its steps first, then helper_dialog() runs them and
// returns 1 for OK or 0 for a cancel or refusal. The new text stays in the editor, where edited()
// reads it, until text_finish() makes nodes of it or text mode ends. Choices in the dialogs
// outlive a call and even a test, so the order of the cases matters.
class HelperDialogs : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        // The old text goes in ahead of the first note, which is where heads_before(notes[0])
        // looks for it in the title test.
        old_title = add_text(v, "Old", 1000, 7000);
        v.note(3).note(3).page();
        notes = v.notes;
        StaffChain chain(0, 0);
        for (size_t i = 0; i < notes.size(); ++i) {
            chain.chord({notes[i]});
            place_note(notes[i], int16_t(1000 + 400 * int(i)), 6000);
        }
        staff_data[0].ymid = 6000;
        set_xtextfont(template_text_anno, TIMES_FONT);
        set_xtextsize(template_text_anno, 12);
        set_selected_note(notes[0], 0);
    }
    void TearDown() override
    {
        // Text mode is left first, while insertion_point is still set and the window still open;
        // the lines below take both away.
        if (MODE == TEXT_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    static std::string edited() { return text_record ? std::string(*(*text_record)->hText) : "(closed)"; }
    // A combo box's entry chosen as a user does (1 the first).
    static DialogDriver::Step choose(int16_t item, int index)
    {
        return [item, index] {
            auto *combo = qobject_cast<QComboBox *>(DialogDriver::item(item));
            ASSERT_NE(combo, nullptr) << item;
            // Qt sends activated only for a user's own choice, not for setCurrentIndex(), so it is
            // emitted by hand. Both count from 0, so entry 4 is index 3.
            combo->setCurrentIndex(index - 1);
            emit combo->activated(index - 1);
        };
    }
    std::vector<Node> notes;
    Node old_title;
};

TEST_F(HelperDialogs, TheComposedTextsAreTyped)
{
    // The first program case needs program 1 still chosen, so it comes before the one that changes
    // it. There, entry 4 of item 4 and entry 2 of item 5 give (4 - 1) * 8 + 2 = 26, as General
    // MIDI groups its programs in eights.
    struct Case {
        int16_t which;
        std::vector<DialogDriver::Step> steps;
        std::string preview, text;
    } cases[] = {
        {2, {}, "Text:  Allegro \\q = 120", "Allegro \\q = 120"},
        {5, {choose(7, 4), choose(8, 8)}, "Text:  C\\u(\\--9)\\u/E", "C\\u(\\--9)\\u/E"},
        {6, {}, "Text:  program 1 (Acoustic Grand Piano)", "program 1 (Acoustic Grand Piano)"},
        {6, {choose(4, 4), choose(5, 2)}, "Text:  program 26 (Acoustic Steel Guitar)",
         "program 26 (Acoustic Steel Guitar)"},
        {4, {}, "Pirn Font:  a5`4`0`0`0`5`", "a5`4`0`0`0`5`"},
        {3, {choose(4, 12)}, "Text:  s\\f", "s\\f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The case before left its text open in the editor, so text mode ends before a note is
        // selected for the next one.
        if (MODE == TEXT_MODE)
            change_MODE(MUSIC_MODE);
        set_selected_note(notes[1], 0);
        std::string preview;
        {
            DialogDriver driver;
            for (const auto &step : c.steps)
                driver.then(step);
            // The preview is read after the case's choices are in and before OK, while the dialog
            // is still open.
            driver.then([&] { preview = DialogDriver::text(3); }).click(1);
            EXPECT_EQ(helper_dialog(c.which), 1);
        }
        EXPECT_EQ(preview, c.preview);
        EXPECT_EQ(edited(), c.text);
        EXPECT_EQ(raw_context(template_text_anno), 0);
    }
    // The choices stay for the next time.
    std::string preview;
    // Helper 5 was last used in the second case, and other helpers have run since. Item 2 cancels,
    // hence the 0, but only after the preview has been read.
    DialogDriver driver;
    driver.then([&] { preview = DialogDriver::text(3); }).click(2);
    EXPECT_EQ(helper_dialog(5), 0);
    EXPECT_EQ(preview, "Text:  C\\u(\\--9)\\u/E");
}

TEST_F(HelperDialogs, AProgramChangeTypedIsReadBackByPlayback)
{
    set_selected_note(notes[1], 0);
    {
        // The choices are remembered from earlier use: program 1 chosen.
        DialogDriver driver;
        driver.then(choose(4, 1)).then(choose(5, 1)).click(1);
        ASSERT_EQ(helper_dialog(6), 1);
    }
    Node head = text_finish();
    ASSERT_TRUE(head);
    EXPECT_EQ(is_param_anno(head), ANNO_PROGRAM);
    int16_t channel = 0;
    uint8_t message[16] = {};
    int32_t offset = 0;
    int8_t remap[128] = {};
    ASSERT_EQ(parse_midi_anno(head, &channel, message, &offset, remap), 2);
    // The high half of the first byte is the MIDI program change status; the low half holds the
    // channel and is masked off. Programs count from 1 in the text and from 0 in the message, so
    // program 1 is sent as 0.
    EXPECT_EQ(message[0] & 0xF0, 0xC0);
    EXPECT_EQ(message[1], 0);
}

TEST_F(HelperDialogs, TitleNeedsTheFirstNoteAndCanReplaceTheOldOne)
{
    // No driver is waiting here: the refusal is expected before any dialog opens.
    set_selected_note(notes[1], 0);
    EXPECT_EQ(helper_dialog(0), 0);
    EXPECT_TRUE(reported("You must select the first note or rest in the piece before you can do this."));

    // An earlier title: centred on the page, above the staff.
    set_xpagemargin(old_title, 1);
    set_xjustified(old_title, 1);
    set_xtexty(old_title, 900);
    set_xscrx2(pdata_of(old_title), int16_t(screen_scale * page_pixels.width - 10));
    set_selected_note(notes[0], 0);
    {
        DialogDriver driver;
        driver.type(4, "Sonata").click(5).click(1);
        ASSERT_EQ(helper_dialog(0), 1);
    }
    EXPECT_EQ(edited(), "Sonata");
    // No heads at all means that the old title is gone and that the new one is still only in the
    // editor, as text_finish() has not run.
    EXPECT_TRUE(heads_before(notes[0]).empty());
    // The helper's style is read from the template, which SetUp() left at size 12.
    Node t = template_text_anno;
    EXPECT_EQ(xjustified(t), 1u);
    EXPECT_TRUE(xpagemargin(t));
    EXPECT_EQ(int16_t(xtextfont(t)), TIMES_FONT);
    EXPECT_EQ(int16_t(xtextsize(t)), 32);
}

} // namespace
