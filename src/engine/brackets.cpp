// Brackets and braces at the left of a system. A bracket runs down the
// staves its kinds join, with a hook at each end; a brace spans the staves
// its flags join, built from a top, middle and bottom part with extension
// pieces between them.
#include "engine/chain_walk.h"
#include "engine/ge_list.h"
#include "engine/system_drawing.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/staff_geometry.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int16_t NO_BRACKET = 2;

// Kept from staff to staff and from system to system: a bracket's geometry
// is read where it may start.
struct BracketState {
    int line_x = 0, hook_x = 0, hook_length = 0, hook_width = 0, line_width = 0;
    bool may_start = false;
} bracket;

int16_t P(int16_t param, Node n) { return xval_int(param, n, nullptr); }

void bracket_line(int x1, int y1, int16_t ps1, int x2, int y2, int16_t ps2, int width, int code, Node owner)
{
    GE_line({.x1 = x1, .y1 = y1, .ps1 = ps1, .x2 = x2, .y2 = y2, .ps2 = ps2, .width = width, .code = code},
            owner);
}

} // namespace

void get_bracket(Node note, int16_t *kind_out, int16_t *brace_out)
{
    Node e = note;
    while (e && kind(e) != ENDSYST)
        e = back(e);
    if (!e) {
        report_error(4, "No ENDSYST found in get_bracket()!");
        *kind_out = NO_BRACKET;
        *brace_out = 0;
        return;
    }
    if (xstartpiece(e)) {
        Node print = findnext(PRINT, e);
        *kind_out = print ? int16_t(xfirst_bracket(print)) : NO_BRACKET;
        *brace_out = print ? int16_t(xfirst_brace(print)) : 0;
        return;
    }
    *kind_out = int16_t(xbracket(e));
    *brace_out = int16_t(xbrace(e));
}

void draw_system_bracket(int16_t s)
{
    Node n = chain_first(s, 0);
    if (!n)
        return;
    int16_t k, brace;
    get_bracket(n, &k, &brace);
    int top = staff_frame_bottom_y(s), bottom = staff_frame_top_y(s);
    if (bracket.may_start || s == first_pstaff) {
        bracket.hook_length = P(PARAM_LENGTH_DIAGONAL_BRACKET_LINES, n);
        bracket.line_x = system_left_x(s) - P(PARAM_X_OFFSET_START_STAFF, n);
        bracket.hook_width = P(PARAM_WIDTH_DIAGONAL_BRACKET_LINES, n);
        bracket.line_width = P(PARAM_WIDTH_V_BRACKET_LINE, n);
        bracket.hook_x = bracket.line_x + bracket.line_width - bracket.hook_width;
        if (k != NO_BRACKET)
            bracket_line(bracket.hook_x, top, s, bracket.hook_x + bracket.hook_length,
                         top + bracket.hook_length, s, bracket.hook_width, GP_BRACKET_FIRST, n);
    }
    if (k == NO_BRACKET) {
        // A staff without a bracket leaves the next staff free to start one,
        // on the first system of the piece as on every later one.
        bracket.may_start = true;
        return;
    }
    bracket_line(bracket.line_x, top, s, bracket.line_x, bottom, s, bracket.line_width, GP_BRACKET_FIRST + 1, n);
    if (k == 0 && s != last_pstaff) {
        bracket_line(bracket.line_x, bottom, s, bracket.line_x, staff_frame_bottom_y(int16_t(s + 1)),
                     int16_t(s + 1), bracket.line_width, GP_BRACKET_FIRST + 2, n);
        bracket.may_start = false;
        return;
    }
    // A bracket cannot continue past the system's last staff.
    bracket_line(bracket.hook_x, bottom, s, bracket.hook_x + bracket.hook_length, bottom - bracket.hook_length, s,
                 bracket.hook_width, GP_BRACKET_FIRST + 3, n);
    bracket.may_start = true;
}

void draw_system_brace(int16_t s)
{
    Node n = chain_first(s, 0);
    if (!n)
        return;
    int16_t k, b;
    get_bracket(n, &k, &b);
    if (!b || s == last_pstaff)
        return;
    // The brace began on a staff above, which drew it.
    if (s != first_pstaff)
        if (Node above = chain_first(int16_t(s - 1), 0)) {
            int16_t k2, b2;
            get_bracket(above, &k2, &b2);
            if (b2)
                return;
        }
    bool bracketed = k != NO_BRACKET;
    int16_t end = last_pstaff;
    for (int16_t t = int16_t(s + 1); t <= last_pstaff; ++t) {
        Node m = chain_first(t, 0);
        if (!m)
            return;
        int16_t kt, bt;
        get_bracket(m, &kt, &bt);
        if (kt != NO_BRACKET)
            bracketed = true;
        if (!bt) {
            end = t;
            break;
        }
    }
    int x = system_left_x(s);
    if (bracketed)
        x -= P(PARAM_X_OFFSET_START_STAFF, n);
    draw_brace_glyphs(s, int16_t(x), staff_frame_bottom_y(s), staff_frame_top_y(end));
}

void draw_brace_glyphs(int16_t s, int16_t x, int16_t y_a, int16_t y_b)
{
    Node n = chain_first(s, 0);
    while (n && xgrace(n) && chain_next(n))
        n = chain_next(n);
    int lo = y_a < y_b ? y_a : y_b, hi = y_a < y_b ? y_b : y_a;
    int h = P(PARAM_HEIGHT_EXTENSION_PART_SYSTEM, n);
    // A zero part height (a damaged parameter) leaves no extension pieces.
    int count = h > 0 ? (hi - lo - 3 * h) / (2 * h) : 0;
    int gx = x - P(PARAM_X_OFFSET_SYSTEM_BRACES, n);
    auto part = [&](int param, int y, int code) {
        GE_char({.x = gx, .y = y, .pstaff = s, .param = param, .code = code}, n);
    };
    part(PARAM_TOP_PART_SYSTEM_BRACE, hi - h, GP_BRACE_TOP);
    for (int i = 0; i < count; ++i)
        part(PARAM_EXTENSION_PART_MAKING_UP, hi - 2 * h - i * h, GP_BRACE_UPPER_EXT);
    int mid = (lo + hi) / 2 + h / 2;
    part(PARAM_EXTENSION_PART_MAKING_UP, mid, GP_BRACE_UPPER_EXT);
    part(PARAM_MIDDLE_PART_SYSTEM_BRACE, mid - h, GP_BRACE_MIDDLE);
    for (int i = 0; i < count; ++i)
        part(PARAM_EXTENSION_PART_MAKING_UP, mid - 2 * h - i * h, GP_BRACE_LOWER_EXT);
    part(PARAM_EXTENSION_PART_MAKING_UP, lo + h, GP_BRACE_LOWER_EXT);
    part(PARAM_BOTTOM_PART_SYSTEM_BRACE, lo, GP_BRACE_BOTTOM);
}
