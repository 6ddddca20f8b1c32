#pragma once
// The graphic-element list of the shown page: every character, text, line
// and curve the page shows, in the order the drawers made them, each run of
// one owner's elements preceded by a NOTEPTR naming that owner. Plotting,
// hit-testing and formatted saves walk it; the drawers of the formatter add
// to it only through the creators below.
//
// Elements are pool nodes of kinds GE_CHAR, GE_STRING, GE_LINE and GE_CURVE;
// the byte other nodes use as their context holds the element flags (draw
// mode, annotation class, removed, screen-only twin).
#include <cstdint>
#include <string>

#include "engine/engine_services.h"
#include "model/node.h"
#include "model/view_state.h"

// The list's head, tail, previous head, last owner and completion flag are
// the view's (model/view_state.def).

// Draw modes (gmode).
enum : int16_t { GE_NORMAL = 0, BICMODE = 1 };

// Element classes (ganno); purpose codes 1..3 are these classes.
enum : int16_t { GE_MUSIC = 0, GE_ANNO = 1, GE_SCREEN_ONLY = 2, GE_PRINT_ONLY = 3 };

// x and y of a text that continues where the previous text ended.
constexpr int16_t GE_CONTINUE = -1111;

// Characters of one GE_STRING chunk; a NUL follows them in the chunk.
constexpr int GE_CHUNK_CHARS = 21;

// Distance by which a line's default clip box reaches past its ends.
constexpr int16_t GE_CLIP_MARGIN = 280;

// Pstaff range an element may name.
constexpr int GE_MIN_PSTAFF = -64, GE_MAX_PSTAFF = 64;

// Purpose codes: the role of an element within its owner. Annotations that
// replace a dragged element name it by code and ordinal, and documents store
// them, so the values never change.
enum GePurpose : int16_t {
    GP_NONE = 0,
    GP_ANNO = 1,
    GP_SCREEN_ONLY = 2,
    GP_PRINT_ONLY = 3,
    GP_TIE = 4,
    GP_SLUR = 5,
    GP_TUPLET_NUMBER = 6,
    GP_FRET_NUMBER = 7,
    GP_BAR_NUMBER = 8,
    GP_PAGE_HEADER = 9,
    GP_STAFF_LINES = 10,
    GP_PIANO_TAB_LINES = 11,
    GP_SYSTEM_LINE = 12,
    GP_BRACKET_FIRST = 13, // 13..16 parts of the system bracket
    GP_BEAM = 17,
    GP_PARTIAL_BEAM = 18,
    GP_STEM_DOWN = 19,
    GP_STEM_UP = 20,
    GP_BEAMED_STEM_FIRST = 21, // 21, 22 one per stem direction
    GP_TAB_NOTE_LINE = 23,
    GP_LEDGER_FIRST = 24, // 24, 25
    GP_BAR_LINE_FIRST = 26, // 26..35
    GP_FERMATA = 36,
    GP_ACCENT = 37,
    GP_STACCATO = 38,
    GP_BRACE_TOP = 39,
    GP_BRACE_UPPER_EXT = 40,
    GP_BRACE_MIDDLE = 41,
    GP_BRACE_LOWER_EXT = 42,
    GP_BRACE_BOTTOM = 43,
    GP_MULTIREST_DIGIT = 44, // read unscaled at the owner
    GP_NOTE_HEAD = 45,
    GP_REST = 46,
    GP_DOT = 47,
    GP_ACCIDENTAL = 48,
    GP_FLAG_UP = 49,
    GP_FLAG_DOWN = 50,
    GP_TREMOLO = 51,
    GP_CLEF = 52,
    GP_TIME_DIGIT = 53,
    GP_CUT_TIME = 54,
    GP_COMMON_TIME = 55,
    GP_BAR_CHAR_FIRST = 56, // 56, 57
    GP_KEY_ACCIDENTAL = 58,
    GP_HAIRPIN_FIRST = 59, // 59, 60
    GP_TUPLET_BRACKET_NUMBER = 61,
    GP_TUPLET_HOOK_FIRST = 62, // 62, 63
    GP_TUPLET_HALF_FIRST = 64, // 64, 65
    GP_HOOK_BRACKET_HOOK_FIRST = 66, // 66, 67
    GP_HOOK_BRACKET_LINE = 68,
    GP_TAB_WHITEOUT = 69,
    GP_METATEXT_ROW = 70,
    GP_BEND = 71,
    GP_HEAD_PARENS = 72,
    GP_GLISSANDO = 73,
    GP_BEND_LABEL = 74,
    GP_GRACE_SLASH = 75,
    GP_SYSTEM_SEPARATOR = 76,
};

