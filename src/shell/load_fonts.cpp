// The program's own fonts, VOSK.TTF and PIRN.TTF, are made available to the
// drawing layer from the program's folder (or the installed data folder);
// then the faces the engraving uses are looked up.
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"

#include "model/report_error.h"
#include "params/font_codes.h"
#include "toolbox/fonts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QStringList>

// Registers the two music font files with Qt, looks up the faces and reports those that can't be
// found. Folders given through set_font_folders replace the default ones and have to be set before
// load_fonts runs. This number is copied from the lookup so that start-up can pass it to the
// parameter table afterwards.
int16_t simplified_font_number = 0;

namespace {

// Kept apart from the list itself, so that a chosen list with no entries searches nowhere instead
// of falling back to the defaults.
bool folders_chosen = false;
QStringList font_folders;

QStringList default_font_folders()
{
    QString program = QCoreApplication::applicationDirPath();
    QStringList folders{program, program + "/../share/vorn"};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + "/vorn";
    return folders;
}

// False when the file is in none of the folders or is no usable font.
bool install_font(const char *file)
{
    // The first folder that holds the file decides: if that copy can't be loaded, later folders
    // aren't tried. Qt returns a negative id on failure.
    for (const QString &folder : folders_chosen ? font_folders : default_font_folders()) {
        QString path = folder + "/" + file;
        if (QFileInfo::exists(path))
            return QFontDatabase::addApplicationFont(path) >= 0;
    }
    return false;
}

// The text put in for %s carries its own verb, as in "Vosk font is" before "missing".
const char *const trouble_private =
    "Vorn is having trouble loading fonts.  Either Vorn's %s missing from the folder that contains Vorn.exe, or "
    "your printer driver is not compatible with Vorn's fonts.  Don't make a Generic/Text Only printer your "
    "default Windows printer.";
const char *const trouble_system =
    "Vorn is having trouble loading fonts.  You may need to install the %s, or you may need to try a different "
    "printer driver. Don't make a Generic/Text Only printer your default Windows printer.";

} // namespace

void set_font_folders(const char *const *folders, int count)
{
    font_folders.clear();
    for (int i = 0; i < count; ++i)
        font_folders << QString::fromUtf8(folders[i]);
    folders_chosen = true;
}

void load_fonts()
{
    // Cleared first, so that a nonzero value after the lookup means the face was found this time.
    platform_fonts.vosk = platform_fonts.pirn = 0;
    // The results are ignored, because the lookup below decides whether each face is available.
    // Both files must be registered before it runs.
    install_font("VOSK.TTF");
    install_font("PIRN.TTF");
    InitFonts();
    look_up_platform_fonts();
    simplified_font_number = platform_fonts.simplified;

    const bool vosk = platform_fonts.vosk != 0, pirn = platform_fonts.pirn != 0;
    if (!vosk || !pirn)
        report_error(2, trouble_private, !vosk && !pirn ? "Vosk and Pirn fonts are" : !vosk ? "Vosk font is" : "Pirn font is");

    const bool times = platform_fonts.times != 0, symbol = platform_fonts.symbol != 0;
    if (!times || !symbol) {
        char what[64];
        if (!times && !symbol)
            std::snprintf(what, sizeof what, "%s and Symbol fonts", "Times New Roman");
        else if (!times)
            std::snprintf(what, sizeof what, "%s font", "Times New Roman");
        else
            std::snprintf(what, sizeof what, "Symbol font");
        report_error(2, trouble_system, what);
    }

    // The preference is changed here, before start-up copies it into the parameter table's inputs.
    if (!platform_fonts.sonata && prefs.default_music_font == 1) {
        report_error(2, "Vorn will not use the Sonata font because the font is not installed!");
        prefs.default_music_font = 0;
    }
}
