#include "messages.h"

#include "params/font_codes.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"
#include "toolbox/quickdra.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// An offscreen port of 40 x 30 white pixels opened from a plain base port.
class QuickDrawTest : public ToolboxMessages {
protected:
    GrafPort base{};
    GrafPort off{};
    GrafPtr saved = nullptr;

    void SetUp() override
    {
        ToolboxMessages::SetUp();
        saved = G->qd.thePort;
        std::memset(static_cast<void *>(&base), 0, sizeof base);
        init_port_record(&base, nullptr, nullptr, 'X');
        SetPort(&base);
        OpenPort(&off);
        PortSize(40, 30);
        SetPort(&off);
        PenNormal();
    }
    void TearDown() override
    {
        dispose_port_objects(&off);
        dispose_port_objects(&base);
        SetPort(saved);
        ToolboxMessages::TearDown();
    }

    QImage &image() { return *off.image; }
    QRgb at(int x, int y) { return image().pixel(x, y) | 0xFF000000u; }

    // Some picture to draw over: stripes of black and white.
    void draw_stripes()
    {
        QPainter p(off.image);
        for (int x = 0; x < 40; x += 3)
            p.fillRect(x, 0, 1, 30, Qt::black);
        p.fillRect(5, 5, 8, 8, QColor(200, 30, 60));
    }
};

TEST_F(QuickDrawTest, TextDefaults)
{
    TextSize(0);
    EXPECT_EQ(off.txSize, 12);
    EXPECT_EQ(requested_font_size(), 12);
    TextFont(0);
    EXPECT_STREQ(requested_font_face(), "Times New Roman");
    TextFont(-3);
    EXPECT_STREQ(requested_font_face(), "Sonata");
    TextFont(14940);
    EXPECT_STREQ(requested_font_face(), "Sonata");
    TextSize(20);
    EXPECT_TRUE(off.bNewFontPending);
    StringWidth("x");
    EXPECT_FALSE(off.bNewFontPending) << "measuring makes the font";
}

TEST_F(QuickDrawTest, PenNormalIsAOnePixelBlackCopyPen)
{
    PenPat(gray);
    PenSize(3, 3);
    PenMode(patXor);
    PenNormal();
    EXPECT_EQ(off.pnSize.h, 1);
    EXPECT_EQ(off.pnSize.v, 1);
    EXPECT_EQ(off.pnMode, patCopy);
    EXPECT_EQ(off.pnPat, black);
    EXPECT_EQ(off.brushPat, black);
    EXPECT_FALSE(off.penDotted);
    MoveTo(2, 4);
    Line(5, 0);
    for (int x = 2; x < 7; ++x)
        EXPECT_EQ(at(x, 4), kBlack) << x;
    EXPECT_EQ(at(7, 4), kWhite) << "a line leaves out its last point";
    EXPECT_EQ(at(2, 5), kWhite) << "one pixel wide";
    EXPECT_EQ(off.pnLoc.h, 7);
}

