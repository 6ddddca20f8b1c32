#pragma once
// NIFF files written in code with the library's writer, and their import
// into a new window as File > Import NIFF does, for the import tests, the
// fuzz seeds and the benchmark.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files.nif/niff_records.h"
#include "model/node.h"

struct NiffPart {
    const char *name;
};

// A whole file: setup section (chunk lengths, units, string table, parts)
// and a data section written by data(). Units default to 1/20 point.
struct NiffLayout {
    BYTE standard_units = unitsPoints;
    SHORT absolute_units = 20;
    std::vector<std::string> strings; // string table entries, in order
    std::vector<int> parts;           // part id i names strings[parts[i]]
    std::vector<BYTE> part_staves;    // part id i's staves (1 where not given)
    // Staff groupings of the setup section: type, first and last staff.
    std::vector<std::array<SHORT, 3>> groupings;
};
std::vector<uint8_t> write_niff(const NiffLayout &layout, const std::function<void()> &data);
// The offset the string table gave strings[index] in the file last written.
STROFFSET niff_string_offset(size_t index);

// Writing shortcuts inside data().
void niff_measure(SHORT num, SHORT den);
void niff_event(SHORT num, SHORT den);
// A stem (direction 0 default, 1 up, 2 down) and one note head on step.
void niff_note(SIGNEDBYTE step, BYTE shape = noteshapeFilled, RATIONAL duration = {1, 4});
// A one-staff system on one page around body.
void niff_one_staff(const std::function<void()> &body);
// A page of `systems` systems of `staves` staves, each staff a measure of
// one whole note; at_start writes what stands after each staff's measure
// start (given the system's number).
void niff_whole_note_systems(SHORT systems, int staves, const std::function<void(SHORT)> &at_start = {});
// A page, a system and a staff begun, and a whole note in its first measure.
void start_staff_with_a_whole_note();

// The open piece written as File > Export NIFF writes it, from page 1; the
// file's bytes.
std::vector<uint8_t> export_open_piece();

// The voices of the current piece as text: one line per voice, one token per
// node (time markers and positions left out).
std::string voice_dump(int voice);
