/*
 * Exercises the layer between raw chunks and the typed writer and parser: the chunk length table,
 * tags, string offsets, record reads and writes, and the file callbacks. The table drives much of
 * it, as its entries say where the tags of a chunk begin and how wide string offsets are. Most
 * tests use NiffFile, place bytes or a position in its memory directly, and then make a single
 * library call whose result and end position are checked.
 */
#include "niff_test_support.h"

#include <cstdio>
#include "support/internal_reports.h"

namespace {

// A NIFF file in memory with the given chunk length table (or none).
struct NiffFile {
    // Declared before nf because members are initialized in this order and nf is opened on the
    // address of mem.
    NiffMemFile mem;
    NIFFIOFile *nf;
    explicit NiffFile(std::vector<niffChklentabEntry> clt = {}, bool withTable = true) : nf(niff_open_memory(&mem))
    {
        // No form header is read here, so the byte order is set by hand; RIFX means the high byte
        // comes first.
        nf->rf.formType = RIFFIO_FORM_RIFX;
        // Without a table the file is left as opened, for tests that read one from their own
        // bytes.
        if (withTable) {
            nf->pclt = NIFFIOCLTNew();
            for (const niffChklentabEntry &e : clt)
                NIFFIOCLTMakeEntry(nf->pclt, e);
        }
    }
    ~NiffFile() { NIFFIOFileDelete(nf); }
};

TEST(NiffChunkLengthTable, DefaultTableIsWrittenSortedAndReadsBack)
{
    MemWriter w;
    ASSERT_TRUE(NIFFIOStoreFormNiff());
    ASSERT_TRUE(NIFFIOStartSetupSection());
    NIFFIOChunkLengthTable written = nullptr;
    ASSERT_TRUE(NIFFIOFileWriteCLT(&written));
    // The caller gets the table the file itself holds, so the test does not delete it.
    EXPECT_EQ(written, NIFFIOFileGetCLT(w.nf));
    ASSERT_TRUE(NIFFIOEndSetupSection());
    ASSERT_TRUE(NIFFIOEndFormNiff());

    const std::vector<uint8_t> &b = w.bytes();
    // RIFX size NIFF, LIST size setp, "clt " size, entries
    ASSERT_EQ(std::string(b.begin() + 24, b.begin() + 28), "clt ");
    // 62 entries of 8 bytes each: a four-character name and a 32-bit offset.
    ASSERT_EQ(read_be32(b, 28), 496u);
    std::string previous;
    for (int i = 0; i < 62; ++i) {
        std::string name(b.begin() + 32 + 8 * i, b.begin() + 36 + 8 * i);
        // Strictly less, so this rules out duplicate names as well as wrong order.
        EXPECT_LT(previous, name);
        previous = name;
    }
    EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 36), "acdl");
    EXPECT_EQ(read_be32(b, 36), 1u);

    NiffFile r({}, false);
    r.mem.bytes = b;
    // Skips the 12-byte form header and the 12-byte list header to land on the table's own chunk.
    r.mem.pos = 24;
    RIFFIOChunk clt{};
    ASSERT_TRUE(NIFFIOChunkDescend(r.nf, &clt));
    ASSERT_TRUE(NIFFIOFileReadCLT(r.nf, &clt));
    EXPECT_EQ(NIFFIOCLTCount(r.nf->pclt), 62);
    EXPECT_TRUE(NIFFIOCLTVerifyDefaults(r.nf->pclt));
    // The offset starts as 0 so that the -1 seen below must come from the lookup.
    niffChklentabEntry midi{RIFFIOFOURCCOf("midi"), 0};
    ASSERT_TRUE(NIFFIOCLTLookup(r.nf->pclt, &midi));
    EXPECT_EQ(midi.offsetOfFirstTag, -1);

    // A table missing a default entry, or holding one with another offset,
    // fails the check.
    NIFFIOChunkLengthTable partial = NIFFIOCLTNew();
    EXPECT_FALSE(NIFFIOCLTVerifyDefaults(partial));
    ASSERT_TRUE(NIFFIOCLTMakeDefaultEntries(partial));
    EXPECT_TRUE(NIFFIOCLTVerifyDefaults(partial));
    // The name is already in the table, so this changes its offset instead of adding an entry.
    ASSERT_TRUE(NIFFIOCLTMakeEntry(partial, niffChklentabEntry{RIFFIOFOURCCOf("midi"), 7}));
    EXPECT_FALSE(NIFFIOCLTVerifyDefaults(partial));
    NIFFIOCLTDelete(partial);
}

