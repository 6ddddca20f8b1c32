// Annotations that replace a music element of their note (a dragged
// or restyled symbol): the element they name by purpose code and ordinal is
// hidden, and they are drawn in its place.
#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/report_error.h"

namespace {

int element_var(Node e)
{
    switch (raw_kind(e)) {
    case GE_CHAR: return int(gcharvar(e));
    case GE_LINE: return int(glinevar(e));
    case GE_CURVE: return int(gcurvevar(e));
    default: return -1;
    }
}

// Marks e and the chunks of its text lying directly before it; returns
// the element reached before them.
Node mark_with_chunks(Node e)
{
    set_gremove(e, 1);
    Node p = back(e);
    while (p && p != GE_head && raw_kind(p) == GE_STRING) {
        set_gremove(p, 1);
        p = back(p);
    }
    return p;
}

} // namespace

Node find_obj(Node anno, Node note)
{
    int variety, ordinal;
    if (raw_kind(anno) == TPARAM) {
        variety = int(xeocvar(anno));
        ordinal = int(xeocord(anno));
    } else if (raw_kind(anno) == LINE) {
        variety = int(xline_eocvar(anno));
        ordinal = int(xline_ord(anno));
    } else {
        report_error(4, "Bad Orlan node for find_obj!");
        return NIL;
    }
    if (!variety)
        report_error(4, "Bad variety value in find_obj!");
    if (!ordinal)
        report_error(4, "Bad ordinal value in find_obj!");
    Node pd = next(anno);
    if (!pd || raw_kind(pd) != PDATA) {
        report_error(4, "No PDATA node in find_obj!");
        return NIL;
    }
    bool owned = false;
    for (Node e = GE_head ? next(GE_head) : NIL; e; e = next(e)) {
        const int k = raw_kind(e);
        if (k == NOTEPTR) {
            owned = xnoteptr(e) == note;
            continue;
        }
        if (!owned || gscreen(e) || (k != GE_CHAR && k != GE_LINE && k != GE_CURVE))
            continue;
        if (element_var(e) == variety && --ordinal == 0)
            return e;
    }
    return NIL;
}

int16_t apply_replacing_anno(Node *anno, Node note)
{
    Node element = find_obj(*anno, note);
    if (!element) {
        *anno = delete_anno_nodes(*anno);
        return 0;
    }
    Node pd = next(*anno);
    if (*anno != current_anno && !xanno_selected(pd) && GE_matches_Orlan(element, *anno)) {
        *anno = delete_anno_nodes(*anno);
        return 0;
    }
    GE_mark_removed(element);
    return 1;
}

void GE_mark_removed(Node element)
{
    Node before = mark_with_chunks(element);
    // A screen version stands directly before its print twin.
    if (before && before != GE_head && gscreen(before))
        mark_with_chunks(before);
}
