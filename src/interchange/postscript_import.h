#pragma once
// The line reader of the PostScript import.
#include <cstdint>

// The next line of the open file (at most 199 characters, NUL-ended, in a
// buffer the next call reuses); the file mark moves past the line and its
// end (LF, CR or CR LF). Null at the end of the file or on an error.
const char *postscript_line(int32_t file_ref);
