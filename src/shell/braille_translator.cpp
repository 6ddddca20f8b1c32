// Finding and starting the outside braille-music translator. The search
// keeps one order: the folder the system-wide settings name, then launchers
// that lead to a program, then launchers that do not (started through the
// desktop's own launcher tool). Any failure means "not found", and the
// File menu then has no Launch item.
#include "shell/braille_translator.h"

#include "documents/piece_lifecycle.h"
#include "model/cursors.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/startup.h"
#include "toolbox/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {

std::string translator;

bool is_program(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The translator in the folder a system-wide settings file names.
QString configured_translator()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        const QString file = dir + u'/' + QLatin1String(TRANSLATOR_SETTINGS);
        if (!QFileInfo::exists(file))
            continue;
        const QString folder = QSettings(file, QSettings::IniFormat).value("Translator/Folder").toString();
        if (folder.isEmpty())
            return {};
        const QString program = folder + u'/' + QLatin1String(TRANSLATOR_EXECUTABLE);
        return is_program(program) ? program : QString();
    }
    return {};
}

// The launcher named name in the first application folder that has it.
QString find_launcher(const char *name)
{
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QString::fromLatin1(name));
}

// The first word of a desktop entry's Exec value: the string escapes
// undone, then the Exec quoting.
QString exec_program(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar e = value[++i];
            c = e == u's' ? u' ' : e == u'n' ? u'\n' : e == u't' ? u'\t' : e == u'r' ? u'\r' : e;
        }
        text += c;
    }
    QString word;
    if (text.startsWith(u'"')) {
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == u'\\' && i + 1 < text.size())
                word += text[++i];
            else if (text[i] == u'"')
                return word;
            else
                word += text[i];
        }
        return {}; // no closing quote
    }
    const qsizetype end = text.indexOf(u' ');
    return end < 0 ? text : text.left(end);
}

// Starts an unresolved launcher through the desktop's launcher tool.
bool start_launcher(const QString &launcher, const QString &document)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty())
        return QProcess::startDetached(gio, {QStringLiteral("launch"), launcher, document}, QDir::currentPath());
    const QString gtk = QStandardPaths::findExecutable(QStringLiteral("gtk-launch"));
    if (!gtk.isEmpty())
        return QProcess::startDetached(gtk, {QFileInfo(launcher).completeBaseName(), document}, QDir::currentPath());
    return false;
}

} // namespace

const std::string &braille_translator_path() { return translator; }

int16_t resolve_launcher(const std::string &launcher, std::string *target)
{
    target->clear();
    QFile file(QString::fromStdString(launcher));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    bool in_entry = false;
    QString exec;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            in_entry = line == QLatin1String("[Desktop Entry]");
        else if (in_entry && line.startsWith(QLatin1String("Exec="))) {
            exec = line.mid(5);
            break;
        }
    }
    QString program = exec_program(exec);
    if (program.isEmpty())
        return 0;
    if (!program.contains(u'/'))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !is_program(program))
        return 0;
    *target = program.toStdString();
    return 1;
}

int16_t find_braille_translator()
{
    translator.clear();
    const QString configured = configured_translator();
    if (!configured.isEmpty()) {
        translator = configured.toStdString();
        return 1;
    }
    for (const char *name : TRANSLATOR_LAUNCHERS) {
        const QString launcher = find_launcher(name);
        if (!launcher.isEmpty() && resolve_launcher(launcher.toStdString(), &translator))
            return 1;
    }
    for (const char *name : TRANSLATOR_LAUNCHERS) {
        const QString launcher = find_launcher(name);
        if (!launcher.isEmpty()) {
            translator = launcher.toStdString();
            return 1;
        }
    }
    return 0;
}

int16_t launch_braille_translator(const char *document_path)
{
    if (translator.empty() || !document_path || !*document_path)
        return 0;
    const QString program = QString::fromStdString(translator);
    const QString document = QString::fromUtf8(document_path);
    // Each path is one argument, whatever blanks or quotes it holds.
    if (program.endsWith(QLatin1String(".desktop")))
        return start_launcher(program, document) ? 1 : 0;
    return QProcess::startDetached(program, {document}, QDir::currentPath()) ? 1 : 0;
}

void launch_translator_command()
{
    set_cursor(WATCH_CURSOR);
    if (!call_writevorn(0, 1))
        return;
    if (!launch_braille_translator(document_spec.name))
        report_error(2, "The braille translator could not be started.");
}
