// The justification pass: every gap between consecutive columns becomes a
// spring whose constant makes it exactly its ideal width at force 30000,
// the packed distances become rods, and the spring lengths at the forces
// that satisfy the rods are mapped onto the line so that the system ends
// exactly at its right edge.
#include "engine/relocate.h"

#include <algorithm>
#include <cstdlib>

#include "engine/chain_walk.h"
#include "engine/page_units.h"
#include "engine/placement.h"
#include "engine/print_geometry.h"
#include "engine/spacing.h"
#include "engine/column_room.h"
#include "engine/springs_rods.h"
#include "engine/zones.h"
#include "model/chords.h"
#include "model/dumps.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/staff_chains.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

ZoneBoundary zone_table[MAX_RELOCATION_ZONES + 1];
int16_t zone_count = 0;

namespace {

constexpr int32_t NEAR = 50;
constexpr double FULL_FORCE = 30000; // the force at which every gap is ideal

int16_t last_spring[MAX_STAVES][CHAIN_LAYERS];

// On a line too short for the room the notes ask, the rods keep the ink of
// the chords and only this part of the white between them.
constexpr int32_t TIGHT_GAP_PART = 4;

// The least distance from the chord at cur for a rod that asks need: all
// of it, or on a tight line the need less most of the white the spacing
// put after the chord (the smaller white it keeps in front of an
// accidental, as the rod does not say which one it holds).
int16_t rod_length(int32_t need, Node cur, bool tight)
{
    if (!tight)
        return sat16(int64_t(need));
    const bool grace = xgrace(cur);
    int32_t gap = std::min(
        xval_int(grace ? PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_CHORD : PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NEXT, cur,
                 nullptr),
        xval_int(grace ? PARAM_MIN_SPACE_BETWEEN_GRACE_NOTE_NEXT_NOTE : PARAM_MIN_SPACE_BETWEEN_NORMAL_NOTE_NOTE, cur,
                 nullptr));
    return sat16(int64_t(need) - std::max(0, gap - gap / TIGHT_GAP_PART));
}

template <typename F> void each_chain(F f)
{
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            f(p, i);
}

Node pending(int p, int i)
{
    Node cur = staff_data[p].pcur[i];
    return cur ? chain_next(cur) : NIL; // a layer without a chain
}

// A spring that is its ideal width at full force; a gap without width
// (ideal x that stopped rising where they saturate) gets the stiffness of
// one unit. A gap wider than the full force keeps its fraction: a whole
// quotient of 0 would be a spring that never gives, and the line's rod
// would stretch the other gaps alone.
double spring_constant(int32_t gap)
{
    if (gap <= 0)
        return FULL_FORCE;
    int32_t k = int32_t(FULL_FORCE) / gap;
    return k > 0 ? double(k) : FULL_FORCE / gap;
}

// 1 when a rod from the previous chord prev (note at the cursor) to the
// next chord must also span the gap in front of prev: the two differ in
// tuplet, prev still sounds, and its stems point across the next chord.
int16_t tuplet_adjust(Node prev, Node nxt)
{
    if (!prev || kind(prev) != NOTE || xtupl(prev) == xtupl(nxt))
        return 0;
    Node pcd2 = chord_cd2(prev), ncd2 = chord_cd2(nxt);
    if (!pcd2 || !ncd2)
        return 0;
    int32_t next_m = int32_t(xmwholec(ncd2));
    if (std::abs(next_m) <= NEAR)
        return 0;
    if (int64_t(int32_t(xmwholec(pcd2))) + durashn(prev, 0) <= int64_t(next_m) + NEAR)
        return 0;
    Node p1, p2, n1, n2;
    staff_chord_first_last(prev, &p1, &p2);
    staff_chord_first_last(nxt, &n1, &n2);
    int dir = stem_dir_of(p1);
    if (dir != stem_dir_of(p2))
        return 0;
    if (dir == STEM_UP)
        return xmod7(p1) - xmod7(n2) >= 4 ? 1 : 0;
    return xmod7(n1) - xmod7(p2) >= 4 ? 1 : 0;
}

// Pins the zone chord's column; a ZONE made for another system end or
// another time is stale and leaves the piece with undo.
void take_zone(Node zone_note, int16_t barspring, int32_t barwc)
{
    Node z = find_zone(chord_last(zone_note));
    if (!z)
        return;
    Node cd2 = chord_cd2(zone_note);
    Node cd = back(cd2);
    int32_t left = system_left_x(first_pstaff), right = system_right_x(first_pstaff);
    int16_t zx = sat16(left + int64_t(xzone_xpermil(z)) * (right - left) / 1000);
    int32_t time = int32_t(xswholec(cd2));
    if (std::abs(xzone_sys_wholec(z) - syswc) > NEAR || std::abs(xzone_wholec(z) - time) > NEAR) {
        removevc_with_undo(z);
        return;
    }
    ZoneBoundary &prev = zone_table[zone_count - 1];
    if (zx <= prev.page_x)
        return; // not deleted: the line may widen again
    if (zone_count >= MAX_RELOCATION_ZONES) {
        report_error(2, "Too many relocation zones on one system!");
        return;
    }
    bool at_bar = xzone_bar(z) && barspring > prev.first_spring && barspring < spring_count && barwc == time;
    zone_table[zone_count] = {zx, int16_t(xorigin(cd)), chord_ideal_x(cd2), time,
                              at_bar ? barspring : spring_count, 0};
    if (zone_table[zone_count].first_spring > prev.first_spring)
        new_rod(prev.first_spring, int16_t(zone_table[zone_count].first_spring - 1), sat16(int64_t(zx) - prev.page_x));
    ++zone_count;
}

} // namespace

