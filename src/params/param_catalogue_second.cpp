// The catalogue rows of param_catalogue_second.def as a table.
#include "params/param_catalogue.h"
#include "params/param_numbers.h"

using namespace param_rows;

#define P(name, number, row) numbered(number, row),
// ALT takes its number from a parameter constant that already exists, so an alternative row can
// share another row's number.
#define ALT(name, row) numbered(name, row),
// constinit rejects any row that would need start-up code.
constinit const ParamDef param_catalogue_second[] = {
#include "params/param_catalogue_second.def"
};
#undef P
#undef ALT

const size_t param_catalogue_second_count = sizeof param_catalogue_second / sizeof param_catalogue_second[0];
