#include "shell/settings_file.h"

#include "toolbox/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstring>

namespace {

QString settings_path()
{
    QString path = QString::fromUtf8(G->iniPath);
    if (path.isEmpty())
        path = "VORN.INI";
    if (!path.contains('/'))
        path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vorn/" + path;
    return path;
}

QStringList read_lines()
{
    QFile file(settings_path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool is_heading(const QString &line, QString *name)
{
    QString t = line.trimmed();
    if (!t.startsWith('[') || !t.endsWith(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Whether the line sets key; its value is put in *value.
bool is_key(const QString &line, const QString &key, QString *value)
{
    int eq = line.indexOf('=');
    if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

void default_settings_file(char *path, size_t size)
{
    QByteArray p = (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vorn/VORN.INI").toUtf8();
    if (size == 0)
        return;
    size_t n = std::min(size - 1, size_t(p.size()));
    std::memcpy(path, p.constData(), n);
    path[n] = '\0';
}

size_t get_profile_string(const char *section, const char *key, const char *fallback, char *out, size_t size)
{
    if (!out || size == 0)
        return 0;
    QString found = QString::fromUtf8(fallback ? fallback : "");
    QString current, value;
    bool in_section = false;
    for (const QString &line : read_lines()) {
        if (is_heading(line, &current))
            in_section = current.compare(QString::fromUtf8(section), Qt::CaseInsensitive) == 0;
        else if (in_section && is_key(line, QString::fromUtf8(key), &value)) {
            found = value;
            break;
        }
    }
    QByteArray bytes = found.toUtf8();
    size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(out, bytes.constData(), n);
    out[n] = '\0';
    return n;
}

bool write_profile_string(const char *section, const char *key, const char *value)
{
    const QString want = QString::fromUtf8(section), name = QString::fromUtf8(key);
    const QString entry = name + "=" + QString::fromUtf8(value ? value : "");
    QStringList lines = read_lines();
    QString current, old;
    int section_end = -1; // where a missing key of the section goes
    bool done = false, in_section = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        if (is_heading(lines[i], &current)) {
            if (in_section)
                break;
            in_section = current.compare(want, Qt::CaseInsensitive) == 0;
            if (in_section)
                section_end = i + 1;
        } else if (in_section) {
            if (is_key(lines[i], name, &old)) {
                lines[i] = entry;
                done = true;
            } else if (!lines[i].trimmed().isEmpty()) {
                section_end = i + 1;
            }
        }
    }
    if (!done) {
        if (section_end < 0) {
            lines << "[" + want + "]";
            section_end = int(lines.size());
        }
        lines.insert(section_end, entry);
    }
    // Written aside and renamed: a failed write never leaves half a file.
    QString path = settings_path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write((lines.join('\n') + '\n').toUtf8());
    return file.commit();
}
