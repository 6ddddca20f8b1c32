// Damaged and hostile NIFF files: every one must end the parse with a clear
// failure (or a clean walk), never a crash, a hang or a read out of bounds.
#include "niff_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "support/internal_reports.h"

namespace {

long tags_seen = 0;
// Reads the tag's data as a cooked reader would, so a cut tag shows.
RIFFIOSuccess count_tag(NIFFIOTagContext *ctx)
{
    ++tags_seen;
    uint8_t b;
    for (int i = 0; i < ctx->ptag->size; ++i)
        if (!NIFFIORead8(ctx->pnf, &b))
            return RIFFIO_FAIL;
    return RIFFIO_OK;
}
RIFFIOSuccess read_atomic(NIFFIOChunkContext *ctx)
{
    // An application reading an atomic chunk byte by byte, as the import does.
    uint8_t b;
    for (uint32_t i = 0; i < ctx->pchunk->sizeData && i < 64; ++i)
        if (!NIFFIORead8(ctx->pnf, &b))
            return RIFFIO_FAIL;
    return RIFFIO_OK;
}

RIFFIOSuccess parse(const std::vector<uint8_t> &bytes)
{
    NiffMemFile mem;
    mem.view = bytes.data();
    mem.viewSize = bytes.size();
    NIFFIOFile *nf = niff_open_memory(&mem);
    NIFFIOPParser parser = NIFFIOParserNew();
    NIFFIOParserSetTracing(parser, 0);
    NIFFIORegisterDefaultTag(parser, count_tag);
    NIFFIORegisterDefaultAtomicChunk(parser, read_atomic);
    RIFFIOSuccess result = NIFFIOParseFile(parser, nf, nullptr, nullptr);
    NIFFIOParserDelete(parser);
    NIFFIOFileDelete(nf);
    return result;
}

std::vector<uint8_t> header(const char *id, uint32_t size, const char *type = nullptr)
{
    std::vector<uint8_t> b;
    append(b, id);
    append(b, be32(size));
    if (type)
        append(b, type);
    return b;
}

// RIFX NIFF > LIST <type> > body, with correct sizes.
std::vector<uint8_t> in_list(const char *type, const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> list = header("LIST", uint32_t(4 + body.size()), type);
    append(list, body);
    std::vector<uint8_t> form = header("RIFX", uint32_t(4 + list.size()), "NIFF");
    append(form, list);
    return form;
}

std::vector<uint8_t> clt_with(const char *id, int32_t length)
{
    std::vector<uint8_t> b = header("clt ", 8);
    append(b, id);
    append(b, be32(uint32_t(length)));
    return b;
}

std::vector<uint8_t> valid_file()
{
    MemWriter w;
    NIFFIOChunkLengthTable clt;
    NIFFIOStoreFormNiff();
    NIFFIOStartSetupSection();
    NIFFIOFileWriteCLT(&clt);
    NIFFIOStorageChunkEnd();
    NIFFIOSTBL strings[] = {{"Oboe", 0}};
    NIFFIOchunkStringTable(strings, 1);
    NIFFIOEndSetupSection();
    NIFFIOStartDataSection();
    NIFFIOStartStaff();
    NIFFIOchunkNotehead(noteshapeFilled, 2, {1, 8});
    NIFFIOtagMidiPerformance(0, 120, 64, 90);
    NIFFIOtagInvisible();
    NIFFIOchunkTie();
    NIFFIOtagID(3);
    NIFFIOEndStaff();
    NIFFIOEndDataSection();
    NIFFIOEndFormNiff();
    return w.bytes();
}

TEST(NiffHostile, TableOfDamagedFiles)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *message; // expected in the reports, or null for a clean walk
        RIFFIOSuccess parses;
    };
    std::vector<uint8_t> wrapping = header("note", 0xFFFFFFF8u);
    std::vector<uint8_t> wrapping_list = header("LIST", 0xFFFFFFF8u, "staf");
    std::vector<uint8_t> tag_past_end = clt_with("note", 0);
    append(tag_past_end, header("note", 4));
    append(tag_past_end, {1, 40, 0, 0});
    std::vector<uint8_t> big_fixed = clt_with("note", 1000);
    append(big_fixed, header("note", 4));
    append(big_fixed, {1, 2, 0, 0});
    std::vector<uint8_t> negative_fixed = clt_with("note", -5);
    append(negative_fixed, header("note", 4));
    append(negative_fixed, {1, 2, 0, 0});
    std::vector<uint8_t> nested_riff = header("RIFF", 4, "NIFF");

    std::vector<Case> cases = {
        {"empty file", {}, "Failed to descend into form", RIFFIO_FAIL},
        {"wrapping chunk size", in_list("staf", wrapping), "Chunk extends past its parent, id <note>", RIFFIO_FAIL},
        {"wrapping list size", in_list("data", wrapping_list), "Chunk extends past its parent, id <LIST>", RIFFIO_FAIL},
        {"form claims more than the file", header("RIFX", 1000, "NIFF"), "Failed to descend into form item chunk", RIFFIO_FAIL},
        {"tag longer than its chunk", in_list("staf", tag_past_end), "Tag extends past its chunk, id <note>", RIFFIO_FAIL},
        {"fixed part longer than the chunk", in_list("staf", big_fixed), nullptr, RIFFIO_OK},
        {"negative fixed part", in_list("staf", negative_fixed), nullptr, RIFFIO_OK},
        {"chunk directly in the form", header("RIFX", 12, "NIFF"), "Form sub-chunk not a list", RIFFIO_FAIL},
        {"invalid chunk id", in_list("staf", header("n*te", 0)), "Found invalid FOURCC, id <n*te>", RIFFIO_FAIL},
        {"nested little-endian form", in_list("staf", nested_riff), "Chunk extends past its parent, id <RIFF>",
         RIFFIO_FAIL},
        {"user chunk without its id", in_list("staf", header("user", 0)), "Failed to read user id", RIFFIO_FAIL},
    };
    // The form of "chunk directly in the form": a plain chunk where a list belongs.
    append(cases[7].bytes, header("note", 0));
    for (Case &c : cases) {
        ErrorCapture errors;
        tags_seen = 0;
        RIFFIOSuccess result = parse(c.bytes);
        EXPECT_EQ(result, c.parses) << c.name << ":\n" << errors.all();
        if (c.message)
            EXPECT_TRUE(errors.saw(c.message)) << c.name << ":\n" << errors.all();
        else
            EXPECT_EQ(errors.all(), "") << c.name;
        EXPECT_EQ(tags_seen, 0) << c.name;
    }
}

