#pragma once
// The large document the reader and writer benchmarks share: 64 voices of
// about 31,000 nodes each (some two million nodes, 48 MB of records).
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/kinds.h"

namespace large_doc {

constexpr int VOICES = 64;
constexpr int MEASURES = 6200; // per voice: 4 notes and a bar each

inline void put16(std::vector<uint8_t> &v, size_t at, int value)
{
    v[at] = uint8_t(value >> 8);
    v[at + 1] = uint8_t(value);
}

inline void add_record(std::vector<uint8_t> &file, std::initializer_list<std::pair<int, int>> bytes, int kind)
{
    size_t at = file.size();
    file.resize(at + 24, 0);
    file[at] = uint8_t(kind);
    for (auto [offset, value] : bytes)
        file[at + size_t(offset)] = uint8_t(value);
}

// The header is written by hand in file order: version 340, one context.
inline std::vector<uint8_t> large_document()
{
    std::vector<uint8_t> file(354 + 200, 0);
    put16(file, 0, 340);
    put16(file, 2, 550);
    put16(file, 4, VOICES);
    put16(file, 6, 1);
    put16(file, 8, 1);
    put16(file, 10, 1);
    put16(file, 12, 68);
    put16(file, 14 + 0, 76);
    put16(file, 14 + 2, 101);
    put16(file, 14 + 54, 10);
    put16(file, 82, 334);
    put16(file, 418, 116);
    put16(file, 536, 16);
    std::memcpy(&file[538], "Score", 5);
    for (int v = 0; v < VOICES; ++v) {
        add_record(file, {{4, 1}}, ENDSYST);
        add_record(file, {{2, 'P'}}, VINFO);
        add_record(file, {{2, 1}}, CLEF);
        for (int m = 0; m < MEASURES; ++m) {
            for (int i = 0; i < 4; ++i) // quarter note, chord end, natural, pitch 60, ttn 16384
                add_record(file, {{3, 0x0C}, {4, 0x80}, {6, 0x66}, {8, 1}, {10, 4}, {12, 64}, {14, 60}, {21, 0x40}},
                           NOTE);
            add_record(file, {{3, 1}}, BAR);
        }
        add_record(file, {{3, 1}}, ENDSYST);
    }
    return file;
}


} // namespace large_doc

using large_doc::large_document;
