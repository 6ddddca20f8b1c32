// Typing text annotations in the music window of an untitled piece under
// the offscreen platform: keys go to the real edit widget, which hands
// Return and Tab to the program; clicks reopen a text; the Edit menu works
// on the edited text; Undo takes a finished text away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextEdit>

#include <cstdio>
#include <string>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "engine/anno_drawing.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/views.h"
#include "toolbox/events.h"
#include "toolbox/textedit_keys.h"
#include "support/piece_builder.h"
#include "placed_notes.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"

namespace {

class TextTyping : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        notes = three_placed_notes();
    }
    void TearDown() override
    {
        if (MODE == TEXT_MODE)
            change_MODE(MUSIC_MODE);
        insertion_point = flashing_node = current_anno = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    static QTextEdit *edit() { return text_record ? (*text_record)->inPort->hwnd : nullptr; }
    static std::string edited() { return text_record ? std::string(*(*text_record)->hText) : "(closed)"; }
    // A key typed into the edit widget: the widget's filter has the widget
    // type it (not Return, Enter or Tab) and hands it on as a key-down,
    // which the event handler offers the annotation code first.
    static void key(int code, const QString &text)
    {
        ASSERT_TRUE(edit());
        const bool typed = code != Qt::Key_Return && code != Qt::Key_Enter && code != Qt::Key_Tab;
        const auto c = int16_t(text[0].unicode() & 0xFF);
        if (typed) {
            QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier, text);
            QApplication::sendEvent(edit(), &e);
        }
        te_key_typed = typed ? c : int16_t(0);
        EventRecord down{keyDown, uintptr_t(c), 0, {}, 0};
        EXPECT_EQ(anno_dialog_event(&down), 1);
    }
    static void type(const QString &chars)
    {
        for (QChar c : chars)
            key(Qt::Key_A, QString(c));
    }
    // A text typed at the note, then picked as an Alt+click picks it: the
    // current annotation, in text mode with no text open.
    static void type_and_pick(Node note, const QString &chars)
    {
        set_selected_note(note, 0);
        change_MODE(TEXT_MODE);
        type(chars);
        change_MODE(MUSIC_MODE);
        current_anno = findfirst(TPARAM, note, 0);
        ASSERT_TRUE(current_anno);
        MODE = TEXT_MODE;
    }
    // The texts before a note, each as its runs' characters.
    static std::vector<std::string> texts_at(Node note)
    {
        std::vector<std::string> v;
        for (Node t = findfirst(TPARAM, note, 0); t; t = findnext(TPARAM, t))
            if (!xadjacent(t)) {
                std::string all;
                for (Node r = t; r; r = findnext(TPARAM, r)) {
                    if (r != t && !xadjacent(r))
                        break;
                    std::string s;
                    collect_text(s, r);
                    all += s;
                }
                v.push_back(all);
            }
        return v;
    }
    std::vector<Node> notes;
};

TEST_F(TextTyping, ReturnTabClickAndUndo)
{
    change_MODE(TEXT_MODE);
    ASSERT_EQ(MODE, TEXT_MODE);
    ASSERT_TRUE(edit());

    // Return finishes the text and opens a new one at the same note.
    type("\\mf");
    EXPECT_EQ(edited(), "\\mf");
    key(Qt::Key_Return, "\r");
    const std::string mf(1, char(xval_char(PARAM_DYNAMIC_MF, notes[0], nullptr).ch));
    EXPECT_EQ(texts_at(notes[0]), std::vector<std::string>{mf});
    EXPECT_EQ(edited(), "");
    Node head = findfirst(TPARAM, notes[0], 0);
    EXPECT_EQ(xbackslash(head), 1u);
    const int16_t y = text_y;

    // Tab finishes it and goes on to the next note at the same height.
    type("dolce");
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{mf, "dolce"}));
    EXPECT_EQ(insertion_point, notes[1]);
    EXPECT_EQ(text_y, y);
    change_MODE(MUSIC_MODE);
    EXPECT_FALSE(edit());

    // A click on the text reopens it as typed; the edit replaces it.
    set_selected_note(notes[0], 0);
    current_anno = head;
    MODE = TEXT_MODE;
    Node pd = next(head);
    ASSERT_EQ(text_click(window_x(xscrx1(pd)) + 1, window_y(xscry1(pd)), 0), 1);
    EXPECT_EQ(edited(), "\\mf");
    TESetSelect(3, 3, text_record);
    type("\\p");
    change_MODE(MUSIC_MODE);
    const std::string mfp = mf + char(xval_char(PARAM_DYNAMIC_P, notes[0], nullptr).ch);
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{"dolce", mfp}));

    // Undo takes the edit back in one step, Undo again the text before it.
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{mf, "dolce"}));

    // Undo while a text is typed finishes it first and takes back just it.
    set_selected_note(notes[0], 0);
    change_MODE(TEXT_MODE);
    type("pia");
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(MODE, MUSIC_MODE);
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{mf, "dolce"}));
    start_undo_group(0);
    undo_redo(0);
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{mf, "dolce", "pia"}));
}