// A table of size 0 is still read successfully and is different from having no table: the lookup
// for the note chunk then finds nothing.
TEST(NiffChunkLengthTable, EmptyTableLeavesEveryTaggedChunkWithoutTags)
{
    ErrorCapture errors;
    NiffFile f({}, false);
    f.mem.bytes = {'c', 'l', 't', ' ', 0, 0, 0, 0, 'n', 'o', 't', 'e', 0, 0, 0, 0};
    RIFFIOChunk clt{};
    ASSERT_TRUE(NIFFIOChunkDescend(f.nf, &clt));
    ASSERT_TRUE(NIFFIOFileReadCLT(f.nf, &clt));
    EXPECT_EQ(NIFFIOCLTCount(f.nf->pclt), 0);
    RIFFIOChunk note{};
    ASSERT_TRUE(NIFFIOChunkDescend(f.nf, &note));
    EXPECT_FALSE(NIFFIOSeekChunkTags(f.nf, &note));
    EXPECT_TRUE(errors.messages().empty()) << "an unknown id fails quietly";
}

TEST(NiffChunkLengthTable, InvalidNamesAndCutEntriesAreRefused)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    NIFFIOChunkLengthTable t = NIFFIOCLTNew();
    EXPECT_FALSE(NIFFIOCLTMakeEntry(t, {RIFFIOFOURCCOf("a b "), 3}));
    EXPECT_TRUE(errors.saw("Entry has an invalid chunkName <a b >"));
    NIFFIOCLTDelete(t);

    NiffFile f({}, false);
    // The chunk claims 12 bytes, one entry and a half. The four bytes completing the second entry
    // are present but lie beyond the chunk, so it is the declared size that must stop the read.
    f.mem.bytes = {'c', 'l', 't', ' ', 0, 0, 0, 12, 'n', 'o', 't', 'e', 0, 0, 0, 6, 'r', 'e', 's', 't',
                   0, 0, 0, 6};
    RIFFIOChunk clt{};
    ASSERT_TRUE(NIFFIOChunkDescend(f.nf, &clt));
    EXPECT_FALSE(NIFFIOFileReadCLT(f.nf, &clt));
    // After a failed read the file holds no table, not a partly filled one.
    EXPECT_EQ(NIFFIOFileGetCLT(f.nf), nullptr);
    EXPECT_TRUE(errors.saw("Failed to read chunk length table entry"));
}

TEST(NiffTags, SizesPadsAndTheOneByteLimit)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    NiffFile f;
    NIFFIOTag three{7, 0, 0, 0};
    ASSERT_TRUE(NIFFIOTagCreate(f.nf, &three));
    NIFFIOWrite(f.nf, "abc", 3);
    ASSERT_TRUE(NIFFIOTagFinalize(f.nf, &three));
    NIFFIOTag flag{19, 0, 0, 0};
    ASSERT_TRUE(NIFFIOTagCreate(f.nf, &flag));
    ASSERT_TRUE(NIFFIOTagFinalize(f.nf, &flag));
    // The size byte counts the 3 data bytes and not the pad that follows them. The flag tag has
    // size 0 and needs no pad.
    EXPECT_EQ(f.mem.bytes, (std::vector<uint8_t>{7, 3, 'a', 'b', 'c', 0, 19, 0}));
    EXPECT_EQ(NIFFIOTagsOpen(), 0);

    f.mem.pos = 0;
    NIFFIOTag r{};
    ASSERT_TRUE(NIFFIOTagDescend(f.nf, &r));
    EXPECT_EQ(r.size, 3);
    ASSERT_TRUE(NIFFIOTagAscend(f.nf, &r));
    // Two header bytes, three of data and the pad: ascending has to skip the pad too.
    EXPECT_EQ(f.mem.pos, 6u);

    NIFFIOTag big{1, 0, 0, 0};
    ASSERT_TRUE(NIFFIOTagCreate(f.nf, &big));
    // One byte more than the single size byte can express.
    std::vector<char> data(256, 'x');
    NIFFIOWrite(f.nf, data.data(), 256);
    EXPECT_FALSE(NIFFIOTagFinalize(f.nf, &big));
    EXPECT_TRUE(errors.saw("Tag data longer than 255 bytes"));
    // The refused tag is given up, as a writer does, so that no tag stays
    // counted open for the next test.
    NIFFIOTagAbandon(&big);
    EXPECT_EQ(NIFFIOTagsOpen(), 0);
}