// Starts a new list. save_old 1 (the formatter): a complete list becomes
// old_GE_head for hit tests until the new one completes. save_old 0 (a view
// opens or closes, the piece closes): both lists are emptied.
void GEinit(int16_t save_old);
// The character parameter of bar-line characters, which scale with their
// staff like the system-start symbols.
constexpr int16_t BAR_CHAR_PARAM = 24;

// A view's head node and its disposal.
void GE_create_head();
void GE_free_head();
// Marks the list being built complete; the previous one's nodes are kept
// for the next list's elements.
void GE_list_complete();

// A node of kind appended after GE_tail with the given draw mode and class.
Node GEnew(int16_t kind, int16_t drawmode, int16_t ganno);

Node GEcharacter(int16_t drawmode, int16_t x, int16_t y, int16_t pstaff, int16_t param,
                 int16_t colour, int16_t code, Node owner);
// Returns the trailer. text may be of any length; it is split into chunks.
Node GEstring(int16_t drawmode, int16_t x, int16_t y, int16_t gexpand, int16_t gsuper,
              int16_t pstaff, int16_t font, int16_t charset, int16_t size, int16_t style,
              int16_t colour, const char *text, int16_t gpslayout, int16_t code, Node owner);
Node GEline(int16_t drawmode, int16_t x1, int16_t y1, int16_t ps1, int16_t gyreloc, int16_t x2,
            int16_t y2, int16_t ps2, int16_t gyreloc2, int16_t width, int16_t dash, int16_t gap,
            int16_t clipx1, int16_t clipy1, int16_t clipx2, int16_t clipy2, int16_t colour,
            int16_t code, Node owner);
Node GEcurve(int16_t drawmode, int16_t x1, int16_t y1, int16_t ps1, int16_t c1x, int16_t c1y,
             int16_t c1ps, int16_t c2x, int16_t c2y, int16_t c2ps, int16_t x2, int16_t y2,
             int16_t ps2, int16_t fat, int16_t dash, int16_t gap, int16_t colour, int16_t code,
             Node owner);

// Named forms of the creators, for the drawing passes: a member left out is
// 0, members follow the order of the positional parameters, and each value
// is stored as the positional form stores it (16 bits, masked where it says
// so). A call such as
//   GE_line({.x1 = x, .y1 = top, .x2 = x, .y2 = bottom, .width = w, .code = GP_STEM_UP}, note);
// cannot put a width where a colour belongs.
struct GeChar {
    int drawmode = GE_NORMAL;
    int x = 0, y = 0, pstaff = 0;
    int param = 0; // the character parameter
    int colour = 0; // -1: the owner note's colour
    int code = GP_NONE;
};
struct GeString {
    int drawmode = GE_NORMAL;
    int x = 0, y = 0; // GE_CONTINUE: where the previous text ended
    int gexpand = 0, gsuper = 0;
    int pstaff = 0;
    int font = 0; // a platform font number
    int charset = 0, size = 0, style = 0;
    int colour = 0;
    const char *text = nullptr;
    int gpslayout = 0;
    int code = GP_NONE;
};
struct GeLine {
    int drawmode = GE_NORMAL;
    int x1 = 0, y1 = 0, ps1 = 0, yreloc = 0;
    int x2 = 0, y2 = 0, ps2 = 0, yreloc2 = 0;
    int width = 0, dash = 0, gap = 0;
    int clipx1 = 0, clipy1 = 0, clipx2 = 0, clipy2 = 0; // 0: the default clip box
    int colour = 0;
    int code = GP_NONE;
};
// The control points' staves, which the positional form takes and never
// stores, have no members.
struct GeCurve {
    int drawmode = GE_NORMAL;
    int x1 = 0, y1 = 0, ps1 = 0;
    int c1x = 0, c1y = 0, c2x = 0, c2y = 0;
    int x2 = 0, y2 = 0, ps2 = 0;
    int fat = 0, dash = 0, gap = 0;
    int colour = 0;
    int code = GP_NONE;
};
Node GE_char(const GeChar &c, Node owner);
Node GE_string(const GeString &s, Node owner);
Node GE_line(const GeLine &l, Node owner);
Node GE_curve(const GeCurve &c, Node owner);


// Appends the text at *position (a GE_CHAR: its one character; a GE_STRING:
// the whole text, leaving *position on its trailer) to text. 1 when the
// next text continues this one.
int16_t GE_collect_string(std::string &text, Node *position);
// Pixel width of the text at element on the screen, in its trailer's font.
int16_t GE_string_width(Node element);

// Moves the elements tied to pstaff after that staff was dragged by dy.
void GEyrelocate(int16_t pstaff, int16_t dy);
