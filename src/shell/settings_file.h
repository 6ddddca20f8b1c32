#pragma once
// The settings file: a text file of "[Section]" headings and "key=value"
// lines, read and written key by key. Its path is G->iniPath; a bare name
// or the default lives in the user's config folder.
#include <cstddef>

// "VORN.INI" in $XDG_CONFIG_HOME/Vorn/ (default ~/.config/Vorn/).
void default_settings_file(char *path, size_t size);

// The value of key in section (names compare without case), else
// `fallback`; cut to size - 1 characters. The length copied.
size_t get_profile_string(const char *section, const char *key, const char *fallback, char *out, size_t size);
// Sets key in section, adding either when missing; false when the file
// cannot be written (the old file is then left as it was).
bool write_profile_string(const char *section, const char *key, const char *value);