// The first of the three names found in the table decides alone. With text at 4 the offsets are
// wide even though fntd at 10 would mean short, and lyrc counts when both others are absent. An
// empty table gives wide offsets.
TEST(NiffStroffset, WidthFollowsTheFirstOfTextFntdLyrc)
{
    struct Case {
        std::vector<niffChklentabEntry> clt;
        bool isShort;
    } cases[] = {
        {{{RIFFIOFOURCCOf("text"), 2}}, true},
        {{{RIFFIOFOURCCOf("text"), 4}, {RIFFIOFOURCCOf("fntd"), 10}}, false},
        {{{RIFFIOFOURCCOf("fntd"), 10}, {RIFFIOFOURCCOf("lyrc"), 5}}, true},
        {{{RIFFIOFOURCCOf("fntd"), 11}, {RIFFIOFOURCCOf("lyrc"), 4}}, false},
        {{{RIFFIOFOURCCOf("lyrc"), 4}}, true},
        {{}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        NiffFile f(cases[i].clt);
        EXPECT_EQ(NIFFIOUsesShortStroffset(f.nf), cases[i].isShort) << "case " << i;
        // Read as two bytes this is -1, with the sign extended; read as four it is 0xFFFF0007.
        // Both the value and the position therefore tell the widths apart.
        f.mem.bytes = {0xFF, 0xFF, 0x00, 0x07};
        STROFFSET s = 0;
        ASSERT_TRUE(NIFFIOReadSTROFFSET(f.nf, &s));
        EXPECT_EQ(s, cases[i].isShort ? -1 : int32_t(0xFFFF0007)) << "case " << i;
        EXPECT_EQ(f.mem.pos, cases[i].isShort ? 2u : 4u);
    }
}

TEST(NiffStroffset, PartReadsTwoByteOffsetsFromShortOffsetFiles)
{
    NiffFile f({{RIFFIOFOURCCOf("text"), 2}});
    // The name and abbreviation offsets take two bytes each here. The 0 between 0xFF and 0xFE
    // belongs to a field that is not checked below.
    f.mem.bytes = {0, 5, 0, 1, 0, 2, 3, 0xFF, 0, 0xFE};
    niffPart part{};
    ASSERT_TRUE(NIFFIOReadniffPart(f.nf, &part));
    EXPECT_EQ(f.mem.pos, 10u);
    EXPECT_EQ(part.partID, 5);
    EXPECT_EQ(part.name, 1);
    EXPECT_EQ(part.abbreviation, 2);
    EXPECT_EQ(part.numberOfStaves, 3);
    EXPECT_EQ(part.midiChannel, -1);
    EXPECT_EQ(part.transpose, -2);
}

TEST(NiffRecords, FixedPartsAndTagDataOnDisk)
{
    NiffFile f;
    niffNotehead note{4, -3, {1, 4}};
    ASSERT_TRUE(NIFFIOWriteniffNotehead(f.nf, &note));
    // The step -3 is stored as 0xFD, and the duration 1/4 as two 16-bit values.
    EXPECT_EQ(f.mem.bytes, (std::vector<uint8_t>{0x04, 0xFD, 0x00, 0x01, 0x00, 0x04}));

    f.mem.bytes.clear();
    f.mem.pos = 0;
    niffMidiPerformance midi{0x01020304, -2, 60, 100};
    ASSERT_TRUE(NIFFIOWriteTagMidiPerformance(f.nf, &midi));
    EXPECT_EQ(f.mem.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 60, 100}));

    // A read that fails on the second field leaves that field and the rest.
    f.mem.bytes = {9};
    f.mem.pos = 0;
    niffNotehead partial{1, 2, {3, 4}};
    EXPECT_FALSE(NIFFIOReadniffNotehead(f.nf, &partial));
    EXPECT_EQ(partial.shape, 9);
    EXPECT_EQ(partial.staffStep, 2);
    EXPECT_EQ(partial.duration.denominator, 4);
}

