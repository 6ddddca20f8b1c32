#pragma once
// The desktop entry that associates documents with the program
// (register_file_types itself is declared with the other start-up steps).
#include <QByteArray>
#include <QString>

// argument quoted for a desktop entry's Exec key, string escapes included;
// empty when it holds a character no quoting can carry (a line break).
QString desktop_exec_argument(const QString &argument);
// The desktop entry that starts program on a file; empty when the path
// cannot be written into it.
QByteArray desktop_entry_text(const QString &program);
