// Which staves each system of the page uses, and where each staff stands.
// Staves keep their natural distances when the page has room and are
// pressed together in proportion when it has not; a page that needs more
// staves than the formatter has is split.
#include <algorithm>
#include <array>
#include <cstdint>

#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "shell/shell_services.h"

namespace {

// Systems are counted 1..MAX_SYSTEMS; one more slot notes that a page has
// more systems than could ever fit.
constexpr int MAX_SYSTEMS = MAX_STAVES;
using SystemCounts = std::array<int, MAX_SYSTEMS + 2>;

constexpr int16_t BAR_NOT_PLACED = -30000;

// A staff number from a PRINT, or -2 when it is not one a page can hold.
int valid_sstaff(Node print, int voice)
{
    int s = xsstaff(print);
    if (s >= -1 && s < MAX_STAVES)
        return s;
    report_error(4, "find_staves: staff %d of voice %d is out of range", s, voice);
    return -2;
}

void raise_count(SystemCounts &counts, int system, int sstaff)
{
    if (sstaff >= 0)
        counts[system] = std::max(counts[system], sstaff + 1);
}

// Step 1: the staves each system needs. 0 when interrupted.
int16_t count_system_staves(SystemCounts &counts, int *systems)
{
    counts.fill(1);
    *systems = 1;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v))
            continue;
        if (format_poll())
            return 0;
        Node start = page_start[v];
        Node print = findnext(PRINT, start);
        if (!print)
            print = voice_data[v].print;
        int s = 1;
        int sstaff = print ? valid_sstaff(print, v) : -1;
        raise_count(counts, s, sstaff);
        for (Node n = next(start); n; n = next(n)) {
            int k = kind(n);
            if (k == ENDSYST) {
                if (xendpage(n) || xendpiece(n))
                    break;
                s = std::min(s + 1, MAX_SYSTEMS + 1);
                if (Node p = findnext(PRINT, n))
                    sstaff = valid_sstaff(p, v);
                raise_count(counts, s, sstaff);
            } else if (k == PRINT) {
                sstaff = valid_sstaff(n, v);
                raise_count(counts, s, sstaff);
            } else if (k == BAR) {
                set_xbarx(n, BAR_NOT_PLACED);
            }
        }
        *systems = std::max(*systems, s);
    }
    return 1;
}

// Step 2: the systems that fit in MAX_STAVES staves; the page is split
// after them when some do not. 0 when not even the first fits.
int16_t fit_systems(const SystemCounts &counts, int *systems)
{
    int total = 0;
    for (int s = 1; s <= *systems; ++s) {
        if (total + counts[s] <= MAX_STAVES) {
            total += counts[s];
            continue;
        }
        report_error(2, "Too many staves on the page; the page will be split.");
        if (s == 1) {
            // Splitting before the first system would leave an empty page.
            report_error(4, "format: trying to use %hd staves for system 1; max staves %hd",
                         int16_t(counts[1]), int16_t(MAX_STAVES));
            return 0;
        }
        *systems = s - 1;
        split_page(int16_t(s - 1));
        display_win_title(1, nullptr);
        break;
    }
    pstaves = int16_t(total);
    return 1;
}

// Step 4: fresh print-chain heads for every staff of the page.
void reset_chain_heads()
{
    for (int k = 0; k < pstaves; ++k) {
        for (Node &head : staff_data[k].ppnt) {
            if (!head)
                head = new_print_chain_head();
            Node nt = next(head);
            set_xendvcd(head, 1);
            set_xendscd(nt, 1);
            set_xendbeam(nt, 1);
            set_xpback(nt, NIL);
            set_xpnext(nt, NIL);
        }
    }
}

// Page units from a distance parameter, which the user may set to anything.
int64_t distance(int16_t pindex, Node at)
{
    return std::max<int64_t>(0, int64_t(10) * xval_int(pindex, at, nullptr));
}

