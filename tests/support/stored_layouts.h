#pragma once
// The stored layout of every node kind, written out apart from the program's
// own table, and a plain second encoder from memory order to file order. A
// layout string changed in the program, or a conversion that treats a width
// wrongly, then disagrees with this copy instead of with itself.
#include <cstdint>
#include <utility>

#include "params/param_table.h"

struct StoredLayout {
    int kind;
    const char *layout;
};

inline constexpr StoredLayout stored_layouts[] = {
    {78, "111"},
    {81, "11(11111111)"},
    {82, "112"},
    {83, "1121111111111111111"},
    {85, "114"},
    {91, "112221"},
    {93, "1(22112)221121121(143)11"},
    {94, "1(22112)1111111111111111111111"},
    {95, "1(22112)22112222221(422)1(44)"},
    {96, "1(22112)221122221(44)22(143)1"},
    {97, "112"},
    {98, "111111111111111111"},
    {99, "112"},
    {100, "1111111111111111111(17)111"},
    {101, "111(11411)(1121111)(11132)(31121)(1112111)1(422)1(1111121)1(116)244"},
    {102, "11111122"},
    {103, "1111111111111111111122"},
    {104, "1122221(17)"},
    {105, "1111111(11114)221122112"},
    {107, "11222111(2111111)(2111111)(111113)11111122"},
    {108, "111111111111111111111111"},
    {109, "112222(44)(71)2222(1111121)1(44)(17)"},
    {110, "1142(17)1+2"},
    {111, "1122"},
    {112, "11(1111121)(341)44221(221111)1122"},
    {113, "1122222222(1112111)12(332)(332)"},
    {114, "11441111221122"}, // the spring number of a chord takes bytes 20-21
    {115, "11111(111122)411111111111(1111112)"},
    {116, "1122221(2222)2(44)11"},
    {117, "112"},
    {119, "1144444"},
    {120, "1122221122222(17)"},
    {121, "112"},
    {122, "111111111111114(116)1"},
    {123, "112"},
    {124, "112441"},
};

// The layout a kind is stored with; "" for kinds that are never stored.
inline const char *stored_layout_of(int kind)
{
    for (const StoredLayout &s : stored_layouts)
        if (s.kind == kind)
            return s.layout;
    return "";
}

// A PARAM value's layout by the type of its parameter; nullptr when the type
// has none.
inline const char *param_value_layout(int type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: return "2";
    case 6: case 7: return "4";
    case 8: case 9: return "2111122";
    case 10: case 11: return "211111111";
    default: return nullptr;
    }
}

// One byte of bit fields: in memory the first field sits in the low bits, in
// the file in the high bits.
inline uint8_t bit_group_to_file(uint8_t memory, const char *widths, int n)
{
    uint8_t file = 0;
    int low = 0, high = 8;
    for (int i = 0; i < n; ++i) {
        int w = widths[i] - '0';
        high -= w;
        file = uint8_t(file | (((memory >> low) & ((1 << w) - 1)) << high));
        low += w;
    }
    return file;
}

// Converts `count` bytes at `r` from memory order to file order by a
// well-formed layout; returns where a "+" left the PARAM value, or -1.
inline int layout_to_file(uint8_t *r, const char *layout, int count)
{
    int at = 0, value_at = -1;
    for (const char *c = layout; *c; ++c) {
        int width = *c == '2' ? 2 : *c == '4' ? 4 : *c == '+' ? 10 : 1;
        if (at + width > count)
            break;
        if (*c == '2')
            std::swap(r[at], r[at + 1]);
        else if (*c == '4') {
            std::swap(r[at], r[at + 3]);
            std::swap(r[at + 1], r[at + 2]);
        } else if (*c == '+')
            value_at = at;
        else if (*c == '(') {
            const char *widths = c + 1;
            while (*c != ')')
                ++c;
            r[at] = bit_group_to_file(r[at], widths, int(c - widths));
        }
        at += width;
    }
    return value_at;
}

// A 24-byte node record from memory order to file order.
inline void record_to_file(uint8_t r[24])
{
    const int number = r[6] | (r[7] << 8); // still in memory order
    const int value_at = layout_to_file(r, stored_layout_of(r[0]), 24);
    if (value_at < 0 || number < 1 || number > PARAM_MAX)
        return;
    if (const char *value = param_value_layout(param_array[number].type))
        layout_to_file(r + value_at, value, 24 - value_at);
}
