/*
 * Small string helpers for the shell; a null path, like one ending in '/', gives an empty file
 * name.
 */
#include "shell/shell_services.h"

#include <cstring>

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
