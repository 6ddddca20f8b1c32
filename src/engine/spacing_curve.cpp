// The spacing curve: the width a duration earns before justification.
// An eighth note gets the eighth-note width e, and each doubling of the
// duration multiplies the width by 2^g, g = -ln(1 - s).
#include <cmath>

#include "documents/header.h"
#include "engine/page_units.h"
#include "engine/spacing.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"

namespace {
constexpr int CACHE = 3;
double curve_g = 0;
double curve_s = -1; // no curve built yet
int16_t curve_e = -1;
int32_t cache_d[CACHE];
int16_t cache_w[CACHE];
int16_t cache_ix = 0;
} // namespace

bool linear_spacing() { return option_word(current_context, OPT_LINEAR_SPACING) != 0; }

void spacing_curve_init(double s, int16_t e)
{
    // s reaching 1 would take the logarithm of 0.
    if (!(s >= 0))
        s = 0;
    if (s > 0.99)
        s = 0.99;
    if (s == curve_s && e == curve_e)
        return;
    curve_g = -std::log(1 - s);
    for (int i = 0; i < CACHE; ++i)
        cache_d[i] = 0;
    cache_ix = 0;
    curve_s = s;
    curve_e = e;
}

void spacing_init(Node note)
{
    double s = xval_float(PARAM_EFFECT_DURATION_NOTE_SPACING, note);
    int16_t e = xval_int(PARAM_SPACE_GIVEN_EIGHTH_NOTE, note, nullptr);
    spacing_curve_init(s, e);
}

int16_t deltax(int32_t d)
{
    if (d < 1)
        return 0;
    if (linear_spacing())
        return int16_t(int64_t(d) * 256 / 65536);
    for (int i = 0; i < CACHE; ++i)
        if (cache_d[i] == d)
            return cache_w[i];
    // Measured from the eighth note so that an eighth gets exactly e.
    int16_t w = sat16(curve_e * std::pow(d / 8192.0, curve_g));
    cache_ix = int16_t((cache_ix + 1) % CACHE);
    cache_d[cache_ix] = d;
    cache_w[cache_ix] = w;
    return w;
}

int32_t spacing_cache_duration(int i) { return i >= 0 && i < CACHE ? cache_d[i] : 0; }
int16_t spacing_cache_index() { return cache_ix; }
