#pragma once
// The faces the program asks for by name, and the family that stands in for
// each on this system: the model's fixed faces keep their fixed numbers,
// any other face gets a number hashed from its name, as the Font Manager
// numbers them. This is the least the font codes need until the Font
// Manager's own table serves them.
#include <cstdint>

#include <QString>

// The platform number of a face; 0 when neither the face nor its stand-in
// is installed.
int16_t face_number(const char *face);

// The installed family that draws a platform number (the face itself, or its
// stand-in); empty when the number names no known face or it is not installed.
QString face_family(int16_t number);

// A byte of the Symbol font's encoding as Unicode, so that the stand-in face
// (or any face that has the character) draws it; 0 where the encoding
// defines no character.
char16_t symbol_to_unicode(uint8_t code);

// Text for the program's own fonts (Vosk, Pirn): each byte as U+F000 + byte.
// The fonts map the Latin-1 code points too, but a shaper hides some of them
// (U+00AD, the soft hyphen, is Vosk's cut time), so drawing goes through the
// symbol-font code points.
QString private_font_text(const char *bytes, int length);

// Text in the Symbol font's encoding, as Unicode; bytes the encoding leaves
// undefined are dropped.
QString symbol_font_text(const char *bytes, int length);