// Step 5: the distance below each staff, from the PRINT in force at the
// start of its system.
void staff_distances(const SystemCounts &counts, int systems, std::array<int64_t, MAX_STAVES> &dist)
{
    dist.fill(std::max<int64_t>(0, int64_t(10) * param_array[PARAM_STAFF_DIST].normal.i));
    bool separators = option_word(current_context, OPT_SYSTEM_SEPARATORS) != 0;
    int before = 0;
    // Each voice's system start, moved on a system at a time rather than
    // counted again from the page start for every system.
    std::array<Node, MAX_VOICES> starts{};
    // The last PRINT before each voice's system start, kept up on the same
    // walk instead of searched back for (as far as the piece start when the
    // voice has a single PRINT).
    std::array<Node, MAX_VOICES> print_before{};
    for (int s = 0; s < systems; ++s) {
        for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            Node &at = starts[v];
            if (s == 0) {
                at = voice_inactive(v) ? NIL : page_start[v];
                print_before[v] = page_start_records(v).print;
            } else if (at && !xendpiece(at) && (at == page_start[v] || !xendpage(at))) {
                // A voice whose page or piece has ended stays at that end.
                int k;
                do {
                    at = next(at);
                    k = at ? kind(at) : ENDSYST;
                    if (k == PRINT)
                        print_before[v] = at;
                } while (k != ENDSYST);
            }
        }
        for (int v = 0; v < voice_count; ++v) {
            Node n = v < MAX_VOICES ? starts[v] : NIL;
            if (!n || voice_inactive(v))
                continue;
            Node print = NIL;
            if (n == page_start[v] || !xendpage(n))
                print = findnext(PRINT, n);
            if (!print)
                print = v < MAX_VOICES ? print_before[v] : findprev_until(PRINT, n, 0, 0);
            if (!print) {
                report_error(4, "PRINT node not found in format: sys %hd voice %hd xkind(%lx) %hd",
                             int16_t(s), int16_t(v), (unsigned long)node_number(n),
                             int16_t(raw_kind(n)));
                continue;
            }
            int sstaff = xsstaff(print);
            if (sstaff < 0 || sstaff >= counts[s + 1])
                continue;
            int k = before + sstaff;
            if (k >= pstaves)
                continue;
            Node at = next(n);
            if (s != systems - 1 && sstaff + 1 == counts[s + 1])
                dist[k] = distance(separators ? PARAM_SYSTEM_DIST_WITH_SEPARATORS : PARAM_SYSTEM_DIST, at);
            else
                dist[k] = distance(PARAM_STAFF_DIST, at);
        }
        before += counts[s + 1];
    }
}

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The lowest middle line the page's margins leave room for.
int16_t page_floor_y = 0;

// Steps 6 and 7: the middle line of every staff, from the top of the page.
void place_staves(int16_t page, const std::array<int64_t, MAX_STAVES> &dist)
{
    int64_t total = 0;
    for (int k = 0; k + 1 < pstaves; ++k)
        total += dist[k];
    Node at = NIL;
    for (int v = 0; v < voice_count && !at; ++v)
        if (!voice_inactive(v) && page_start[v])
            at = next(page_start[v]);
    int64_t top = xval_int(PARAM_TOP_MARGIN, at, nullptr);
    int64_t bottom = xval_int(PARAM_BOTTOM_MARGIN, at, nullptr);
    int64_t height = int64_t(option_word(current_context, OPT_PAGE_HEIGHT)) * 72;
    bool first = page == 1;
    int64_t top_margin = option_word(current_context, first ? int(OPT_TOP_SPACE_FIRST) : int(OPT_TOP_SPACE));
    int64_t bottom_margin = option_word(current_context, first ? OPT_BOTTOM_SPACE_FIRST : OPT_BOTTOM_SPACE);

    int64_t y = height - top_margin - top;
    page_floor_y = clamp16(std::min(y - y % 10, bottom_margin + bottom));
    if (pstaves <= 1) {
        staff_data[0].ymid = clamp16(y);
        return;
    }
    // Margins larger than the page leave no room: the staves collapse onto
    // the top line rather than run upward off the page.
    int64_t available = std::max<int64_t>(0, height - top_margin - bottom_margin - top - bottom);
    total = std::max(total, available);
    for (int k = 0; k < pstaves; ++k) {
        staff_data[k].ymid = clamp16(y - y % 10);
        if (total > 0)
            y -= dist[k] * available / total;
    }
}

} // namespace

int16_t lowest_staff_y() { return page_floor_y; }

int16_t find_staves(int16_t page)
{
    SystemCounts counts;
    int systems = 1;
    if (!count_system_staves(counts, &systems))
        return 0;
    if (!fit_systems(counts, &systems))
        return 0;

    int marked = 0, k = 0;
    for (int s = 1; s <= systems; ++s)
        for (int i = 0; i < counts[s] && k < MAX_STAVES; ++i, ++k) {
            staff_data[k].sysstart = i == 0;
            marked += i == 0 ? counts[s] : 0;
        }
    if (marked != pstaves) {
        report_error(4, "format: pstaff logic error in find_staves...");
        return 0;
    }

    if (format_poll())
        return 0;
    reset_chain_heads();
    std::array<int64_t, MAX_STAVES> dist;
    staff_distances(counts, systems, dist);
    place_staves(page, dist);
    return 1;
}
