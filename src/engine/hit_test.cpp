// Hit-testing the page's graphic-element list: the element nearest a point
// and the ordinal that names an element among its owner's elements of the
// same purpose.
#include "engine/hit_test.h"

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
    int32_t best = GE_FAR_AWAY;
    Node current = NIL;
    auto consider = [&](Node e, int32_t px, int32_t py) {
        int32_t d = halved_distance(px - x, py - y);
        if (d < best) {
            best = d;
            *element = e;
            *owner = current;
        }
    };
    for (Node e = next(head); e; e = next(e)) {
        const int k = raw_kind(e);
        if (k == NOTEPTR) {
            Node n = xnoteptr(e);
            current = n && is_placed_note(n) ? n : NIL;
            continue;
        }
        if (!current || ganno(e) || gscreen(e) || gremove(e))
            continue;
        switch (k) {
        case GE_CHAR: {
            const int32_t cx = gcharx(e), cy = gchary(e);
            if (cx == GE_CONTINUE && cy == GE_CONTINUE) {
                report_error(4, "ADJACENT GE without ganno set in find_nearest_GE");
                continue;
            }
            consider(e, cx, cy);
            // The far end lies right of the start, so it can only win when
            // the nearest point right of the start would; measuring text is
            // slow, so only then.
            const int32_t reach = x > cx ? 0 : cx - x;
            if (halved_distance(reach, cy - y) < best)
                consider(e, cx + GE_string_width(e), cy);
            break;
        }
        case GE_LINE:
            consider(e, glinex1(e), gliney1(e));
            consider(e, glinex2(e), gliney2(e));
            break;
        case GE_CURVE:
            consider(e, gcurvex1(e), gcurvey1(e));
            consider(e, gcurvex2(e), gcurvey2(e));
            break;
        default: break;
        }
    }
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
