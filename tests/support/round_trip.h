#pragma once
// Saving the open piece and reading it back, for tests of the document
// writer: what a plain save stores must come back node for node, and
// writing what was read must give the same bytes again.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/node.h"

using StoredRecord = std::array<uint8_t, 24>;

// Per voice, the records of the nodes a plain save stores (layout nodes
// and element owners left out), link fields cleared.
std::vector<std::vector<StoredRecord>> stored_voices();
// A path in the test's temporary folder.
std::string scratch_path(const char *name);
std::vector<uint8_t> file_bytes(const std::string &path);
// Makes path the document's file and saves the open piece to it.
int16_t save_piece_to(const std::string &path, int16_t formatted = 0, Node chain = NIL);
// Frees the open piece's voices, leaving the header globals.
void free_piece();
// Reads the document's file as a new piece (no other view's state).
int16_t read_piece_from(const std::string &path);
// Saves the open piece, reads the file back and compares the voices node
// for node, then saves again and compares the bytes. The piece read back
// stays open.
void expect_round_trip(const std::string &label);

// Saves the open piece as File > Save As does and opens the file into a
// piece of its own: a piece the program made must come back without a
// message or a question of any kind, each of which fails the test. The
// open piece and its window are left as they were; the undo history may go.
// Fixtures of commands that build pieces call it as their tests end.
void expect_reopens_without_message(const std::string &label = std::string());
