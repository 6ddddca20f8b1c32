/*
 * Checks the x positions the formatter left on the page and how far its justification stretched
 * the springs. head_position_faults reads finished layout records, so the page must be formatted
 * first. SystemEnds works during formatting: its constructor puts justify_noting_the_end in the
 * "springs and rods" step, that function records one entry per justified system in system_ends,
 * and faults() compares the entries afterwards. The list belongs to the whole file, so two
 * SystemEnds alive together use the same one.
 */
#include "support/head_positions.h"

#include <algorithm>
#include <map>

#include "engine/chain_walk.h"
#include "engine/relocate.h"
#include "engine/spacing.h"
#include "engine/springs_rods.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "model/report_error.h"
#include "params/symbol_metrics.h"
#include "support/format_steps.h"

namespace {

// A chord's x is its leftmost head: a head set beside a second moves right
// of the column, never left of it.
int chord_x(Node first, Node last)
{
    int x = xhdx(ntdata_of(first));
    for (Node m = first; m != last;) {
        m = chain_next(m);
        x = std::min(x, int(xhdx(ntdata_of(m))));
    }
    return x;
}

std::string where(int staff, int layer, int32_t time)
{
    return "staff " + std::to_string(staff) + " layer " + std::to_string(layer) + " time " + std::to_string(time);
}

} // namespace

std::vector<std::string> head_position_faults()
{
    std::vector<std::string> faults;
    std::map<int32_t, std::pair<int, int>> column; // time -> (x, staff) within one system
    for (int k = 0; k < pstaves; ++k) {
        // Chord times are compared across staves within one system, so the recorded columns are
        // dropped where a new system starts.
        if (k == 0 || staff_data[k].sysstart)
            column.clear();
        const int left = system_left_x(int16_t(k)), right = system_right_x(int16_t(k));
        for (int i = 0; i < CHAIN_LAYERS; ++i) {
            int prev_x = 0;
            int32_t prev_time = -1;
            for (Node n = chain_first(int16_t(k), i); n;) {
                Node last = chord_last(n), cd2 = chord_cd2(n);
                if (!cd2)
                    break;
                const int32_t time = int32_t(xswholec(cd2));
                const int x = chord_x(n, last);
                for (Node m = n;; m = chain_next(m)) {
                    int hx = xhdx(ntdata_of(m));
                    if (hx < left || hx > right)
                        faults.push_back(where(k, i, time) + ": head x " + std::to_string(hx) + " outside " +
                                         std::to_string(left) + ".." + std::to_string(right));
                    if (m == last)
                        break;
                }
                // Chords at equal times are left out here; the column test below requires them to
                // share one x instead.
                if (prev_time >= 0 && time > prev_time && x <= prev_x)
                    faults.push_back(where(k, i, time) + ": x " + std::to_string(x) + " not right of " +
                                     std::to_string(prev_x) + " of the chord before");
                // The first chord met at a time sets the column's x. If staff 0 put time 96 at x
                // 1200, a chord at time 96 with x 1210 on staff 1 is a fault.
                auto [it, fresh] = column.try_emplace(time, x, k);
                if (!fresh && it->second.first != x)
                    faults.push_back(where(k, i, time) + ": x " + std::to_string(x) + " but " +
                                     std::to_string(it->second.first) + " on staff " +
                                     std::to_string(it->second.second));
                prev_time = time;
                prev_x = x;
                n = chain_next(last);
            }
        }
    }
    return faults;
}

namespace {

struct SystemEnd {
    int first_staff;
    int32_t end, right;
};
std::vector<SystemEnd> system_ends;

// The justification step with its parts run one by one, so that the
// springs can be measured before they are freed.
int16_t justify_noting_the_end()
{
    if (curxloc < get_reloc_startx())
        report_error(2, "Warning:  This system has no notes!");
    build_relocation_zones();
    apply_rods();
    int32_t x = zone_table[0].page_x; // the system start, in spring space
    for (int16_t i = 0; i < spring_count; ++i) {
        Node spring = find_spring(i);
        if (!spring)
            break;
        // Adds the spring's stretched length: from x 1000, an xminforce of 300 and an xspringk of
        // 2 lead to 1150. A constant of 0 is skipped, as it cannot divide.
        if (xspringk(spring) != 0)
            x = int32_t(x + double(xminforce(spring)) / double(xspringk(spring)));
    }
    relocate_note();
    free_springs_and_rods();
    // Onto the page through the last zone, as the chords of that zone went.
    const ZoneBoundary &a = zone_table[zone_count - 1], &b = zone_table[zone_count];
    // Maps the zone's two ends onto their page x. With a at start 1000, page 600 and b at start
    // 3000, page 1600, scale is 0.5 and offset -100, so x 3000 lands on 1600.
    double scale = b.start != a.start ? double(b.page_x - a.page_x) / double(b.start - a.start) : 1.0;
    int32_t offset = int32_t(a.start * scale - a.page_x);
    system_ends.push_back({first_pstaff, int32_t(x * scale - offset), system_right_x(first_pstaff)});
    return check_interrupt() ? 0 : 1;
}

} // namespace

SystemEnds::SystemEnds()
{
    system_ends.clear();
    if (FormatPass *step = format_step("springs and rods"))
        step->run = justify_noting_the_end;
}

SystemEnds::~SystemEnds()
{
    // Puts back relocate itself, not whatever ran in the step before the constructor.
    if (FormatPass *step = format_step("springs and rods"))
        step->run = relocate;
}

std::vector<std::string> SystemEnds::faults() const
{
    std::vector<std::string> faults;
    // The list is also empty when the step was not found by name, so a renamed step shows up as a
    // fault.
    if (system_ends.empty())
        faults.push_back("no system was justified");
    for (const SystemEnd &e : system_ends)
        if (e.end != e.right)
            faults.push_back("system at staff " + std::to_string(e.first_staff) + " ends at " +
                             std::to_string(e.end) + ", not at its right edge " + std::to_string(e.right));
    return faults;
}
