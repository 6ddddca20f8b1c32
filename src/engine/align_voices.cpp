// Voices that share a staff chord but not its durations or stem directions
// are moved onto further layers of their staff, and the chains are built
// again, until nothing moves.
#include <cstdlib>
#include <vector>

#include "engine/chain_passes.h"
#include "engine/chain_walk.h"
#include "engine/print_geometry.h"
#include "model/derived_cleanup.h"
#include "model/durations.h"
#include "model/in_force.h"
#include "model/lists.h"
#include "model/view_state.h"

namespace {

constexpr int MOST_COLLECTED = 9;
constexpr int MOST_RELINKS = 8;

struct Collected {
    Node note;
    Node print;
    int32_t duration;
};

// The notes of one chord whose voices print on layer L, one per voice, and
// none that has the duration and direction of one already taken.
std::vector<Collected> collect(Node first, Node last, int layer)
{
    std::vector<Collected> taken;
    Node print = NIL;
    uint32_t voice = ~0u;
    for (Node n = first; n; n = chain_next(n)) {
        if (xvoice(n) != voice) {
            voice = xvoice(n);
            print = kept_in_force_before(PRINT, n);
        }
        if (print && print_layer(print) == layer && int(taken.size()) < MOST_COLLECTED) {
            int32_t dur = durashn(n, 0);
            bool skip = false;
            for (const Collected &c : taken)
                skip = skip || xvoice(c.note) == xvoice(n) ||
                       (std::abs(int64_t(c.duration) - dur) <= TIME_TOLERANCE && xdir(c.note) == xdir(n));
            if (!skip)
                taken.push_back({n, print, dur});
        }
        if (n == last)
            break;
    }
    return taken;
}

// Shortest first; durations within the tolerance keep their chain order.
void sort_by_duration(std::vector<Collected> &notes)
{
    for (size_t i = 1; i < notes.size(); ++i) {
        Collected c = notes[i];
        size_t j = i;
        while (j > 0 && align_voices_compare(notes[j - 1].duration, c.duration) > 0) {
            notes[j] = notes[j - 1];
            --j;
        }
        notes[j] = c;
    }
}

// Drops the chord records and chain links of every voice's system.
void clear_system_layout()
{
    for (int v = 0; v < voice_count; ++v) {
        const VDATA &vd = voice_data[v];
        if (voice_inactive(v) || voice_system_empty(v))
            continue;
        for (Node n = next(vd.sys_start); n && n != vd.sys_end;) {
            Node after = next(n);
            int k = kind(n);
            if (k == CDDATA) {
                if (after && kind(after) == CDDATA2) {
                    Node follow = next(after);
                    removevc(after);
                    after = follow;
                }
                removevc(n);
            } else if (k == NOTE && ntdata_of(n)) {
                clear_ntdata(n);
            }
            n = after;
        }
    }
}

// What relink changes on its way through a system and must find as it was
// when it runs again: each voice's PRINT and hand-switch state, each
// staff's geometry (staff moves shift the middle line).
struct RelinkStart {
    struct Voice {
        Node print;
        int16_t lhrh_dir, lhrh_passive;
    } voices[MAX_VOICES];
    struct Staff {
        int16_t ymid, yspace, nlines, stype;
    } staves[MAX_STAVES];

    void save()
    {
        for (int v = 0; v < MAX_VOICES; ++v)
            voices[v] = {voice_data[v].print, voice_data[v].lhrh_dir, voice_data[v].lhrh_passive};
        for (int k = first_pstaff; k <= last_pstaff; ++k) {
            const SDATA &s = staff_data[k];
            staves[k] = {s.ymid, s.yspace, s.nlines, s.stype};
        }
    }
    void restore() const
    {
        for (int v = 0; v < MAX_VOICES; ++v) {
            voice_data[v].print = voices[v].print;
            voice_data[v].lhrh_dir = voices[v].lhrh_dir;
            voice_data[v].lhrh_passive = voices[v].lhrh_passive;
        }
        for (int k = first_pstaff; k <= last_pstaff; ++k) {
            SDATA &s = staff_data[k];
            s.ymid = staves[k].ymid;
            s.yspace = staves[k].yspace;
            s.nlines = staves[k].nlines;
            s.stype = staves[k].stype;
        }
    }
};

} // namespace

int align_voices_compare(int32_t a, int32_t b)
{
    if (int64_t(a) < int64_t(b) - TIME_TOLERANCE)
        return -1;
    if (int64_t(a) > int64_t(b) + TIME_TOLERANCE)
        return 1;
    return 0;
}

int16_t align_voices_pass(int16_t pass)
{
    bool moved = false;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k) {
        for (int layer = 0; layer < pass && layer < CHAIN_LAYERS; ++layer) {
            for (Node first = chain_first(k, layer); first;) {
                Node last = chord_last(first);
                Node after = chain_next(last);
                if (first != last) {
                    std::vector<Collected> notes = collect(first, last, layer);
                    if (notes.size() >= 2) {
                        sort_by_duration(notes);
                        size_t from = 1;
                        if (layer == 0)
                            from = xdir(notes[0].note) == STEM_UNSET || xdir(notes[0].note) != xdir(notes[1].note) ? 2 : 1;
                        for (size_t i = from; i < notes.size(); ++i) {
                            set_xlayer(notes[i].print, pass);
                            moved = true;
                        }
                    }
                }
                first = after;
            }
        }
    }
    if (!moved)
        return 0;
    clear_system_layout();
    return 1;
}

int16_t link_print_chains()
{
    RelinkStart start;
    start.save();
    if (!relink())
        return 0;
    for (int16_t pass = 1; pass < MOST_RELINKS; ++pass) {
        if (!align_voices_pass(pass))
            break;
        start.restore();
        if (!relink())
            return 0;
    }
    return 1;
}
