/*
 * Tests the lowest layer: chunk headers and pads, byte order, four-character codes, and the chunk
 * stack and code table. A chunk is created with a placeholder size, filled, and finalized, which
 * corrects the size and moves past the pad; reading mirrors this with descend and ascend. RiffFile
 * keeps its bytes in memory, so tests can plant damaged headers, move the position directly and
 * count seeks.
 */
#include "niff_test_support.h"

#include <cstdio>
#include "support/internal_reports.h"

namespace {

// The callbacks work on mem, so setting mem.pos from a test moves the library's position too.
struct RiffFile {
    NiffMemFile mem;
    RIFFIOFile rf{};
    RiffFile() { RIFFIOFileInit(&rf, &mem, niff_mem_read, niff_mem_write, niff_mem_seek, niff_mem_tell); }
};

// The array reference of five accepts a literal of four characters and its terminator, and rejects
// other lengths at compile time.
RIFFIOChunk chunk_of(const char (&id)[5], RIFFIOSize placeholder = 0, RIFFIOFOURCC type = 0)
{
    return RIFFIOChunk{RIFFIOFOURCCOf(id), type, placeholder, 0, 0};
}

TEST(RiffChunks, OddDataGetsAZeroPadByteAndTheNextChunkStartsEven)
{
    RiffFile f;
    RIFFIOChunk a = chunk_of("abcd");
    ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &a));
    ASSERT_EQ(RIFFIOWrite(&f.rf, "12345", 5), 5);
    ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &a));
    RIFFIOChunk b = chunk_of("efgh");
    ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &b));
    ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &b));

    ASSERT_EQ(f.mem.bytes.size(), 8u + 5 + 1 + 8);
    EXPECT_EQ(a.sizeData, 5u);
    EXPECT_EQ(f.mem.bytes[13], 0);
    // The first chunk takes 8 + 5 + 1 = 14 bytes, so the second header begins at 14.
    EXPECT_EQ(b.offsetData - 8, 14);
    EXPECT_EQ(RIFFIOChunksOpen(), 0);

    // Read back: descend and ascend land on the same boundaries.
    f.mem.pos = 0;
    RIFFIOChunk r{};
    ASSERT_TRUE(RIFFIOChunkDescend(&f.rf, &r));
    EXPECT_EQ(r.fccId, RIFFIOFOURCCOf("abcd"));
    ASSERT_TRUE(RIFFIOChunkAscend(&f.rf, &r));
    EXPECT_EQ(f.mem.pos, 14u);
    EXPECT_TRUE(RIFFIOChunkEnd(&f.rf, &r));
}

TEST(RiffChunks, SizesFollowTheFormByteOrderAndCodesNever)
{
    struct Case {
        const char *form;
        // 258 is 0x0102, whose two low bytes differ, so a swapped order cannot pass unnoticed.
        std::vector<uint8_t> size;
    } cases[] = {{"RIFX", {0, 0, 1, 2}}, {"RIFF", {2, 1, 0, 0}}};
    for (const Case &c : cases) {
        RiffFile f;
        RIFFIOChunk form{RIFFIOMAKEFOURCC(c.form[0], c.form[1], c.form[2], c.form[3]), RIFFIOFOURCCOf("test"), 0, 0, 0};
        ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &form));
        // The placeholder already equals the final size.
        RIFFIOChunk data = chunk_of("dat1", 258);
        ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &data));
        std::vector<uint8_t> payload(258, 7);
        RIFFIOWrite(&f.rf, payload.data(), 258);
        ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &data));
        ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &form));
        const std::vector<uint8_t> &b = f.mem.bytes;
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "testdat1") << c.form;
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 20), c.size) << c.form;

        uint16_t v16;
        uint32_t v32;
        f.mem.pos = 16;
        ASSERT_TRUE(RIFFIORead32(&f.rf, &v32));
        EXPECT_EQ(v32, 258u);
        f.mem.pos = 18;
        ASSERT_TRUE(RIFFIORead16(&f.rf, &v16));
        // The last two of the four size bytes: 01 02 in RIFX, and in RIFF the zero upper half,
        // since the low bytes come first.
        EXPECT_EQ(v16, c.form[3] == 'X' ? 0x0102 : 0x0000);
    }
}

TEST(RiffChunks, EmptyListHasSizeFourAndAMatchingPlaceholderIsNotPatched)
{
    RiffFile f;
    RIFFIOChunk list = chunk_of("LIST", 4, RIFFIOFOURCCOf("staf"));
    ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &list));
    // Taken after creation so that the difference covers finalizing alone.
    long seeks = f.mem.seeks;
    ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &list));
    EXPECT_EQ(list.sizeData, 4u);
    EXPECT_EQ(f.mem.seeks - seeks, 1) << "only the ascend past the chunk";
    EXPECT_EQ(read_be32(f.mem.bytes, 4), 4u);

    RIFFIOChunk other = chunk_of("LIST", 99, RIFFIOFOURCCOf("staf"));
    ASSERT_TRUE(RIFFIOChunkCreate(&f.rf, &other));
    seeks = f.mem.seeks;
    ASSERT_TRUE(RIFFIOChunkFinalize(&f.rf, &other));
    EXPECT_EQ(f.mem.seeks - seeks, 2) << "back to the size, then past the chunk";
    // The first list takes 12 bytes, so the second one's size field is at 16.
    EXPECT_EQ(read_be32(f.mem.bytes, 16), 4u);
}