TEST(NiffTags, TraceNamesByIdWithTheLastDefinedIdAndBeyond)
{
    const struct {
        unsigned id;
        // The names reach up to id 49; from 50 to the largest byte value the lookup must return a
        // fixed text instead of running past its table.
        const char *name;
    } cases[] = {{0, "UNDEFINED"}, {1, "AbsPlacement"}, {48, "Width"}, {49, "UserDefined"}, {50, "BAD TAG"},
                 {200, "BAD TAG"}, {255, "BAD TAG"}};
    for (const auto &c : cases)
        EXPECT_STREQ(NIFFIOTagName(c.id), c.name) << c.id;
}

TEST(NiffStringTable, OffsetsCountFromTheDataStart)
{
    NiffFile f;
    RIFFIOChunk stbl{niffckidStringTable, 0, 0, 0, 0};
    ASSERT_TRUE(NIFFIOChunkCreate(f.nf, &stbl));
    // Start values that no written string can have, so an offset left unset is noticed.
    STROFFSET first = -1, second = -1;
    ASSERT_TRUE(NIFFIOSTBLStringWrite(f.nf, &stbl, "Violin", &first));
    ASSERT_TRUE(NIFFIOSTBLStringWrite(f.nf, &stbl, "Vla", &second));
    ASSERT_TRUE(NIFFIOChunkFinalize(f.nf, &stbl));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 7);
    // "Violin" takes 7 bytes with its terminator and "Vla" takes 4.
    EXPECT_EQ(read_be32(f.mem.bytes, 4), 11u);
}

TEST(NiffSeekChunkTags, AtomicChunksRefuseAndOversizedFixedPartsHaveNoTags)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    // -1 marks a chunk that may not have tags and is refused with a report. An offset of 40
    // exceeds the 10 data bytes and -7 is negative without being -1; both count as a chunk without
    // tags.
    NiffFile f({{RIFFIOFOURCCOf("epsg"), -1}, {RIFFIOFOURCCOf("huge"), 40}, {RIFFIOFOURCCOf("negv"), -7}});
    RIFFIOChunk epsg{RIFFIOFOURCCOf("epsg"), 0, 10, 8, 0};
    EXPECT_FALSE(NIFFIOSeekChunkTags(f.nf, &epsg));
    EXPECT_TRUE(errors.saw("Chunk tags not permitted, id <epsg>"));
    for (const char *id : {"huge", "negv"}) {
        RIFFIOChunk c{RIFFIOMAKEFOURCC(id[0], id[1], id[2], id[3]), 0, 10, 8, 0};
        ASSERT_TRUE(NIFFIOSeekChunkTags(f.nf, &c)) << id;
        // Data starts at 8 and is 10 long, which gives 18.
        EXPECT_EQ(f.mem.pos, 18u) << id << " lands at the end of its data";
    }
}

TEST(NiffFileCallbacks, StdioFileWritesAndReadsTheSameBytes)
{
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    NIFFIOFile *nf = niff_open_stdio(file);
    RIFFIOChunk form{RIFFIO_FOURCC_RIFX, niffformNiff, 0, 0, 0};
    ASSERT_TRUE(NIFFIOChunkCreate(nf, &form));
    ASSERT_TRUE(NIFFIOWriteSHORT(nf, -2));
    ASSERT_TRUE(NIFFIOChunkFinalize(nf, &form));
    // Besides going back to the start, C requires a seek between writing and reading on the same
    // stream.
    ASSERT_TRUE(NIFFIOSeek(nf, 0, RIFFIO_SEEK_SET));
    RIFFIOChunk back{};
    ASSERT_TRUE(NIFFIOChunkDescend(nf, &back));
    // The form type's 4 bytes and the 2 of the SHORT; descending leaves the position behind the
    // type, so the value can be read next.
    EXPECT_EQ(back.sizeData, 6u);
    SHORT v = 0;
    ASSERT_TRUE(NIFFIOReadSHORT(nf, &v));
    EXPECT_EQ(v, -2);
    // Deleted while the stream is still open; the test closes the stream itself.
    NIFFIOFileDelete(nf);
    std::fclose(file);
}

} // namespace
