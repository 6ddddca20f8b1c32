#pragma once
// Field accessors generated from the field table (fields.def).
//
// For a field f: f(n) reads it and set_f(n, v) writes it; an array field
// takes an element index, f(n, i) and set_f(n, i, v), and f_bytes(n) gives
// the address of its first byte (part names, texts, raw MIDI bytes). Link
// fields read and write Node handles; R fields are 32-bit floats.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/node.h"

// Kind column values of fields.def that stand for more than one kind.
constexpr int ANY_KIND = 0;        // xkind and xcontext
constexpr int GE_LIST_KINDS = 1;   // the flags byte of an element list's nodes: NOTEPTR and the elements
constexpr int VIEW_NODE_KINDS = 2; // the view index of NTVIEW and PVIEW

namespace fields_detail {

constexpr bool kind_fits(int column, int node_kind)
{
    return column == ANY_KIND || column == node_kind ||
           (column == GE_LIST_KINDS && (is_ge_kind(node_kind) || node_kind == NOTEPTR)) ||
           (column == VIEW_NODE_KINDS && (node_kind == NTVIEW || node_kind == PVIEW));
}

#ifdef NDEBUG
inline void check_kind(Node, int, const char *) {}
#else
[[noreturn]] void wrong_kind(Node n, const char *field);
inline void check_kind(Node n, int column, const char *field)
{
    if (!kind_fits(column, raw_kind(n)))
        wrong_kind(n, field);
}
#endif

inline uint32_t load(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
inline void store(uint8_t *p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = uint8_t(v);
}
inline int32_t sign_extend(uint32_t v, int width)
{
    if (width >= 32)
        return int32_t(v);
    uint32_t m = 1u << (width - 1);
    v &= (1u << width) - 1;
    return int32_t((v ^ m) - m);
}
// Read or write width bits at (byte, bit) of a record.
inline uint32_t get_bits(const uint8_t *r, int byte, int bit, int width)
{
    if (width >= 8)
        return load(r + byte, width / 8);
    return (r[byte] >> bit) & ((1u << width) - 1);
}
inline void set_bits(uint8_t *r, int byte, int bit, int width, uint32_t v)
{
    if (width >= 8) {
        store(r + byte, width / 8, v);
        return;
    }
    uint8_t m = uint8_t(((1u << width) - 1) << bit);
    r[byte] = uint8_t((r[byte] & ~m) | ((v << bit) & m));
}

template <char Sign> struct value_type;
template <> struct value_type<'U'> { using type = uint32_t; };
template <> struct value_type<'S'> { using type = int32_t; };
template <> struct value_type<'L'> { using type = Node; };
template <> struct value_type<'R'> { using type = float; };

template <char Sign, int Width> inline typename value_type<Sign>::type decode(uint32_t v)
{
    if constexpr (Sign == 'S')
        return sign_extend(v, Width);
    else if constexpr (Sign == 'L')
        return Node(v);
    else if constexpr (Sign == 'R') {
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    } else
        return v;
}
template <char Sign> inline uint32_t encode(typename value_type<Sign>::type v)
{
    if constexpr (Sign == 'L')
        return v.ix;
    else if constexpr (Sign == 'R') {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    } else
        return uint32_t(v);
}

} // namespace fields_detail

#define F(name, kind, byte, bit, width, sign)                                                    \
    inline fields_detail::value_type<#sign[0]>::type name(Node n)                                \
    {                                                                                            \
        fields_detail::check_kind(n, kind, #name);                                               \
        return fields_detail::decode<#sign[0], width>(                                           \
            fields_detail::get_bits(rec(n), byte, bit, width));                                  \
    }                                                                                            \
    inline void set_##name(Node n, fields_detail::value_type<#sign[0]>::type v)                  \
    {                                                                                            \
        fields_detail::check_kind(n, kind, #name);                                               \
        fields_detail::set_bits(rec(n), byte, bit, width, fields_detail::encode<#sign[0]>(v));   \
    }
#define A(name, kind, byte, count, width, sign)                                                  \
    inline fields_detail::value_type<#sign[0]>::type name(Node n, int i)                         \
    {                                                                                            \
        fields_detail::check_kind(n, kind, #name);                                               \
        return fields_detail::decode<#sign[0], width>(                                           \
            fields_detail::get_bits(rec(n), (byte) + i * ((width) / 8), 0, width));              \
    }                                                                                            \
    inline void set_##name(Node n, int i, fields_detail::value_type<#sign[0]>::type v)           \
    {                                                                                            \
        fields_detail::check_kind(n, kind, #name);                                               \
        fields_detail::set_bits(rec(n), (byte) + i * ((width) / 8), 0, width,                    \
                                fields_detail::encode<#sign[0]>(v));                             \
    }                                                                                            \
    inline uint8_t *name##_bytes(Node n)                                                         \
    {                                                                                            \
        fields_detail::check_kind(n, kind, #name);                                               \
        return rec(n) + (byte);                                                                  \
    }                                                                                            \
    constexpr int name##_count = (count);
#define C(name, kind)
#include "model/fields.def"
#undef F
#undef A
#undef C

// The field table itself, for code that names a field at run time (field
// assignment over a selection, dumps): one entry per field, xnext and xback
// first. A field is identified by the address of its entry's name.
struct FieldDesc {
    const char *name;
    uint8_t kind;   // kind the field belongs to, or one of the sets above
    uint8_t byte;   // record byte; xnext and xback have none (link 1 or 2)
    uint8_t bit;
    uint8_t width;  // bits of one element
    uint8_t count;  // elements; 1 for a plain field
    char sign;      // 'U', 'S', 'L' or 'R'
    uint8_t link;   // 1 xnext, 2 xback, 3 check-only (no bits), 0 a record field
};
extern const FieldDesc field_table[];
extern const int field_count;
// field_name_table[i] is field_table[i].name.
extern const char *const field_name_table[];

// The descriptor whose name is the given table entry, or null.
const FieldDesc *field_by_name_entry(const char *const *entry);
// The table entry of a name, or null: the handle a command passes.
const char *const *field_name_entry(const char *name);
// The descriptor with this name (for dialogs and dumps), or null.
const FieldDesc *field_by_name(const char *name);
// Generic access by descriptor; links and floats as their raw 32 bits.
int64_t field_get(Node n, const FieldDesc &f, int index = 0);
void field_set(Node n, const FieldDesc &f, int64_t value, int index = 0);
