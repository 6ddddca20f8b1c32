// A resizable straight line whose end lies in a later system is drawn in
// pieces: the first piece runs to its system's right edge, each system in
// between gets a continuation piece across the whole staff for as long as
// it is drawn, and the ending piece draws from its system's left edge.
// Every piece is one slice of the same long line, reaching a fraction of
// the staff width past each end and clipped there, so a hairpin keeps its
// opening angle. Fitting runs before each piece is drawn and changes only
// layout-like offsets (never the pairing key), without undo.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "annotations/annotations_services.h"
#include "annotations/line_pieces.h"
#include "documents/header.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/list_edits.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/symbol_metrics.h"

namespace {

enum : uint32_t { FIRST_PIECE = 0, ENDING_PIECE = 1, CONTINUATION_PIECE = 2 };
// How far the default clip box reaches past a line's end.
constexpr int32_t CLIP_MARGIN = 280;
constexpr int16_t UNPLACED = -1000;

// Parameters and options can make any of these large; the fields are i16.
int16_t clamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, int32_t(-32768), int32_t(32767))); }

int32_t note_x(Node note)
{
    Node d = note ? ntdata_of(note) : NIL;
    return d ? xhdx(d) : 0;
}

int32_t shortest_piece(Node at) { return xval_int(PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, at, nullptr); }
double extension(Node at) { return double(xval_float(PARAM_AMOUNT_EXTEND_CLIPPED_HAIRPINS, at)); }

int32_t left_edge(Node at)
{
    return int32_t(option_word(current_context, OPT_LEFT_MARGIN)) + xval_int(PARAM_LEFT_MARGIN, at, nullptr) +
           xval_int(PARAM_HAIRPIN_CLIP_LEFT, at, nullptr);
}

int32_t right_edge(Node at)
{
    return int32_t(system_right_x(first_pstaff)) - xval_int(PARAM_HAIRPIN_CLIP_RIGHT, at, nullptr);
}

// Only straight resizable lines drawn at their own note take part.
bool takes_part(Node line)
{
    return kind(line) == LINE && !xcurve(line) && xline_resize(line) && !xline_eocvar(line);
}

// The first visible note after node, within node's system.
Node next_visible_note(Node node)
{
    for (Node n = node ? next(node) : NIL; n && kind(n) != ENDSYST; n = next(n))
        if (formatter_vis_noterest(n))
            return n;
    return NIL;
}

Node new_pdata_after(Node head)
{
    Node pd = newOrlan(PDATA, raw_context(head));
    set_xx1(pd, UNPLACED);
    set_xy1(pd, UNPLACED);
    set_xx2(pd, UNPLACED);
    set_xy2(pd, UNPLACED);
    insertvc(pd, head);
    return pd;
}

// A copy of line with a fresh PDATA, lying just before note.
Node insert_piece(Node line, Node note, uint32_t ord)
{
    Node copy = copyOrlan(line);
    set_xline_ord(copy, ord);
    insertvc(copy, back(note));
    new_pdata_after(copy);
    return copy;
}

void shift_end(Node first, Node ending, int32_t by)
{
    set_xstartx(ending, clamp16(int32_t(xstartx(ending)) - by));
    set_xendx(ending, clamp16(int32_t(xendx(ending)) + by));
    set_xendx(first, clamp16(int32_t(xendx(first)) + by));
}

void fit_first_piece(Node line, Node note)
{
    Node end;
    int16_t same_system;
    find_end_piece(line, &end, &same_system);
    const int32_t x = note_x(note);
    if (end && same_system) {
        Node at = next_visible_note(end);
        if (!at)
            return;
        int32_t d = note_x(at) - x;
        if (d < shortest_piece(note))
            return;
        d -= int32_t(xstartx(line)) - xstartx(end);
        const int16_t clip = clamp16(int32_t(xendx(line)) + CLIP_MARGIN + d);
        if (d != 0 || clip != xc2x(line)) {
            shift_end(line, end, d);
            set_xc2x(line, clip);
        }
    } else if (end) {
        const int32_t w = right_edge(note) - (x + xstartx(line));
        if (w < shortest_piece(note))
            return;
        const auto e = int32_t(std::clamp(std::trunc((1.0 + extension(note)) * w - xendx(line)), -65536.0, 65536.0));
        if (e != 0 || w != xc2x(line)) {
            shift_end(line, end, e);
            set_xc2x(line, clamp16(w));
        }
    } else {
        // No ending piece yet: the line ends at the first note past its end.
        for (Node m = next_visible_note(note); m; m = next_visible_note(m)) {
            const int32_t d = note_x(m) - x;
            if (d <= xendx(line))
                continue;
            if (d >= shortest_piece(note)) {
                Node made = insert_piece(line, m, ENDING_PIECE);
                set_xstartx(made, clamp16(int32_t(xstartx(line)) - d));
            }
            break;
        }
    }
}

int16_t fit_ending_piece(Node line, Node note)
{
    Node start;
    int16_t same_system;
    find_start_piece(line, &start, &same_system);
    // An orphan draws nothing but stays: Undo of the change that orphaned
    // it must find it there to give the line back its end.
    if (!start || !xline_resize(start) || same_system)
        return 0;
    const int32_t x0 = left_edge(note);
    const int32_t a = note_x(note) + xstartx(line) + xendx(line) - x0;
    if (a < shortest_piece(note))
        return 0;
    const auto e = int32_t(std::clamp(std::trunc((1.0 + extension(note)) * a - xendx(line)), -65536.0, 65536.0));
    const int32_t clip = x0 - (note_x(note) + xstartx(line) - e);
    if (e != 0 || clip != xc1x(line)) {
        shift_end(start, line, e);
        set_xc1x(line, clamp16(clip));
        set_xc2x(line, clamp16(int32_t(xendx(line)) + CLIP_MARGIN));
    }
    return 1;
}

} // namespace

