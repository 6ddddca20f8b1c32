// Layout records: the stored byte layout of the derived nodes, the
// extents sentinels, print-chain heads and which voices take part.
#include "model/layout_records.h"

#include <cstring>

#include "documents/byte_order.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

// Where a field lands in the stored (big-endian, top-bit-first) record.
struct Stored {
    // For an array field, the byte is that of element 0.
    const char *field;
    int byte;
    // Counted from 7, the highest bit of the byte, down to 0; not used for fields of 8 bits or
    // more.
    int top_bit; // bit fields: the most significant stored bit
    int width;
};

// Three groups, one for each kind of node, which is why the byte offsets start again at 2. As an
// example, xstmdir with top bit 2 and width 2 fills bits 2 and 1 of byte 2.
const Stored derived_layouts[] = {
    {"xforced", 2, 7, 1},      {"xendbeam", 2, 6, 1},     {"xtmpbeam", 2, 5, 1},
    {"xcluster", 2, 4, 1},     {"xendscd", 2, 3, 1},      {"xstmdir", 2, 2, 2},
    {"xtmpdir", 2, 0, 1},      {"xtabtyp", 3, 7, 3},      {"xtabstr", 3, 4, 4},
    {"xtieup", 3, 0, 1},       {"xpback", 4, 0, 32},      {"xpnext", 8, 0, 32},
    {"xhdx", 12, 0, 16},       {"xhdy", 14, 0, 16},       {"xaccx", 16, 0, 8},
    {"xrestchar", 17, 7, 2},   {"xscrrestchar", 17, 5, 2}, {"xtup_info", 17, 2, 1},
    {"xother_staff", 17, 1, 1}, {"xstemxoff", 18, 0, 8},  {"xstsize", 19, 0, 8},
    {"xscrhdx", 20, 0, 16},    {"xscrhdy", 22, 0, 16},

    {"xuphiy", 2, 0, 16},      {"xuploy", 4, 0, 16},      {"xdownhiy", 6, 0, 16},
    {"xdownloy", 8, 0, 16},    {"xorigin", 10, 0, 16},    {"xprehiy", 12, 0, 16},
    {"xpreloy", 14, 0, 16},    {"xprex", 16, 0, 16},      {"xoppos", 18, 7, 1},
    {"xtup_start", 18, 6, 1},  {"xtup_end", 18, 5, 1},    {"xtup_mark", 18, 4, 2},
    {"xupbstem", 18, 2, 1},    {"xdnbstem", 18, 1, 1},    {"xnewmeas", 18, 0, 1},
    {"xcdclef", 19, 0, 8},     {"xrcmeas", 20, 0, 16},    {"xupleft", 22, 7, 3},
    {"xupright", 22, 4, 3},    {"xslurstart", 22, 1, 2},  {"xdnleft", 23, 7, 3},
    {"xdnright", 23, 4, 3},    {"xslurend", 23, 1, 2},

    {"xswholec", 2, 0, 32},    {"xmwholec", 6, 0, 32},    {"xabovebeam", 10, 0, 8},
    {"xbelowbeam", 12, 0, 8},  {"xmindist", 14, 0, 16},   {"xidealx", 16, 0, 16},
    {"xidealx_high", 18, 0, 8},
    {"xreloc_spring", 20, 0, 16}, {"xreloc_zone", 19, 0, 8}, {"xchordNum", 22, 0, 16},
};

class LayoutRecordsTest : public PoolTest {};

// Each field alone, set to a value whose bytes differ, must land exactly on
// its stored bits (words big-endian), touch nothing else, and come back
// unchanged from the stored form.
TEST_F(LayoutRecordsTest, DerivedNodeFieldsRoundTripThroughStoredLayout)
{
    for (const Stored &s : derived_layouts) {
        SCOPED_TRACE(s.field);
        const FieldDesc *f = field_by_name(s.field);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->width, s.width);
        Node n = newOrlan(f->kind, 0);
        // Wide fields take the low bytes of the pattern: 0xE4 for 8 bits, 0xC3E4 for 16. Narrow
        // fields get all their bits set, so 3 bits give 7.
        uint32_t value = s.width >= 8 ? uint32_t(0x81A2C3E4ull & ((1ull << s.width) - 1))
                                      : (1u << s.width) - 1;
        // Array fields are tested on element 1, which also checks the distance between elements.
        field_set(n, *f, int64_t(value), f->count > 1 ? 1 : 0);
        // The pattern has its top bit set, so a signed field reads back negative: 0xC3E4 in 16
        // bits is -15388. The mask compares the bits alone.
        EXPECT_EQ(uint32_t(field_get(n, *f, f->count > 1 ? 1 : 0)) & ((1ull << s.width) - 1), value);

        uint8_t stored[24];
        // Reordering works in place, so it is done on a copy and the node keeps its memory form
        // for the comparison at the end.
        std::memcpy(stored, rec(n), 24);
        reorder_node_record(stored, MEMORY_TO_FILE);
        // Apart from the kind in byte 0 and the field under test, a new node must be all zero.
        uint8_t expect[24] = {};
        expect[0] = uint8_t(f->kind);
        int first = s.byte + (f->count > 1 ? 1 : 0);
        if (s.width >= 8) {
            // Most significant byte first: 0xC3E4 is stored as C3, then E4.
            for (int i = 0; i < s.width / 8; ++i)
                expect[first + i] = uint8_t(value >> (s.width - 8 * (i + 1)));
        } else {
            // Moves the value up until its highest bit is at top_bit: for xstmdir, 3 << (2 + 1 -
            // 2) = 6.
            expect[first] = uint8_t(value << (s.top_bit + 1 - s.width));
        }
        EXPECT_EQ(std::memcmp(stored, expect, 24), 0);

        reorder_node_record(stored, FILE_TO_MEMORY);
        EXPECT_EQ(std::memcmp(stored, rec(n), 24), 0);
        destroyOrlan(n);
    }
}

