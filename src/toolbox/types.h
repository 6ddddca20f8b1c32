#pragma once
// Basic records that cross between the application and the toolbox layer.
// They keep the field names and meanings the application code is written
// against; only records stored in files or passed as bytes keep exact sizes.
#include <cstddef>
#include <cstdint>

using Boolean = uint8_t;
using OSErr = int16_t;
using OSType = uint32_t;  // four characters, first one in the high byte
using Ptr = char *;
using Handle = char **;  // address of a slot in the allocation array

enum : OSErr {
    noErr = 0,
    dskFulErr = -34,
    ioErr = -36,
    eofErr = -39,
    memFullErr = -108,
};

// The rectangle of the drawing calls: four signed 32-bit sides in this order.
struct Rect {
    int32_t left, top, right, bottom;
};

// Classic order, 16-bit: only used inside the print record.
struct RectSmallCoords {
    int16_t top, left, bottom, right;
};

struct Point {
    int32_t h, v;
};

void SetPt(Point *pt, int32_t h, int32_t v);
// The normalised rectangle spanned by two points.
void Pt2Rect(Point pt1, Point pt2, Rect *rect);
// Whether pt lies inside r (right and bottom edges excluded).
Boolean __PtInRect(Point pt, const Rect *r);

// A four-character code written as text ("Midi"), read big-endian.
constexpr OSType four_cc(const char (&code)[5])
{
    return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16) |
           (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
}
