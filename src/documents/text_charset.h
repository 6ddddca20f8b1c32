#pragma once
// Characters of TEXT nodes: the document file holds them in the Macintosh
// Roman set, the program in Windows code page 1252.
#include <array>
#include <cstdint>

// File code -> program code; a permutation of the 256 codes.
extern const std::array<uint8_t, 256> mac_to_windows_chars;
// Its inverse.
extern const std::array<uint8_t, 256> windows_to_mac_chars;

// For a record whose kind byte is TEXT, converts its text (record bytes 2..23
// up to the first NUL) in `direction` (FILE_TO_MEMORY or MEMORY_TO_FILE, see
// byte_order.h). Records of other kinds are left alone.
void convert_text_charset(uint8_t rec[24], int16_t direction);
