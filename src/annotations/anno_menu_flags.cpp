// What the Duplicate and Clear submenus need to know of the selection:
// whether Duplicate applies, whether an annotation's settings are unusual
// for a kind of duplicate, and which kinds of duplicate are there to clear.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/navigation.h"
#include "model/view_state.h"

namespace {

constexpr int16_t SCORE_CONTEXT = 1;
int16_t *flags_out = nullptr;

bool is_head(Node n) { return (kind(n) == TPARAM && !xadjacent(n)) || kind(n) == LINE; }
bool each_system(Node a) { return kind(a) == TPARAM ? xeachsys(a) : xline_eachsys(a); }
bool each_page(Node a) { return kind(a) == TPARAM ? xeachpage(a) : xline_eachpage(a); }
bool every_part(Node a) { return kind(a) == TPARAM ? xeverypart(a) : xline_everypart(a); }
bool page_lock(Node a) { return kind(a) == TPARAM ? xpagemargin(a) : xline_pagemargin(a); }
bool staff_lock(Node a) { return kind(a) == TPARAM ? xfromstaff(a) : xline_fromstaff(a); }

// The annotations lying before note (back to the previous note or
// system start) hold an every-part one.
bool run_has_every_part(Node note)
{
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n))
        if (is_head(n) && every_part(n))
            return true;
    return false;
}

Node note_after(Node anno)
{
    Node n = anno;
    while (n && kind(n) != NOTE)
        n = next(n);
    return n;
}

int16_t note_flags(Node note)
{
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n)) {
        if (!is_head(n))
            continue;
        flags_out[6] |= each_system(n);
        flags_out[7] |= each_page(n);
        flags_out[8] |= every_part(n) && current_context == SCORE_CONTEXT;
    }
    return 1;
}

int16_t anno_flags(Node anno)
{
    if (!is_head(anno))
        return 1;
    const bool locked = page_lock(anno) && staff_lock(anno);
    flags_out[3] |= !locked;
    flags_out[4] |= !locked || !first_system_of_page(anno);
    flags_out[5] |= !staff_lock(anno) || xcontext(anno) != SCORE_CONTEXT;
    flags_out[6] |= each_system(anno);
    flags_out[7] |= each_page(anno);
    Node note = note_after(anno);
    // As for notes: every-part copies are cleared from the score only.
    flags_out[8] |= note && run_has_every_part(note) && current_context == SCORE_CONTEXT;
    return 1;
}

} // namespace

void anno_menu_flags(int16_t flags[9])
{
    for (int i = 0; i < 9; ++i)
        flags[i] = 0;
    flags_out = flags;
    if (MODE == MUSIC_MODE) {
        for_each_selected(note_flags);
    } else {
        flags[0] = flags[1] = flags[2] = 1;
        for_each_selected_redraw(anno_flags, 0, 0);
    }
    flags_out = nullptr;
}
