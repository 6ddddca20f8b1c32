// Model font codes and platform font numbers, and the platform faces that
// stand in for the ones the program names.
#include "support/program_fonts.h"
#include "support/internal_reports.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "toolbox/fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <string>
#include <vector>

namespace {

std::vector<std::string> reports;

int capture(int16_t level, const char *message)
{
    reports.push_back(std::to_string(level) + ": " + message);
    return 2; // Continue (item 1 of a logic-error alert is Quit)
}

struct FontCodes : ::testing::Test {
    void SetUp() override
    {
        reports.clear();
        saved = platform_fonts;
        report_error_sink = capture;
    }
    void TearDown() override
    {
        report_error_sink = nullptr;
        platform_fonts = saved;
    }
    PlatformFonts saved;
};

TEST_F(FontCodes, CodesMapToTheNumbersFoundAtStart)
{
    platform_fonts = {215, 216, 14940, 6578, 20, 23, 0};
    const int16_t cases[][2] = {{-1, 215}, {-2, 216}, {-3, 14940}, {-4, 6578},
                                {-5, 20},  {-6, 23},  {0, 0},      {3, 3}, {32000, 32000}};
    for (const auto &c : cases) {
        EXPECT_EQ(OrlanToMacFont(c[0]), c[1]) << c[0];
        if (c[0] < 0) {
            EXPECT_EQ(MacFontToOrlan(c[1]), c[0]) << c[1];
        }
    }
    EXPECT_EQ(MacFontToOrlan(3), 3);
    EXPECT_EQ(MacFontToOrlan(-7), -7);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FontCodes, AnUnknownCodeIsReportedAndGivesTimes)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    platform_fonts = {215, 216, 0, 0, 20, 23, 0};
    EXPECT_EQ(OrlanToMacFont(-7), 20);
    EXPECT_EQ(OrlanToMacFont(-32768), 20);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "4: Orlan font -7 not recognized in OrlanToMacFont()!");
}

// A missing face has number 0, so 0 maps back to the first missing face.
TEST_F(FontCodes, MissingFacesShareNumberZero)
{
    platform_fonts = {0, 216, 0, 0, 20, 23, 0};
    EXPECT_EQ(OrlanToMacFont(-3), 0);
    EXPECT_EQ(MacFontToOrlan(0), -1);
    platform_fonts.vosk = 215;
    EXPECT_EQ(MacFontToOrlan(0), -3);
}

TEST_F(FontCodes, AccidentalParameters)
{
    const int16_t cases[][2] = {{0, 0}, {1, 25}, {3, 27}, {5, 29}, {6, 419},
                                {65, 478}, {66, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(accidental_param(c[0]), c[1]) << c[0];
}

// With the program's fonts loaded and the Debian faces installed, the
// lookup finds every face but Sonata and the simplified-notation face.
TEST_F(FontCodes, LookupFindsTheInstalledFacesAndTheirStandIns)
{
    ASSERT_FALSE(load_program_fonts().vosk.isEmpty());
    look_up_platform_fonts();
    EXPECT_EQ(platform_fonts.vosk, -1);
    EXPECT_EQ(platform_fonts.pirn, -2);
    EXPECT_EQ(platform_fonts.times, -5);
    EXPECT_EQ(platform_fonts.symbol, -6);
    EXPECT_EQ(platform_fonts.geneva, 6578); // hashed from its name
    EXPECT_EQ(platform_fonts.sonata, 0);
    EXPECT_EQ(platform_fonts.simplified, 0);
    EXPECT_EQ(face_number("No Such Face At All"), 0);

    EXPECT_EQ(face_family(-1), "Vosk");
    EXPECT_EQ(face_family(215), "Vosk");
    EXPECT_EQ(face_family(-2), "Pirn");
    EXPECT_FALSE(face_family(-5).isEmpty());
    EXPECT_EQ(face_family(20), face_family(-5));
    EXPECT_FALSE(face_family(-6).isEmpty());
    EXPECT_FALSE(face_family(6578).isEmpty());
    EXPECT_TRUE(face_family(-3).isEmpty());
    EXPECT_TRUE(face_family(0).isEmpty());
    EXPECT_TRUE(face_family(1234).isEmpty());
}

TEST(SymbolEncoding, MapsToUnicode)
{
    const std::pair<int, char16_t> cases[] = {
        {'a', u'α'}, {'b', u'β'}, {'g', u'γ'}, {'q', u'θ'}, {'x', u'ξ'}, {'z', u'ζ'},
        {'A', u'Α'}, {'W', u'Ω'}, {' ', u' '}, {'1', u'1'}, {221, u'⇑'}, {223, u'⇓'},
        {236, 0xF8F1}, {237, 0xF8F2}, {238, 0xF8F3}, {239, 0xF8F4}, {254, 0xF8FE},
        {0x7F, 0}, {0x80, 0}, {0x9F, 0}, {0xF0, 0}, {0xFF, 0}, {0x1F, 0}, {0, 0}};
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(symbol_to_unicode(static_cast<uint8_t>(code)), expected) << code;
}

// The Symbol characters the parameters use all draw in the family that
// stands in for Symbol; the Times stand-in keeps Times New Roman's widths.
TEST(PlatformFaces, StandInsDrawWhatTheParametersAsk)
{
    const uint8_t symbol_codes[] = {'a', 'b', 'd', 'e', 'g', 'h', 'i', 'k', 'l', 'm', 'n', 'o', 'p',
                                    'q', 'r', 's', 't', 'x', 'z', 221, 223, 236, 237, 238, 239};
    ASSERT_FALSE(face_family(-6).isEmpty());
    QFont font(face_family(-6));
    font.setPixelSize(100);
    // The stand-in maps every character of the encoding itself.
    QRawFont raw = QRawFont::fromFont(font);
    for (int code = 0x20; code < 0x100; code++) {
        if (char16_t u = symbol_to_unicode(static_cast<uint8_t>(code))) {
            EXPECT_TRUE(raw.supportsCharacter(QChar(u))) << code;
        }
    }
    for (uint8_t code : symbol_codes) {
        QImage img(200, 200, QImage::Format_Grayscale8);
        img.fill(255);
        QPainter p(&img);
        p.setFont(font);
        p.drawText(QPointF(50, 150), QString(QChar(symbol_to_unicode(code))));
        p.end();
        bool inked = false;
        for (int y = 0; y < img.height() && !inked; y++)
            for (int x = 0; x < img.width() && !inked; x++)
                inked = img.pixelColor(x, y).value() < 128;
        EXPECT_TRUE(inked) << int(code);
    }
    QFont times(face_family(-5));
    times.setPixelSize(2048);
    QRawFont serif = QRawFont::fromFont(times);
    // Times New Roman's advance of '3' is 1024 of 2048 units.
    EXPECT_NEAR(serif.advancesForGlyphIndexes(serif.glyphIndexesForString("3")).at(0).x(), 1024, 1);
}

} // namespace
