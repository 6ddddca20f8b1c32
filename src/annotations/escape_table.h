#pragma once
// The backslash escapes of text annotations: music glyphs, fonts, style
// toggles and size steps typed as "\mf", "\q", "\VOSK", "\b", "\1". Typed
// text becomes styled characters through match_text_escape; stored
// characters become escapes again through text_to_editor.
#include <cstdint>
#include <string>

#include "model/node.h"
#include "params/params_services.h"

struct EscapeEntry {
    char name[10];     // begins with the backslash, NUL-padded
    int16_t value[10]; // 1 and 2 as listed; 3-10 the glyph cache of one note
};
static_assert(sizeof(EscapeEntry) == 30);

constexpr int ESCAPE_COUNT = 47;
extern EscapeEntry escape_table[ESCAPE_COUNT];

// Entry classes by the listed values.
enum EscapeClass { STYLE_TOGGLE, FONT_SWITCH, SIZE_CHANGE, GLYPH_MODE, GLYPH };
EscapeClass escape_class(const EscapeEntry &e);

// A null position resets the matcher. Otherwise out comes seeded with the
// style of the character at position (x and y offsets 0) and leaves with
// the one character it stands for; the result is the count of source
// characters consumed (0 at the text's end).
int16_t match_text_escape(const char *position, ParamChar *out, Node note);

// Turning stored text back into escapes. A null buffer starts a text (its
// head tparam): 0 when the text was not typed with escapes (xbackslash
// clear), else the platform font of its base font, which may itself be 0. Otherwise appends one run's characters
// (the run tparam's TEXT nodes, given as text) as escapes; nonzero when the
// result holds a backslash.
int16_t text_to_editor(std::string *buffer, Node tparam, Node note, const std::string &text = {});
