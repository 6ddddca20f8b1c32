#pragma once
// Small walks the chain passes share: the staves and layers of the system
// being formatted, and the run of symbols in front of a note.
#include <bit>
#include <cstdint>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"

// The first note of a staff layer's chain, NIL when it is empty.
inline Node chain_first(int16_t staff, int layer)
{
    Node head = staff_data[staff].ppnt[layer];
    return head ? chain_next(head) : NIL;
}

// The last note of the staff chord that note is in.
inline Node chord_last(Node note)
{
    while (!ends_staff_chord(note) && chain_next(note))
        note = chain_next(note);
    return note;
}

// The node of kind nearest in front of note within its run (the symbols
// since the previous note or system start), NIL when there is none.
inline Node in_run(int kind_sought, Node note)
{
    for (Node p = back(note); p; p = back(p)) {
        int k = kind(p);
        if (k == NOTE || k == ENDSYST)
            break;
        if (k == kind_sought)
            return p;
    }
    return NIL;
}

// The chord record pair of a chain note, NIL when the chord has none.
inline Node chord_cd2(Node note)
{
    Node last = chord_last(note);
    Node d = ntdata_of(last);
    Node cd = d ? next(d) : NIL;
    if (!cd || kind(cd) != CDDATA)
        return NIL;
    Node cd2 = next(cd);
    return cd2 && kind(cd2) == CDDATA2 ? cd2 : NIL;
}
inline Node chord_cd(Node note)
{
    Node cd2 = chord_cd2(note);
    return cd2 ? back(cd2) : NIL;
}
inline int32_t chord_time(Node note)
{
    Node cd2 = chord_cd2(note);
    return cd2 ? int32_t(xswholec(cd2)) : 0;
}

// The layers of a staff whose next chord is due at the column time wc
// (within near of it), a bit per layer. The column passes visit only these,
// not all eight layers of every staff for every item kind.
inline unsigned due_layers(int16_t staff, int32_t wc, int32_t near)
{
    const SDATA &sd = staff_data[staff];
    unsigned due = 0;
    for (int l = 0; l < CHAIN_LAYERS; ++l)
        if (Node c = sd.pcur[l]; c && chain_next(c) && sd.spcnext[l] <= wc + near)
            due |= 1u << l;
    return due;
}
constexpr unsigned ALL_LAYERS = (1u << CHAIN_LAYERS) - 1;

// The layers of each staff of the system whose chain holds notes, a bit per
// layer, taken when a pass starts. Most staves use one layer of eight, and
// the passes that step column by column (or spring by spring) through the
// chains would otherwise visit every empty chain at every step; a chain
// neither gains nor loses notes while they run.
class LiveChains {
public:
    LiveChains()
    {
        for (int p = first_pstaff; p <= last_pstaff; ++p) {
            layers_[p] = 0;
            for (int l = 0; l < CHAIN_LAYERS; ++l)
                if (chain_first(int16_t(p), l))
                    layers_[p] |= 1u << l;
        }
    }
    // f(staff, layer) for every chain with notes, in staff then layer order.
    template <typename F> void each(F f) const
    {
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (unsigned bits = layers_[p]; bits; bits &= bits - 1)
                f(p, std::countr_zero(bits));
    }

private:
    unsigned layers_[MAX_STAVES];
};

inline bool is_forced(Node note) { return xforced(ntdata_of(note)); }
inline int stmdir(Node note) { return int(xstmdir(ntdata_of(note))); }
inline bool has_end(Node note) { return xendbeam(ntdata_of(note)); }