int16_t line_runs_to_system_end(Node line, Node node)
{
    if (!line || !takes_part(line) || xline_ord(line) != FIRST_PIECE)
        return 0;
    bool passed = false, system_ends = false;
    for (Node n = next(line); n; n = next(n)) {
        if (n == node)
            passed = true;
        const int k = kind(n);
        if (k == ENDSYST && passed)
            system_ends = true;
        else if (k == LINE && xline_ord(n) == ENDING_PIECE && xstarty(n) == xstarty(line) &&
                 xendx(n) == xendx(line) && xendy(n) == xendy(line))
            return passed && system_ends ? 1 : 0;
    }
    return 0;
}

void add_line_piece(Node line, Node note)
{
    const int32_t x0 = left_edge(note);
    const int32_t w = right_edge(note) - x0;
    if (w < shortest_piece(note))
        return;
    const double f = extension(note);
    Node piece = insert_piece(line, note, CONTINUATION_PIECE);
    set_xendx(piece, clamp16(std::trunc((2.0 * f + 1.0) * w)));
    set_xstartx(piece, clamp16(std::trunc(double(x0) - w * f - double(note_x(note)))));
    set_xc1x(piece, clamp16(std::trunc(w * f)));
    set_xc2x(piece, clamp16(std::trunc((1.0 + f) * w)));
}

int16_t pair_line_pieces(Node *line, Node note)
{
    Node l = *line;
    if (xcurve(l) || !xline_resize(l) || xline_eocvar(l))
        return 1;
    const uint32_t ord = xline_ord(l);
    switch (ord) {
    case FIRST_PIECE: fit_first_piece(l, note); return 1;
    case ENDING_PIECE: return fit_ending_piece(l, note);
    case CONTINUATION_PIECE: return 1;
    default: report_error(4, "LINE node has bad xline_ord %d", int(ord)); return 0;
    }
}

void delete_endline(Node *line)
{
    Node l = *line;
    if (l == current_anno) {
        report_error(4, "cannot delete ENDLINE; it is selected");
        return;
    }
    Node pd = next(l);
    *line = back(l);
    removevc(l);
    if (pd && raw_kind(pd) == PDATA)
        removevc(pd);
    else
        report_error(4, "PDATA node missing after ENDLINE");
}

namespace {

// The floor found at every system start searched (its ENDSYST, by voice),
// kept while neither an edit nor a link change other than a layout node's
// happened: a line open at a later system that began before such a start
// runs past that system's end too, so it lies after that floor. This bounds
// the walk of a system whose previous system was not the last searched (a
// page turned to out of order) by its own floor when it was searched
// before, else by the nearest system searched before it.
struct KeptFloors {
    uint32_t edits = 0, links = 0, pool = 0;
    int16_t context = -1;
    std::unordered_map<uint64_t, Node> floor_at; // voice << 32 | ENDSYST index
} kept_floors;

uint64_t floor_key(int voice, Node endsyst) { return uint64_t(uint32_t(voice)) << 32 | endsyst.ix; }

void keep_floors_current()
{
    KeptFloors &k = kept_floors;
    if (k.edits == undo_edit_count && k.links == list_edit_count && k.pool == pool_generation &&
        k.context == current_context)
        return;
    k.floor_at.clear();
    k.edits = undo_edit_count;
    k.links = list_edit_count;
    k.pool = pool_generation;
    k.context = current_context;
}

} // namespace

void forget_open_line_floors()
{
    kept_floors = KeptFloors{};
    for (Node &n : open_line_end)
        n = NIL;
}

// Lines open at a system's start began before it; those that began before
// the previous system's start were open there too. So the walk back from
// each system stops at the earliest line found open at the previous one,
// as long as that system's bounds and the lines are as they were. The walk
// that proves it (meeting the previous system's first note before any
// other ENDSYST) is the walk that looks for the lines: the voice's nodes
// are far apart in memory, and every pass over them costs.
void continue_open_lines(int16_t voice, Node start, Node note, Node end)
{
    const int v = voice;
    bool may_stop = open_line_edits == undo_edit_count && open_line_context == current_context &&
                    open_line_end[v] == start;
    Node floor = NIL;
    Node earliest = NIL;
    keep_floors_current();
    // This system searched before: its own floor bounds the walk.
    if (auto kept = kept_floors.floor_at.find(floor_key(v, start)); kept != kept_floors.floor_at.end())
        floor = kept->second;
    // (A floor at the start itself: no line from before is open there.)
    for (Node n = floor == start ? NIL : back(start); n; n = back(n)) {
        if (may_stop && !floor) {
            if (n == open_line_start[v])
                floor = open_line_floor[v];
            else if (kind(n) == ENDSYST)
                may_stop = false;
        }
        if (!floor && !may_stop && kind(n) == ENDSYST) {
            auto kept = kept_floors.floor_at.find(floor_key(v, n));
            if (kept != kept_floors.floor_at.end())
                floor = kept->second;
        }
        if (kind(n) == LINE && line_runs_to_system_end(n, note)) {
            add_line_piece(n, note);
            earliest = n;
        }
        if (floor && n == floor)
            break;
    }
    if (open_line_edits != undo_edit_count || open_line_context != current_context) {
        for (Node &n : open_line_end)
            n = NIL;
        open_line_edits = undo_edit_count;
        open_line_context = current_context;
    }
    open_line_start[v] = note;
    open_line_end[v] = end;
    open_line_floor[v] = earliest ? earliest : start;
    keep_floors_current(); // adding pieces may have changed the links
    kept_floors.floor_at[floor_key(v, start)] = open_line_floor[v];
}