TEST(NiffHostile, DeepNestingIsCut)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    const int depth = 5000;
    std::vector<uint8_t> bytes = header("RIFX", uint32_t(4 + 12 * depth), "NIFF");
    for (int i = 0; i < depth; ++i)
        append(bytes, header("LIST", uint32_t(4 + 12 * (depth - 1 - i)), "staf"));
    EXPECT_FALSE(parse(bytes));
    EXPECT_TRUE(errors.saw("Lists nested too deeply, type <staf>"));
}

TEST(NiffHostile, EveryTruncationOfAValidFileFailsCleanly)
{
    // Feeds the library damaged data on purpose: it reports each refusal,
    // which the results below check.
    InternalReportsExpected provoked;
    ErrorCapture errors;
    std::vector<uint8_t> bytes = valid_file();
    tags_seen = 0;
    ASSERT_TRUE(parse(bytes));
    EXPECT_EQ(tags_seen, 3);
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
        EXPECT_FALSE(parse(cut)) << "cut at " << n;
    }
}

TEST(NiffHostile, OversizedChunkLengthTableIsReadWithoutHarm)
{
    ErrorCapture errors;
    std::vector<uint8_t> clt = header("clt ", 8 * 2000);
    for (int i = 0; i < 2000; ++i) {
        char name[5];
        std::snprintf(name, sizeof name, "c%03d", i % 1000);
        append(clt, name);
        append(clt, be32(uint32_t(i)));
    }
    append(clt, header("c001", 3));
    append(clt, {0, 0, 0, 0});
    std::vector<uint8_t> bytes = in_list("setp", clt);
    EXPECT_TRUE(parse(bytes)) << errors.all();
}

// Writes the fuzz target's seeds when VORN_WRITE_NIFF_SEEDS names a folder.
TEST(NiffHostile, CommittedSeedsAreWhatTheWriterWrites)
{
    // The committed seeds must be what this writes; VORN_WRITE_NIFF_SEEDS
    // names a folder to write them to instead.
    const char *write_to = std::getenv("VORN_WRITE_NIFF_SEEDS");
    const char *source = std::getenv("VORN_SOURCE_DIR");
    ASSERT_TRUE(write_to || source);
    const std::filesystem::path folder =
        write_to ? std::filesystem::path(write_to) : std::filesystem::path(source) / "fuzz/corpus/niff_parser_fuzz";
    if (write_to)
        std::filesystem::create_directories(folder);
    auto write = [&](const char *name, const std::vector<uint8_t> &bytes) {
        if (write_to) {
            std::ofstream out(folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
            return;
        }
        std::ifstream in(folder / name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(stored == bytes) << name << " differs from the written seed: rewrite the seeds with "
                                     << "VORN_WRITE_NIFF_SEEDS=fuzz/corpus/niff_parser_fuzz";
    };
    write("small-score.nif", valid_file());
    write("staff-list.nif", in_list("staf", header("tie ", 0)));
    std::vector<uint8_t> tagged = clt_with("note", 6);
    append(tagged, header("note", 12));
    append(tagged, {4, 0xFD, 0, 1, 0, 4, 1, 4, 0, 10, 0, 20});
    write("clt-and-note.nif", in_list("setp", tagged));
}

} // namespace
