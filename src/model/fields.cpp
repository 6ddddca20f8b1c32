/*
 * Expands fields.def twice, into a table of field descriptors and a table of bare names, so that
 * code can pick a node field at run time. Both run in the same order, so an entry's offset in one
 * is its index in the other, which is how a name entry's address leads to its descriptor. The
 * generic get and set find the bits from that descriptor and make no check of the node's kind.
 */
#include "model/fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define F(name, kind, byte, bit, width, sign) {#name, kind, byte, bit, width, 1, #sign[0], 0},
#define A(name, kind, byte, count, width, sign) {#name, kind, byte, 0, width, count, #sign[0], 0},
#define C(name, kind) {#name, kind, 0, 0, 0, 1, 'U', 3},
const FieldDesc field_table[] = {
    {"xnext", 0, 0, 0, 32, 1, 'L', 1},
    {"xback", 0, 0, 0, 32, 1, 'L', 2},
#include "model/fields.def"
};
#undef F
#undef A
#undef C

const int field_count = int(sizeof field_table / sizeof field_table[0]);

#define F(name, kind, byte, bit, width, sign) #name,
#define A(name, kind, byte, count, width, sign) #name,
#define C(name, kind) #name,
const char *const field_name_table[] = {
    "xnext",
    "xback",
#include "model/fields.def"
};
#undef F
#undef A
#undef C
// Compares the counts only; the matching order rests on both tables putting xnext and xback before
// the same list.
static_assert(sizeof field_name_table / sizeof field_name_table[0] ==
              sizeof field_table / sizeof field_table[0]);

const FieldDesc *field_by_name_entry(const char *const *entry)
{
    if (entry < field_name_table || entry >= field_name_table + field_count)
        return nullptr;
    return &field_table[entry - field_name_table];
}

const char *const *field_name_entry(const char *name)
{
    const FieldDesc *f = field_by_name(name);
    return f ? &field_name_table[f - field_table] : nullptr;
}

const FieldDesc *field_by_name(const char *name)
{
    for (int i = 0; i < field_count; ++i)
        if (!std::strcmp(field_table[i].name, name))
            return &field_table[i];
    return nullptr;
}

int64_t field_get(Node n, const FieldDesc &f, int index)
{
    // Links are kept outside the record. Their descriptors say byte 0 and width 32, so without
    // these branches the first four record bytes would be read.
    if (f.link == 1)
        return node_addr(n)->xnext;
    if (f.link == 2)
        return node_addr(n)->xback;
    if (f.link == 3)
        return 0;
    // Element 3 of a 16-bit array at byte 20 is at 20 + 3 * 2 = 26. A plain field ignores index.
    int byte = f.byte + (f.count > 1 ? index * (f.width / 8) : 0);
    uint32_t v = fields_detail::get_bits(rec(n), byte, f.bit, f.width);
    if (f.sign == 'S')
        return fields_detail::sign_extend(v, f.width);
    return v;
}

void field_set(Node n, const FieldDesc &f, int64_t value, int index)
{
    if (f.link == 1) {
        node_addr(n)->xnext = uint32_t(value);
        return;
    }
    if (f.link == 2) {
        node_addr(n)->xback = uint32_t(value);
        return;
    }
    if (f.link == 3)
        return;
    int byte = f.byte + (f.count > 1 ? index * (f.width / 8) : 0);
    // Only the low bits are kept: 18 written to a 4-bit field is stored as 2.
    fields_detail::set_bits(rec(n), byte, f.bit, f.width, uint32_t(value));
}

#ifndef NDEBUG
void fields_detail::wrong_kind(Node n, const char *field)
{
    int k = raw_kind(n);
    const char *name = k >= FIRST_KIND && k <= LAST_KIND ? kind_name_table[k] : "kindless";
    std::fprintf(stderr, "field %s used on a %s node (kind %d, node %u)\n", field, name, k, unsigned(n.ix));
    std::abort();
}
#endif
