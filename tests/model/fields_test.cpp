/*
 * Checks the 24-byte node record from three sides: the generic descriptors in field_table, the
 * accessors generated from model/fields.def, and bytes worked out by hand. The descriptor tests
 * write probe values and compare the whole record, so a wrong offset, width or sign shows up as a
 * changed neighbour or a bad read. The accessor test then holds the generated functions to the
 * descriptors. Further tests cover the name table, overlaps within a kind and the kind check of
 * debug builds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "model/fields.h"
#include "support/pool_fixture.h"

using Fields = PoolTest;

namespace {

// Values to try for a field of the given width and sign: zero, one, the
// extremes and an alternating pattern.
std::set<int64_t> probe_values(const FieldDesc &f)
{
    // A signed width of 8 gives -128, 127 and 42 besides 0, 1 and -1. An unsigned width of 3 gives
    // 7, 7 / 3 = 2 and 7 & 5 = 5 besides 0 and 1. The set drops duplicates, so a one-bit field is
    // tried with just 0 and 1.
    int w = f.width;
    if (f.sign == 'S') {
        int64_t lo = -(int64_t(1) << (w - 1)), hi = (int64_t(1) << (w - 1)) - 1;
        return {0, 1, -1, lo, hi, hi / 3};
    }
    int64_t hi = w >= 32 ? int64_t(0xffffffff) : (int64_t(1) << w) - 1;
    return {0, 1, hi, hi / 3, hi & 0x5555555555};
}

// These overloads bring any accessor result to 32 raw bits, so one comparison serves all field
// types. A float is copied bit by bit, because a cast would convert its value, and narrower
// integers promote to the int32_t overload.
uint32_t to_raw(Node v) { return v.ix; }
uint32_t to_raw(float v)
{
    uint32_t r;
    std::memcpy(&r, &v, 4);
    return r;
}
uint32_t to_raw(int32_t v) { return uint32_t(v); }
uint32_t to_raw(uint32_t v) { return v; }

// A node kind the accessors of a field's kind column accept.
uint8_t kind_of_column(int column)
{
    // Some columns stand for a group of kinds and are no kind themselves, so one member of the
    // group is picked. The accessors abort in debug builds if the record's kind does not fit.
    switch (column) {
    case ANY_KIND: return NOTE;
    case GE_LIST_KINDS: return GE_CHAR;
    case VIEW_NODE_KINDS: return NTVIEW;
    default: return uint8_t(column);
    }
}

} // namespace

// Setting any field leaves every byte outside it untouched and reads back
// what was written, through the generic descriptor access.
TEST_F(Fields, EveryFieldRoundTripsAndTouchesOnlyItsOwnBits)
{
    Node n = newOrlan(NOTE, 0);
    for (int i = 0; i < field_count; ++i) {
        const FieldDesc &f = field_table[i];
        // Descriptors with a nonzero link are not plain bit fields; the check-only names, for
        // example, have link 3 and store nothing.
        if (f.link)
            continue;
        for (int e = 0; e < f.count; ++e)
            for (int64_t v : probe_values(f)) {
                // 0xA5 mixes ones and zeros in each half-byte, so a stray write of either value is
                // likely to show. It also overwrites the kind in byte 0, which the descriptor
                // access must not depend on.
                std::memset(rec(n), 0xA5, 24);
                uint8_t before[24];
                std::memcpy(before, rec(n), 24);
                field_set(n, f, v, e);
                int64_t expect = f.sign == 'S' ? v : int64_t(uint64_t(v) & 0xffffffffu);
                ASSERT_EQ(field_get(n, f, e), expect) << f.name << "[" << e << "] = " << v;
                // Array elements lie side by side: element 2 of a 16-bit array starts 2 * 16 / 8 =
                // 4 bytes after the field's first byte.
                int first = f.byte + (f.count > 1 ? e * f.width / 8 : 0);
                int bytes = f.width >= 8 ? f.width / 8 : 1;
                for (int b = 0; b < 24; ++b) {
                    if (b >= first && b < first + bytes) {
                        if (f.width < 8) {
                            // In a byte shared with other fields, the bits outside the mask must
                            // survive. Width 3 at bit 2 gives ((1 << 3) - 1) << 2 = 0x1C, so the
                            // remaining bits 0xE3 are compared.
                            uint8_t mask = uint8_t(((1u << f.width) - 1) << f.bit);
                            ASSERT_EQ(rec(n)[b] & ~mask, before[b] & ~mask) << f.name;
                        }
                        continue;
                    }
                    ASSERT_EQ(rec(n)[b], before[b]) << f.name << " touched byte " << b;
                }
            }
    }
}

// The generated accessors and the table agree, field by field.
TEST_F(Fields, GeneratedAccessorsMatchTheTable)
{
    Node n = newOrlan(NOTE, 0);
    int checked = 0;
// F is expanded for each plain field in fields.def. It writes through the descriptor and reads
// through the accessor, then goes the other way round, so the two must agree on place, width and
// sign. The kind goes into byte 0 after the record is cleared, since clearing would wipe it and
// the accessor's debug check would fail.
#define F(name, knd, byt, bt, wd, sg)                                                  \
    {                                                                                          \
        const FieldDesc *d = field_by_name(#name);                                             \
        ASSERT_NE(d, nullptr);                                                                 \
        std::memset(rec(n), 0, 24);                                                            \
        rec(n)[0] = kind_of_column(knd);                                                       \
        for (int64_t v : probe_values(*d)) {                                                   \
            field_set(n, *d, v);                                                               \
            using T = decltype(name(n));                                                       \
            T got = name(n);                                                                   \
            uint32_t raw = to_raw(got);                                                        \
            ASSERT_EQ(raw, uint32_t(field_get(n, *d))) << #name;                               \
            set_##name(n, got);                                                                \
            ASSERT_EQ(field_get(n, *d), int64_t(d->sign == 'S' ? int64_t(int32_t(raw)) : raw)) \
                << #name;                                                                      \
        }                                                                                      \
        ++checked;                                                                             \
    }
// Array fields are probed at their last element, cnt - 1, where a wrong element width or count
// puts the value in the wrong place. The _bytes accessor must point into the record itself at the
// field's first byte.
#define A(name, knd, byt, cnt, wd, sg)                                                \
    {                                                                                          \
        const FieldDesc *d = field_by_name(#name);                                             \
        ASSERT_NE(d, nullptr);                                                                 \
        ASSERT_EQ(name##_count, d->count);                                                     \
        std::memset(rec(n), 0, 24);                                                            \
        rec(n)[0] = kind_of_column(knd);                                                       \
        set_##name(n, cnt - 1, 1);                                                           \
        ASSERT_EQ(field_get(n, *d, cnt - 1), 1) << #name;                                    \
        ASSERT_EQ(name##_bytes(n), rec(n) + byt);                                             \
        ++checked;                                                                             \
    }
// Check-only names have no accessor to try, so they are just counted. The variable can be declared
// below because the macro expands only at the include.
#define C(name, knd) ++check_only;
    int check_only = 0;
#include "model/fields.def"
#undef F
#undef A
#undef C
    // Two table entries come from none of the three macros. A field added to only one of the table
    // and fields.def breaks this sum.
    EXPECT_EQ(checked + check_only + 2, field_count);
}

// Hand-placed bytes: each field lands where a document expects it.
TEST_F(Fields, FieldsLandOnTheirRecordBytes)
{
    Node n = newOrlan(NOTE, 0);
    // The value sits above two lower bits: 4 << 2 = 0x10. In the same way, two dots give 2 << 6 =
    // 0x80 and voice 63 gives 63 << 2 = 0xFC.
    set_xlgval(n, 4);
    EXPECT_EQ(rec(n)[3], 0x10);
    set_xdots(n, 2);
    EXPECT_EQ(rec(n)[5], 0x80);
    set_xvoice(n, 63);
    EXPECT_EQ(rec(n)[13], 0xFC);
    // Fields of several bytes are stored low byte first, whatever the host's order, because
    // documents hold these bytes.
    set_xpitch(n, 0x3C10);
    EXPECT_EQ(rec(n)[14], 0x10);
    EXPECT_EQ(rec(n)[15], 0x3C);
    // -2 is FE FF FF FF over bytes 16 to 19, so the sign must fill the field up to its last byte.
    set_xlength(n, -2);
    EXPECT_EQ(rec(n)[16], 0xFE);
    EXPECT_EQ(rec(n)[19], 0xFF);
    set_xmod7(n, -7);
    EXPECT_EQ(xmod7(n), -7);
    // -7 in eight bits is 256 - 7 = 249, or 0xF9.
    EXPECT_EQ(rec(n)[2], 0xF9);

    Node k = newOrlan(KEYSIG, 0);
    set_xkeynot(k, 0, 9);
    EXPECT_EQ(rec(k)[3], 9);
    set_xkeyorigin(k, -1);
    EXPECT_EQ(rec(k)[22], 0xFF);
    EXPECT_EQ(rec(k)[23], 0xFF);

    Node u = newOrlan(UNDO, 0);
    // A node reference takes four bytes from byte 2 on, an offset that is not a multiple of four.
    set_xundo_prev(u, Node(0x01020304));
    EXPECT_EQ(rec(u)[2], 0x04);
    EXPECT_EQ(rec(u)[5], 0x01);
    EXPECT_EQ(xundo_prev(u), Node(0x01020304));

    Node v = newOrlan(VINFO, 0);
    // The name fills all 16 bytes and has no terminating zero, so it is read back with an explicit
    // length. Setting the MIDI channel must not spill into it.
    std::memcpy(xpname_bytes(v), "ABCDEFGHIJKLMNOP", 16);
    set_xmidichan(v, 9);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(xpname_bytes(v)), 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(xmidichan(v), 9u);

    Node s = newOrlan(SPRING, 0);
    set_xspringk(s, 1.5f);
    EXPECT_FLOAT_EQ(xspringk(s), 1.5f);

    Node g = newOrlan(GE_LINE, 0);
    set_ganno(g, 3);
    set_gremove(g, 1);
    // Both fields share byte 1, and the second setter must keep the bits of the first.
    EXPECT_EQ(rec(g)[1], 0x1C);
}

TEST_F(Fields, TheNameTableStartsWithTheLinksAndEndsWithTheOwnerField)
{
    EXPECT_STREQ(field_name_table[0], "xnext");
    EXPECT_STREQ(field_name_table[1], "xback");
    EXPECT_STREQ(field_name_table[2], "xkind");
    EXPECT_STREQ(field_name_table[3], "xcontext");
    EXPECT_STREQ(field_name_table[field_count - 1], "xnoteptr");
    std::set<std::string> names;
    for (int i = 0; i < field_count; ++i)
        EXPECT_TRUE(names.insert(field_name_table[i]).second) << "twice: " << field_name_table[i];
    // The lookup goes by the address of a slot in the name table, not by its text, so the pointer
    // has to come from the table, as field_name_entry returns it.
    const FieldDesc *d = field_by_name_entry(&field_name_table[5]);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, field_name_table[5]);
    EXPECT_EQ(field_by_name_entry(nullptr), nullptr);
    // The check-only names have entries but no bits: reading one gives 0 and
    // writing one changes nothing.
    Node n = newOrlan(NOTE, 0);
    std::memset(rec(n), 0xA5, 24);
    for (const char *name : {"slash", "defbeam"}) {
        const char *const *e = field_name_entry(name);
        ASSERT_NE(e, nullptr) << name;
        const FieldDesc *c = field_by_name_entry(e);
        EXPECT_EQ(c->link, 3) << name;
        EXPECT_EQ(field_get(n, *c), 0) << name;
        field_set(n, *c, 1);
    }
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(rec(n)[b], 0xA5);
}

// Fields of one kind never share bits, except where one kind deliberately
// overlays two meanings (a PLAY event's raw MIDI bytes).
TEST_F(Fields, FieldsOfOneKindDoNotOverlap)
{
    for (int k = FIRST_KIND; k <= LAST_KIND; ++k) {
        if (k == PLAY)
            continue;
        uint8_t used[24][8] = {};
        for (int i = 0; i < field_count; ++i) {
            const FieldDesc &f = field_table[i];
            // Only fields whose kind column is exactly k are compared; those listed under a group
            // of kinds or under any kind are left out here.
            if (f.kind != k || f.link)
                continue;
            int bits = f.width * f.count;
            // Positions are counted in bits from the start of the record: byte 3, bit 2 is 26.
            // This assumes that array elements follow each other without gaps.
            int start = f.byte * 8 + f.bit;
            for (int b = start; b < start + bits; ++b) {
                // This must be an ASSERT ahead of the array access: it ends the test before an
                // index past 23 can reach used[].
                ASSERT_LT(b / 8, 24) << f.name << " runs past the record";
                EXPECT_FALSE(used[b / 8][b % 8]) << f.name << " overlaps another field of "
                                                 << kind_name_table[k];
                used[b / 8][b % 8] = 1;
            }
        }
    }
}

// Debug builds stop at a field used through a node of another kind: a NOTE
// field read or written on an NTDATA would otherwise pass off layout bits as
// the note's. Element flags fit every node of an element list.
#ifndef NDEBUG // the check is compiled only into debug builds
TEST_F(Fields, AFieldOfAnotherKindAbortsInDebugBuilds)
{
    // In this style the death test's child process runs the test again from the start, so it
    // builds its own pool and nodes before it reaches the statement that aborts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node nt = newOrlan(NTDATA, 0);
    EXPECT_DEATH(xmod7(nt), "field xmod7 used on a NTDATA node");
    EXPECT_DEATH(set_xvoice(nt, 3), "field xvoice used on a NTDATA node");
    EXPECT_DEATH(xpname_bytes(nt), "field xpname used on a NTDATA node");
    for (int k : {NOTEPTR, GE_CHAR, GE_STRING, GE_LINE, GE_CURVE}) {
        Node g = newOrlan(k, 0);
        set_gremove(g, 1);
        EXPECT_EQ(gremove(g), 1u) << kind_name_table[k];
    }
    EXPECT_DEATH(gremove(newOrlan(NOTE, 0)), "field gremove used on a NOTE node");
}
#endif
