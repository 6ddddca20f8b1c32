/*
 * Copies NUL-ended text into caller buffers, cutting it when a size is given.
 */
#include "toolbox/pascal.h"

#include <cstring>

char *ValidatePascalString(char *dst, MacString src)
{
    std::memmove(dst, src.text, std::strlen(src.text) + 1);
    return dst;
}

char *ValidatePascalString(char *dst, size_t size, MacString src)
{
    if (size == 0)
        return dst;
    size_t n = std::strlen(src.text);
    // Leaves room for the NUL: size 4 cuts "piano" to "pia".
    if (n >= size)
        n = size - 1;
    std::memmove(dst, src.text, n);
    dst[n] = '\0';
    return dst;
}

char *CtoPstr(char *s)
{
    return s;
}

char *PtoCstr(char *s)
{
    return s;
}
