#include "documents/byte_order.h"

#include "documents/record_layouts.h"
#include "model/report_error.h"
#include "params/params_services.h"

#include <utility>

namespace {

constexpr int PARAM_VALUE_BYTES = 10;
// The parameter number of a PARAM record lies this many bytes before its value.
constexpr int PARAM_NUMBER_BEFORE_VALUE = 4;

// A number outside the table (a damaged file) has no type and so no layout.
int param_type(int16_t number)
{
    return number >= 1 && number <= PARAM_MAX ? int(param_array[number].type) : int(PARAM_UNDEFINED);
}

// Packs one byte of bit fields. `widths` points just after '('; returns the
// position after the closing ')' (or at the string's end when it is missing).
const char *reorder_bit_group(uint8_t &byte, const char *widths, int16_t direction)
{
    uint8_t from = byte, to = 0;
    int free_bits = 8;
    bool bad = false;
    const char *p = widths;
    for (; *p && *p != ')'; ++p) {
        int w = *p - '0';
        if (w < 1 || w > 7 || w > free_bits) {
            bad = true;
            continue;
        }
        unsigned low_mask = (1u << w) - 1;
        if (direction == FILE_TO_MEMORY)
            to |= uint8_t(((from >> (free_bits - w)) & low_mask) << (8 - free_bits));
        else
            to |= uint8_t(((from >> (8 - free_bits)) & low_mask) << (free_bits - w));
        free_bits -= w;
    }
    if (*p != ')' || free_bits != 0)
        bad = true;
    byte = to;
    if (bad)
        report_error(4, "Bit reordering string error!");
    return *p == ')' ? p + 1 : p;
}

} // namespace

void reorder_bytes_for_Windows(uint8_t *bytes, const char *layout, int16_t count, int16_t direction)
{
    if (!bytes || !layout || count <= 0)
        return;
    const int end = count;
    int pos = 0;
    int remaining = count;
    int pending_value = -1;
    const char *l = layout;

    while (remaining >= 1) {
        char c = *l;
        if (c == '\0') {
            if (pending_value < 0)
                break;
            pos = pending_value;
            pending_value = -1;
            // A '+' too near either end of the block has no number to read.
            if (pos < PARAM_NUMBER_BEFORE_VALUE || pos - PARAM_NUMBER_BEFORE_VALUE + 2 > end)
                break;
            const uint8_t *w = bytes + pos - PARAM_NUMBER_BEFORE_VALUE;
            // When writing, the number has already been put in file order.
            int16_t number = direction == MEMORY_TO_FILE ? int16_t(w[0] << 8 | w[1]) : int16_t(w[1] << 8 | w[0]);
            const char *value_layout = param_value_layout(param_type(number));
            if (!value_layout) {
                report_error(4, "Illegal parameter node in reorder_bytes_for_Windows()!");
                break;
            }
            l = value_layout;
            continue;
        }
        ++l;
        switch (c) {
        case '1':
            if (pos + 1 > end)
                return;
            pos += 1;
            remaining -= 1;
            break;
        case '2':
            if (pos + 2 > end)
                return;
            std::swap(bytes[pos], bytes[pos + 1]);
            pos += 2;
            remaining -= 2;
            break;
        case '4':
            if (pos + 4 > end)
                return;
            std::swap(bytes[pos], bytes[pos + 3]);
            std::swap(bytes[pos + 1], bytes[pos + 2]);
            pos += 4;
            remaining -= 4;
            break;
        case '(':
            if (pos + 1 > end)
                return;
            l = reorder_bit_group(bytes[pos], l, direction);
            pos += 1;
            remaining -= 1;
            break;
        case '+':
            // The value's layout depends on the parameter's type; it is
            // converted once the rest of the record is done, reading the
            // parameter number in whatever order it has by then.
            pending_value = pos;
            pos += PARAM_VALUE_BYTES;
            break;
        default:
            break;
        }
    }
}

void reorder_node_record(uint8_t rec[24], int16_t direction)
{
    reorder_bytes_for_Windows(rec, kind_layout(rec[0]), 24, direction);
}
