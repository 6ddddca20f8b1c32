// Menu and window calls the model makes before the shell's menus and
// document windows exist: with nothing to update they do nothing.
#include "shell/shell_services.h"

int16_t shown_page_stale = 0;
int16_t print_on_open = 0;
const char *program_version_text = "7.25";
int16_t simplified_font_number = 0;

void ctrl_alt_hover() {}
void end_group_select(int16_t) {}
void empty_refresh() {}
