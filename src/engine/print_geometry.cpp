/*
 * Reads the staff, layer and staff dimensions of a PRINT node and replaces values out of range, so
 * that callers can index staff_data and divide by the results. Complaints go through a set of
 * message keys that begin_system_reports empties, which limits each message to one per system.
 */
#include "engine/print_geometry.h"

#include <set>
#include <string>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {
std::set<std::string> reported;
} // namespace

void begin_system_reports() { reported.clear(); }

bool report_once_per_system(const char *key) { return reported.insert(key).second; }

int16_t print_layer(Node print)
{
    int layer = xlayer(print);
    return int16_t(layer >= 0 && layer < CHAIN_LAYERS ? layer : 0);
}

int16_t print_pstaff(Node print)
{
    int s = xsstaff(print);
    if (s == -1)
        return -1;
    // The PRINT counts staves from the system's first one: with first_pstaff 4, its staff 2 is
    // page staff 6.
    int k = first_pstaff + s;
    if (s >= 0 && k <= last_pstaff)
        return int16_t(k);
    if (report_once_per_system("print staff"))
        report_error(4, "relink: PRINT for staff %hd lies outside the system's staves 0..%hd",
                     int16_t(s), int16_t(last_pstaff - first_pstaff));
    return -1;
}

void take_print_geometry(int16_t pstaff, Node print)
{
    if (pstaff < 0 || pstaff >= MAX_STAVES)
        return;
    SDATA &sd = staff_data[pstaff];
    int lines = xslines(print), size = xstaffsize(print);
    sd.nlines = int16_t(lines >= 1 && lines <= 12 ? lines : 5);
    sd.yspace = int16_t(size >= 1 && size <= 255 ? size : 50);
    sd.stype = int16_t(xtablature(print));
}
