#pragma once
// A parameter's value at a place of the piece: its table default unless a
// PARAM change node before that place, in the same voice and on the same
// page or an earlier one, sets it; coordinates and character sizes scale
// from the staff size they were entered at to the staff size of the place.
#include <cstdint>

#include "model/node.h"
#include "model/view_state.h"
#include "params/param_table.h"

struct SDATA;

// The page walk builds each voice's param_chain (model/view_state.def).

// Set by every lookup: the staff size at the place and the reference staff
// size of the value found.
extern int32_t xval_staff_size, xval_ref_size;

// xval, the value record in force, and xval_float are declared with the
// parameter services.
// The first 16-bit word; coordinate pairs scaled to the staff size.
int16_t xval_int(int16_t pindex, Node node, const SDATA *sdata);
// The character record with size and offsets scaled to the staff size.
ParamChar xval_char(int16_t pindex, Node node, const SDATA *sdata);

// value x staff size / reference size, truncated toward zero; unscaled when
// either size is not positive.
inline int32_t scale_to_staff(int32_t value, int32_t staff_size, int32_t ref_size)
{
    if (staff_size <= 0 || ref_size <= 0)
        return value;
    return int32_t(int64_t(value) * staff_size / ref_size);
}