void build_relocation_zones(bool tight)
{
    int16_t startx = get_reloc_startx();
    zone_count = 1;
    zone_table[0] = {startx, startx, 0, 0, 0, 0};
    each_chain([](int p, int i) {
        staff_data[p].pcur[i] = staff_data[p].ppnt[i];
        last_spring[p][i] = -1;
    });
    free_springs_and_rods();
    const LiveChains chains;
    bool linear = linear_spacing();
    int32_t prevx = 0;
    int16_t barspring = -1;
    int32_t barwc = 0;

    for (;;) {
        // Above every ideal x: no chord left.
        int32_t minx = INT32_MAX;
        bool first = true;
        int16_t baroff = 0;
        Node zone_note = NIL;
        chains.each([&](int p, int i) {
            Node n = pending(p, i);
            if (!n)
                return;
            Node cd2 = chord_cd2(n);
            if (!cd2)
                return;
            int32_t ix = chord_ideal_x(cd2);
            if (ix < minx) {
                minx = ix;
                zone_note = NIL;
            }
            if (!zone_note && ix == minx && find_zone(chord_last(n)))
                zone_note = n;
            if (!first)
                return;
            Node bar = search_staff_chord(BAR, n, NIL, ANY_VOICE);
            Node cur = staff_data[p].pcur[i];
            if (!bar || xgrace(cur)) {
                first = false;
                baroff = 0;
            } else if (ix == minx) {
                // A bar line nothing has placed holds no distance.
                baroff = xbarx(bar) == -30000 ? int16_t(0) : sat16(int64_t(xorigin(back(cd2))) - xbarx(bar));
                barwc = int32_t(xswholec(cd2));
            }
        });
        if (minx == INT32_MAX)
            break;
        if (minx > 0) {
            new_spring(spring_count, spring_constant(minx - prevx), 0);
            ++spring_count;
            prevx = minx;
            if (first) {
                // Every next chord stands after a bar line: a stiff spring
                // holds the distance from the bar line to the chords.
                new_spring(spring_count, FULL_FORCE, baroff * FULL_FORCE);
                barspring = spring_count;
                ++spring_count;
            }
        }
        if (zone_note)
            take_zone(zone_note, barspring, barwc);
        chains.each([&](int p, int i) {
            Node n = pending(p, i);
            Node cd2 = n ? chord_cd2(n) : NIL;
            if (!cd2)
                return;
            Node cur = staff_data[p].pcur[i];
            if (chord_ideal_x(cd2) == minx) {
                set_xreloc_spring(cd2, uint16_t(spring_count));
                set_xreloc_zone(cd2, uint8_t(zone_count - 1));
                if (last_spring[p][i] != -1 && !linear) {
                    int16_t adj = tuplet_adjust(cur, n);
                    int16_t l = int16_t(last_spring[p][i] - adj);
                    new_rod(l < 0 ? int16_t(0) : l, int16_t(spring_count - 1), rod_length(xmindist(cd2), cur, tight));
                }
                last_spring[p][i] = spring_count;
                staff_data[p].pcur[i] = chord_last(n);
            } else if (first && last_spring[p][i] != -1 && !linear) {
                Node cd = chord_cd(cur);
                if (cd)
                    new_rod(last_spring[p][i], last_spring[p][i],
                            sat16(int64_t(findmaxx(cur)) - xorigin(cd) + baroff));
            }
        });
    }

    new_spring(spring_count, spring_constant(ideal_curxloc - prevx), 0);
    ++spring_count;
    if (!linear)
        each_chain([tight](int p, int i) {
            if (last_spring[p][i] != -1)
                new_rod(last_spring[p][i], int16_t(spring_count - 1),
                        rod_length(staff_data[p].spcx, staff_data[p].pcur[i], tight));
        });
    ZoneBoundary &prev = zone_table[zone_count - 1];
    zone_table[zone_count] = {system_right_x(first_pstaff), sat16(int64_t(curxloc)), ideal_curxloc,
                              syswc, spring_count, 0};
    new_rod(prev.first_spring, int16_t(spring_count - 1), sat16(int64_t(zone_table[zone_count].page_x) - prev.page_x));
}

