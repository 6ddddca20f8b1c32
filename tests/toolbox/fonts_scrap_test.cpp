// Font numbers and names, the face table past its open entries, the
// clipboard calls, the console font and the colour picker.
#include "toolbox/console.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/osutils.h"
#include "toolbox/picker.h"
#include "toolbox/scrap.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>

#include <string>

namespace {

std::string name_of(int16_t number)
{
    // The zeroed buffer reads as an empty string if nothing is written into it, and a face must
    // fit in 31 characters and the closing zero.
    char name[32] = {};
    GetFontName(number, name);
    return name;
}

int16_t number_of(const char *face)
{
    // Zero is also the answer expected for a face that is not installed.
    int16_t number = 0;
    GetFNum(face, &number);
    return number;
}

TEST(FontNumbers, NamesByEitherNumberTheHashAndTheFallback)
{
    // Neither Vosk nor Courier New is in this list, yet both are expected below: one through its
    // fixed numbers, the other as the fallback.
    fill_font_table({"Sonata", "Gamma Sans", "Arial"});
    struct Case {
        int16_t number;
        const char *face;
    };
    // Sonata answers to both 14940 and -3. Gamma Sans has no fixed number here and goes by its
    // hash, and 999 lies just under the hashed range.
    for (const Case &c : {Case{14940, "Sonata"}, Case{-3, "Sonata"}, Case{215, "Vosk"}, Case{-1, "Vosk"},
                          Case{3, "Arial"}, Case{hash_font_name("Gamma Sans"), "Gamma Sans"}, Case{999, "Courier New"}})
        EXPECT_EQ(name_of(c.number), c.face) << c.number;
    EXPECT_EQ(number_of("Gamma Sans"), hash_font_name("Gamma Sans"));
    EXPECT_EQ(number_of("Not Installed"), 0);

    // Hashed numbers stay clear of the fixed ones, whatever the name.
    for (const char *face : {"", "a", "Liberation Serif", "\xFF\xFE\x80", "Zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
        // The range must hold for the empty name too, and for bytes above 0x7F, which are negative
        // where char is signed.
        int16_t h = hash_font_name(face);
        EXPECT_GE(h, 1000) << face;
        EXPECT_LE(h, 32767) << face;
    }
}

TEST(FontNumbers, TheTableListsAFaceOnceAndKeepsKnownFacesPastItsOpenEntries)
{
    // The first 980 names are these three and Face 0000 to Face 0976. With Beta counted once they
    // give 979 entries, and Vosk and Pirn make 981.
    QStringList families{"Beta", "Alpha", "Beta"};
    for (int i = 0; i < 1200; ++i)
        families << QString("Face %1").arg(i, 4, 10, QChar('0'));
    families << "Vosk" << "Pirn" << "Face 9999";
    fill_font_table(families);
    EXPECT_EQ(font_table_count(), 980 + 2 - 1) << "980 open entries (one a duplicate), then only known faces";
    int betas = 0;
    for (int i = 0; i < font_table_count(); ++i)
        betas += std::string(font_table_face(i)) == "Beta";
    EXPECT_EQ(betas, 1);
    EXPECT_EQ(number_of("Vosk"), -1);
    EXPECT_EQ(number_of("Pirn"), -2);
    EXPECT_EQ(number_of("Face 9999"), 0);
    // The table outlives the test, so it is set up again for whatever runs next.
    InitFonts();
}

TEST(Scrap, ZeroScrapEmptiesTheClipboard)
{
    QGuiApplication::clipboard()->setText("copied");
    // Six characters were copied and the size is 1, so scrapSize tells whether there is text, not
    // how long it is.
    EXPECT_EQ(InfoScrap()->scrapSize, 1);
    EXPECT_EQ(ZeroScrap(), 0);
    EXPECT_EQ(InfoScrap()->scrapSize, 0);
}

// Carries the test's choice into pick_font, so it must be set before ChangeFont runs.
QFont picked_font;
bool pick_font(QWidget *, const QFont &, QFont *chosen)
{
    *chosen = picked_font;
    return true;
}
bool cancel_font(QWidget *, const QFont &, QFont *) { return false; }

TEST(ConsoleFont, AChosenFontBecomesTheConsolesAndCancelKeepsIt)
{
    FontDialogRunner saved = font_dialog_runner;
    QTextEdit edit;
    InitializeFont(&edit);
    // Read after InitializeFont, as the font that must return once DeinitializeFont has dropped
    // the chosen one.
    const QFont system = edit.font();
    picked_font = QFont("DejaVu Sans", 17);
    font_dialog_runner = pick_font;
    const QFont *chosen = ChangeFont(nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->pointSize(), 17);
    // ChangeFont gets no edit widget, so the choice reaches the text only through SetFont.
    SetFont(&edit);
    EXPECT_EQ(edit.font().pointSize(), 17);

    font_dialog_runner = cancel_font;
    EXPECT_EQ(ChangeFont(nullptr), nullptr);
    SetFont(&edit);
    EXPECT_EQ(edit.font().pointSize(), 17) << "Cancel changes nothing";

    DeinitializeFont();
    SetFont(&edit);
    EXPECT_EQ(edit.font(), system);
    ConsoleResize(&edit, 120, 80);
    EXPECT_EQ(edit.geometry(), QRect(0, 0, 120, 80));
    font_dialog_runner = saved;
}

bool pick_red(const char *, const RGBColor &, uint32_t custom[16], RGBColor *chosen)
{
    // The write must show in G->customColors after GetColor, which proves that custom colours
    // survive the dialog.
    custom[3] = 0x00123456;
    *chosen = RGBColor{255, 0, 0};
    return true;
}
bool cancel_color(const char *, const RGBColor &, uint32_t *, RGBColor *) { return false; }

TEST(ColorPicker, ChosenColourAndCustomColoursComeBack)
{
    ColorDialogRunner saved = color_dialog_runner;
    RGBColor in{1, 2, 3}, out{};
    color_dialog_runner = pick_red;
    EXPECT_TRUE(GetColor({0, 0}, "Colour", &in, &out));
    EXPECT_EQ(out.red, 255);
    EXPECT_EQ(G->customColors[3], 0x00123456u);
    color_dialog_runner = cancel_color;
    // Cleared because red still holds 255 from the first choice, which would hide whether the
    // cancelled call wrote anything.
    out = {};
    EXPECT_FALSE(GetColor({0, 0}, "Colour", &in, &out));
    EXPECT_EQ(out.red, 0);
    color_dialog_runner = saved;
}

TEST(OsUtilities, DelayWaitsTheTicksAndGestaltAnswersOne)
{
    const uint32_t start = TickCount();
    uint32_t end = 0;
    Delay(2, &end);
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFF to 1 is 2 ticks.
    EXPECT_GE(end - start, 2u);
    int32_t response = 0;
    EXPECT_EQ(Gestalt(four_cc("evnt"), &response), noErr);
    EXPECT_EQ(response, 1);
}

} // namespace
