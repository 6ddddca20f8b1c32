/*
 * Registers two font files with Qt on the first call and keeps the family names they give.
 */
#include "support/program_fonts.h"

#include <QFontDatabase>
#include <QStringList>

static QString load(const char *file)
{
    // Without VORN_SOURCE_DIR the path is relative to the working directory.
    QString dir = qEnvironmentVariable("VORN_SOURCE_DIR", QStringLiteral(".")) + "/fonts/";
    int id = QFontDatabase::addApplicationFont(dir + file);
    if (id < 0)
        return {};
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

const LoadedFonts &load_program_fonts()
{
    static const LoadedFonts fonts = {load("VOSK.TTF"), load("PIRN.TTF")};
    return fonts;
}
