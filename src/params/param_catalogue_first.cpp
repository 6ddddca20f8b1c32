// The catalogue rows of param_catalogue_first.def as a table.
#include "params/param_catalogue.h"
#include "params/param_numbers.h"

using namespace param_rows;

// P is function-like, so it expands only before a parenthesis; a bare P in a row still means the
// font letter.
#define P(name, number, row) numbered(number, row),
#define ALT(name, row) numbered(name, row),
constinit const ParamDef param_catalogue_first[] = {
#include "params/param_catalogue_first.def"
};
#undef P
#undef ALT

// Derived from the table, so added rows are counted automatically.
const size_t param_catalogue_first_count = sizeof param_catalogue_first / sizeof param_catalogue_first[0];
