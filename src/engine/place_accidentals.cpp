// Accidentals of a chord in columns leftward from the heads: each pass
// fills one column with the accidentals that do not collide with the one
// placed just above (or below) in that pass, alternating its direction, and
// the columns then move left as far as their neighbours need.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/chain_walk.h"
#include "engine/placement.h"
#include "engine/print_geometry.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

constexpr int LAST_COLUMN = 14;
constexpr uint32_t UNPLACED = 255;
// Accidental codes.
constexpr int DOUBLE_FLAT = 1, FLAT = 2, NATURAL = 3, SHARP = 4, DOUBLE_SHARP = 5;

struct Acc {
    Node note;
    Node spacc;   // special-accidental node, NIL for an ordinary one
    int code;     // 0 for a special accidental in the overlap rules
    int16_t y;
    int16_t width;
    bool needs;
};

bool flat_like(int code) { return code == DOUBLE_FLAT || code == FLAT || code == DOUBLE_SHARP; }

// Whether a note's accidental may go in the pass's column beside the
// one placed just before it, d apart.
bool fits(const Acc &a, const Acc &b, int d, int sep, int part, int full)
{
    if (d >= sep || (d == 0 && a.code == b.code))
        return true;
    const Acc &hi = a.y >= b.y ? a : b, &lo = a.y >= b.y ? b : a;
    if (d >= part && lo.code == DOUBLE_SHARP && flat_like(hi.code))
        return true;
    return d >= full && (lo.code == DOUBLE_SHARP || flat_like(hi.code) ||
                         (hi.code == NATURAL && (lo.code == NATURAL || lo.code == FLAT)));
}

// The accidental of the next note a step up waits for this one when it
// stands right of it; this one then goes in a later column.
bool waits_for_upper(const std::vector<Acc> &accs, size_t i)
{
    if (i + 1 >= accs.size())
        return false;
    const Acc &a = accs[i], &up = accs[i + 1];
    Node ad = ntdata_of(a.note), ud = ntdata_of(up.note);
    return xmod7(up.note) == xmod7(a.note) + 1 && up.needs && xaccx(ud) == UNPLACED && xhdx(ud) > xhdx(ad);
}

void fill_columns(std::vector<Acc> &accs, int sep, int part, int full)
{
    bool down = true;
    for (int column = 0; column <= LAST_COLUMN; ++column) {
        bool skipped = false;
        const Acc *previous = nullptr;
        for (size_t k = 0; k < accs.size(); ++k) {
            size_t i = down ? accs.size() - 1 - k : k;
            Acc &a = accs[i];
            Node d = ntdata_of(a.note);
            if (!a.needs || xaccx(d) != UNPLACED)
                continue;
            if (waits_for_upper(accs, i) ||
                (previous && !fits(a, *previous, std::abs(previous->y - a.y), sep, part, full))) {
                skipped = true;
                continue;
            }
            set_xaccx(d, uint32_t(column));
            previous = &a;
        }
        if (!skipped)
            return;
        down = !down;
    }
}

} // namespace

