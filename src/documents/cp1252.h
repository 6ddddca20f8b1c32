#pragma once
// The program keeps text in Windows code page 1252; Qt speaks Unicode. Qt has
// no codec for this code page without ICU, so the table is our own.
#include <QByteArray>
#include <QString>

// Every byte has a character: the five codes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) pass through as the control characters of
// the same number, so that text survives a round trip unchanged.
QString cp1252_to_qstring(const char *text, qsizetype length = -1);
// Characters the code page lacks become '?'.
QByteArray qstring_to_cp1252(const QString &text);
char16_t cp1252_to_unicode(unsigned char c);
// The code page byte of a character, or -1 when it has none.
int unicode_to_cp1252(char16_t u);