namespace {

struct Mapping {
    double scale = 1.0;
    int16_t offset = 0;
};

// Spring space from zone z's start onto the page between its boundaries;
// a zone whose springs have no length keeps its scale 1. So does a zone
// whose end on the page is not right of its start, as when the margins
// leave the line less room than the clef, key and time before the first
// chord: a scale of 0 or below would fold the chords onto one another or
// turn them back, and they run on past the line's end instead.
Mapping zone_mapping(int z)
{
    ZoneBoundary &a = zone_table[z], &b = zone_table[z + 1];
    b.start = sat16(int64_t(a.start) + springs_stretch(a.first_spring, int16_t(b.first_spring - 1)));
    Mapping m;
    if (b.start != a.start && b.page_x > a.page_x)
        m.scale = double(b.page_x - a.page_x) / double(b.start - a.start);
    m.offset = sat16(a.start * m.scale - a.page_x);
    return m;
}

} // namespace

void relocate_items(Node note, int16_t a, double scale, int16_t b)
{
    auto move = [&](int16_t x, int16_t origin) { return sat16(x + ((origin + a) * scale - (origin + b))); };
    // The first of each kind in the note's run, as findfirst finds it, from
    // one walk back instead of one per kind.
    Node bar = NIL, key = NIL, time = NIL, clef = NIL;
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        if (k == ENDSYST || k == NOTE)
            break;
        if (k == BAR)
            bar = p;
        else if (k == KEYSIG)
            key = p;
        else if (k == TIMESIG)
            time = p;
        else if (k == CLEF)
            clef = p;
    }
    if (bar && xbarx(bar) != -30000)
        set_xbarx(bar, move(xbarx(bar), xbarorigin(bar)));
    if (key)
        set_xkeyx(key, move(xkeyx(key), xkeyorigin(key)));
    if (time)
        set_xtimex(time, move(xtimex(time), xtimeorigin(time)));
    if (clef)
        set_xclefx(clef, move(xclefx(clef), xcleforigin(clef)));
}

