// Stand-ins for parameter services whose code is not built yet; each does
// the least its callers rely on. The code that builds one deletes its
// stand-in here; a real definition beside a stand-in fails the link.
#include "model/report_error.h"
#include "params/param_table.h"
#include "params/parameters_dialog.h"

namespace {

bool is_heading(int16_t position) { return param_array[param_display_order[position]].type == PARAM_HEADING; }

} // namespace

// Every heading is shown and nothing counts as changed here until the
// Parameters dialog keeps its own lists. Without a kept list the nth
// parameter is counted from the heading at *position.
int16_t find_parameter_heading(int16_t n)
{
    int16_t count = 0, first = 0;
    for (int16_t p = 0; p < param_display_count; ++p) {
        if (!is_heading(p))
            continue;
        if (count == 0)
            first = p;
        if (count++ == n)
            return p;
    }
    if (n < 0)
        return count;
    report_error(4, "Heading number %hd >= %hd in find_parameter_heading()!", n, count);
    return first;
}

int16_t find_parameter_edit(int16_t n, int16_t *position, bool *changed_here)
{
    if (!position)
        return 0;
    int16_t p = *position + 1, count = 0;
    for (; p < param_display_count && !is_heading(p); ++p) {
        if (count++ != n || n < 0)
            continue;
        *position = p;
        if (changed_here)
            *changed_here = false;
        return param_display_order[p];
    }
    if (n < 0) {
        *position = p;
        return count;
    }
    report_error(4, "Parameter list number %hd >= %hd in find_parameter_edit()!", n, count);
    return count ? param_display_order[*position + 1] : 0;
}
