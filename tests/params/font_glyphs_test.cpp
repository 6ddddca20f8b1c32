// The program's own fonts as Qt draws them: every code the engraving
// parameters name has a glyph, the glyphs stand where the drawing code
// anchors them, and U+F000 + byte reaches the same glyph as the byte.
#include "support/program_fonts.h"
#include "toolbox/fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <vector>

namespace {

// Codes that the parameter defaults (and the fret-grid helper) draw.
const std::vector<int> vosk_codes = {
    32,  39,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  59,  61,
    69,  73,  79,  80,  81,  82,  84,  85,  87,  89,  91,  92,  93,  97,  98,  99,  100, 101,
    102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
    120, 121, 122, 129, 130, 140, 141, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170,
    173, 174, 175, 176, 178, 179, 180, 181, 182, 183, 185, 186, 187, 188, 189, 191, 192, 193,
    194, 195, 196, 197, 198, 199, 201, 206, 207, 208, 210, 211, 212, 213, 214, 215, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237,
    238, 239, 240, 242, 243, 244, 245, 247, 248, 249, 250, 251};
const std::vector<int> pirn_codes = {
    39,  40,  41,  59,  91,  93,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
    108, 110, 111, 112, 113, 114, 116, 117, 118, 119, 120, 121, 122,
    // fret grid: frames, spacer, x and o, dots, bars
    97, 65, 96, 57, 48, 49, 50, 51, 52, 53, 33, 64, 35, 36, 37};
// Codes whose glyph is blank on purpose, and codes whose shape nothing
// describes (they keep the fallback box).
const std::vector<int> vosk_blank = {32}, pirn_blank = {96};
const std::vector<int> vosk_undescribed = {92, 104};

bool contains(const std::vector<int> &v, int code)
{
    return std::find(v.begin(), v.end(), code) != v.end();
}

struct Face {
    QString family;
    int points; // the size the engraving uses it at
};

// Page units (1/720 inch) are what the geometry is specified in; the glyph
// is drawn with `scale` pixels to the page unit.
struct Ink {
    bool any = false;
    double left = 0, right = 0, bottom = 0, top = 0; // page units, y up, from the origin
};

constexpr int ORIGIN_X = 300, ORIGIN_Y = 700;

QImage render(const Face &face, const QString &text, double scale, QSize size = {1100, 1100})
{
    QImage img(size, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    QFont font(face.family);
    font.setPixelSize(static_cast<int>(std::lround(face.points * 10 * scale)));
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(ORIGIN_X * size.width() / 1100.0, ORIGIN_Y * size.height() / 1100.0), text);
    return img;
}

Ink measure(const QImage &img, double scale)
{
    const double ox = ORIGIN_X * img.width() / 1100.0, oy = ORIGIN_Y * img.height() / 1100.0;
    Ink ink;
    int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
    for (int y = 0; y < img.height(); y++) {
        const uchar *row = img.constScanLine(y);
        for (int x = 0; x < img.width(); x++)
            if (row[x] < 128) { // at least half covered: the outline's edge
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return ink;
    ink.any = true;
    ink.left = (x0 - ox) / scale;
    ink.right = (x1 + 1 - ox) / scale;
    ink.top = (oy - y0) / scale;
    ink.bottom = (oy - (y1 + 1)) / scale;
    return ink;
}

QString byte(int code) { return QString(QChar(code)); }
QString symbol_point(int code) { return QString(QChar(0xF000 + code)); }

struct ProgramFonts : ::testing::Test {
    static void SetUpTestSuite()
    {
        const LoadedFonts &f = load_program_fonts();
        vosk = {f.vosk, 12};
        pirn = {f.pirn, 24};
    }
    static Face vosk, pirn;
};
Face ProgramFonts::vosk, ProgramFonts::pirn;

TEST_F(ProgramFonts, LoadUnderTheirOwnFamilyNames)
{
    EXPECT_EQ(vosk.family, "Vosk");
    EXPECT_EQ(pirn.family, "Pirn");
    EXPECT_EQ(vosk_codes.size(), 138u);
    EXPECT_EQ(pirn_codes.size(), 44u);
}

// Every printable code draws something, listed or not (a text annotation can
// reach any code through the font escapes), except the blank glyphs, which
// still advance. Byte and U+F000 + byte name the same glyph and draw the same
// picture, except U+00AD: the shaper hides a soft hyphen whatever the font
// maps it to, which is why drawing goes through U+F000 + byte.
TEST_F(ProgramFonts, EveryCodeDrawsAndBothCodePointsAgree)
{
    for (const auto &[face, blank] : {std::pair{vosk, vosk_blank}, std::pair{pirn, pirn_blank}}) {
        QFont font(face.family);
        font.setPixelSize(120);
        QRawFont raw = QRawFont::fromFont(font);
        for (int code = 33; code < 256; code++) {
            SCOPED_TRACE(face.family.toStdString() + " code " + std::to_string(code));
            const char c = static_cast<char>(code);
            QImage as_pua = render(face, private_font_text(&c, 1), 1.0, {400, 400});
            QImage as_byte = render(face, byte(code), 1.0, {400, 400});
            EXPECT_EQ(measure(as_pua, 1.0).any, !contains(blank, code));
            EXPECT_EQ(as_byte == as_pua, code != 0xAD);
            QList<quint32> a = raw.glyphIndexesForString(byte(code));
            QList<quint32> b = raw.glyphIndexesForString(symbol_point(code));
            ASSERT_EQ(a.size(), 1);
            EXPECT_NE(a[0], 0u); // not .notdef
            EXPECT_EQ(a, b);
        }
        for (int code : blank) {
            QList<quint32> g = raw.glyphIndexesForString(byte(code));
            EXPECT_GT(raw.advancesForGlyphIndexes(g).at(0).x(), 0) << code;
        }
    }
}

// A listed code has its own symbol, not the box of codes without one.
TEST_F(ProgramFonts, ListedCodesAreNotTheFallbackBox)
{
    for (const auto &[face, codes, unused] :
         {std::tuple{vosk, vosk_codes, 'A'}, std::tuple{pirn, pirn_codes, 'B'}}) {
        QImage box = render(face, byte(unused), 1.0, {400, 400});
        for (int code : codes) {
            if (contains(vosk_undescribed, code) && face.family == "Vosk")
                continue;
            EXPECT_FALSE(render(face, byte(code), 1.0, {400, 400}) == box)
                << face.family.toStdString() << " " << code;
        }
    }
}

enum Edge { LEFT, RIGHT, BOTTOM, TOP, MIDDLE_X, MIDDLE_Y, WIDTH, HEIGHT };

struct Placement {
    bool pirn;
    int code;
    Edge edge;
    double expected; // page units at the font's nominal size
    double tolerance;
};

double edge_of(const Ink &ink, Edge e)
{
    switch (e) {
    case LEFT: return ink.left;
    case RIGHT: return ink.right;
    case BOTTOM: return ink.bottom;
    case TOP: return ink.top;
    case MIDDLE_X: return (ink.left + ink.right) / 2;
    case MIDDLE_Y: return (ink.bottom + ink.top) / 2;
    case WIDTH: return ink.right - ink.left;
    case HEIGHT: return ink.top - ink.bottom;
    }
    return 0;
}

// Where the drawing code expects each kind of symbol, from the anchors and
// offsets of the engraving parameters (staff space 50, middle line of a rest
// 90 above its baseline, and so on).
const Placement placements[] = {
    // Note heads stand on the baseline, 50 high (cue 37.5), as wide as the
    // layout's head widths so that stems at width - 2 touch them.
    {false, 141, BOTTOM, 0, 1}, {false, 141, HEIGHT, 50, 1}, {false, 141, WIDTH, 60, 1},
    {false, 141, LEFT, 0, 1},
    {false, 197, BOTTOM, 0, 1}, {false, 197, HEIGHT, 50, 1}, {false, 197, WIDTH, 60, 1},
    {false, 189, BOTTOM, 0, 1}, {false, 189, HEIGHT, 50, 1}, {false, 189, WIDTH, 80, 1},
    {false, 225, WIDTH, 109, 1}, {false, 225, MIDDLE_Y, 25, 1},
    {false, 161, WIDTH, 109, 1},
    {false, 39, WIDTH, 60, 1}, {false, 59, WIDTH, 60, 1}, {false, 186, WIDTH, 60, 1},
    {false, 195, WIDTH, 60, 1}, {false, 179, WIDTH, 60, 1}, {false, 214, WIDTH, 60, 1},
    {false, 181, WIDTH, 60, 1}, {false, 178, WIDTH, 60, 1}, {false, 186, BOTTOM, 0, 1},
    {false, 130, BOTTOM, 0, 1}, {false, 130, HEIGHT, 37.5, 1}, {false, 130, WIDTH, 50, 1},
    {false, 244, WIDTH, 50, 1}, {false, 243, WIDTH, 70, 1}, {false, 239, WIDTH, 92, 1},
    // Accidentals, drawn 20 below the head bottom: the sign's centre at the
    // head centre.
    {false, 'f', MIDDLE_Y, 45, 1.5}, {false, 'd', MIDDLE_Y, 45, 1.5}, {false, 'g', MIDDLE_Y, 45, 1},
    {false, 236, MIDDLE_Y, 38.75, 1.5},
    // Rests: baseline 90 below the middle line; the whole rest hangs from the
    // line above, the half rest sits on the middle line.
    {false, 'E', MIDDLE_Y, 90, 1}, {false, 'Q', TOP, 140, 2}, {false, 'W', BOTTOM, 90, 1},
    {false, 226, BOTTOM, 90, 1}, {false, 226, TOP, 140, 1}, {false, 'O', MIDDLE_Y, 90, 2},
    {false, 228, MIDDLE_Y, 60, 1},
    // Time signature digits stand on the baseline, two spaces high; common
    // time is centred 70 up; repeat dots straddle the line 90 up.
    {false, 188, BOTTOM, 0, 1}, {false, 188, TOP, 100, 1}, {false, 165, BOTTOM, 0, 2},
    {false, 208, MIDDLE_Y, 70, 1}, {false, 'P', MIDDLE_Y, 90, 2},
    // Stem-up flags reach 150 up from a stem at x 0; stem-down flags rise
    // from the stem end.
    {false, 140, TOP, 150, 2}, {false, 140, LEFT, 0, 1}, {false, 250, BOTTOM, 0, 3},
    // Dots centred in the space above the line 10 below the baseline.
    {false, 'o', MIDDLE_Y, 15, 1}, {false, 'p', WIDTH, 50, 1},
    // Marks centred over a 60-wide head and stacked up from the baseline.
    {false, '1', MIDDLE_X, 30, 1}, {false, '1', MIDDLE_Y, 5, 1}, {false, '3', MIDDLE_X, 30, 1},
    {false, '3', BOTTOM, 0, 1}, {false, '4', BOTTOM, 0, 1}, {false, '5', BOTTOM, 0, 1},
    // Pirn clefs on the second line: C clef centred a space up, F clef's F
    // line two spaces up; percussion clefs centred on the middle line.
    {true, 'e', MIDDLE_Y, 50, 1}, {true, 'r', MIDDLE_Y, 50, 1}, {true, 't', TOP, 152.4, 2},
    {true, 'q', TOP, 219.6, 2}, {true, '[', MIDDLE_Y, 50, 1}, {true, 'o', MIDDLE_Y, 50, 1},
    {true, 'f', MIDDLE_Y, 50, 1},
    {true, 'b', MIDDLE_Y, 45, 1.5},
};

TEST_F(ProgramFonts, SymbolsStandWhereTheirAnchorsPutThem)
{
    const double scale = 2.0;
    for (const Placement &c : placements) {
        const Face &face = c.pirn ? pirn : vosk;
        Ink ink = measure(render(face, byte(c.code), scale), scale);
        ASSERT_TRUE(ink.any) << c.code;
        EXPECT_NEAR(edge_of(ink, c.edge), c.expected, c.tolerance)
            << face.family.toStdString() << " code " << c.code << " edge " << c.edge;
    }
}

// A fret grid typed as the helper types it composes: frame, then per string
// a dot and a bar, each glyph half a string step.
TEST_F(ProgramFonts, FretGridStringsLineUp)
{
    QFont font(pirn.family);
    font.setPixelSize(480);
    QRawFont raw = QRawFont::fromFont(font);
    auto advance = [&](const char *text) {
        double sum = 0;
        for (QPointF a : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QString::fromLatin1(text))))
            sum += a.x();
        return sum;
    };
    double step = advance("1`");
    EXPECT_GT(step, 0);
    for (const char *pair : {"``", "1!", "5%", "9`", "0@", "3#", "4$", "2`"})
        EXPECT_NEAR(advance(pair), step, 0.01) << pair;
    // The barre at fret 1 runs from string 1 (under the pen after the frame)
    // to string 2, where the second string's dot is centred.
    Ink dot1 = measure(render(pirn, QStringLiteral("1"), 2.0), 2.0);
    Ink bar = measure(render(pirn, QStringLiteral("`!"), 2.0), 2.0);
    Ink dot2 = measure(render(pirn, QStringLiteral("``1"), 2.0), 2.0);
    EXPECT_NEAR((dot1.left + dot1.right) / 2, 0, 1);
    EXPECT_NEAR(bar.left, 0, 1);
    EXPECT_NEAR(bar.right, (dot2.left + dot2.right) / 2, 1);
    EXPECT_NEAR((bar.bottom + bar.top) / 2, (dot1.bottom + dot1.top) / 2, 1);
}

} // namespace
