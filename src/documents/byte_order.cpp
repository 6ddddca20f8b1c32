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

namespace {

// A layout compiled for one 24-byte record: word swaps and whole-byte maps
// of the bit fields, applied without reading the layout string again. The
// reader converts every node of a document, so the string walk above is
// kept only for header blocks and as the reference the plans are tested by.
struct ByteOp {
    enum : uint8_t { SWAP2, SWAP4, BITS } kind;
    uint8_t pos;
    uint8_t map; // BITS: index of the byte map
};

struct Plan {
    bool compiled = false; // false: the layout is interpreted (a malformed one reports)
    uint8_t count = 0;
    ByteOp ops[24];
    int8_t value_pos = -1; // a parameter value's position, converted after the ops
    int8_t value_remaining = 0;
};

constexpr int RECORD = 24;
constexpr int MAX_BIT_MAPS = 64;
// Each bit group as a byte-to-byte map, one per direction.
uint8_t bit_maps[MAX_BIT_MAPS][2][256];
int bit_map_count = 0;

int direction_index(int16_t direction)
{
    return direction == FILE_TO_MEMORY ? 0 : 1;
}

// The map of one bit group, or -1 when the group is malformed.
int compile_bit_group(const char *&l)
{
    const char *start = l;
    int free_bits = 8;
    for (; *l && *l != ')'; ++l) {
        int w = *l - '0';
        if (w < 1 || w > 7 || w > free_bits)
            return -1;
        free_bits -= w;
    }
    if (*l != ')' || free_bits != 0 || bit_map_count == MAX_BIT_MAPS)
        return -1;
    ++l;
    const int index = bit_map_count++;
    for (int d = 0; d < 2; ++d)
        for (int b = 0; b < 256; ++b) {
            uint8_t byte = uint8_t(b);
            reorder_bit_group(byte, start, d == 0 ? FILE_TO_MEMORY : MEMORY_TO_FILE);
            bit_maps[index][d][b] = byte;
        }
    return index;
}

// Follows the walk of reorder_bytes_for_Windows over `count` bytes from
// `pos`, recording its steps; a malformed layout leaves the plan uncompiled.
bool compile_steps(Plan &plan, const char *l, int pos, int remaining, bool allow_value)
{
    while (remaining >= 1 && *l) {
        const char c = *l++;
        int size = c == '1' || c == '(' ? 1 : c == '2' ? 2 : c == '4' ? 4 : 0;
        if (c == '+') {
            if (!allow_value || plan.value_pos >= 0)
                return false;
            plan.value_pos = int8_t(pos);
            pos += PARAM_VALUE_BYTES;
            continue;
        }
        if (size == 0)
            continue;
        if (pos + size > RECORD) {
            plan.value_pos = -1; // the walk stops at the block's end, before any value
            return true;
        }
        if (c == '(') {
            int map = compile_bit_group(l);
            if (map < 0)
                return false;
            plan.ops[plan.count++] = {ByteOp::BITS, uint8_t(pos), uint8_t(map)};
        } else if (c != '1') {
            plan.ops[plan.count++] = {c == '2' ? ByteOp::SWAP2 : ByteOp::SWAP4, uint8_t(pos), 0};
        }
        pos += size;
        remaining -= size;
    }
    if (remaining < 1)
        plan.value_pos = -1; // the walk ended before it came back to the value
    plan.value_remaining = int8_t(remaining);
    return true;
}

Plan compile_layout(const char *layout)
{
    Plan plan;
    plan.compiled = compile_steps(plan, layout, 0, RECORD, true) &&
                    (plan.value_pos < 0 || (plan.value_pos >= PARAM_NUMBER_BEFORE_VALUE &&
                                            plan.value_pos - PARAM_NUMBER_BEFORE_VALUE + 2 <= RECORD));
    return plan;
}

void run_ops(const Plan &plan, uint8_t *rec, int d)
{
    for (int i = 0; i < plan.count; ++i) {
        const ByteOp &op = plan.ops[i];
        uint8_t *b = rec + op.pos;
        switch (op.kind) {
        case ByteOp::SWAP2: std::swap(b[0], b[1]); break;
        case ByteOp::SWAP4:
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
            break;
        case ByteOp::BITS: *b = bit_maps[op.map][d][*b]; break;
        }
    }
}

struct Plans {
    Plan kinds[127];
    Plan values[12]; // a parameter value by type, placed after PARAM's '+'
    Plans()
    {
        for (int k = 0; k < 127; ++k)
            kinds[k] = compile_layout(kind_layout(k));
        Plan &param = kinds[PARAM_KIND];
        for (int type = 0; type < 12; ++type) {
            const char *layout = param_value_layout(type);
            if (layout && param.compiled && param.value_pos >= 0) {
                values[type].compiled = compile_steps(values[type], layout, param.value_pos,
                                                      param.value_remaining, false);
                // Half a conversion cannot be undone: such a kind is interpreted whole.
                param.compiled = param.compiled && values[type].compiled;
            }
        }
    }
    static constexpr int PARAM_KIND = 110;
};

// Compiled at start-up: the layouts are constant data.
const Plans plans;

} // namespace

void reorder_node_record(uint8_t rec[24], int16_t direction)
{
    const Plan &plan = plans.kinds[rec[0] < 127 ? rec[0] : 0];
    if (!plan.compiled) {
        reorder_bytes_for_Windows(rec, kind_layout(rec[0]), 24, direction);
        return;
    }
    const int d = direction_index(direction);
    run_ops(plan, rec, d);
    if (plan.value_pos < 0)
        return;
    const uint8_t *w = rec + plan.value_pos - PARAM_NUMBER_BEFORE_VALUE;
    int16_t number = direction == MEMORY_TO_FILE ? int16_t(w[0] << 8 | w[1]) : int16_t(w[1] << 8 | w[0]);
    const int type = param_type(number);
    if (!param_value_layout(type)) {
        report_error(4, "Illegal parameter node in reorder_bytes_for_Windows()!");
        return;
    }
    run_ops(plans.values[type], rec, d);
}
