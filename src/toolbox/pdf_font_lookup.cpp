// Qt's PDF writer, embedding a font, asks FreeType for the glyph of every one
// of the 65,536 characters of the basic plane, to map the glyphs the job used
// back to characters; for a font with a symbol map each character it lacks
// also switches the face to that map and back, and FreeType checks the map's
// format through its service lookup at every switch. For the four fonts of a
// printed piece that was a tenth of the whole job of importing and printing
// it. The writer calls FreeType's exported functions, so the program answers
// them itself (the executable's definitions come before the library's), but
// only inside the print job's writing (FastFontLookup): there a character map
// is read once into a table, with FreeType's own walk of the map, and a
// switch FreeType once made for a face is made again directly. Everywhere
// else, and for characters beyond the basic plane, FreeType answers. A face
// freed meanwhile empties the tables, since its memory may hold another face.
#include "toolbox/pdf_font_lookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr FT_ULong BASIC_PLANE = 0x10000;

struct MapTable {
    FT_Face face;
    FT_CharMap map;
    std::unique_ptr<FT_UInt[]> glyphs; // by character of the basic plane
};

struct Lookups {
    bool reading = false;                                 // a table is being read: FreeType answers
    std::vector<MapTable> tables;                         // few: one a face and map in use
    const MapTable *last = nullptr;                       // the one asked last: asked again, mostly
    std::vector<std::pair<FT_Face, FT_CharMap>> switches; // made through FreeType in this job
    void forget()
    {
        tables.clear();
        last = nullptr;
        switches.clear();
    }
};
// The scope is the thread's (the print job writes on the event thread); the
// tables are used only by a thread inside it. The model of the scope's depth
// keeps its reading, at every lookup, to one load.
[[gnu::tls_model("initial-exec")]] thread_local int depth = 0;
Lookups lookups;

template <typename Function> Function library(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using CharIndex = FT_UInt (*)(FT_Face, FT_ULong);
using SetCharmap = FT_Error (*)(FT_Face, FT_CharMap);
using DoneFace = FT_Error (*)(FT_Face);

// The table of the face's map, found or read.
[[gnu::noinline]] const FT_UInt *find_table(FT_Face face)
{
    for (const MapTable &t : lookups.tables)
        if (t.face == face && t.map == face->charmap) {
            lookups.last = &t;
            return t.glyphs.get();
        }
    MapTable made{face, face->charmap, std::make_unique<FT_UInt[]>(BASIC_PLANE)}; // all 0: no glyph
    lookups.reading = true;
    FT_UInt glyph = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code < BASIC_PLANE;
         code = FT_Get_Next_Char(face, code, &glyph))
        made.glyphs[code] = glyph;
    lookups.reading = false;
    lookups.tables.push_back(std::move(made));
    lookups.last = nullptr; // the vector may have moved its elements
    return lookups.tables.back().glyphs.get();
}

const FT_UInt *table_of(FT_Face face)
{
    const MapTable *last = lookups.last;
    return last && last->face == face && last->map == face->charmap ? last->glyphs.get() : find_table(face);
}

} // namespace

FastFontLookup::FastFontLookup()
{
    ++depth;
}

FastFontLookup::~FastFontLookup()
{
    if (--depth == 0)
        lookups.forget();
}

extern "C" FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode)
{
    static const CharIndex index = library<CharIndex>("FT_Get_Char_Index");
    if (depth == 0 || lookups.reading || !face || !face->charmap || charcode >= BASIC_PLANE)
        return index(face, charcode);
    return table_of(face)[charcode];
}

extern "C" FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap charmap)
{
    static const SetCharmap set = library<SetCharmap>("FT_Set_Charmap");
    if (depth == 0)
        return set(face, charmap);
    const std::pair<FT_Face, FT_CharMap> wanted(face, charmap);
    if (std::find(lookups.switches.begin(), lookups.switches.end(), wanted) != lookups.switches.end()) {
        face->charmap = charmap;
        return FT_Err_Ok;
    }
    const FT_Error error = set(face, charmap);
    if (error == FT_Err_Ok)
        lookups.switches.push_back(wanted);
    return error;
}

extern "C" FT_Error FT_Done_Face(FT_Face face)
{
    static const DoneFace done = library<DoneFace>("FT_Done_Face");
    if (depth > 0)
        lookups.forget();
    return done(face);
}
