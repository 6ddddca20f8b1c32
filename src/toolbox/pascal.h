#pragma once
// Counted-string conventions. The application writes a Mac counted-string
// literal as text whose first character is "p" ("pNew Piece"). Which text is
// such a literal is settled when the program is compiled: the literal is
// written "pNew Piece"_p, which checks the leading "p" and drops it. Text made
// while the program runs is never cut, whatever its first letter (a part
// named "piano" stays "piano").
#include <cstddef>

// A counted-string literal with its "p" already dropped.
struct PascalLiteral {
    const char *text;
};

consteval PascalLiteral operator""_p(const char *s, size_t n)
{
    if (n == 0 || s[0] != 'p')
        throw "a counted-string literal begins with p";  // fails the compile
    return PascalLiteral{s + 1};
}

// What the toolbox calls take as a string argument: a counted-string literal
// or any NUL-ended text, which is used as it is.
struct MacString {
    const char *text;
    MacString(const char *s) : text(s ? s : "") {}
    constexpr MacString(PascalLiteral literal) : text(literal.text) {}
};

// Copies the text of src to dst (NUL-ended); returns dst. dst must hold the
// whole text.
char *ValidatePascalString(char *dst, MacString src);
// Same, never writing more than size bytes (always NUL-ended when size > 0).
char *ValidatePascalString(char *dst, size_t size, MacString src);

// Conversions between the two string forms: strings stay NUL-ended in this
// program, so both return s unchanged.
char *CtoPstr(char *s);
char *PtoCstr(char *s);
