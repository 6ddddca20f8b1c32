#include "support/round_trip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "documents/reader.h"
#include "documents/record_layouts.h"
#include "documents/writer.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"

namespace {

StoredRecord record_of(Node n)
{
    StoredRecord r{};
    std::memcpy(r.data(), rec(n), r.size());
    for (int i = 0; i < field_count; ++i) {
        const FieldDesc &f = field_table[i];
        if (f.sign == 'L' && f.link == 0 && f.kind == r[0])
            std::memset(r.data() + f.byte, 0, size_t(f.width / 8));
    }
    return r;
}

bool stored(Node n)
{
    int raw = raw_kind(n);
    if (raw != NA && (raw == NOTEPTR || kind_layout(raw)[0] == '\0'))
        return false;
    return !temp_node(n, DERIVED_AND_NOTEPTR);
}

} // namespace

std::vector<std::vector<StoredRecord>> stored_voices()
{
    std::vector<std::vector<StoredRecord>> voices;
    for (int v = 0; v < voice_count; ++v) {
        voices.emplace_back();
        for (Node n = piece_start[v]; n; n = next(n))
            if (stored(n))
                voices.back().push_back(record_of(n));
    }
    return voices;
}

std::string scratch_path(const char *name)
{
    auto dir = std::filesystem::temp_directory_path() / ("vorn-docs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int16_t save_piece_to(const std::string &path, int16_t formatted, Node chain)
{
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    return writevorn(formatted, chain);
}

void free_piece()
{
    for (int v = 0; v < MAX_VOICES; ++v) {
        if (piece_start[v])
            destroy_Orlan_list(piece_start[v]);
        piece_start[v] = page_start[v] = NIL;
    }
    voice_count = 0;
}

int16_t read_piece_from(const std::string &path)
{
    free_piece();
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    return readvorn(nullptr);
}

void expect_round_trip(const std::string &label)
{
    SCOPED_TRACE(label);
    const auto before = stored_voices();
    const std::string first = scratch_path("round-trip-1.vrn"), second = scratch_path("round-trip-2.vrn");
    ASSERT_EQ(save_piece_to(first), 1);
    ASSERT_EQ(read_piece_from(first), 1);
    const auto after = stored_voices();
    ASSERT_EQ(after.size(), before.size());
    for (size_t v = 0; v < before.size(); ++v) {
        ASSERT_EQ(after[v].size(), before[v].size()) << "voice " << v;
        for (size_t i = 0; i < before[v].size(); ++i)
            EXPECT_EQ(after[v][i], before[v][i]) << "voice " << v << ", node " << i << ", kind "
                                                 << int(before[v][i][0]);
    }
    ASSERT_EQ(save_piece_to(second), 1);
    EXPECT_EQ(file_bytes(second), file_bytes(first)) << "writing what was read gives other bytes";
}