// The round trip above masks the sign away, so signed and unsigned reading are checked here.
TEST_F(LayoutRecordsTest, StemOffsetHoldsNegativeValues)
{
    Node nt = newOrlan(NTDATA, 0);
    set_xstemxoff(nt, -37);
    EXPECT_EQ(xstemxoff(nt), -37);
    set_xstsize(nt, 255);
    EXPECT_EQ(xstsize(nt), 255u);
}

TEST_F(LayoutRecordsTest, FreshChordExtentsAreUnset)
{
    Node cd = newOrlan(CDDATA, 0);
    // A value other than 0, so that the reset of xprex can be seen.
    set_xprex(cd, 99);
    reset_chord_extents(cd);
    // The highs start far below and the lows far above real positions, so the first value merged
    // by maximum or minimum replaces them.
    EXPECT_EQ(xuphiy(cd), -30000);
    EXPECT_EQ(xdownhiy(cd), -30000);
    EXPECT_EQ(xprehiy(cd), -30000);
    EXPECT_EQ(xuploy(cd), 30000);
    EXPECT_EQ(xdownloy(cd), 30000);
    EXPECT_EQ(xpreloy(cd), 30000);
    EXPECT_EQ(xprex(cd), 0);
}

TEST_F(LayoutRecordsTest, PrintChainHeadsAreChordEndsAndAreFreedOnClose)
{
    int32_t free_before = freeCount;
    staff_data[3].ppnt[2] = new_print_chain_head();
    staff_data[63].ppnt[7] = new_print_chain_head();
    Node head = staff_data[3].ppnt[2];
    Node nt = next(head);
    EXPECT_EQ(kind(head), NOTE);
    EXPECT_EQ(xendvcd(head), 1u);
    EXPECT_EQ(xvoice(head), 54u);
    EXPECT_EQ(kind(nt), NTDATA);
    EXPECT_EQ(xendscd(nt), 1u);
    EXPECT_EQ(xendbeam(nt), 1u);
    EXPECT_FALSE(xpback(nt));
    EXPECT_FALSE(xpnext(nt));
    // Two heads, each a NOTE with its NTDATA, take four nodes from the pool.
    EXPECT_EQ(freeCount, free_before - 4);
    free_print_chain_heads();
    EXPECT_EQ(freeCount, free_before);
    EXPECT_FALSE(staff_data[3].ppnt[2]);
    EXPECT_FALSE(staff_data[63].ppnt[7]);
}

TEST_F(LayoutRecordsTest, VoiceTakesPartWhenPrintedAndNotPastTheEnd)
{
    PieceBuilder piece;
    Node end = piece.voice().note(3).end();
    // The PRINT directly follows the voice's first node, so next() of that node reaches it.
    removevc(next(piece.voice().note(3).vinfo())); // voice 1 loses its PRINT
    set_xcontext(next(piece.voice().vinfo()), 3);  // voice 2 printed in context 3 only

    EXPECT_FALSE(voice_inactive(0));
    EXPECT_TRUE(voice_inactive(1));
    EXPECT_TRUE(voice_inactive(2));
    current_context = 3;
    EXPECT_FALSE(voice_inactive(2));
    current_context = 1;
    page_start[0] = end; // the page starts where the piece ends
    EXPECT_TRUE(voice_inactive(0));
    // Voice numbers without a voice count as inactive, so callers may ask about them.
    EXPECT_TRUE(voice_inactive(5)); // no such voice
    EXPECT_TRUE(voice_inactive(64));
}

} // namespace