TEST_F(QuickDrawTest, PenModesOnWhiteAndBlack)
{
    // Each mode drawn over a white and a black pixel, with a black pen and
    // with a mid-grey one (0x80 in every channel, whose inverse is 0x7F). A
    // black pen alone cannot tell several modes apart; with the grey column
    // the eight modes give eight different results.
    constexpr QRgb g80 = qRgb(0x80, 0x80, 0x80), g7F = qRgb(0x7F, 0x7F, 0x7F);
    struct Case {
        int16_t mode;
        QRgb onWhite, onBlack;  // black pen
        QRgb greyOnWhite, greyOnBlack;
    } cases[] = {
        {patCopy, kBlack, kBlack, g80, g80},        // pen
        {patOr, kBlack, kBlack, g80, kBlack},       // pen and destination
        {patXor, kBlack, kWhite, g80, g7F},         // not (pen xor destination)
        {patBic, kWhite, kWhite, kWhite, g7F},      // not pen, or destination
        {notPatCopy, kWhite, kWhite, g7F, g7F},     // not pen
        {notPatOr, kWhite, kBlack, g7F, kBlack},    // not pen, and destination
        {notPatXor, kWhite, kBlack, g7F, g80},      // pen xor destination
        {notPatBic, kWhite, kBlack, kWhite, g80},   // pen or destination
    };
    const RGBColor grey{0x80, 0x80, 0x80};
    for (const Case &c : cases) {
        image().fill(Qt::white);
        image().setPixel(10, 10, kBlack);
        image().setPixel(10, 12, kBlack);
        PenNormal();
        PenMode(c.mode);
        MoveTo(9, 10);
        Line(2, 0);  // pixels 9 (white) and 10 (black)
        EXPECT_EQ(at(9, 10), c.onWhite) << "mode " << c.mode;
        EXPECT_EQ(at(10, 10), c.onBlack) << "mode " << c.mode;
        RGBForeColor(&grey);
        MoveTo(9, 12);
        Line(2, 0);
        EXPECT_EQ(at(9, 12), c.greyOnWhite) << "grey pen, mode " << c.mode;
        EXPECT_EQ(at(10, 12), c.greyOnBlack) << "grey pen, mode " << c.mode;
    }
    PenNormal();
    PenMode(99);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "PenMode():\nUnrecognized drawing mode: 99");
}

TEST_F(QuickDrawTest, XorRectanglesInvertExactlyAndUndoThemselves)
{
    draw_stripes();
    QImage before = image().copy();
    Rect r{4, 3, 20, 15};
    PenMode(patXor);
    PaintRect(&r);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 4 && x < 20 && y >= 3 && y < 15;
            QRgb expected = inside ? (~before.pixel(x, y) | 0xFF000000u) : (before.pixel(x, y) | 0xFF000000u);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    PaintRect(&r);
    EXPECT_EQ(image(), before) << "painting twice restores the picture";

    __FrameRect(&r);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 4 && x < 20 && y >= 3 && y < 15;
            bool outline = inside && (x == 4 || x == 19 || y == 3 || y == 14);
            QRgb expected = outline ? (~before.pixel(x, y) | 0xFF000000u) : (before.pixel(x, y) | 0xFF000000u);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    __FrameRect(&r);
    EXPECT_EQ(image(), before);
}

TEST_F(QuickDrawTest, PaintAndFrameInCopyMode)
{
    Rect r{2, 2, 6, 5};
    PaintRect(&r);
    EXPECT_EQ(at(2, 2), kBlack);
    EXPECT_EQ(at(5, 4), kBlack);
    EXPECT_EQ(at(6, 4), kWhite);
    EXPECT_EQ(at(5, 5), kWhite);

    Rect erase{0, 0, 40, 30};
    EraseRect(&erase);
    EXPECT_EQ(at(3, 3), kWhite);

    Rect f{10, 10, 15, 14};
    __FrameRect(&f);
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(14, 13), kBlack);
    EXPECT_EQ(at(12, 12), kWhite);

    // __FillRect paints with its own pattern and gives the pen back.
    Rect g{20, 20, 28, 28};
    __FillRect(&g, white);
    EXPECT_EQ(at(22, 22), kWhite);
    EXPECT_EQ(off.pnPat, black);
    __FillRect(&g, gray);
    EXPECT_NE(at(20, 20), at(21, 20)) << "gray alternates";
}

TEST_F(QuickDrawTest, SavedPenStateSurvivesPenChanges)
{
    RGBColor red{255, 0, 0};
    RGBForeColor(&red);
    PenSize(3, 3);
    MoveTo(5, 6);
    PenState ps;
    GetPenState(&ps);
    PenPat(gray);
    PenSize(1, 1);
    PenMode(patXor);
    SetPenState(&ps);
    EXPECT_EQ(off.pnSize.h, 3);
    EXPECT_EQ(off.pnMode, patCopy);
    EXPECT_EQ(off.pnLoc.h, 5);
    EXPECT_EQ(off.pnLoc.v, 6);
    Line(10, 0);
    EXPECT_EQ(at(8, 6), qRgb(255, 0, 0)) << "the restored pen draws in its colour and size";
    EXPECT_EQ(at(8, 7), qRgb(255, 0, 0));
}

