#include "model/durations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "params/params_services.h"

namespace {

int32_t dotted_base(Node note)
{
    switch (xdots(note)) {
    case 0: return 0x20000;
    case 1: return 0x30000;
    default: return 0x38000;
    }
}

// The polytempo multiplier at a note; exactly 1 while no PARAM node can
// have changed it.
bool polytempo_changed() { return param_array[PARAM_POLYTEMPO].changed != 0; }
double polytempo_at(Node note) { return polytempo_changed() ? xval_float(PARAM_POLYTEMPO, note) : 1.0; }

// Ticks of the measure in force at a whole- or multi-measure rest, or -1
// when the rest is not one.
int32_t measure_rest_ticks(Node rest)
{
    Node d = ntdata_of(rest);
    if (!d || (xrestchar(d) != 1 && xrestchar(d) != 2))
        return -1;
    Node ts = kept_in_force_before(TIMESIG, rest);
    if (!ts) {
        report_error(4, "timesig logic error in durashn");
        return -1;
    }
    // A beat of 0 (a damaged file) gives no measure rather than a trap.
    int64_t measure = xbeat(ts) > 0 ? int64_t(xbpm(ts)) * WHOLE_NOTE_TICKS / xbeat(ts) : 0;
    if (xrestchar(d) == 2) {
        Node cd = next(d);
        if (!cd || kind(cd) != CDDATA)
            cd = formatter_vis_noterest(rest) ? cddatptr(rest) : NIL;
        if (cd)
            measure *= xrcmeas(cd);
    }
    return int32_t(std::clamp<int64_t>(measure, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t durashn(Node note, int plain_rests)
{
    if (xgrace(note))
        return 0;
    int32_t result = -1;
    if (xrest(note) && !plain_rests)
        result = measure_rest_ticks(note);
    if (result < 0) {
        int32_t base = dotted_base(note);
        int lg = int(xlgval(note));
        if (xtupl(note) == 1) {
            result = base >> lg;
        } else {
            int64_t n = int64_t(xintimeof(note)) * base / 4;
            int64_t d = int64_t(xtupl(note)) << lg;
            if (d == 0) {
                report_error(4, "zero denominator in durashn(): bad xtupl");
                return 0;
            }
            result = int32_t((d / 2 + n) / d);
        }
    }
    if (polytempo_changed())
        result = int32_t(polytempo_at(note) * result);
    return result;
}

double exact_durashn(Node note)
{
    if (xgrace(note))
        return 0.0;
    double base = dotted_base(note);
    int lg = int(xlgval(note));
    double plain;
    if (xtupl(note) == 1) {
        // Without a tuplet the multiplier is unused and may hold anything.
        plain = base / double(1 << lg);
    } else if (xtupl(note) == 0) {
        report_error(4, "zero denominator in exact_durashn(): bad xtupl");
        return 0.0;
    } else {
        plain = (double(xintimeof(note)) * base / 4) / (double(xtupl(note)) * double(1 << lg));
    }
    return polytempo_at(note) * plain;
}

void duration_fraction(Node note, int64_t *numerator, int64_t *denominator)
{
    if (polytempo_changed() && polytempo_at(note) != 1.0) {
        *numerator = int64_t((exact_durashn(note) - durashn(note, 1)) * 100);
        *denominator = 100;
        return;
    }
    *numerator = 0;
    *denominator = 1;
    if (xgrace(note) || xtupl(note) == 1)
        return;
    int64_t n = int64_t(xintimeof(note)) * dotted_base(note) / 4;
    int64_t d = int64_t(xtupl(note)) << xlgval(note);
    if (d == 0)
        return;
    int64_t q = (d / 2 + n) / d;
    *numerator = n - q * d;
    *denominator = d;
}

namespace {

// num/den += f/g, kept reduced. A denominator that would grow past 2^62
// (many distinct tuplets, none closing) is rounded to a 2^40 grid, far
// below a tick.
void add_fraction(int64_t *num, int64_t *den, int64_t f, int64_t g)
{
    if (g <= 0 || f == 0)
        return;
    if (*den <= 0)
        *num = 0, *den = 1;
    __int128 d = __int128(*den) / std::gcd(*den, g) * g;
    __int128 n = __int128(*num) * (d / *den) + __int128(f) * (d / g);
    __int128 a = n < 0 ? -n : n, b = d;
    while (b != 0) {
        __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        n /= a;
        d /= a;
    }
    constexpr __int128 limit = __int128(1) << 62;
    if (d > limit) {
        constexpr int64_t grid = int64_t(1) << 40;
        __int128 scaled = n * grid;
        n = (scaled >= 0 ? scaled + d / 2 : scaled - d / 2) / d;
        d = grid;
    }
    *num = int64_t(n);
    *den = int64_t(d);
}

} // namespace

Node advance_chord_time(Node node, int32_t *time, int64_t *num, int64_t *den, int32_t *shortest)
{
    if (*time == 0) {
        *num = 0;
        *den = 1;
    }
    *shortest = 1000000000;
    int64_t f = 0, g = 1;
    Node last = node;
    for (Node p = node; p; p = next(p)) {
        if (kind(p) == ENDSYST && p != node)
            break;
        if (kind(p) != NOTE)
            continue;
        last = p;
        int32_t d = durashn(p, 1);
        if (d < *shortest) {
            *shortest = d;
            duration_fraction(p, &f, &g);
        }
        if (xendvcd(p))
            break;
    }
    if (*shortest == 1000000000)
        *shortest = 0; // no note: the time stays where it is
    add_fraction(num, den, f, g);
    // Carry whole ticks; the test compares rational values, whatever the
    // denominator the fraction is kept in.
    while (2 * *num > *den) {
        ++*shortest;
        *num -= *den;
    }
    while (2 * *num < -*den) {
        --*shortest;
        *num += *den;
    }
    if (*num == 0)
        *den = 1;
    *time += *shortest;
    return last;
}

int16_t count_if_multiple(int32_t a, int32_t b)
{
    if (b <= 0)
        return 0; // no unit, no multiple
    int64_t q = floor_div(a, b), r = floor_mod(a, b);
    if (b - r <= TIME_TOLERANCE)
        return int16_t(q + 1);
    if (r <= TIME_TOLERANCE)
        return int16_t(q);
    return 0;
}

namespace {

bool near(int64_t a, int64_t b) { return a - b <= TIME_TOLERANCE && b - a <= TIME_TOLERANCE; }

// Whether t lies within the tolerance of a beat of length beat.
bool on_beat(int64_t t, int64_t beat)
{
    int64_t r = floor_mod(t, beat);
    return r <= TIME_TOLERANCE || beat - r <= TIME_TOLERANCE;
}

// The beaming rule's boundaries: 0, then the running sums of the values,
// cycling through them up to the last nonzero one.
bool on_beaming_boundary(int64_t t, Node rule)
{
    int count = 0;
    for (int i = 0; i < xbvalue_count; ++i)
        if (xbvalue(rule, i) != 0)
            count = i + 1;
    int64_t partial[xbvalue_count + 1] = {0};
    for (int i = 0; i < count; ++i)
        partial[i + 1] = partial[i] + xbvalue(rule, i);
    int64_t cycle = partial[count];
    if (cycle <= 0)
        return false; // a rule that never advances (damaged file) marks no boundary
    for (int i = 0; i < count; ++i) {
        // Smallest whole number of cycles m >= 0 with m*cycle + partial[i]
        // not below t - tolerance.
        int64_t m = std::max<int64_t>(0, -floor_div(-(t - TIME_TOLERANCE - partial[i]), cycle));
        int64_t boundary = m * cycle + partial[i];
        if (near(boundary, t))
            return true;
    }
    return false;
}

} // namespace

int16_t beatbound(Node note, int32_t beat, int beamtype, int place)
{
    switch (beamtype) {
    case '-':
        if (xcbeam(note))
            return 0;
        break;
    case '.':
        if (xcsbeam(note))
            return 0;
        break;
    case '/':
        break;
    default:
        report_error(4, "Bad beamtype in call of beatbound (durashn)");
    }
    if (xgrace(note))
        return 0;
    if (place == 'S' && findfirst(BAR, voice_chord_first(note), 0))
        return 1;
    if (place == 'T' && findnext(BAR, voice_chord_end(note)))
        return 1;
    if (place != 'S' && place != 'T') {
        report_error(4, "Bad place in call of beatbound (durashn)");
        return 0;
    }
    Node cd = cddatptr(note);
    if (!cd || !next(cd) || kind(next(cd)) != CDDATA2)
        return 0;
    int64_t t = xmwholec(next(cd));
    if (place == 'T')
        t += durashn(note, 0);
    if (polytempo_changed()) {
        double v = polytempo_at(note);
        if (v != 1.0 && v != 0.0)
            t = int64_t(double(t) / v);
    }
    if (beat != 0)
        return beat > 0 && on_beat(t, beat);

    const VDATA &vd = voice_data[xvoice(note)];
    Node rule = vd.beaming ? vd.beaming : vd.beaming_start ? vd.beaming_start : default_beaming_node;
    if (!rule)
        return 0;
    if (xbvalue(rule, 1) != 0)
        return on_beaming_boundary(t, rule);
    int32_t unit = xbvalue(rule, 0);
    return unit > 0 && on_beat(t, unit);
}
