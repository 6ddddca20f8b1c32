#pragma once
// Names and texts in nodes and records are fixed fields: a text that fills
// its field has no terminator, a shorter one is padded with zeros, and a
// longer one is cut at the field's end.
#include <cstddef>
#include <cstring>

inline void copy_fixed_text(char *field, size_t size, const char *text)
{
    const size_t length = strnlen(text, size);
    std::memcpy(field, text, length);
    std::memset(field + length, 0, size - length);
}
