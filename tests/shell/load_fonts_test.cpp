// The private fonts: the message names which of them is missing. Fonts
// added to the process stay, so the cases run from none to both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "params/font_codes.h"
#include "shell/startup.h"
#include "support/pool_fixture.h"

namespace {

std::string first_font_message(const QString &folder)
{
    QByteArray path = folder.toUtf8();
    const char *folders[] = {path.constData()};
    set_font_folders(folders, 1);
    ReportCapture capture;
    load_fonts();
    for (const Report &r : capture.reports)
        if (r.message.find("Vorn's") != std::string::npos)
            return r.message;
    return "";
}

void missing_fonts_cases()
{
    ASSERT_EQ(platform_fonts.vosk, 0) << "no earlier test may have installed Vosk";
    QString fonts = qEnvironmentVariable("VORN_SOURCE_DIR") + "/fonts";
    QTemporaryDir empty, pirn_only, both;
    ASSERT_TRUE(QFile::copy(fonts + "/PIRN.TTF", pirn_only.path() + "/PIRN.TTF"));
    // A damaged file counts as missing.
    QFile bad(both.path() + "/VOSK.TTF");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a font");
    bad.close();

    std::string message = first_font_message(empty.path());
    EXPECT_NE(message.find("Vorn's Vosk and Pirn fonts are missing"), std::string::npos) << message;
    EXPECT_EQ(message.rfind("Vorn is having trouble loading fonts.  Either", 0), 0u) << message;

    message = first_font_message(pirn_only.path());
    EXPECT_NE(message.find("Vorn's Vosk font is missing"), std::string::npos) << message;
    EXPECT_EQ(platform_fonts.vosk, 0);
    EXPECT_NE(platform_fonts.pirn, 0);

    message = first_font_message(both.path());
    EXPECT_NE(message.find("Vorn's Vosk font is missing"), std::string::npos) << message;

    EXPECT_EQ(first_font_message(fonts), "");
    EXPECT_NE(platform_fonts.vosk, 0);
    set_font_folders(nullptr, 0);
}

// Fonts added to a process stay: the cases run in a fresh copy of the test
// program, where no earlier test (the example page loads them) has
// installed them.
TEST(LoadFonts, MissingPrivateFontsAreNamed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            missing_fonts_cases();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
