#pragma once
// A parameter's value at a node of the piece.
#include <cstdint>

#include "model/node.h"
#include "params/param_table.h"

struct SDATA;

// Staff size at the place of the last lookup and the staff size the value
// found was measured at.
extern int32_t xval_staff_size, xval_ref_size;

// The value record in force for parameter pindex at node (a voice node, a
// template, or NIL) on the staff sdata (or null). Read it before the next
// lookup.
const ParamValue *xval(int16_t pindex, Node node, const SDATA *sdata);

// The float value of a float parameter at node.
inline float xval_float(int16_t pindex, Node node) { return param_float(*xval(pindex, node, nullptr)); }
