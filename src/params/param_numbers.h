#pragma once
// Engraving parameters by name, one name per parameter, generated from the
// name column of the catalogue rows. Code that reads, draws or tests a
// parameter names it here rather than by its bare number.
#include <cstdint>

enum ParamNumber : int16_t {
#define P(name, number, row) name = number,
#define ALT(name, row)
#include "params/param_catalogue_first.def"
#include "params/param_catalogue_second.def"
#undef P
#undef ALT
};