TEST_F(TextTyping, EditMenuAndScriptWarning)
{
    change_MODE(TEXT_MODE);
    ASSERT_TRUE(edit());
    type("ab");
    QApplication::clipboard()->setText("c\nd\re");
    text_edit_command(6);
    EXPECT_EQ(edited(), "abc d e");
    TESetSelect(0, 2, text_record);
    text_edit_command(4); // Cut
    EXPECT_EQ(edited(), "c d e");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "ab");

    // A script the music fonts do not have: said once per edit.
    set_xcharset(template_text_anno, 204);
    set_xtextfont(template_text_anno, VOSK_FONT);
    const std::string warning = "Your Script selection is not compatible with Vosk, Pirn, and Symbol fonts.";
    auto count = [&] {
        int n = 0;
        for (const Report &r : reports.reports)
            n += r.message == warning;
        return n;
    };
    // The template's style is put on the whole text and read back.
    auto restyle = [] {
        TESetSelect(0, (*text_record)->teLength, text_record);
        set_xcharset(template_text_anno, 204);
        set_xtextfont(template_text_anno, VOSK_FONT);
        set_text_font_style(doFont | doFace | doSize, 1, 0, 0);
    };
    restyle();
    restyle();
    EXPECT_EQ(count(), 1);
    text_finish();
    text_start(2);
    type("x");
    restyle();
    EXPECT_EQ(count(), 2);
    set_xcharset(template_text_anno, 0);
    set_xtextfont(template_text_anno, TIMES_FONT);
}

// Delete and Backspace over a picked text (no text open, so the keys reach
// the window as its own keys) clear it as Edit > Clear > Annotation does,
// one step of Undo, with no report.
TEST_F(TextTyping, DeleteKeysClearThePickedText)
{
    for (int16_t vk : {int16_t(46), int16_t(8)}) {
        SCOPED_TRACE(vk);
        ASSERT_NO_FATAL_FAILURE(type_and_pick(notes[0], "abc"));
        te_key_typed = 0;
        EventRecord down{keyDown, uintptr_t(vk), 0, {}, 0};
        EXPECT_EQ(anno_dialog_event(&down), 1);
        EXPECT_TRUE(texts_at(notes[0]).empty());
        EXPECT_EQ(current_anno, NIL);
        do_edit_menu(edit_item::UNDO, 0);
        EXPECT_EQ(texts_at(notes[0]), std::vector<std::string>{"abc"});
        do_edit_menu(edit_item::UNDO, 0);
        EXPECT_TRUE(texts_at(notes[0]).empty());
    }
    for (const Report &r : reports.reports)
        EXPECT_NE(r.level, 4) << r.message;
}

// The last character of a text taken away (Backspace, forward Delete,
// Select All and Cut) leaves the text's own font, face and size in the
// template: the text typed again keeps them, and so does a later text.
TEST_F(TextTyping, AnEmptiedTextKeepsItsFont)
{
    set_xtextsize(template_text_anno, 14);
    set_xtextface(template_text_anno, italic);
    const struct {
        const char *name;
        void (*empty)();
    } cases[] = {
        {"Backspace", [] { key(Qt::Key_Backspace, "\b"), key(Qt::Key_Backspace, "\b"); }},
        {"Delete", [] {
             TESetSelect(0, 0, text_record);
             key(Qt::Key_Delete, "\x7f"), key(Qt::Key_Delete, "\x7f");
         }},
        {"SelectAllCut", [] {
             TESetSelect(0, (*text_record)->teLength, text_record);
             start_undo_group(0);
             do_edit_menu(edit_item::CUT, 0);
         }},
    };
    change_MODE(TEXT_MODE);
    // A text never emptied: the style every text here must have.
    type("ab");
    key(Qt::Key_Return, "\r");
    const Node typed = findfirst(TPARAM, notes[0], 0);
    ASSERT_TRUE(typed);
    ASSERT_EQ(int(xtextsize(typed)), 14);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type("Xy");
        c.empty();
        EXPECT_EQ(edited(), "");
        type("abc");
        key(Qt::Key_Return, "\r");
        type("d");
        key(Qt::Key_Return, "\r");
        std::vector<Node> heads;
        for (Node t = findfirst(TPARAM, notes[0], 0); t; t = findnext(TPARAM, t))
            heads.push_back(t);
        ASSERT_GE(heads.size(), 2u);
        for (Node h : {heads[heads.size() - 2], heads.back()}) {
            EXPECT_EQ(xtextfont(h), xtextfont(typed));
            EXPECT_EQ(xtextsize(h), xtextsize(typed));
            EXPECT_EQ(xtextface(h), xtextface(typed));
        }
    }
    EXPECT_EQ(texts_at(notes[0]), (std::vector<std::string>{"ab", "abc", "d", "abc", "d", "abc", "d"}));
    set_xtextsize(template_text_anno, 12);
    set_xtextface(template_text_anno, 0);
}

