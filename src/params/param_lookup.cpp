// Parameter lookup at a node. Formatting and drawing call it many
// thousands of times per page, so a note whose parameter was never changed
// takes a path of two node reads and one table read; only parameters with
// PARAM nodes in force walk back through the voice, and that walk stops at
// the page's first system, where the per-voice chain takes the place of the
// earlier pages.
#include "params/param_lookup.h"

#include "model/layout_records.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/report_error.h"

int32_t xval_staff_size = 50;
int32_t xval_ref_size = 50;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "PARAM node values are read in place as host-order records");

namespace {

constexpr int32_t DEFAULT_STAFF_SIZE = 50;

const ParamValue *table_value(const ParamEntry &e, int variant)
{
    return variant ? &e.cue : &e.normal;
}

const ParamValue *param_node_value(Node p)
{
    xval_ref_size = xparam_stsize(p);
    return reinterpret_cast<const ParamValue *>(xparam_value_bytes(p));
}

bool param_matches(Node p, int16_t pindex, int variant)
{
    return xparam_index(p) == pindex && int(xparam_small(p)) == variant;
}

bool valid_index(int16_t pindex) { return pindex >= 1 && pindex <= PARAM_MAX; }

bool cue_sized(Node note) { return xcue(note) || xgrace(note); }

// The staff size of a place: the note's own staff when its NTDATA knows it,
// else the staff being formatted, else the default. A size of 0 (an NTDATA
// not yet filled, or a damaged one) never becomes a scale factor.
int32_t staff_size_at(Node nt, const SDATA *sdata)
{
    if (nt && xstsize(nt) != 0)
        return xstsize(nt);
    if (sdata && sdata->yspace > 0)
        return sdata->yspace;
    return DEFAULT_STAFF_SIZE;
}

// The value from the per-voice chain of PARAM nodes before the page.
const ParamValue *chain_value(const ParamEntry &e, int voice, int16_t pindex, int variant)
{
    if (voice < MAX_VOICES)
        for (Node p = param_chain[voice]; p; p = xprev_param(p))
            if (param_matches(p, pindex, variant))
                return param_node_value(p);
    return table_value(e, variant);
}

// The place from which the walk goes back: a note, or the ENDSYST that
// closes the run of a node that is not a note.
Node walk_start(Node node, const SDATA *sdata)
{
    if (!node) {
        Node head = sdata->ppnt[0];
        if (!head || !next(head))
            return NIL;
        return xpnext(next(head));
    }
    Node s = node;
    while (kind(s) != NOTE && kind(s) != ENDSYST && next(s))
        s = next(s);
    return s;
}

} // namespace

namespace {

// The note whose parameter has no PARAM node in force anywhere: its table
// value at its own staff size. Nearly every lookup while formatting is
// this one, so it stays apart from the walk below and costs a few reads.
const ParamValue *plain_note_value(const ParamEntry &e, Node node)
{
    if (!node || e.changed)
        return nullptr;
    Node nt = next(node);
    if (!nt || kind(nt) != NTDATA || xstsize(nt) == 0)
        return nullptr;
    xval_ref_size = e.ref_size;
    xval_staff_size = xstsize(nt);
    return table_value(e, param_type_is_pair(e.type) && cue_sized(node));
}

// Every other place: a node without NTDATA, a lookup for the staff being
// formatted, or a parameter that PARAM nodes change. Kept out of line so
// that the common path above does not pay for the walk's registers.
[[gnu::noinline]] const ParamValue *value_in_force(const ParamEntry &e, int16_t pindex, Node node, const SDATA *sdata)
{
    xval_ref_size = e.ref_size;
    Node nt = node ? next(node) : NIL;
    if (nt && kind(nt) != NTDATA)
        nt = NIL;
    int variant = param_type_is_pair(e.type) && node && kind(node) == NOTE && cue_sized(node);
    xval_staff_size = staff_size_at(nt, sdata);
    if (!e.changed || (!node && !sdata))
        return table_value(e, variant);

    Node start = walk_start(node, sdata);
    if (!start)
        return table_value(e, variant);
    Node n = back(start);
    if (!n)
        n = insertion_point;
    for (; n; n = back(n)) {
        int k = kind(n);
        if (k == PARAM && param_matches(n, pindex, variant))
            return param_node_value(n);
        if (k == ENDSYST && xendpage(n)) {
            if (xstartpiece(n))
                break;
            return chain_value(e, xsys_voice(n), pindex, variant);
        }
    }
    return table_value(e, variant);
}

// xval's lookup, which xval_int takes in line as well.
inline const ParamValue *lookup(int16_t pindex, Node node, const SDATA *sdata)
{
    if (!valid_index(pindex)) {
        report_error(4, "xval: parameter number %hd is out of range", pindex);
        pindex = 0;
    }
    const ParamEntry &e = param_array[pindex];
    if (const ParamValue *v = plain_note_value(e, node))
        return v;
    return value_in_force(e, pindex, node, sdata);
}

} // namespace

const ParamValue *xval(int16_t pindex, Node node, const SDATA *sdata) { return lookup(pindex, node, sdata); }

int16_t xval_int(int16_t pindex, Node node, const SDATA *sdata)
{
    const ParamValue *v = lookup(pindex, node, sdata);
    int16_t value = v->i;
    if (param_array[valid_index(pindex) ? pindex : 0].type == PARAM_COORD_PAIR)
        value = int16_t(scale_to_staff(value, xval_staff_size, xval_ref_size));
    return value;
}

ParamChar xval_char(int16_t pindex, Node node, const SDATA *sdata)
{
    ParamChar c = xval(pindex, node, sdata)->c;
    c.size = uint8_t(scale_to_staff(int8_t(c.size), xval_staff_size, xval_ref_size));
    c.x = int16_t(scale_to_staff(c.x, xval_staff_size, xval_ref_size));
    c.y = int16_t(scale_to_staff(c.y, xval_staff_size, xval_ref_size));
    return c;
}
