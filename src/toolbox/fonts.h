#pragma once
// Font Manager: font numbers for face names. The faces documents name have
// fixed numbers; any other face gets a number hashed from its name.
#include "toolbox/pascal.h"
#include "toolbox/types.h"

// Builds the table of installed faces.
void InitFonts();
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