TEST_F(QuickDrawTest, DrawStringInSrcOrNeverLightensTheDestination)
{
    TextFont(-5);
    TextSize(14);
    TextMode(srcOr);
    image().fill(Qt::black);
    MoveTo(2, 20);
    DrawString("Wig");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(at(x, y), kBlack) << "the white of the text cell left the port unchanged";
    EXPECT_GT(off.pnLoc.h, 2) << "the pen moves past the text";

    image().fill(Qt::white);
    MoveTo(2, 20);
    DrawString("pWig"_p);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            dark += qGray(at(x, y)) < 128;
    EXPECT_GT(dark, 10);

    // In XOR, drawing the same text twice restores the port.
    draw_stripes();
    QImage before = image().copy();
    TextMode(notSrcXor);
    MoveTo(2, 20);
    DrawString("Wig");
    EXPECT_NE(image(), before);
    MoveTo(2, 20);
    DrawString("Wig");
    EXPECT_EQ(image(), before);
    TextMode(42);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "TextMode():\nUnrecognized drawing mode: 42");
}

// A text drawn again in white erases it, antialiased edges and all, and
// leaves the port alone beyond its ink.
TEST_F(QuickDrawTest, WhiteTextInSrcOrErasesTheSameText)
{
    TextFont(-5);
    TextSize(14);
    TextMode(srcOr);
    image().fill(Qt::white);
    QPainter(off.image).fillRect(0, 28, 40, 1, Qt::black); // a line under the text
    const QImage before = image().copy();
    MoveTo(2, 20);
    DrawString("Wig");
    ASSERT_NE(image(), before);
    const int16_t end = off.pnLoc.h;
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
    RGBForeColor(&white);
    MoveTo(2, 20);
    DrawString("Wig");
    RGBForeColor(&black);
    EXPECT_EQ(off.pnLoc.h, end) << "the pen moves past the text as when drawing";
    EXPECT_EQ(image(), before);
}

// A text is drawn from a cell that is white around its ink. Only the modes
// that leave the port as it is under white may skip that white: in the
// others it paints the port.
TEST_F(QuickDrawTest, TextCellWhiteCountsOnlyInModesWhereWhiteChangesThePort)
{
    struct ModeCase {
        int16_t mode;
        QRgb under_white; // on black paper
    };
    const ModeCase cases[] = {
        {srcCopy, kWhite},    {srcOr, kBlack},    {srcXor, kBlack},    {srcBic, kBlack},
        {notSrcCopy, kBlack}, {notSrcOr, kBlack}, {notSrcXor, kWhite}, {notSrcBic, kWhite},
    };
    TextFont(-5);
    TextSize(14);
    for (const ModeCase &c : cases) {
        image().fill(Qt::black);
        TextMode(c.mode);
        MoveTo(2, 20);
        DrawString(" "); // a cell all white
        EXPECT_GT(off.pnLoc.h, 2);
        EXPECT_EQ(at(2, 18), c.under_white) << "mode " << c.mode;
    }
}

