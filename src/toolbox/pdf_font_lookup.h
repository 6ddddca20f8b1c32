#pragma once
// Character lookups while the print job writes its fonts (pdf_font_lookup.cpp).

// While one lives, FreeType's character-to-glyph lookups on this thread are
// answered from a table of each character map, read once, and a switch of a
// face to one of its own maps, made once through FreeType, is made directly.
class FastFontLookup {
public:
    FastFontLookup();
    ~FastFontLookup();
    FastFontLookup(const FastFontLookup &) = delete;
    FastFontLookup &operator=(const FastFontLookup &) = delete;
};
