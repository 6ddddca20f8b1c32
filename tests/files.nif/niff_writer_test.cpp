/*
 * Checks the bytes that the writing calls produce when they share the current storage set up by
 * MemWriter. Starting a chunk leaves it pending, tags are added to it, and it is closed by the
 * next chunk, the string table or the end of its list. Sizes are patched on closing, so the tests
 * read the headers back at fixed offsets after the calls are done.
 */
#include "niff_test_support.h"

namespace {

TEST(NiffWriter, FormListTieChunkAndFlagTagByteForByte)
{
    MemWriter w;
    ASSERT_TRUE(NIFFIOStoreFormNiff());
    ASSERT_TRUE(NIFFIOStartStaff());
    ASSERT_TRUE(NIFFIOchunkTie());
    ASSERT_TRUE(NIFFIOtagInvisible());
    ASSERT_TRUE(NIFFIOEndStaff());
    ASSERT_TRUE(NIFFIOEndFormNiff());

    std::vector<uint8_t> expected;
    append(expected, "RIFX");
    // The form type takes 4 bytes, the list header 8 and the list data 14, which makes 26.
    append(expected, be32(4 + 8 + 14));
    append(expected, "NIFFLIST");
    // The list type takes 4 bytes, the tie header 8 and the flag tag 2: its id and a zero size.
    append(expected, be32(4 + 8 + 2));
    append(expected, "staftie ");
    append(expected, be32(2));
    append(expected, {nifftagInvisible, 0});
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_FALSE(NIFFIOStorageIsListPending());
    EXPECT_EQ(RIFFIOChunksOpen(), 0);
    EXPECT_EQ(NIFFIOTagsOpen(), 0);
}

TEST(NiffWriter, PendingItemsCloseWhenTheNextOneStarts)
{
    MemWriter w;
    ASSERT_TRUE(NIFFIOStoreFormNiff());
    ASSERT_TRUE(NIFFIOStartStaff());
    ASSERT_TRUE(NIFFIOchunkClef(clefshapeGclef, -2, clefoctNoNumber)); // 3 bytes: odd
    ASSERT_TRUE(NIFFIOchunkKeySignature(2));                           // closes the clef
    ASSERT_TRUE(NIFFIOtagTupletDesc({3, 2}, {1, 1}, tupletgrpNumOnly)); // 9 bytes: odd
    ASSERT_TRUE(NIFFIOEndStaff()); // tag, chunk and list in that order
    // The staff is already closed, so this ends the form.
    ASSERT_TRUE(NIFFIOStorageListEnd());
    ASSERT_TRUE(NIFFIOchunkTie()); // a chunk with no list open
    ASSERT_TRUE(NIFFIOStorageListEnd()) << "no list: finalizes the chunk and succeeds";
    EXPECT_FALSE(NIFFIOStorageIsChunkPending());

    const std::vector<uint8_t> &b = w.bytes();
    // clef: header at 24, 3 data bytes, pad
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 28), "clef");
    EXPECT_EQ(read_be32(b, 28), 3u);
    EXPECT_EQ(b[35], 0);
    // key signature: 1 byte fixed part + TupletDesc tag of 12 bytes
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "keys");
    EXPECT_EQ(read_be32(b, 40), 13u);
    // The tag id is at 45 and its size at 46. The nine data bytes fill 47 to 55, which puts the
    // tag's pad at 56 and the chunk's at 57.
    EXPECT_EQ(b[45], nifftagTupletDesc);
    EXPECT_EQ(b[46], 9);
    EXPECT_EQ(b[56], 0) << "tag pad byte";
    EXPECT_EQ(b[57], 0) << "chunk pad byte";
    // the list counts both pads: type + 8 + 3 + 1 + 8 + 13 + 1
    EXPECT_EQ(read_be32(b, 16), 4u + 12 + 22);
    // The form ends at byte 58, and the late tie chunk adds a bare 8-byte header.
    EXPECT_EQ(b.size(), 58u + 8);
}

TEST(NiffWriter, TheStringTableClosesThePendingChunkFirst)
{
    MemWriter w;
    ASSERT_TRUE(NIFFIOStoreFormNiff());
    ASSERT_TRUE(NIFFIOchunkNiffInfo("6b", progtypeEngraving, unitsPoints, 20, 16384));
    NIFFIOSTBL strings[] = {{"Flute", -1}};
    ASSERT_TRUE(NIFFIOchunkStringTable(strings, 1));
    ASSERT_TRUE(NIFFIOEndFormNiff());
    const std::vector<uint8_t> &b = w.bytes();
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "nnfo");
    // Data starts at 20 and is 14 long, so the table's header follows at 34.
    EXPECT_EQ(read_be32(b, 16), 14u) << "the information chunk ends before the table";
    EXPECT_EQ(std::string(b.begin() + 34, b.begin() + 38), "stbl");
    EXPECT_EQ(read_be32(b, 38), 6u);
}

} // namespace
