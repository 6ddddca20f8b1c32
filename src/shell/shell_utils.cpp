// Small text services of the shell: words of a command line or a path,
// counted-string literals compared and copied, and the system test.
#include "shell/shell_services.h"

#include <cstring>

int16_t split_word(char delimiter, char *out, const char *in, const char **rest)
{
    while (*in && *in != delimiter)
        *out++ = *in++;
    *out = 0;
    if (!*in)
        return 0;
    while (*in == delimiter)
        ++in;
    *rest = in;
    return 1;
}

const char *file_name_part(const char *path)
{
    if (!path)
        return "";
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool pstrings_equal(MacString a, MacString b)
{
    return std::strcmp(a.text, b.text) == 0;
}

void copy_pstring(char *destination, MacString source)
{
    ValidatePascalString(destination, source);
}

// Called after opening and formatting; there is nothing to refresh.
void empty_refresh() {}

// The platform always delivers the event services the program needs.
int16_t has_event_gestalt() { return 1; }
