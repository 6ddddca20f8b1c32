// Hit-testing the page's graphic-element list: the element nearest a point
// and the ordinal that names an element among its owner's elements of the
// same purpose.
#include "engine/hit_test.h"

#include <cstdint>
#include <cstdlib>

#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"

namespace {

// The list hit tests read: the complete one, else the previous page's while
// a format builds the next.
Node hit_list_head()
{
    if (GE_LIST_AVAIL && GE_head)
        return GE_head;
    return old_GE_head;
}

int16_t purpose_of(Node e)
{
    switch (raw_kind(e)) {
    case GE_CHAR: return int16_t(gcharvar(e));
    case GE_LINE: return int16_t(glinevar(e));
    case GE_CURVE: return int16_t(gcurvevar(e));
    default: return 0;
    }
}

// Each offset halved before they are added, as every nearness test of the
// program measures; in 32 bits, so far points never wrap to near ones.
int32_t halved_distance(int32_t dx, int32_t dy)
{
    return std::abs(dx) / 2 + std::abs(dy) / 2;
}

} // namespace

void find_nearest_GE(int32_t x, int32_t y, Node *element, Node *owner, int16_t *distance)
{
    *element = NIL;
    *owner = NIL;
    *distance = GE_FAR_AWAY;
    Node head = hit_list_head();
    if (!head) {
        report_error(4, "Call to find_nearest_GE without any Graphics Object lists");
        return;
    }
    // The nearest test point wins, and of equal ones the element first in
    // the list. A character's second point is its width right of its
    // origin; measuring text is slow, so a second walk measures only the
    // characters whose second point could still win, and the answer is the
    // one a single walk over every point in order would give.
    int32_t best = GE_FAR_AWAY, best_index = INT32_MAX;
    auto consider = [&](Node e, Node current, int32_t index, int32_t d) {
        if (d < best || (d == best && index < best_index)) {
            best = d;
            best_index = index;
            *element = e;
            *owner = current;
        }
    };
    auto walk = [&](auto &&visit) {
        Node current = NIL;
        int32_t index = 0;
        for (Node e = next(head); e; e = next(e)) {
            const int k = raw_kind(e);
            if (k == NOTEPTR) {
                Node n = xnoteptr(e);
                current = n && is_placed_note(n) ? n : NIL;
                continue;
            }
            if (!current || ganno(e) || gscreen(e) || gremove(e))
                continue;
            visit(e, k, current, index++);
        }
    };
    walk([&](Node e, int k, Node current, int32_t index) {
        switch (k) {
        case GE_CHAR:
            if (gcharx(e) == GE_CONTINUE && gchary(e) == GE_CONTINUE) {
                report_error(4, "ADJACENT GE without ganno set in find_nearest_GE");
                break;
            }
            consider(e, current, index, halved_distance(gcharx(e) - x, gchary(e) - y));
            break;
        case GE_LINE:
            consider(e, current, index, halved_distance(glinex1(e) - x, gliney1(e) - y));
            consider(e, current, index, halved_distance(glinex2(e) - x, gliney2(e) - y));
            break;
        case GE_CURVE:
            consider(e, current, index, halved_distance(gcurvex1(e) - x, gcurvey1(e) - y));
            consider(e, current, index, halved_distance(gcurvex2(e) - x, gcurvey2(e) - y));
            break;
        default: break;
        }
    });
    walk([&](Node e, int k, Node current, int32_t index) {
        if (k != GE_CHAR || (gcharx(e) == GE_CONTINUE && gchary(e) == GE_CONTINUE))
            return;
        const int32_t cx = gcharx(e), cy = gchary(e);
        // The second point lies right of the origin: no nearer than the
        // nearest point of the row right of it.
        const int32_t bound = halved_distance(x > cx ? 0 : cx - x, cy - y);
        if (bound < best || (bound == best && index < best_index))
            consider(e, current, index, halved_distance(cx + GE_string_width(e) - x, cy - y));
    });
    *distance = int16_t(best);
}

int16_t GE_ordinal(Node element, Node owner)
{
    const int16_t purpose = purpose_of(element);
    int32_t count = 1;
    Node head = hit_list_head();
    Node tracked = NIL;
    for (Node e = head ? next(head) : NIL; e && e != element; e = next(e)) {
        const int k = raw_kind(e);
        if (k == NOTEPTR) {
            tracked = xnoteptr(e);
            continue;
        }
        if ((k == GE_CHAR || k == GE_LINE || k == GE_CURVE) && !gscreen(e) && tracked == owner &&
            purpose_of(e) == purpose)
            ++count;
    }
    return int16_t(count > 32767 ? 32767 : count);
}
