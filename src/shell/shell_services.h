#pragma once
// What the model, the engine and the toolbox call of the shell. Until the
// shell proper exists these do the least their callers rely on: the menu
// and window calls do nothing, the key queries ask the window system.
#include <cstdint>

#include "toolbox/files.h"
#include "toolbox/pascal.h"

// Ends the program; never returns. With save_preferences the settings file
// is written first and the exit status is 0 (File > Exit); without, nothing
// is saved and the status is 1 (fatal errors, "Quit Vorn, No Save").
[[noreturn]] void quit_application(int16_t save_preferences);

bool shift_key_down();
bool option_key_down();

// Recomputes the menus' enabled state and texts; mode 'v' (118) is the event
// loop's, 110 and 118 bracket the Parameters dialog.
void adjust_menus(int16_t mode);
// Idle step while Ctrl and Alt are held over the music or palette window.
void ctrl_alt_hover();
void update_music_window();
void end_group_select(int16_t unhighlight);
void erase_music_window();
void empty_refresh();

// The shown page's graphic-element list was changed outside formatting.
extern int16_t shown_page_stale;
// The document named on the command line is opened only to be printed.
extern int16_t print_on_open;
extern const char *program_version_text;
// Platform number of "Simplified Music Notation"; 0 when not installed.
extern int16_t simplified_font_number;

// Copies in up to the first delimiter (or its end) into out. Without a
// delimiter returns 0 and leaves rest alone; otherwise skips the run of
// delimiters, points rest after it and returns 1.
int16_t split_word(char delimiter, char *out, const char *in, const char **rest);
// 1 when the platform has the event services start-up requires.
int16_t has_event_gestalt();
// The file-name part of a path (after the last '/').
const char *file_name_part(const char *path);
bool pstrings_equal(MacString a, MacString b);
void copy_pstring(char *destination, MacString source);
