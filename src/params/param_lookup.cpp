// The table part of the lookup: the default of the variant and the staff
// size at the place. The walk back over PARAM change nodes belongs to the
// parameter-lookup service and replaces the end of xval when it is built.
#include "params/param_lookup.h"

#include "engine/layout_records.h"
#include "model/fields.h"

int32_t xval_staff_size = 50, xval_ref_size = 50;

const ParamValue *xval(int16_t pindex, Node node, const SDATA *sdata)
{
    const ParamEntry &e = param_array[pindex];
    xval_ref_size = e.ref_size;
    Node d = node ? next(node) : NIL;
    if (d && kind(d) != NTDATA)
        d = NIL;
    bool small = param_type_is_pair(e.type) && node && kind(node) == NOTE && (xcue(node) || xgrace(node));
    if (d && xstsize(d))
        xval_staff_size = int32_t(xstsize(d));
    else if (sdata)
        xval_staff_size = sdata->yspace;
    else
        xval_staff_size = 50;
    return small ? &e.cue : &e.normal;
}