// Drawings made through one painter kept open on the port (as a whole
// element list is plotted) come out as drawn one by one: each sets the
// composition, pen and clip it needs, and none leaks into the next.
TEST_F(QuickDrawTest, DrawingsThroughOneKeptPainterMatchDrawingsOneByOne)
{
    auto draw_all = [this] {
        const Rect inverted{1, 1, 12, 9}, painted{8, 4, 30, 14}, erased{20, 18, 26, 24}, framed{4, 16, 18, 28};
        const Rect clip{2, 2, 34, 26};
        PenNormal();
        off.clipOn = 0;
        PenMode(patXor);
        PaintRect(&inverted);
        ClipRect(&clip);
        PenMode(patCopy);
        PenPat(gray);
        PaintRect(&painted);
        TextFont(-5);
        TextSize(14);
        TextMode(srcOr);
        MoveTo(3, 20);
        DrawString("Wig");
        PenNormal();
        PenMode(patXor);
        MoveTo(0, 0);
        LineTo(39, 29);
        off.clipOn = 0;
        TextMode(srcCopy);
        MoveTo(26, 12);
        DrawString("a");
        EraseRect(&erased);
        PenMode(patCopy);
        __FrameRect(&framed);
        TextMode(srcOr);
        PenNormal();
    };
    image().fill(Qt::white);
    draw_stripes();
    draw_all();
    const QImage one_by_one = image().copy();
    image().fill(Qt::white);
    draw_stripes();
    {
        PortBatch batch(&off);
        ASSERT_NE(off.painter, nullptr);
        draw_all();
    }
    EXPECT_EQ(off.painter, nullptr);
    EXPECT_EQ(image(), one_by_one);
}

// On the print port, texts drawn in a run of drawings go out together as
// one drawing of their glyphs; the page must not show it: a later drawing
// still covers them, and each keeps its own colour and clip.
TEST_F(QuickDrawTest, PrintedTextsOfARunMatchTextsPrintedOneByOne)
{
    QImage paper(40, 30, QImage::Format_RGB32);
    QPainter painter(&paper);
    GrafPort printer{};
    init_port_record(&printer, nullptr, nullptr, 'R');
    printer.painter = &painter;
    printer.portRect = {0, 0, 40, 30};
    GrafPtr const kept_print_port = print_port;
    print_port = &printer;
    SetPort(&printer);
    auto draw_all = [&] {
        const RGBColor black{0, 0, 0}, red{0xFFFF, 0, 0};
        const Rect erased{2, 8, 12, 12}, clip{0, 0, 20, 30};
        printer.clipOn = 0;
        TextFont(-5);
        TextSize(14);
        RGBForeColor(&black);
        MoveTo(2, 14);
        DrawString("Wig");
        MoveTo(3, 27);
        DrawString("ox");
        EraseRect(&erased); // over the first text
        RGBForeColor(&red);
        MoveTo(16, 14);
        DrawString("am");
        ClipRect(&clip); // the next text cut at its middle
        MoveTo(16, 27);
        DrawString("am");
        printer.clipOn = 0;
        RGBForeColor(&black);
        MoveTo(30, 27);
        DrawString("i");
    };
    paper.fill(Qt::white);
    draw_all();
    const QImage one_by_one = paper.copy();
    paper.fill(Qt::white);
    {
        PortBatch batch(&printer);
        draw_all();
    }
    painter.end();
    print_port = kept_print_port;
    SetPort(&off);
    dispose_port_objects(&printer);
    EXPECT_EQ(paper, one_by_one);
    // The drawing is what it says: red ink past the clip's edge only in
    // the upper text.
    auto red_past_clip = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < 40; ++x)
                count += qRed(paper.pixel(x, y)) > 150 && qGreen(paper.pixel(x, y)) < 100;
        return count;
    };
    EXPECT_GT(red_past_clip(0, 16), 0);
    EXPECT_EQ(red_past_clip(16, 30), 0);
}

TEST_F(QuickDrawTest, StringWidthOfNothing)
{
    TextSize(18);
    EXPECT_EQ(StringWidth(""), 0);
    EXPECT_GT(StringWidth("abc"), 0);
    // On the print port an empty string measures as the text size.
    GrafPort printer{};
    QImage page(10, 10, QImage::Format_RGB32);
    init_port_record(&printer, nullptr, &page, 'R');
    SetPort(&printer);
    TextSize(18);
    EXPECT_EQ(StringWidth(""), 18);
    dispose_port_objects(&printer);
}

