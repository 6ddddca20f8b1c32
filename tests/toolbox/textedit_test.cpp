/*
 * Checks the text records against the QTextEdit widget behind each of them. The fixture gives each
 * test a fresh window and record; tests edit through the TE calls or send key and mouse events to
 * the widget, then compare what the widget shows with the bytes, length and selection held in the
 * record. The current port and the trim flag are shared state, so the port must be set before a
 * record is made and the flag is reset around each test.
 */
#include "toolbox_session.h"

#include "toolbox/fonts.h"
#include "toolbox/memory.h"
#include "toolbox/textedit.h"
#include "toolbox/textedit_keys.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include <string>

namespace {

class TextEditTest : public ToolboxSession {
protected:
    WindowPtr window = nullptr;
    TEHandle te = nullptr;
    Rect view{20, 30, 220, 50};

    void SetUp() override
    {
        ToolboxSession::SetUp();
        // A key a window took in an earlier test waits for a text to go
        // into; these tests type into a text of their own.
        te_key_typed = 0;
        te_window_key_text.clear();
        window = open_window("text");
        // TEStylNew puts the record into the current port's window, so the port is set first.
        SetPort(window);
        te = TEStylNew(&view, &view);
        ASSERT_NE(te, nullptr);
        G->bTrimTrailingBlank = 0;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, with te still null. The record goes before
        // the base class deletes the window its widget sits in.
        if (te)
            TEDispose(te);
        G->bTrimTrailingBlank = 0;
        ToolboxSession::TearDown();
    }

