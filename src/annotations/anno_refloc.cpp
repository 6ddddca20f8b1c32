// The point an annotation's offsets are measured from: its note's head,
// or with Horizontal Lock a place on the page and with Vertical Lock the
// staff.
#include "annotations/annotations_services.h"
#include "annotations/text_edit.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"

void anno_refloc(Node owner, Node anno, int16_t *x, int16_t *y)
{
    // Read as what it is: a text or line of another notation context (a
    // template given "Not in Score", a text typed under it) has its place
    // all the same.
    const int k = anno ? raw_kind(anno) : 0;
    if (k != TPARAM && k != LINE) {
        report_error(4, "Bad call to anno_refloc!");
        *x = *y = 0;
        return;
    }
    Node d = owner ? ntdata_of(owner) : NIL;
    const bool page_lock = k == TPARAM ? xpagemargin(anno) : xline_pagemargin(anno);
    const bool staff_lock = k == TPARAM ? xfromstaff(anno) : xline_fromstaff(anno);
    if (!page_lock) {
        *x = d ? int16_t(xhdx(d)) : 0;
    } else if (k == LINE) {
        *x = 0;
    } else {
        const int32_t width = int32_t(screen_scale) * page_pixels.width;
        switch (xjustified(anno)) {
        case 0: *x = 0; break;
        case 1: *x = int16_t(width / 2); break;
        default: *x = int16_t(width); break;
        }
    }
    if (staff_lock && owner)
        *y = note_staff_y(owner);
    else
        *y = d ? int16_t(xhdy(d)) : 0;
}
