#pragma once
// Text of the program is one byte per character in the Windows western code
// page (code_page_text in fonts.h reads it); dialogs also give text back,
// and messages may carry UTF-8 (file names of this platform).
#include <QByteArray>
#include <QString>

// Unicode to the program's code page; a character it lacks becomes '?'.
QByteArray qstring_to_code_page(const QString &text);
// Display text: UTF-8 where the bytes are valid UTF-8, else the code page.
QString display_text(const char *bytes, qsizetype length = -1);

// Text of a styled run is in the code page of its character set (a Windows
// character-set number): 0 and 1 the program's western code page, 2 (the
// symbol set) byte for byte, the others their Windows code page. A set
// without a code page reads as the western one.
QString charset_text(const char *bytes, qsizetype length, int charset);
// Characters the set's code page lacks become '?'.
QByteArray qstring_to_charset(const QString &text, int charset);
