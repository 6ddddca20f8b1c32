/*
 * Reads and widens the vertical limits that a chord record keeps separately for its two stem
 * sides. Any side other than STEM_UP selects the down fields. Raising and lowering go through the
 * same getters, so a limit can only move outward, whatever order the callers come in.
 */
#include "engine/chord_extents.h"

#include <algorithm>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/view_state.h"

int16_t get_hiy(Node cd, int side) { return int16_t(side == STEM_UP ? xuphiy(cd) : xdownhiy(cd)); }
int16_t get_loy(Node cd, int side) { return int16_t(side == STEM_UP ? xuploy(cd) : xdownloy(cd)); }

int16_t get_max_hiy(Node cd)
{
    int16_t y = int16_t(std::max(xuphiy(cd), xdownhiy(cd)));
    // The report does not stop the call: the caller still receives HIY_UNSET as the height.
    if (y == HIY_UNSET)
        report_error(4, "get_max_hiy called with xuphiy and xdownhiy uninitialized");
    return y;
}

int16_t get_min_loy(Node cd)
{
    int16_t y = int16_t(std::min(xuploy(cd), xdownloy(cd)));
    if (y == LOY_UNSET)
        report_error(4, "get_min_loy called with xuploy and xdownloy uninitialized");
    return y;
}

void raise_hiy(Node cd, int side, int16_t y)
{
    if (y > get_hiy(cd, side))
        side == STEM_UP ? set_xuphiy(cd, y) : set_xdownhiy(cd, y);
}

void lower_loy(Node cd, int side, int16_t y)
{
    if (y < get_loy(cd, side))
        side == STEM_UP ? set_xuploy(cd, y) : set_xdownloy(cd, y);
}