TEST(RiffChunks, DescendRejectsShortListsAndAscendRejectsWrappingSizes)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    RiffFile f;
    // A list must hold at least its four-byte type, and this one claims three.
    f.mem.bytes = {'L', 'I', 'S', 'T', 0, 0, 0, 3, 'a', 'b', 'c', 0};
    RIFFIOChunk c{};
    EXPECT_FALSE(RIFFIOChunkDescend(&f.rf, &c));
    EXPECT_TRUE(errors.saw("Error in RIFFIOChunkDescend:\rFound list data size less than four bytes"));

    // A size that would wrap a 32-bit position back onto the header.
    f.mem.bytes = {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xF8};
    f.mem.pos = 0;
    ASSERT_TRUE(RIFFIOChunkDescend(&f.rf, &c));
    EXPECT_FALSE(RIFFIOChunkAscend(&f.rf, &c));
    EXPECT_TRUE(errors.saw("Failed to seek past chunk"));
}

// Letters and digits may be followed by blanks, but a blank before another character, a zero byte
// or a punctuation mark makes the code invalid. Four blanks are accepted.
TEST(RiffCodes, Validity)
{
    struct Case {
        RIFFIOFOURCC code;
        bool valid;
    } cases[] = {
        {RIFFIOFOURCCOf("clt "), true},  {RIFFIOFOURCCOf("LIST"), true},  {RIFFIOFOURCCOf("    "), true},
        {RIFFIOFOURCCOf("a1  "), true},  {RIFFIOFOURCCOf("a b "), false}, {RIFFIOFOURCCOf(" abc"), false},
        {RIFFIOMAKEFOURCC('a', 0, 'b', 'c'), false}, {RIFFIOFOURCCOf("ab*c"), false},
    };
    for (const Case &c : cases) {
        char text[5];
        RIFFIOFOURCCToString(c.code, text);
        EXPECT_EQ(RIFFIOFOURCCIsValid(c.code), c.valid) << "<" << text << ">";
    }
}

TEST(RiffContainers, StackGrowsByTenAndKeepsItsEntries)
{
    RIFFIOPChunkStack stack = RIFFIOChunkStackNew();
    ASSERT_EQ(stack->capacity, 10);
    // The eleventh push exceeds the capacity of 10 and forces the growth.
    for (uint32_t i = 0; i < 11; ++i) {
        RIFFIOChunk c{i, 0, i, 0, 0};
        ASSERT_TRUE(RIFFIOChunkStackPush(stack, &c));
    }
    EXPECT_EQ(stack->capacity, 20);
    // Popping back to 0 shows that the entries from before the growth kept their values and order.
    for (int i = 10; i >= 0; --i) {
        EXPECT_EQ(RIFFIOChunkStackTop(stack)->sizeData, uint32_t(i));
        RIFFIOChunkStackPop(stack);
    }
    EXPECT_TRUE(RIFFIOChunkStackIsEmpty(stack));
    RIFFIOChunkStackDelete(stack);
}

TEST(RiffContainers, TableKeepsOneEntryPerCodeWithTheLastValue)
{
    RIFFIOPTable table = RIFFIOFCCTableNew();
    RIFFIOFOURCC note = RIFFIOFOURCCOf("note");
    RIFFIOFOURCC colliding = note + RIFFIO_FCC_TABLE_BUCKETS; // same bucket
    ASSERT_TRUE(RIFFIOFCCTableMakeEntry(table, {note, 1, nullptr}));
    ASSERT_TRUE(RIFFIOFCCTableMakeEntry(table, {colliding, 3, nullptr}));
    // Replaces the value of the first entry: the count stays 2 and the entry keeps its place ahead
    // of the colliding one.
    ASSERT_TRUE(RIFFIOFCCTableMakeEntry(table, {note, 2, nullptr}));
    EXPECT_EQ(RIFFIOFCCTableCount(table), 2);
    RIFFIOFCCTableEntry e{note, 0, nullptr};
    ASSERT_TRUE(RIFFIOFCCTableLookup(table, &e));
    EXPECT_EQ(e.value, 2);
    RIFFIOFCCTableEntry *all = RIFFIOFCCTableCreateArray(table);
    EXPECT_EQ(all[0].fccKey, note) << "chains keep insertion order";
    EXPECT_EQ(all[1].fccKey, colliding);
    // The array belongs to the caller and is released separately from the table.
    std::free(all);
    RIFFIOFCCTableEntry missing{RIFFIOFOURCCOf("none"), 77, nullptr};
    EXPECT_FALSE(RIFFIOFCCTableLookup(table, &missing));
    // A failed lookup leaves the caller's value as it was.
    EXPECT_EQ(missing.value, 77);

    char *dump = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&dump, &length);
    RIFFIOFCCTableDump(out, table);
    // The buffer and length of a memory stream are valid after a flush or close, so the stream is
    // closed before the text is built. The buffer is then the caller's to free.
    std::fclose(out);
    std::string text(dump, length);
    std::free(dump);
    EXPECT_NE(text.find("bucket[250]:\n"), std::string::npos);
    EXPECT_NE(text.find("\tnote\n"), std::string::npos);
    RIFFIOFCCTableDelete(table);
}

} // namespace