void relocate_note()
{
    each_chain([](int p, int i) { staff_data[p].pcur[i] = staff_data[p].ppnt[i]; });
    int32_t x0 = zone_table[0].page_x;
    int zone = 0;
    zone_table[0].start = get_reloc_startx();
    Mapping map = zone_mapping(0), prev;

    const LiveChains chains;
    for (int16_t s = 0; s < spring_count; ++s) {
        bool allgrace = true;
        chains.each([&](int p, int j) {
            Node n = pending(p, j);
            if (!n)
                return;
            Node cd2 = chord_cd2(n);
            if (!cd2 || int(xreloc_spring(cd2)) != s)
                return;
            while (zone < int(xreloc_zone(cd2)) && zone + 1 < zone_count) {
                ++zone;
                map = zone_mapping(zone);
            }
            Node cd = back(cd2);
            int16_t cm = chord_move(n);
            int16_t lm = layer_move(n, int16_t(p), int16_t(j));
            int32_t origin = xorigin(cd);
            int32_t d = x0 - origin;
            int32_t prex = xprex(cd);
            set_xprex(cd, sat16(prex + ((prex + d) * map.scale - (prex + map.offset))));
            int32_t shift = int32_t((origin + d) * map.scale - (origin + map.offset));
            Node last = chord_last(n);
            for (Node m = n;; m = chain_next(m)) {
                Node nd = ntdata_of(m);
                set_xhdx(nd, sat16(int64_t(xhdx(nd)) + shift + cm + lm));
                if (xtabtyp(nd) == 0 && xaccx(nd) != 255 && map.scale != 1.0) {
                    // Compressed systems pull accidentals toward their notes.
                    int32_t room = xval_int(PARAM_SPACE_LEFT_BETWEEN_ACC, m, nullptr) + 3;
                    int32_t acc = int32_t(xaccx(nd) - room * (1 - map.scale) / 5);
                    set_xaccx(nd, uint8_t(acc < 0 ? 0 : acc > 254 ? 254 : acc));
                }
                relocate_items(m, sat16(int64_t(d)), prev.scale, prev.offset);
                if (m == last)
                    break;
            }
            allgrace = allgrace && xgrace(last);
            staff_data[p].pcur[j] = last;
        });
        if (!allgrace)
            prev = map;
        Node spring = find_spring(s);
        if (!spring) {
            report_error(4, "Spring %hd not found out of %hd springs in relocate_note()!", s, spring_count);
            break;
        }
        if (xspringk(spring) != 0)
            x0 = int32_t(x0 + double(xminforce(spring)) / double(xspringk(spring)));
    }

    const ZoneBoundary &end = zone_table[zone_count];
    for (int v = 0; v < voice_count; ++v) {
        Node print = voice_data[v].print;
        if (voice_inactive(v) || !print || !voice_data[v].sys_end)
            continue;
        int16_t s = print_pstaff(print);
        if (s >= first_pstaff && s <= last_pstaff)
            relocate_items(voice_data[v].sys_end, sat16(int64_t(end.page_x) - end.packed_x), 1.0, 0);
    }
}

namespace {

// A zone whose springs, with every rod met, are longer than its stretch of
// the line: mapped onto the line they would push chords into each other.
bool zones_overfull()
{
    for (int z = 0; z < zone_count; ++z) {
        const ZoneBoundary &a = zone_table[z], &b = zone_table[z + 1];
        if (springs_stretch(a.first_spring, int16_t(b.first_spring - 1)) > b.page_x - a.page_x + 1)
            return true;
    }
    return false;
}

} // namespace

void justify_springs()
{
    build_relocation_zones(false);
    if (stop_in_relocate)
        choose_dump();
    apply_rods();
    // Squeezing the whole system would squeeze the distances the ink needs
    // along with the white: the white goes first.
    if (!linear_spacing() && zones_overfull()) {
        build_relocation_zones(true);
        apply_rods();
    }
}

int16_t relocate()
{
    if (curxloc < get_reloc_startx())
        report_error(2, "Warning:  This system has no notes!");
    justify_springs();
    relocate_note();
    free_springs_and_rods();
    return check_interrupt() ? 0 : 1;
}