int16_t place_accidentals(Node first, Node last, int16_t staff, int16_t layer, bool touching, bool down_cluster,
                          int16_t off)
{
    const int16_t x = int16_t(std::clamp(curxloc, int32_t(-32768), int32_t(32767))); // saturate, never wrap
    if (xtabtyp(ntdata_of(first)) != 0)
        return x;
    const SDATA &sd = staff_data[staff];

    // Most chords show no accidental: their notes are only marked unplaced,
    // without measuring anything.
    bool any = false;
    for (Node n = first; n; n = chain_next(n)) {
        set_xaccx(ntdata_of(n), UNPLACED);
        any = any || (xaccplot(n) && xacc(n) != 0);
        if (n == last || ends_staff_chord(n))
            break;
    }
    if (!any)
        return x;

    std::vector<Acc> accs;
    for (Node n = first; n; n = chain_next(n)) {
        Node spacc = in_run(SPACC, n);
        int code = int(xacc(n));
        accs.push_back({n, spacc, spacc ? 0 : code, int16_t(xhdy(ntdata_of(n))),
                        accidental_width(n, &sd, code, spacc), xaccplot(n) && code != 0});
        set_xaccx(ntdata_of(n), UNPLACED);
        if (n == last || ends_staff_chord(n))
            break;
    }
    // Lowest first; both stem groups merged by y.
    std::stable_sort(accs.begin(), accs.end(), [](const Acc &a, const Acc &b) { return a.y < b.y; });

    const int sep = xval_int(PARAM_SHARP_NO_OVERLAP_SPACES, first, &sd) * sd.yspace;
    const int full = int(xval_float(PARAM_FLAT_NO_OVERLAP_SPACES, first) * sd.yspace);
    const int part = int(xval_float(PARAM_FLAT_NATURAL_PARTIAL_OVERLAP, first) * sd.yspace);
    fill_columns(accs, sep, part, full);

    // Column x: column 0 clears the heads, each later one clears the
    // accidentals of the column before it that it overlaps vertically.
    int32_t column_x[LAST_COLUMN + 1];
    int16_t widest = 0;
    for (const Acc &a : accs)
        if (a.needs && xaccx(ntdata_of(a.note)) == 0)
            widest = std::max(widest, a.width);
    column_x[0] = x - widest - xval_int(PARAM_SPACE_LEFT_BETWEEN_ACC, first, &sd);
    if (down_cluster)
        column_x[0] -= hdw(first, false);
    if (touching)
        column_x[0] -= std::abs(off) / 2;
    const int32_t gap = xval_int(PARAM_X_SPACE_LEFT_BETWEEN, first, &sd);
    const int32_t natural = accidental_width(first, &sd, NATURAL, NIL);
    for (int c = 1; c <= LAST_COLUMN; ++c) {
        column_x[c] = column_x[c - 1];
        for (const Acc &n : accs) {
            if (!n.needs || xaccx(ntdata_of(n.note)) != uint32_t(c))
                continue;
            for (const Acc &m : accs) {
                if (!m.needs || xaccx(ntdata_of(m.note)) != uint32_t(c - 1) || std::abs(m.y - n.y) >= sep)
                    continue;
                const int dy = m.y - n.y;
                const int32_t base = column_x[c - 1] - gap - n.width;
                const bool plain = !n.spacc && !m.spacc;
                int32_t candidate = base;
                if (dy >= part && plain && m.code != SHARP &&
                    (n.code == NATURAL || n.code == FLAT || n.code == DOUBLE_SHARP))
                    candidate = base - 10 + n.width;
                else if (dy >= full && plain && m.code == NATURAL && (n.code == NATURAL || n.code == FLAT))
                    candidate = base - 10 + natural;
                column_x[c] = std::min(column_x[c], candidate);
            }
        }
    }

    // Columns to offsets from the heads. An accidental left unplaced after
    // the last column keeps 255 and is not drawn; the others still get
    // their offsets.
    int32_t leftmost = x;
    for (const Acc &a : accs) {
        if (!a.needs)
            continue;
        Node d = ntdata_of(a.note);
        uint32_t column = xaccx(d);
        if (column > LAST_COLUMN) {
            if (report_once_per_system("accidental placement"))
                report_error(4, "Accidental placement error.");
            set_xaccx(d, UNPLACED);
            continue;
        }
        int32_t ax = column_x[column] + amove_value(a.note) - layer_move(a.note, staff, layer);
        leftmost = std::min(leftmost, ax);
        // The byte holds 0..254 fives left of the head; 255 means unplaced,
        // so an accidental right of its head or too far left is pinned. A
        // user's drag, kept while the chord's columns change around it, or
        // a damaged file can put it there: a limit of the layout, not a fault.
        const int32_t fives = std::clamp<int32_t>((int32_t(xhdx(d)) - ax) / 5, 0, 254);
        set_xaccx(d, uint32_t(fives));
    }
    return int16_t(leftmost);
}
