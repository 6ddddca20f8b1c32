#pragma once
// Font Manager: font numbers for face names. The faces documents name have
// fixed numbers; any other face gets a number hashed from its name.
#include "toolbox/pascal.h"
#include "toolbox/types.h"

#include <QString>
#include <QStringList>

// Builds the table of installed faces.
void InitFonts();
// Builds it from these families, in the order the system reports them.
void fill_font_table(const QStringList &families);
// The number of an installed face; 0 when it is not installed.
void GetFNum(MacString name, int16_t *num);
// The face of a number (either column of the fixed numbers, then the table),
// "Courier New" when none; name must hold 32 characters.
void GetFontName(int16_t num, char *name);

// The table of installed faces, in name order.
int font_table_count();
const char *font_table_face(int index);

// Whether the face has a fixed number; num receives the fixed or hashed number.
bool font_name_to_number(const char *name, int16_t *num);
int16_t hash_font_name(const char *name);

// Faces the program asks for by name, and the family that replaces
// each on this system where the face itself is missing.
// The platform number of a face; 0 when neither the face nor its substitute
// is installed.
int16_t face_number(const char *face);

// The installed family that draws a platform number (the face itself, or its
// substitute); empty when the number names no known face or it is not installed.
QString face_family(int16_t number);

// The family to draw a face with: the face itself, else its substitute,
// else the name as given. Asked for by the missing face's name, the system
// may pick a variant of the substitute that lacks the characters the
// substitute was chosen for.
QString drawing_family(const char *face);

// A byte of the Symbol font's encoding as Unicode, so that the substitute face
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

// Text in the Windows western code page, which the program keeps its text
// in, as Unicode. It differs from Latin-1 only in 0x80 to 0x9F; the five
// codes it leaves undefined there pass through unchanged.
QString code_page_text(const char *bytes, qsizetype length);
