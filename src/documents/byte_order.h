#pragma once
// Conversion of stored blocks between the document file's order (big-endian
// words, bit fields packed from the top bit down) and memory order
// (little-endian words, bit fields packed from bit 0 up). Every conversion has
// an exact inverse, so the writer converts a record, writes it and converts
// it back.
#include <cstdint>

enum : int16_t {
    FILE_TO_MEMORY = 12, // reading
    MEMORY_TO_FILE = 13, // writing
};

// Converts `count` bytes at `bytes` in place by `layout` (see record_layouts.h).
// Nothing outside the `count` bytes is ever touched, whatever the layout says.
void reorder_bytes_for_Windows(uint8_t *bytes, const char *layout, int16_t count, int16_t direction);

// Converts one 24-byte node record (byte 0 the kind) by its kind's layout.
void reorder_node_record(uint8_t rec[24], int16_t direction);