// A text cut after a music copy leaves nothing for Paste Music, and the
// copied notes go with it: the pool check at the window's close finds no
// paste list that nothing can paste.
TEST_F(TextTyping, ATextCutAfterAMusicCopyFreesTheCopiedMusic)
{
    set_xselected(notes[1], 1);
    group_selected = 1;
    copy_music(0);
    ASSERT_EQ(paste_type, MUSIC_PASTE);
    ASSERT_TRUE(paste_list);
    end_group_select(0);
    set_selected_note(notes[0], 0);
    change_MODE(TEXT_MODE);
    type("abc");
    TESetSelect(2, 3, text_record);
    text_edit_command(4); // Cut
    EXPECT_EQ(paste_type, NO_PASTE);
    EXPECT_EQ(paste_list, NIL);
    change_MODE(MUSIC_MODE);
    close_all_views_unsaved();
    EXPECT_EQ(paste_list, NIL);
    for (const Report &r : reports.reports)
        EXPECT_NE(r.level, 4) << r.message;
}

// A text copied with Copy Annotation, then a click on another note in text
// mode: the empty text open there gives way to Paste Annotation, which
// puts the copy at that note and opens a text again; a text with
// characters in it takes Paste as text.
TEST_F(TextTyping, PasteAnnotationAtTheNoteOfANewText)
{
    ASSERT_NO_FATAL_FAILURE(type_and_pick(notes[0], "Aaa"));
    start_undo_group(0);
    do_edit_menu(edit_item::COPY, 0);
    QApplication::clipboard()->setText("zz");
    struct Case {
        const char *typed, *edited;
        std::vector<std::string> pasted;
    } cases[] = {{"", "", {"Aaa"}}, {"x", "xzz", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        change_MODE(MUSIC_MODE);
        current_anno = NIL;
        set_selected_note(notes[1], 0);
        change_MODE(TEXT_MODE);
        type(c.typed);
        start_undo_group(0);
        do_edit_menu(edit_item::PASTE, 0);
        EXPECT_EQ(texts_at(notes[1]), c.pasted);
        EXPECT_EQ(MODE, TEXT_MODE);
        EXPECT_EQ(edited(), c.edited);
        start_undo_group(0);
        undo_redo(1);
    }
    QApplication::clipboard()->clear();
    clear_music_clipboard(0);
}

// "Not in Score" chosen in text mode before the text is typed: the text
// belongs to every context but the score, and is finished without a report,
// its offsets measured from its note as those of a text of the score are.
TEST_F(TextTyping, TextTypedAfterNotInScoreIsPlaced)
{
    auto head_before = [](Node note) {
        Node n = back(note);
        while (n && raw_kind(n) != TPARAM)
            n = back(n);
        return n;
    };
    Node heads[2] = {};
    for (int i = 0; i < 2; ++i) {
        set_selected_note(notes[i], 0);
        change_MODE(TEXT_MODE);
        if (i == 1)
            annotate(PAL_NOT_IN);
        type("abc");
        change_MODE(MUSIC_MODE);
        heads[i] = head_before(notes[i]);
        ASSERT_TRUE(heads[i]);
    }
    EXPECT_FALSE(reports.contains("Bad call to anno_refloc!"));
    EXPECT_EQ(int8_t(raw_context(heads[1])), -1);
    EXPECT_EQ(kind(heads[1]), NA);
    EXPECT_EQ(xtextx(heads[1]), xtextx(heads[0]));
    EXPECT_EQ(xtexty(heads[1]), xtexty(heads[0]));
    // Back to all contexts for later tests, where the palette shows the
    // choice: in an annotation mode, not in music mode.
    MODE = TEXT_MODE;
    annotate(PAL_ALL_CONTEXTS);
    MODE = MUSIC_MODE;
}

} // namespace
