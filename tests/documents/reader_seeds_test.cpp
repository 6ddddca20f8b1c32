// The reader fuzz target's seeds (fuzz/corpus/reader_fuzz): one small
// document of every kind an upgrade touches for each stored version, so
// mutated inputs start inside every upgrade band. The committed seeds must
// be what the builder writes; VORN_WRITE_READER_SEEDS names a folder to
// write them to instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/kinds.h"
#include "support/document_bytes.h"

namespace {

// Builds a note record field by field. Each pair given to bits() is a width and a value, and the
// widths of one call add up to 8, so it fills exactly one byte. The 3 in the four-bit field of
// byte 3 makes the note a quarter, and the first bit of byte 4 ends its chord.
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

// The version reaches only the header here; the record list is the same for every seed. The result
// must depend on nothing else, since the test compares it byte for byte with a stored file.
DocumentBytes seed_document(int version)
{
    FileHeader h(version);
    DocumentBytes doc(h);
    // voice() itself puts the voice start, the part name and the voice end around these records.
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

TEST(ReaderSeeds, CommittedSeedsAreWhatTheBuilderWrites)
{
    const char *write_to = std::getenv("VORN_WRITE_READER_SEEDS");
    // VORN_SOURCE_DIR is needed only when no output folder is given.
    const std::filesystem::path folder =
        write_to ? std::filesystem::path(write_to)
                 : std::filesystem::path(std::getenv("VORN_SOURCE_DIR")) / "fuzz/corpus/reader_fuzz";
    if (write_to)
        std::filesystem::create_directories(folder);
    for (int version = 318; version <= 340; ++version) {
        const DocumentBytes doc = seed_document(version);
        // The explicit length keeps zero bytes, which would end a C string early.
        const std::string built(reinterpret_cast<const char *>(doc.bytes().data()), doc.bytes().size());
        const std::filesystem::path path = folder / ("upgrade-" + std::to_string(version));
        if (write_to) {
            std::ofstream out(path, std::ios::binary);
            out.write(built.data(), long(built.size()));
            ASSERT_TRUE(out.good()) << version;
            // A writing run compares nothing.
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        // A missing seed stops the test, while a differing one lets the loop go on to the later
        // versions.
        ASSERT_TRUE(in.good()) << path;
        const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(stored == built) << path << " differs from the builder's seed: rewrite the seeds with "
                                     << "VORN_WRITE_READER_SEEDS=fuzz/corpus/reader_fuzz";
    }
}

} // namespace
