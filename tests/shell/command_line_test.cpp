// The first command-line argument: settings file, NIFF import or document,
// from this start's arguments or from a second start's hand-over.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/settings_file.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "support/pool_fixture.h"
#include "toolbox/globals.h"

TEST(CommandLine, ArgumentKindByItsLastFourCharacters)
{
    const struct {
        const char *word;
        ArgumentKind kind;
    } cases[] = {
        {"/home/a/my settings.ini", ARG_SETTINGS}, {"B.INI", ARG_SETTINGS}, {".ini", ARG_SETTINGS},
        {"old.Ini", ARG_DOCUMENT},                  {"x.nif", ARG_NIFF},     {"X.NIF", ARG_NIFF},
        {"x.Nif", ARG_DOCUMENT},                    {"piece.vrn", ARG_DOCUMENT},
        // Shorter than the tails: looked at within the word only.
        {"ini", ARG_DOCUMENT}, {"a", ARG_DOCUMENT}, {"if", ARG_DOCUMENT}, {"", ARG_NONE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classify_argument(c.word), c.kind) << c.word;
    EXPECT_EQ(classify_argument(nullptr), ARG_NONE);
}

TEST(CommandLine, FirstArgumentOfAHandedOverLine)
{
    const struct {
        const char *line;
        const char *word; // nullptr: none
    } cases[] = {
        {"/usr/bin/vorn /tmp/a.vrn", "/tmp/a.vrn"},
        {"/usr/bin/vorn \"/tmp/my piece.vrn\"", "/tmp/my piece.vrn"},
        {"\"/opt/my apps/vorn\" \"/tmp/my piece.vrn\" more", "/tmp/my piece.vrn"},
        {"\"/opt/my apps/vorn\" b.vrn", "b.vrn"},
        {"/usr/bin/vorn", nullptr},
        {"/usr/bin/vorn   ", nullptr},
        {"/usr/bin/vorn \"/tmp/unclosed", nullptr},
        {"/usr/bin/vorn \"\"", nullptr},
        {"\"/opt/unclosed", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        char word[64];
        bool found = first_argument_of_line(c.line, word, sizeof word);
        EXPECT_EQ(found, c.word != nullptr) << c.line;
        if (found && c.word) {
            EXPECT_STREQ(word, c.word) << c.line;
        }
    }
    // A word that does not fit is no word, never a cut one.
    char small[8];
    EXPECT_FALSE(first_argument_of_line("vorn /tmp/long.vrn", small, sizeof small));
    EXPECT_TRUE(first_argument_of_line("vorn abc.vrn", small, sizeof small));
    EXPECT_STREQ(small, "abc.vrn");
}

TEST(CommandLine, SettingsFileFromTheFirstArgumentOrTheConfigFolder)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const std::string standard = config.path().toStdString() + "/Vorn/VORN.INI";
    const struct {
        std::vector<const char *> args;
        std::string path;
    } cases[] = {
        {{"vorn", "/tmp/my settings.ini"}, "/tmp/my settings.ini"},
        {{"vorn", "/tmp/S.INI"}, "/tmp/S.INI"},
        {{"vorn", "/tmp/s.Ini"}, standard},
        {{"vorn", "/tmp/piece.vrn"}, standard},
        {{"vorn"}, standard},
    };
    for (const auto &c : cases) {
        char path[256];
        std::vector<char *> argv;
        for (const char *a : c.args)
            argv.push_back(const_cast<char *>(a));
        choose_settings_file(int(argv.size()), argv.data(), path, sizeof path);
        EXPECT_EQ(path, c.path) << argv.back();
    }
    // A path too long for the settings-file field is not cut to another file.
    std::string longer = "/tmp/" + std::string(300, 'x') + ".ini";
    char *argv[] = {const_cast<char *>("vorn"), longer.data()};
    char path[256];
    choose_settings_file(2, argv, path, sizeof path);
    EXPECT_EQ(path, standard);
    qunsetenv("XDG_CONFIG_HOME");
}

// The argument as the program keeps it, then the file it names: a settings
// file named without a folder lies in the settings folder, one with a
// folder where that folder is; a relative piece is made absolute.
TEST(CommandLine, FileNamedByTheArgumentAsKept)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const std::string settings = config.path().toStdString() + "/Vorn/";
    const std::string here = std::filesystem::current_path().string() + "/";
    const struct {
        const char *arg;
        std::string kept;     // the argument handed on
        std::string settings; // the settings file then in use
    } cases[] = {
        {"my.ini", "my.ini", settings + "my.ini"},
        {"MY.INI", "MY.INI", settings + "MY.INI"},
        {"sub/my.ini", here + "sub/my.ini", here + "sub/my.ini"},
        {"./my.ini", here + "my.ini", here + "my.ini"},
        {"/tmp/my.ini", "/tmp/my.ini", "/tmp/my.ini"},
        {"piece.vrn", here + "piece.vrn", settings + "VORN.INI"},
        {"my.Ini", here + "my.Ini", settings + "VORN.INI"},
    };
    char saved[sizeof G->iniPath];
    std::memcpy(saved, G->iniPath, sizeof saved);
    for (const auto &c : cases) {
        char *argv[] = {const_cast<char *>("vorn"), const_cast<char *>(c.arg)};
        std::string storage;
        std::vector<char *> kept = absolute_arguments(2, argv, storage);
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[2], nullptr);
        EXPECT_EQ(kept[1], c.kept) << c.arg;
        choose_settings_file(2, kept.data(), G->iniPath, sizeof G->iniPath);
        EXPECT_EQ(settings_file_path(), c.settings) << c.arg;
    }
    std::memcpy(G->iniPath, saved, sizeof saved);
    qunsetenv("XDG_CONFIG_HOME");
}

// Opening from the command line: a piece that cannot be read is reported;
// the settings file and a document named "Vorn Preferences" are not opened.
class DocumentEvent : public PoolTest {
protected:
    size_t reports_after_handover(const std::string &line)
    {
        std::snprintf(G->fileToOpen, sizeof G->fileToOpen, "%s", line.c_str());
        size_t before = reports.reports.size();
        handle_document_event(0, 0, four_cc("odoc"));
        EXPECT_EQ(G->fileToOpen[0], '\0') << "the hand-over is taken once";
        EXPECT_EQ(current_view_index, -1);
        return reports.reports.size() - before;
    }
};

TEST_F(DocumentEvent, WhatIsOpened)
{
    QTemporaryDir dir;
    const std::string missing = dir.path().toStdString() + "/missing.vrn";
    EXPECT_GE(reports_after_handover("vorn " + missing), 1u);
    EXPECT_EQ(reports_after_handover("vorn \"" + dir.path().toStdString() + "/Vorn Preferences\""), 0u);
    EXPECT_EQ(reports_after_handover("vorn " + dir.path().toStdString() + "/other.ini"), 0u);
    EXPECT_EQ(reports_after_handover("vorn"), 0u);
    EXPECT_EQ(reports_after_handover("vorn " + dir.path().toStdString() + "/in.nif"), 1u);
    // Another event class opens nothing and leaves the hand-over waiting.
    std::snprintf(G->fileToOpen, sizeof G->fileToOpen, "vorn %s", missing.c_str());
    handle_document_event(0, 0, four_cc("oapp"));
    EXPECT_NE(G->fileToOpen[0], '\0');
    G->fileToOpen[0] = '\0';
}
