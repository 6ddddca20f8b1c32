#pragma once
// The outside braille-music translator: found at start (find_braille_translator
// is declared with the other start-up steps), started on a saved piece from
// File > Launch.
#include <cstdint>
#include <string>

// Where the translator is looked for. No translator comes with the program:
// these are the names a translator installs itself under.
inline constexpr char TRANSLATOR_EXECUTABLE[] = "braille-music-translator";
// Launchers in the desktop's application folders, in the order tried: the
// translator's edition made to work with this program, then its plain one.
inline constexpr const char *TRANSLATOR_LAUNCHERS[] = {"braille-music-translator-vorn.desktop",
                                                      "braille-music-translator.desktop"};
// The system-wide settings file (under each of $XDG_CONFIG_DIRS) whose
// [Translator] Folder key names the folder the translator was installed in.
inline constexpr char TRANSLATOR_SETTINGS[] = "Vorn/translator.ini";

// What was found: a program, or a launcher that did not resolve to one (then
// started through the desktop's launcher tool); empty when nothing was.
const std::string &braille_translator_path();
// The program a launcher's Exec line starts, when it exists; 1 with target set.
int16_t resolve_launcher(const std::string &launcher, std::string *target);
// Starts the translator on document_path, detached; 1 when it started. 0
// when there is no translator, no document path or the start failed.
int16_t launch_braille_translator(const char *document_path);
// File > Launch: saves the piece (formatted) and starts the translator on
// its file; a translator that cannot start is reported.
void launch_translator_command();
