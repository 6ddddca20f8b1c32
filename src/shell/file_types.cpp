// Associating Vorn's documents and NIFF files with the program, the
// freedesktop way: a desktop entry whose Exec line is the running program,
// a shared-MIME package naming the two types, and the program's icon, all
// under $XDG_DATA_HOME. Written at every start, so a program that was moved
// is found again; a file is rewritten only when its content changes, and the
// user's own default-application choices (mimeapps.list) are never touched.
#include "shell/file_types.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const char DESKTOP_FILE[] = "applications/vorn.desktop";
const char MIME_PACKAGE[] = "mime/packages/vorn.xml";
const char ICON_FILE[] = "icons/hicolor/scalable/apps/vorn.svg";

const char MIME_XML[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-vorn">
    <comment>Vorn Music Notation File</comment>
    <icon name="vorn"/>
    <glob pattern="*.vrn"/>
  </mime-type>
  <mime-type type="application/x-niff">
    <comment>Music Notation Interchange File Format</comment>
    <glob pattern="*.nif"/>
  </mime-type>
</mime-info>
)";

QString running_program()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Writes data unless the file already holds it; true when the file holds it
// afterwards. The old file stays whole until the new one is complete.
bool write_if_changed(const QString &path, const QByteArray &data, bool *changed)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    *changed = true;
    return true;
}

// Runs a desktop-database tool on folder when it is installed; its absence
// or failure only delays the desktop's noticing the new files.
void run_update_tool(const char *tool, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {folder});
    if (process.waitForStarted(5000))
        process.waitForFinished(20000);
}

} // namespace

QString desktop_exec_argument(const QString &argument)
{
    QString exec;
    for (QChar c : argument) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {}; // no line break or control character can be quoted
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            exec += u'\\';
        if (c == u'%')
            exec += u'%';
        exec += c;
    }
    // The whole entry is a string value: its own escape doubles each backslash.
    exec.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return u'"' + exec + u'"';
}

QByteArray desktop_entry_text(const QString &program)
{
    const QString exec = desktop_exec_argument(program);
    if (exec.isEmpty())
        return {};
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vorn\n"
                                  "GenericName=Music Notation Editor\n"
                                  "Comment=Write, hear and print music notation\n"
                                  "Exec=%1 %f\n"
                                  "Icon=vorn\n"
                                  "Terminal=false\n"
                                  "Categories=AudioVideo;Audio;Music;\n"
                                  "MimeType=application/x-vorn;application/x-niff;\n")
                       .arg(exec);
    return text.toUtf8();
}

int16_t register_file_types()
{
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray entry = desktop_entry_text(running_program());
    if (data_home.isEmpty() || entry.isEmpty())
        return 0;
    bool entry_changed = false, mime_changed = false, icon_changed = false;
    if (!write_if_changed(data_home + u'/' + QLatin1String(DESKTOP_FILE), entry, &entry_changed))
        return 0;
    if (!write_if_changed(data_home + u'/' + QLatin1String(MIME_PACKAGE), QByteArray(MIME_XML), &mime_changed))
        return 0;
    QFile icon(QStringLiteral(":/vorn.svg"));
    if (icon.open(QIODevice::ReadOnly) &&
        !write_if_changed(data_home + u'/' + QLatin1String(ICON_FILE), icon.readAll(), &icon_changed))
        return 0;
    if (mime_changed)
        run_update_tool("update-mime-database", data_home + QStringLiteral("/mime"));
    if (entry_changed)
        run_update_tool("update-desktop-database", data_home + QStringLiteral("/applications"));
    return 1;
}
