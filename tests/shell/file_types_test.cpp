// Registering the document types in the user's XDG data folder, and
// finding and starting the outside braille translator, each in folders of
// the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "shell/braille_translator.h"
#include "shell/file_types.h"
#include "shell/startup.h"

namespace {

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

TEST(FileTypes, RegistrationWritesTheEntryTypesAndIconOnceAndLeavesTheUsersChoices)
{
    QTemporaryDir home;
    ScopedEnv data("XDG_DATA_HOME", home.path());
    const QString mimeapps = home.path() + "/applications/mimeapps.list";
    write_file(mimeapps, "[Default Applications]\napplication/x-vorn=other.desktop\n");

    ASSERT_EQ(register_file_types(), 1);
    const QString entry = home.path() + "/applications/vorn.desktop";
    const QByteArray text = read_file(entry);
    EXPECT_TRUE(text.contains("Exec=\"" + QFileInfo("/proc/self/exe").canonicalFilePath().toUtf8() + "\" %f"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=application/x-vorn;application/x-niff;"));
    const QByteArray types = read_file(home.path() + "/mime/packages/vorn.xml");
    EXPECT_TRUE(types.contains("<glob pattern=\"*.vrn\"/>"));
    EXPECT_TRUE(types.contains("<comment>Vorn Music Notation File</comment>"));
    EXPECT_TRUE(types.contains("<comment>Music Notation Interchange File Format</comment>"));
    EXPECT_FALSE(read_file(home.path() + "/icons/hicolor/scalable/apps/vorn.svg").isEmpty());
    // The shared MIME database under the same folder now tells both types by
    // their names. It is read here directly: a desktop lookup tool answers
    // from whichever database its machine's tools prefer.
    ASSERT_FALSE(QStandardPaths::findExecutable("update-mime-database").isEmpty())
        << "install shared-mime-info (tools/packages.txt)";
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/mime/application/x-vorn.xml"));
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/mime/application/x-niff.xml"));
    const QByteArray globs = read_file(home.path() + "/mime/globs");
    EXPECT_TRUE(globs.split('\n').contains("application/x-vorn:*.vrn")) << globs.toStdString();
    EXPECT_TRUE(globs.split('\n').contains("application/x-niff:*.nif")) << globs.toStdString();

    // A second start finds every file as it should be and writes none.
    const QDateTime old_time = QDateTime::currentDateTime().addDays(-2);
    for (const char *file : {"/applications/vorn.desktop", "/mime/packages/vorn.xml"}) {
        QFile f(home.path() + file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old_time, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(register_file_types(), 1);
    for (const char *file : {"/applications/vorn.desktop", "/mime/packages/vorn.xml"})
        EXPECT_EQ(QFileInfo(home.path() + file).lastModified(), old_time) << file;
    EXPECT_EQ(read_file(mimeapps), "[Default Applications]\napplication/x-vorn=other.desktop\n");

    // A folder that cannot be written is a failure reported to the caller.
    QTemporaryDir locked;
    ScopedEnv blocked("XDG_DATA_HOME", locked.path() + "/file");
    write_file(locked.path() + "/file", "not a folder");
    EXPECT_EQ(register_file_types(), 0);
}

TEST(FileTypes, ProgramPathsAreQuotedForTheExecLine)
{
    struct Case {
        QString path;
        QString exec; // "" when the path cannot be written
    };
    const Case cases[] = {
        {"/opt/vorn/bin/vorn", R"("/opt/vorn/bin/vorn")"},
        {"/home/a b/My \"Vorn\"/vorn", R"("/home/a b/My \\"Vorn\\"/vorn")"},
        {"/x/$HOME`id`/100%/vorn", R"("/x/\\$HOME\\`id\\`/100%%/vorn")"},
        {"/x\\y/vorn", R"("/x\\\\y/vorn")"},
        {"/x\ny/vorn", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktop_exec_argument(c.path), c.exec) << c.path.toStdString();

    // The desktop's own checker accepts an entry for an awkward path.
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (validate.isEmpty())
        return;
    QTemporaryDir dir;
    const QString entry = dir.path() + "/vorn.desktop";
    write_file(entry, desktop_entry_text("/home/a b/My \"Vorn\" $1/vorn"));
    QProcess check;
    check.start(validate, {entry});
    ASSERT_TRUE(check.waitForFinished(600000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
    EXPECT_TRUE(check.readAllStandardOutput().trimmed().isEmpty());
}

// Folders of their own for the system settings, the user's and the
// system's application launchers, and a fake translator program that
// writes its arguments, one a line, into a file.
class TranslatorTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    ScopedEnv config{"XDG_CONFIG_DIRS", root.path() + "/etc"};
    ScopedEnv data_home{"XDG_DATA_HOME", root.path() + "/home"};
    ScopedEnv data_dirs{"XDG_DATA_DIRS", root.path() + "/usr"};

    QString program(const QString &folder)
    {
        const QString path = root.path() + "/" + folder + "/" + TRANSLATOR_EXECUTABLE;
        // Written under another name and renamed, so the file appears whole.
        const QByteArray sink = (root.path() + "/received").toUtf8();
        write_file(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + sink +
                             ".part\" && mv \"" + sink + ".part\" \"" + sink + "\"\n",
                   true);
        return path;
    }
    void configure(const QString &folder)
    {
        write_file(root.path() + "/etc/" + TRANSLATOR_SETTINGS, "[Translator]\nFolder=" + folder.toUtf8() + "\n");
    }
    QString launcher(int which, const QString &exec, const char *place = "/usr")
    {
        const QString path = root.path() + place + "/applications/" + TRANSLATOR_LAUNCHERS[which];
        write_file(path, "[Desktop Entry]\nType=Application\nName=Translator\nExec=" + exec.toUtf8() + " %f\n");
        return path;
    }
    // What the fake translator received; waits for it, as it runs detached.
    QByteArray received()
    {
        QElapsedTimer clock;
        clock.start();
        const QString path = root.path() + "/received";
        while (!QFileInfo::exists(path) && clock.elapsed() < 30000)
            QThread::msleep(20);
        return read_file(path);
    }
};

TEST_F(TranslatorTest, TheSearchKeepsItsOrder)
{
    EXPECT_EQ(find_braille_translator(), 0) << "nothing installed";
    EXPECT_TRUE(braille_translator_path().empty());

    // Launchers that lead nowhere are kept as they are, the program's own
    // edition first.
    const QString plain = launcher(1, "/no/such/program");
    EXPECT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(braille_translator_path(), plain.toStdString());
    const QString edition = launcher(0, "missing-translator-program");
    EXPECT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(braille_translator_path(), edition.toStdString());

    // A launcher that resolves wins over those that do not; quoted programs
    // with blanks resolve too.
    const QString installed = program("opt/braille tools");
    launcher(1, "\"" + installed + "\"");
    EXPECT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(braille_translator_path(), installed.toStdString());

    // A configured folder without the program falls back to the launchers;
    // with it, the folder wins.
    configure(root.path() + "/empty");
    EXPECT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(braille_translator_path(), installed.toStdString());
    const QString configured = program("translator");
    configure(root.path() + "/translator");
    EXPECT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(braille_translator_path(), configured.toStdString());
}

TEST_F(TranslatorTest, TheTranslatorGetsTheDocumentAsOneArgument)
{
    const std::string document = (root.path() + "/my \"best\" piece.vrn").toStdString();
    EXPECT_EQ(launch_braille_translator(document.c_str()), 0) << "no translator";

    configure(root.path() + "/translator");
    program("translator");
    ASSERT_EQ(find_braille_translator(), 1);
    EXPECT_EQ(launch_braille_translator(""), 0);
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/received"));
    ASSERT_EQ(launch_braille_translator(document.c_str()), 1);
    EXPECT_EQ(received(), QByteArray::fromStdString(document + "\n"));

    // A program that can no longer be started is a failure.
    QFile::remove(QString::fromStdString(braille_translator_path()));
    EXPECT_EQ(launch_braille_translator(document.c_str()), 0);
}

} // namespace
