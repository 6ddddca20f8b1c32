// Inside the print job's writing the program answers FreeType's character
// lookups and map switches itself: every answer must be FreeType's own, for
// a face's every map, after switches there and back, and after a face is
// freed and another takes its place.
#include "toolbox/pdf_font_lookup.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include FT_MODULE_H

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Every character of the basic plane and a few beyond it.
std::vector<FT_UInt> every_answer(FT_Face face)
{
    std::vector<FT_UInt> glyphs;
    for (FT_ULong code = 0; code < 0x10000; ++code)
        glyphs.push_back(FT_Get_Char_Index(face, code));
    for (FT_ULong code : {0x10000ul, 0x1D11Eul, 0x10FFFFul})
        glyphs.push_back(FT_Get_Char_Index(face, code));
    return glyphs;
}

// FreeType's answers for each of the face's maps, taken outside the scope.
std::vector<std::vector<FT_UInt>> answers_by_map(FT_Face face)
{
    std::vector<std::vector<FT_UInt>> by_map;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        EXPECT_EQ(FT_Set_Charmap(face, face->charmaps[i]), FT_Err_Ok);
        by_map.push_back(every_answer(face));
    }
    return by_map;
}

// FreeType's memory, with a freed block given out again for the next request
// of its size: a face made after one is freed takes the freed one's place,
// which the allocator under test would not reliably do.
struct Recycler {
    std::multimap<long, void *> freed;
    static long &size_of(void *block) { return *static_cast<long *>(block); }
    static void *alloc(FT_Memory memory, long size)
    {
        auto *self = static_cast<Recycler *>(memory->user);
        void *block = nullptr;
        if (auto found = self->freed.find(size); found != self->freed.end()) {
            block = found->second;
            self->freed.erase(found);
        } else {
            block = std::malloc(size_t(size) + 16);
            size_of(block) = size;
        }
        std::memset(static_cast<char *>(block) + 16, 0, size_t(size));
        return static_cast<char *>(block) + 16;
    }
    static void free(FT_Memory memory, void *user_block)
    {
        if (!user_block)
            return;
        void *block = static_cast<char *>(user_block) - 16;
        static_cast<Recycler *>(memory->user)->freed.emplace(size_of(block), block);
    }
    static void *realloc(FT_Memory memory, long, long size, void *user_block)
    {
        void *moved = alloc(memory, size);
        if (user_block) {
            const long kept = size_of(static_cast<char *>(user_block) - 16);
            std::memcpy(moved, user_block, size_t(std::min(kept, size)));
            free(memory, user_block);
        }
        return moved;
    }
    ~Recycler()
    {
        for (auto &entry : freed)
            std::free(entry.second);
    }
};

class FontLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        memory_record = {&recycler, Recycler::alloc, Recycler::free, Recycler::realloc};
        ASSERT_EQ(FT_New_Library(&memory_record, &library), FT_Err_Ok);
        FT_Add_Default_Modules(library);
    }
    void TearDown() override { FT_Done_Library(library); }
    Recycler recycler;
    FT_MemoryRec_ memory_record{};
    FT_Face open(const std::string &path)
    {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), FT_Err_Ok) << path;
        return face;
    }
    FT_Library library = nullptr;
};

TEST_F(FontLookupTest, AnswersInsideTheJobAreFreeTypesOwn)
{
    const std::string program = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/fonts/PIRN.TTF";
    // The face the Symbol font is drawn in has a symbol map beside its
    // Unicode map: the writer switches between them for every character.
    const std::string symbol = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
    for (const std::string &path : {program, symbol}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
        FT_Face face = open(path);
        ASSERT_NE(face, nullptr);
        const std::vector<std::vector<FT_UInt>> want = answers_by_map(face);
        {
            FastFontLookup job;
            // Each map, and each again after switching away and back.
            for (int round = 0; round < 2; ++round)
                for (FT_Int i = 0; i < face->num_charmaps; ++i) {
                    ASSERT_EQ(FT_Set_Charmap(face, face->charmaps[i]), FT_Err_Ok);
                    EXPECT_EQ(face->charmap, face->charmaps[i]);
                    EXPECT_TRUE(every_answer(face) == want[size_t(i)]) << "map " << i << " round " << round;
                }
            // A switch FreeType refuses is still refused.
            EXPECT_NE(FT_Set_Charmap(face, nullptr), FT_Err_Ok);
        }
        // Outside the job FreeType answers again, for the map left chosen.
        EXPECT_TRUE(every_answer(face) == want.back());
        FT_Done_Face(face);
    }
}

TEST_F(FontLookupTest, AFaceFreedInsideTheJobLeavesNoAnswersBehind)
{
    const std::string first = qEnvironmentVariable("VORN_SOURCE_DIR").toStdString() + "/fonts/PIRN.TTF";
    const std::string second = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; // another map altogether
    FT_Face face = open(second);
    ASSERT_NE(face, nullptr);
    const std::vector<FT_UInt> want = every_answer(face);
    FT_Done_Face(face);
    FastFontLookup job;
    face = open(first);
    ASSERT_NE(face, nullptr);
    const FT_Face freed = face;
    const FT_CharMap freed_map = face->charmap;
    every_answer(face); // tables read for this face
    FT_Done_Face(face);
    // The next face is made where the freed one was.
    face = open(second);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face, freed);
    ASSERT_EQ(face->charmap, freed_map);
    EXPECT_TRUE(every_answer(face) == want);
    FT_Done_Face(face);
}

} // namespace
