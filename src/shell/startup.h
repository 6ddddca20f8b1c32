#pragma once
// Start-up and shutdown of the application: the entry that prepares the
// toolbox layer and picks the settings file, the shell's main with its fixed
// order of initialisation, the private fonts, and the document named on the
// command line or handed over by a second start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/types.h"

// The program's entry: toolbox registration (a second start hands its
// arguments over and ends here), settings file, frame, then shell_main.
// 254 when the frame cannot be made; otherwise the process ends inside
// quit_application.
int WinMain(int argc, char **argv);
// WinMain up to the shell: the exit status when the program ends there,
// else -1.
int start_frame(int argc, char **argv);

// Initialises every subsystem in order (start_shell) and runs the event
// loop; the program ends inside quit_application.
[[noreturn]] void shell_main();
// Every subsystem initialised, up to the event loop.
void start_shell();
// Its first steps, on which the rest relies: the toolbox, the scales, the
// node pool, the views, the preferences, the fonts and the parameter table.
void init_program_state();

// What the first command-line argument names, by its last four characters.
enum ArgumentKind : int16_t { ARG_NONE = 0, ARG_DOCUMENT, ARG_SETTINGS, ARG_NIFF };
ArgumentKind classify_argument(const char *word);

// The first argument of a command line as the toolbox hands it over from a
// second start: the program token (quoted when it holds blanks), a blank,
// then the argument, in double quotes when it holds blanks. False when the
// line has no argument or it does not fit `size`.
bool first_argument_of_line(const char *line, char *word, size_t size);

// The settings file named by the arguments (a ".ini"/".INI" first
// argument), or "VORN.INI" in the user's config folder; always NUL-ended.
void choose_settings_file(int argc, char **argv, char *path, size_t size);

// The arguments as the program keeps them and hands them to a running one:
// a relative first argument made absolute, since the running program opens
// it from its own folder; a settings file named without a folder stays a
// bare name, which settings_file_path finds in the settings folder. The
// list ends with a null; `storage` holds the changed argument.
std::vector<char *> absolute_arguments(int argc, char **argv, std::string &storage);

// The command line the program was started with, kept for the event loop's
// first pass (which opens the document it names).
void keep_command_line(int argc, char **argv);
// The exit status when the first argument is an option rather than a file:
// "--help" or "-h" prints the usage on standard output and gives 0; any
// other word starting with '-' prints it on the error output and gives 2.
// -1 when the program goes on.
int usage_exit_status(int argc, char **argv);
const char *started_with_argument(); // "" when none

// Installs VOSK.TTF and PIRN.TTF from the program's folders and looks up the
// faces the engraving uses; missing faces are reported, never fatal.
void load_fonts();
// The folders searched for the private fonts, best first; tests replace them.
void set_font_folders(const char *const *folders, int count);

void check_system_version();

// Opens the document named by a second start or, on the loop's first pass,
// by this program's command line. Only the class "odoc" is known. 0.
int16_t handle_document_event(int16_t unused1, int16_t unused2, OSType event_class);

// The routes to a MIDI device; at most one is set.
struct MidiDriverFlags {
    bool driver2;
    bool services;
    bool device3;
};
extern MidiDriverFlags midi_driver_flags;
extern int16_t braille_translator_present;

// Registers the document file types; 1 on success.
int16_t register_file_types();
// Looks for the outside braille translator; 1 when found.
int16_t find_braille_translator();