    QTextEdit *edit() const { return (*te)->inPort->hwnd; }
    std::string text() const { return std::string(*(*te)->hText); }
    // Each character goes to the widget as a key press that carries it as text; anything but a
    // blank uses the code Qt::Key_A. One TEKey call follows before a test reads the record.
    void type(const QString &chars)
    {
        for (QChar c : chars) {
            QKeyEvent e(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit(), &e);
        }
        TEKey(0, te);
    }
    // Replaces the whole text: 32767 is past the end and is held to the text's length, and the
    // insert takes the selection's place. The 0 is no length limit, as TEInsert takes the string
    // up to its terminating zero.
    void set_text(const char *s)
    {
        TESetSelect(0, 32767, te);
        TEInsert(s, 0, te);
    }
    // The number of format queries TECalText makes.
    int queries_of_cal_text()
    {
        int before = te_format_queries;
        TECalText(te);
        return te_format_queries - before;
    }
    // An installed face and its number.
    static int16_t installed_font(int index)
    {
        InitFonts();
        int16_t number = 0;
        GetFNum(font_table_face(index), &number);
        return number;
    }
};

TEST_F(TextEditTest, NewRecordSitsOverTheViewRectangle)
{
    EXPECT_EQ(edit()->parentWidget(), window->hwnd);
    // The view runs from 20 to 220 and from 30 to 50: 200 wide, and 20 plus 4 makes 24 high.
    EXPECT_EQ(edit()->geometry(), QRect(20, 30, 200, 24)) << "4 pixels taller than the view";
    EXPECT_EQ((*te)->teLength, 0);
    EXPECT_EQ(text(), "");

    // A port without a window cannot hold one.
    GrafPort offscreen{};
    SetPort(&offscreen);
    EXPECT_EQ(TEStylNew(&view, &view), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "TEStylNew():\nUnable to create a TextEdit window.");
    SetPort(window);

    // Disposing gives back every block the record took.
    int before = memory_blocks_in_use();
    TEHandle other = TEStylNew(&view, &view);
    EXPECT_EQ(memory_blocks_in_use(), before + 5);
    TEDispose(other);
    EXPECT_EQ(memory_blocks_in_use(), before);
}

TEST_F(TextEditTest, InsertSelectDeleteAndClipboard)
{
    TEInsert("Hello", 99, te);
    EXPECT_EQ(text(), "Hello");
    EXPECT_EQ((*te)->teLength, 5);
    EXPECT_EQ((*te)->selStart, 5);
    EXPECT_EQ((*te)->selEnd, 5);

    TESetSelect(1, 3, te);
    EXPECT_EQ((*te)->selStart, 1);
    EXPECT_EQ((*te)->selEnd, 3);
    TEDelete(te);
    EXPECT_EQ(text(), "Hlo");
    EXPECT_EQ((*te)->teLength, 3);

    TESetSelect(0, 32767, te);
    EXPECT_EQ((*te)->selEnd, 3) << "the end is held to the text";
    TECopy(te);
    TESetSelect(3, 3, te);
    TEStylPaste(te);
    EXPECT_EQ(text(), "HloHlo");
    TESetSelect(0, 3, te);
    TECut(te);
    EXPECT_EQ(text(), "Hlo") << "a cut is copied back at once";
    EXPECT_EQ((*te)->teLength, 3);

    type("p!");
    EXPECT_EQ(text(), "p!Hlo") << "typed characters go in at the caret";
}

TEST_F(TextEditTest, TextStopsAt255Characters)
{
    std::string long_text(250, 'a');
    TEInsert(long_text.c_str(), 0, te);
    // 250 characters leave room for five: "bcdef" goes in and "ghij" is refused.
    type("bcdefghij");
    EXPECT_EQ(edit()->toPlainText().size(), 255);
    EXPECT_EQ((*te)->teLength, 255);
    EXPECT_EQ(text(), long_text + "bcdef");

    std::string longer(300, 'x');
    set_text(longer.c_str());
    EXPECT_EQ((*te)->teLength, 255);
    EXPECT_EQ(text(), std::string(255, 'x'));

    // Typing over a selection has room for what it replaces.
    TESetSelect(0, 1, te);
    type("y");
    EXPECT_EQ(text(), "y" + std::string(254, 'x'));
}

TEST_F(TextEditTest, CopyBackDropsLineEndsAndOneTrailingBlank)
{
    struct Case {
        const char *text;
        bool trim;
        const char *copied;
    } cases[] = {
        {"abc\t", false, "abc"},  {"abc\n", false, "abc"},   {"abc\ndef", false, "abc"},
        {"abc ", true, "abc"},    {"abc ", false, "abc "},   {"abc  ", true, "abc "},
        {"ab\t ", true, "ab\t"},  {"caf\xe9", false, "caf\xe9"}, {"", true, ""},
    };
    // The copy ends at the first line feed, so "abc\ndef" gives "abc". A tab goes only as the last
    // character of the full text: in "ab\t " the blank stands last and is trimmed, and the tab
    // before it stays. Just one blank is trimmed, so of two one is left.
    for (const Case &c : cases) {
        G->bTrimTrailingBlank = c.trim;
        set_text(c.text);
        EXPECT_EQ(text(), c.copied) << c.text;
        EXPECT_EQ((*te)->teLength, int16_t(std::strlen(c.copied))) << c.text;
    }
}

TEST_F(TextEditTest, RunsAreReadAndWrittenInTheirCharacterSetsCodePage)
{
    int16_t face = installed_font(0);
    ASSERT_NE(face, 0);
    struct Case {
        uint8_t charset;
        const char *bytes;
        const char *shown; // UTF-8
    } cases[] = {
        {0, "caf\xe9 \x80", "caf\u00e9 \u20ac"},
        {204, "\xcf\xf0\xe8", "\u041f\u0440\u0438"}, // Cyrillic
        {238, "\x8a\xe8", "\u0160\u010d"},          // central European
        {161, "\xe1\xe2", "\u03b1\u03b2"},          // Greek
        {2, "\xe1\xb7", "\u00e1\u00b7"},            // symbol fonts: byte for byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.charset));
        // With the text empty, the style set below applies to what is inserted next rather than to
        // existing characters.
        set_text("");
        TextStyle style{};
        style.tsFont = face;
        style.tsCharset = c.charset;
        TESetStyle(doFont, &style, true, te);
        TEInsert(c.bytes, 0, te);
        // The widget holds Unicode while the record keeps bytes: for charset 204 the byte cf is
        // shown as U+041F and must come back as cf.
        EXPECT_EQ(edit()->toPlainText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(text(), c.bytes);
    }
    // Typed characters the run's code page lacks are kept as '?'.
    type(QString::fromUtf8("\u0416"));
    // The last case's text and charset 2 are still in place, and U+0416 has no single byte there.
    EXPECT_EQ(text(), std::string("\xe1\xb7") + "?");
}

TEST_F(TextEditTest, StyleRuns)
{
    int16_t face = installed_font(0);
    ASSERT_NE(face, 0);
    set_text("abcdef");
    TextStyle style{};
    style.tsFont = face;
    style.tsSize = 20;
    TESetSelect(0, 6, te);
    TESetStyle(doFont | doSize, &style, true, te);

    style.tsFace = bold | underline;
    TESetSelect(0, 3, te);
    TESetStyle(doFace, &style, true, te);

    TextStyle got{};
    int16_t height = 0, ascent = 0;
    TEGetStyle(1, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsFace, bold | underline);
    EXPECT_EQ(got.tsSize, 20);
    EXPECT_EQ(got.tsFont, face);
    EXPECT_EQ(got.tsCharset, 1) << "charset 0 is stored as 1";
    EXPECT_GE(height, 20);
    EXPECT_GT(ascent, 0);
    EXPECT_LT(ascent, height);
    EXPECT_EQ(G->qd.thePort->txSize, 20) << "the port takes the style";
    EXPECT_EQ(G->qd.thePort->txFace, bold | underline);
    TEGetStyle(4, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsFace, 0);

    TESetSelect(0, 6, te);
    // An offset of -1 asks about the selection. A dwMask bit is set where the attribute is the
    // same throughout it: italic is absent from all six characters, so its bit is set too.
    TEGetStyle(-1, &got, &height, &ascent, te);
    EXPECT_EQ((*te)->dwMask & (CFM_BOLD | CFM_UNDERLINE), 0u) << "bold over half the selection";
    EXPECT_EQ((*te)->dwMask & (CFM_SIZE | CFM_FACE | CFM_ITALIC), CFM_SIZE | CFM_FACE | CFM_ITALIC);

    // Mode 4 changes the size and nothing else.
    style = TextStyle{};
    style.tsSize = 30;
    // The selection crosses the run border at 3. Character 2 is bold and 3 is plain, and both must
    // keep that although style now holds zeros for face and font; character 4 lies outside and
    // stays at 20.
    TESetSelect(2, 4, te);
    TESetStyle(doSize, &style, true, te);
    TEGetStyle(2, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsSize, 30);
    EXPECT_EQ(got.tsFace, bold | underline);
    EXPECT_EQ(got.tsFont, face);
    TEGetStyle(3, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsSize, 30);
    EXPECT_EQ(got.tsFace, 0);
    TEGetStyle(4, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsSize, 20);
}

// Times New Roman is not installed here and is drawn as Liberation Serif; a
// text set in it must report Times's number again, not 0, which the font
// codes would read as whichever face is missing.
TEST_F(TextEditTest, AFaceDrawnByItsSubstituteKeepsItsNumber)
{
    InitFonts();
    const int16_t times = face_number("Times New Roman");
    ASSERT_NE(times, 0) << "neither Times New Roman nor its substitute is installed";
    set_text("abc");
    TextStyle style{};
    style.tsFont = times;
    style.tsSize = 16;
    TESetSelect(0, 3, te);
    TESetStyle(doFont | doSize, &style, true, te);
    TextStyle got{};
    int16_t height = 0, ascent = 0;
    TEGetStyle(1, &got, &height, &ascent, te);
    EXPECT_EQ(got.tsFont, times);
    int16_t number = 0;
    GetFNum("Times New Roman", &number);
    EXPECT_EQ(number, times);
    // The variable still holds the earlier result, so a 0 shows that GetFNum writes it for an
    // unknown face.
    GetFNum("No Such Face Installed", &number);
    EXPECT_EQ(number, 0);
}

TEST_F(TextEditTest, CalTextStopsWhereTheTextBecomesUniform)
{
    TextStyle style{};
    style.tsSize = 12;
    TESetStyle(doSize, &style, true, te);
    EXPECT_EQ(queries_of_cal_text(), 1) << "an empty text: one query";
    int16_t emptyHeight = te_line_height(te)->lhHeight;
    EXPECT_GT(emptyHeight, 0);

    set_text("AAbbbbbb");
    TESetSelect(0, 8, te);
    TESetStyle(doSize, &style, true, te);
    EXPECT_EQ(queries_of_cal_text(), 1) << "one style: one query";

    style.tsSize = 40;
    TESetSelect(0, 2, te);
    TESetStyle(doSize, &style, true, te);
    TESetSelect(5, 5, te);
    // Characters 0 and 1 have size 40, the rest 12. The text from 0 and from 1 is still mixed and
    // from 2 on it is uniform, which makes three queries.
    EXPECT_EQ(queries_of_cal_text(), 3) << "from the third character on the text is uniform";
    EXPECT_EQ((*te)->selStart, 5) << "the selection is given back";
    EXPECT_EQ(edit()->textCursor().position(), 5);

    // Sizes are pixel sizes, so the expected height and ascent come from the widget's own font at
    // 40 pixels.
    QFont big = edit()->font();
    big.setPixelSize(40);
    EXPECT_EQ(te_line_height(te)->lhHeight, QFontMetrics(big).height()) << "the tallest font counts";
    EXPECT_EQ(te_line_height(te)->lhAscent, QFontMetrics(big).ascent());
}

TEST_F(TextEditTest, ClicksAfterInsertAreForwarded)
{
    TEInsert("abcdef", 0, te);
    EXPECT_EQ((*te)->selStart, 6);
    // A click at the text's left end, in the window's coordinates.
    TEClick({view.left + 1, view.top + 5}, false, te);
    EXPECT_EQ((*te)->selStart, 0);
    EXPECT_TRUE(take().empty()) << "the forwarded click is not the application's";

    // Later clicks in the text are the user's and reach the window too.
    QWidget *viewport = edit()->viewport();
    QPointF at(2, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    auto events = take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.what, mouseDown);
    EXPECT_EQ(events[0].msg.hwnd, window->hwnd);
    QPoint inWindow = viewport->mapTo(window->hwnd, QPoint(2, 5));
    // lParam packs the point in window coordinates, y above the low 16 bits and x within them, so
    // the viewport's own 2, 5 has to be mapped first.
    EXPECT_EQ(events[0].msg.lParam, (inWindow.y() << 16) | inWindow.x());

    TESetSelect(6, 6, te);
    TEClick({view.left + 1, view.top + 5}, false, te);
    EXPECT_EQ((*te)->selStart, 6) << "without a preceding insert nothing is forwarded";
}

TEST_F(TextEditTest, UpdatePlacesTheTextOnePixelInsideTheView)
{
    TEUpdate(&view, te);
    int inset = int(edit()->document()->documentMargin());
    // With a margin m the text starts m pixels inside the widget. Placing the widget at 21 - m
    // puts the first character at 21, one pixel inside the view's left edge of 20; the width grows
    // by m on both sides.
    EXPECT_EQ(edit()->geometry(), QRect(view.left + 1 - inset, view.top, 200 + 2 * inset, 24));
    QPoint origin = edit()->mapTo(window->hwnd, QPoint(0, 0));
    Point first = TEGetPoint(0, te);
    EXPECT_EQ(origin.x() + first.h, view.left + 1);
}

// What the window draws under the edit shows beside the typed text: the
// edit paints its text, not a background over the rest of its rectangle.
TEST_F(TextEditTest, TheWindowsDrawingShowsBesideTheText)
{
    set_text("ab");
    TEUpdate(&view, te);
    QImage shown(edit()->size(), QImage::Format_RGB32);
    shown.fill(Qt::black); // the window's ink under the edit
    // DrawChildren takes in the viewport, which paints the text, while leaving out
    // DrawWindowBackground keeps render itself from filling the black image.
    edit()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    // Past the text's end, halfway down the view.
    const int x = TEGetPoint(2, te).h + 40, y = (view.bottom - view.top) / 2;
    ASSERT_LT(x, shown.width());
    EXPECT_EQ(qGray(shown.pixel(x, y)), 0);
}

}  // namespace
