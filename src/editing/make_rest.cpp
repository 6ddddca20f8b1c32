// Filling time with rests. A rest takes the first rhythm that fits: short
// values before long ones, the tuplets in use first, and a value that ends
// the gap before one that only lines up with the beat.
#include "editing/make_rest.h"

#include <cstdlib>

#include "editing/editing_services.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "toolbox/events.h"

namespace {

constexpr int SHORT_VALUES = 6; // down to a thirty-second
constexpr int ALL_VALUES = 8;   // down to a hundred-twenty-eighth

// x is a multiple of d, within the tolerance either side.
bool fits(int32_t x, int32_t d)
{
    int32_t r = x % d;
    return std::abs(r) <= TIME_TOLERANCE || std::abs(r - d) <= TIME_TOLERANCE;
}

// One try over the rhythms and values up to limit; against the gap or the
// time in bar.
bool try_values(Node rest, int32_t gap, int32_t t, const RestRhythm *rhythms, int16_t n, int limit, bool to_gap)
{
    set_xdots(rest, 0);
    for (int s = 0; s < n; ++s) {
        set_xtupl(rest, uint32_t(rhythms[s].count));
        set_xintimeof(rest, uint32_t(rhythms[s].base));
        for (int lg = rhythms[s].count == 1 ? 1 : rhythms[s].value; lg <= limit; ++lg) {
            set_xlgval(rest, uint32_t(lg));
            int32_t d = durashn(rest, 1);
            set_xttn(rest, d);
            if (d > gap + TIME_TOLERANCE)
                continue;
            if (d <= TIME_TOLERANCE)
                return false;
            if (fits(to_gap ? gap : t, d))
                return true;
        }
    }
    return false;
}

Node make_one_rest(int32_t gap, int32_t t, const RestRhythm *rhythms, int16_t n)
{
    Node rest = newOrlan(NOTE, 0);
    set_xrest(rest, 1);
    set_xendvcd(rest, 1);
    set_xdir(rest, 3);
    if (try_values(rest, gap, t, rhythms, n, SHORT_VALUES, true) ||
        try_values(rest, gap, t, rhythms, n, SHORT_VALUES, false) ||
        try_values(rest, gap, t, rhythms, n, ALL_VALUES, true) || try_values(rest, gap, t, rhythms, n, ALL_VALUES, false))
        return rest;
    destroyOrlan(rest);
    return NIL;
}

// The report is kept from repeating while a command fails note by note.
bool rest_failure_reported = false;
uint32_t rest_failure_tick = 0;

} // namespace

void add_tuplet_spec(int16_t value, int16_t count, int16_t base, RestRhythm *rhythms, int16_t *n)
{
    for (int i = 0; i < *n; ++i)
        if (rhythms[i].count == count && rhythms[i].base == base)
            return;
    if (*n < MAX_REST_RHYTHMS)
        rhythms[(*n)++] = RestRhythm{value, count, base};
}

int16_t make_rest(int32_t gap, int32_t t, Node *tail, const RestRhythm *rhythms, int16_t n)
{
    while (gap > TIME_TOLERANCE) {
        Node rest = make_one_rest(gap, t, rhythms, n);
        if (!rest) {
            uint32_t now = TickCount();
            if (!rest_failure_reported || now - rest_failure_tick >= 120) {
                report_error(2, "Unable to make a rest of right length to fill time gap.");
                rest_failure_reported = true;
                rest_failure_tick = now;
            }
            return 0;
        }
        insertvc(rest, *tail);
        *tail = rest;
        int32_t d = durashn(rest, 1);
        gap -= d;
        t += d;
    }
    return 1;
}

void advance_insertion_point(Node node, int16_t to_end)
{
    insertion_point = node;
    for (Node n = next(node); n; n = next(n)) {
        if (is_note(n)) {
            insertion_point = n;
            break;
        }
        if (kind(n) == ENDSYST && xendpage(n) && (!to_end || xendpiece(n)))
            break;
    }
    start_flashing(insertion_point);
    show_selected_note();
}
