// Duplicate At Each System and On Each Page, the Clear submenu's removal of
// such duplicates, and keeping them at system and page starts when systems
// or pages are split or joined. A duplicate carries the flag of the command
// that made it; copies beyond the shown page carry no screen data and are
// placed when their page is formatted.
#include "annotations/anno_copy.h"
#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "model/changed_flags.h"
#include "model/searches.h"
#include "model/undo.h"

namespace {

// The first NOTE of the system an ENDSYST starts; NIL when the system
// holds none.
Node first_note_after(Node endsyst)
{
    for (Node n = next(endsyst); n; n = next(n)) {
        if (kind(n) == NOTE)
            return n;
        if (kind(n) == ENDSYST)
            return NIL;
    }
    return NIL;
}

// Pastes the list at the first note of each later system (each_page: only
// of systems that start a page) up to the end of the piece. A copy is drawn
// at once only while the shown page is formatted: placing one reads the
// page's staves, which a page waiting for its format does not have yet
// (an earlier annotation of the selection made it wait), and that format
// places the copies left without screen data.
void duplicate_forward(Node anno, bool each_page)
{
    bool past_page = false;
    for (Node n = anno; n; n = next(n)) {
        if (kind(n) != ENDSYST)
            continue;
        if (xendpiece(n))
            break;
        past_page = past_page || xendpage(n);
        if (each_page && !xendpage(n))
            continue;
        Node note = first_note_after(n);
        if (!note)
            continue;
        if (!past_page && !each_page && !PARTIALLY_FORMATTED && is_placed_note(note))
            paste_annotations(note);
        else
            insert_paste_copy(back(note), false);
    }
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 0, 0);
}

int16_t duplicate(Node anno, AnnoLabel label, int which, bool each_page)
{
    if (!is_anno_head(anno) || !anno_cut_copy(ANNO_COPY, label, anno))
        return 0;
    duplicate_forward(anno, each_page);
    // The list itself is no duplicate.
    set_list_dup_flag(paste_list, which, false);
    return 1;
}

// A head that counts as an each-system duplicate: flagged, or (by_margin)
// locked to the page left of the left margin, where only a system-start
// copy stands.
bool counts_as_duplicate(Node h, int which, bool by_margin)
{
    if (!is_anno_head(h))
        return false;
    if (dup_flag(h, which))
        return true;
    if (!by_margin)
        return false;
    const int16_t margin = option_word(current_context, OPT_LEFT_MARGIN);
    if (kind(h) == TPARAM)
        return xpagemargin(h) && xjustified(h) == 0 && int16_t(xtextx(h)) < margin;
    return xline_pagemargin(h) && int16_t(xstartx(h)) < margin && int16_t(xendx(h)) < margin;
}

bool is_selected_anno(Node h)
{
    Node pd = next(h);
    return h == current_anno || (pd && raw_kind(pd) == PDATA && xanno_selected(pd));
}

int16_t clear_duplicates_from(Node node, int which, bool by_margin)
{
    if (!node)
        return 0;
    // Duplicates on the shown page are erased from where the formatted page
    // shows them: a page waiting for its format is formatted first, before
    // any clear marks it again.
    format_pending_page();
    Node from = node;
    if (is_note(node)) {
        if (!is_placed_note(node))
            return 0;
        // A note's annotations stand before it.
        while (back(from) && kind(back(from)) != NOTE && kind(back(from)) != ENDSYST)
            from = back(from);
    }
    bool past_page = false;
    for (Node n = from; n;) {
        if (kind(n) == ENDSYST) {
            if (xendpiece(n))
                break;
            past_page = past_page || xendpage(n);
            n = next(n);
            continue;
        }
        if (!counts_as_duplicate(n, which, by_margin)) {
            n = next(n);
            continue;
        }
        Node prev = before_group(n);
        if (past_page) {
            delete_anno_nodes(n);
        } else if (is_selected_anno(n)) {
            // The source stays where it is, no longer a duplicate.
            modifyvc_with_undo(n);
            set_dup_flag(n, which, false);
        } else {
            clear_annotation(n, anno_note(n));
        }
        n = resume_after(prev, n);
    }
    return 1;
}

// The ENDSYST at or before node: the start of node's system.
Node system_start_of(Node node)
{
    Node n = node;
    while (n && kind(n) != ENDSYST)
        n = back(n);
    return n;
}

// Deletes the duplicates lying at the first note of the system that
// node (its ENDSYST, or a note of it) starts, which is no longer a system
// or page start.
void remove_duplicates_at(Node node, int which)
{
    Node from = kind(node) == ENDSYST ? first_note_after(node) : node;
    if (!from)
        return;
    // From the end of the chord back to the system start.
    for (Node n = from; n && kind(n) != ENDSYST; n = next(n)) {
        if (kind(n) != NOTE)
            continue;
        from = n;
        if (xendvcd(n))
            break;
    }
    for (Node n = from; n && kind(n) != ENDSYST;) {
        n = is_anno_head(n) && dup_flag(n, which) ? delete_anno_nodes(n) : back(n);
    }
}

// Copies, after node, the duplicates at the first note of the system or
// page before the one node's ENDSYST starts.
void remake_duplicates(Node node, int which)
{
    Node boundary = system_start_of(node);
    if (!boundary)
        return;
    Node prev_start = back(boundary);
    while (prev_start && !(kind(prev_start) == ENDSYST && (which == EACH_SYSTEM || xendpage(prev_start) ||
                                                             xstartpiece(prev_start))))
        prev_start = back(prev_start);
    if (!prev_start || xstartpiece(prev_start))
        return;
    Node place = node;
    for (Node n = next(prev_start); n && kind(n) != NOTE && kind(n) != ENDSYST; n = next(n))
        if (is_anno_head(n) && dup_flag(n, which))
            place = copy_group_unplaced(n, place);
}

} // namespace

int16_t duplicate_at_each_system(Node anno) { return duplicate(anno, LABEL_EACH_SYSTEM, EACH_SYSTEM, false); }
int16_t duplicate_on_each_page(Node anno) { return duplicate(anno, LABEL_EACH_PAGE, EACH_PAGE, true); }

int16_t clear_duplicates_at_each_system(Node node) { return clear_duplicates_from(node, EACH_SYSTEM, true); }
int16_t clear_duplicates_on_each_page(Node node) { return clear_duplicates_from(node, EACH_PAGE, false); }

void remove_system_duplicates(Node node, int16_t remake)
{
    if (!node)
        return;
    if (remake)
        remake_duplicates(node, EACH_SYSTEM);
    else
        remove_duplicates_at(node, EACH_SYSTEM);
}

void remove_page_duplicates(Node node, int16_t remake)
{
    if (!node)
        return;
    if (remake)
        remake_duplicates(node, EACH_PAGE);
    else
        remove_duplicates_at(node, EACH_PAGE);
}