TEST_F(QuickDrawTest, CopyBitsModesAndClip)
{
    GrafPort source{};
    SetPort(&base);
    OpenPort(&source);
    PortSize(10, 10);
    source.image->fill(Qt::black);
    SetPort(&off);
    Rect src{0, 0, 4, 4}, dst{10, 10, 14, 14};
    CopyBits(&source.portBits, &off.portBits, &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(13, 13), kBlack);
    EXPECT_EQ(at(14, 14), kWhite);

    draw_stripes();
    QImage before = image().copy();
    CopyBits(&source.portBits, &off.portBits, &src, &dst, notSrcXor, nullptr);
    CopyBits(&source.portBits, &off.portBits, &src, &dst, notSrcXor, nullptr);
    EXPECT_EQ(image(), before);

    // A striped source over a striped destination meets all four pairs of
    // source and destination: columns 10..13 get (black, white), (black,
    // black), (white, white), (white, black). '#' is black in the result.
    source.image->fill(Qt::white);
    {
        QPainter p(source.image);
        p.fillRect(0, 0, 2, 10, Qt::black);
    }
    struct Case {
        int16_t mode;
        const char *result;
    } cases[] = {
        {srcCopy, "##.."},    {srcOr, "##.#"},     {srcXor, "#..#"},    {srcBic, "...#"},
        {notSrcCopy, "..##"}, {notSrcOr, ".###"}, {notSrcXor, ".##."}, {notSrcBic, ".#.."},
    };
    for (const Case &c : cases) {
        image().fill(Qt::white);
        image().setPixel(11, 10, kBlack);
        image().setPixel(13, 10, kBlack);
        CopyBits(&source.portBits, &off.portBits, &src, &dst, c.mode, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(at(10 + i, 10), c.result[i] == '#' ? kBlack : kWhite) << "mode " << c.mode << " column " << i;
    }
    source.image->fill(Qt::black);

    // Clipped copies leave the outside alone; GetClip/SetClip bracket a clip.
    image().fill(Qt::white);
    RgnHandle rgn = NewRgn();
    GetClip(rgn);
    Rect clip{0, 0, 12, 12};
    ClipRect(&clip);
    CopyBits(&source.portBits, &off.portBits, &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(at(11, 11), kBlack);
    EXPECT_EQ(at(12, 12), kWhite);
    SetClip(rgn);
    DisposeRgn(rgn);
    CopyBits(&source.portBits, &off.portBits, &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(at(12, 12), kBlack);

    CopyBits(&source.portBits, &off.portBits, &src, &dst, 9, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "CopyBits():\nUnrecognized drawing mode: 9");
    SetPort(&base);
    base.offscreenPort = &off;
    dispose_port_objects(&source);
    SetPort(&off);
}

TEST_F(QuickDrawTest, PortSizeWithoutOffscreenPortOnlyReports)
{
    GrafPort lone{};
    init_port_record(&lone, nullptr, nullptr, 'X');
    SetPort(&lone);
    PortSize(5, 5);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "PortSize():\nThe current port has no offscreen port.");
    EXPECT_EQ(lone.image, nullptr);
}

}  // namespace

// Music characters are bytes of the program's own faces: every byte draws
// its glyph, the soft-hyphen code (cut time) included.
TEST_F(QuickDrawTest, MusicFaceBytesDrawTheirGlyphs)
{
    QString fonts = qEnvironmentVariable("VORN_SOURCE_DIR") + "/fonts/";
    ASSERT_GE(QFontDatabase::addApplicationFont(fonts + "VOSK.TTF"), 0);
    look_up_platform_fonts();
    ASSERT_NE(platform_fonts.vosk, 0);
    TextFont(platform_fonts.vosk);
    TextSize(24);
    TextMode(srcOr);
    for (const char *glyph : {"\xAD", "\xD0", "f"}) {
        image().fill(Qt::white);
        MoveTo(4, 26);
        DrawString(glyph);
        int dark = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                dark += qGray(at(x, y)) < 128;
        EXPECT_GT(dark, 5) << "byte " << int(uint8_t(glyph[0]));
    }
}
