// Writes the reader fuzz target's seeds when VORN_WRITE_READER_SEEDS names a
// folder (fuzz/corpus/reader_fuzz): one small document of every kind an
// upgrade touches for each stored version, so mutated inputs start inside
// every upgrade band.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/kinds.h"
#include "support/document_bytes.h"

namespace {

FileRecord seed_note(int midi_key)
{
    return FileRecord(NOTE)
        .u8(2, 35)
        .bits(3, {{1, 0}, {1, 0}, {4, 3}, {1, 0}, {1, 0}})
        .bits(4, {{1, 1}, {1, 0}, {2, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}})
        .bits(5, {{1, 0}, {1, 0}, {1, 0}, {3, 2}, {2, 1}})
        .bits(6, {{3, 3}, {1, 0}, {1, 0}, {2, 3}, {1, 0}})
        .u8(8, 3)
        .u8(10, 4)
        .u16(14, midi_key * 256);
}

DocumentBytes seed_document(int version)
{
    FileHeader h(version);
    DocumentBytes doc(h);
    doc.voice("Violin-1", {
                              FileRecord(PRINT).u16(2, 0).u8(10, 5).u16(12, 50),
                              FileRecord(CLEF).u8(2, 1),
                              FileRecord(TEMPO).u16(2, 3).u16(4, 96),
                              FileRecord(LINE).u16(2, 10).u16(4, 20).u16(6, 30).u16(8, 40),
                              FileRecord(TPARAM).u16(2, 5).u16(4, -5).u8(9, 12),
                              FileRecord(TEXT).text(2, "program 5", 22),
                              FileRecord(COLOR).u16(2, 0x4000).u8(8, 0),
                              FileRecord(SPACE).u16(2, 7),
                              seed_note(60),
                              FileRecord(BAR),
                              seed_note(64),
                          });
    return doc;
}

TEST(ReaderSeeds, SeedFilesForTheFuzzTarget)
{
    const char *folder = std::getenv("VORN_WRITE_READER_SEEDS");
    if (!folder)
        GTEST_SKIP() << "set VORN_WRITE_READER_SEEDS to write the seeds";
    std::filesystem::create_directories(folder);
    for (int version = 318; version <= 340; ++version) {
        const DocumentBytes doc = seed_document(version);
        std::ofstream out(std::filesystem::path(folder) / ("upgrade-" + std::to_string(version)), std::ios::binary);
        out.write(reinterpret_cast<const char *>(doc.bytes().data()), long(doc.bytes().size()));
        ASSERT_TRUE(out.good()) << version;
    }
}

} // namespace
