// While a window is not current, the layout data that belongs to it (where
// its notes and annotations were placed at its scale and page, and which
// notes it had selected) lives in NTVIEW and PVIEW nodes tagged with its
// view index inside the voice lists, which all windows of a file share.
//
// NTVIEW record bytes: 2-3 view index; 4-21 the NTDATA's bytes 2-19 (links,
// head position, accidental and rest data, stem offset, staff size) with
// the note's selected mark in bit 7 of the copy of NTDATA byte 17, a bit
// NTDATA leaves unused; 22-23 the x of the BAR before the note (-30000:
// none). The NTDATA's screen copies are not kept: they are remade from the
// page positions as a completed format makes them.
//
// PVIEW record bytes: 2-3 view index; 4-21 the PDATA's bytes 2-19; 22 its
// selected flag.
#include "shell/views.h"

#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"

#include <cstring>

namespace {

constexpr int16_t NO_BAR_X = -30000;
constexpr int NTDATA_KEPT = 18; // NTDATA record bytes 2-19
constexpr int PDATA_KEPT = 18;  // PDATA record bytes 2-19
constexpr int SELECTED_BYTE = 4 + (17 - 2);
constexpr uint8_t SELECTED_BIT = 0x80;

int16_t get16(const uint8_t *p) { return int16_t(p[0] | p[1] << 8); }
void put16(uint8_t *p, int16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// Each voice that takes part in the current context, over its shown page.
template <typename Step> void for_each_page_node(Step step)
{
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (!page_start[v] || voice_inactive(v))
            continue;
        Node n = next(page_start[v]);
        while (n) {
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            n = step(v, n);
        }
    }
}

Node new_view_node(int k, Node like, int16_t n)
{
    Node node = newOrlan(k, raw_context(like));
    put16(rec(node) + 2, n);
    return node;
}

// The BAR before a note in its run, NIL when none.
Node bar_before(Node note) { return findfirst(BAR, note, ENDSYST); }

Node ntdata_to_ntview(Node ntdata, int16_t n)
{
    Node note = back(ntdata);
    Node view = new_view_node(NTVIEW, ntdata, n);
    uint8_t *r = rec(view);
    std::memcpy(r + 4, rec(ntdata) + 2, NTDATA_KEPT);
    r[SELECTED_BYTE] &= uint8_t(~SELECTED_BIT);
    if (note && raw_kind(note) == NOTE && xselected(note))
        r[SELECTED_BYTE] |= SELECTED_BIT;
    Node bar = note ? bar_before(note) : NIL;
    put16(r + 22, bar ? xbarx(bar) : NO_BAR_X);
    insertvc(view, ntdata);
    removevc(ntdata);
    return view;
}

void ntview_to_ntdata(Node view, Node note)
{
    Node ntdata = newOrlan(NTDATA, raw_context(view));
    const uint8_t *r = rec(view);
    std::memcpy(rec(ntdata) + 2, r + 4, NTDATA_KEPT);
    rec(ntdata)[17] &= uint8_t(~SELECTED_BIT);
    insertvc(ntdata, note);
    set_xselected(note, (r[SELECTED_BYTE] & SELECTED_BIT) ? 1 : 0);
    bool placed = xpback(ntdata) != NIL;
    set_xscrhdx(ntdata, placed ? xhdx(ntdata) : NOT_PLACED);
    set_xscrhdy(ntdata, placed ? xhdy(ntdata) : NOT_PLACED);
    set_xscrrestchar(ntdata, xrestchar(ntdata));
    int16_t bar_x = get16(r + 22);
    Node bar = bar_before(note);
    if (bar_x != NO_BAR_X && bar) {
        set_xbarx(bar, bar_x);
        set_xscrbarx(bar, bar_x);
    }
}

void pdata_to_pview(Node pdata, int16_t n)
{
    Node head = back(pdata);
    Node view = new_view_node(PVIEW, pdata, n);
    std::memcpy(rec(view) + 4, rec(pdata) + 2, PDATA_KEPT);
    rec(view)[22] = xanno_selected(pdata) ? 1 : 0;
    insertvc(view, back(head));
    removevc(pdata);
}

Node pview_to_pdata(Node view, Node head)
{
    Node pdata = newOrlan(PDATA, raw_context(view));
    std::memcpy(rec(pdata) + 2, rec(view) + 4, PDATA_KEPT);
    set_xanno_selected(pdata, rec(view)[22] ? 1 : 0);
    insertvc(pdata, head);
    return pdata;
}

} // namespace

void copy_to_VIEW_nodes(int16_t n)
{
    for_each_page_node([n](int16_t, Node node) -> Node {
        Node after = next(node);
        switch (kind(node)) {
        case NTVIEW:
        case PVIEW:
            if (xview_index(node) == n)
                removevc(node); // a stale copy
            break;
        case NTDATA:
            after = next(ntdata_to_ntview(node, n));
            break;
        case PDATA:
            if (back(node) && (raw_kind(back(node)) == TPARAM || raw_kind(back(node)) == LINE))
                pdata_to_pview(node, n);
            break;
        case CDDATA:
            // The engine remakes chord data; its CDDATA2 goes with it.
            if (after && kind(after) == CDDATA2) {
                Node rest = next(after);
                removevc(after);
                after = rest;
            }
            removevc(node);
            break;
        }
        return after;
    });
}

void copy_from_VIEW_nodes(int16_t n)
{
    Node last_note;
    int16_t voice = -1;
    for_each_page_node([&](int16_t v, Node node) -> Node {
        if (v != voice) {
            voice = v;
            last_note = NIL;
        }
        Node after = next(node);
        switch (kind(node)) {
        case NOTE:
            last_note = node;
            break;
        case NTDATA:
            report_error(4, "Pre-existing NTDATA on voice %hd in copy_from_VIEW_nodes!", v);
            break;
        case PDATA:
            report_error(4, "Pre-existing PDATA on voice %hd in copy_from_VIEW_nodes!", v);
            break;
        case NTVIEW:
            if (xview_index(node) != n)
                break;
            if (last_note)
                ntview_to_ntdata(node, last_note);
            removevc(node);
            break;
        case PVIEW: {
            if (xview_index(node) != n)
                break;
            Node head = next(node);
            while (head && kind(head) == PVIEW)
                head = next(head);
            if (!head) {
                report_error(4, "Voice %hd has an orphaned PVIEW node! ptr=%lx", v, (unsigned long)node.ix);
                removevc(node);
                return NIL;
            }
            int k = kind(head);
            if (k != LINE && k != TPARAM) {
                report_error(4, "Voice %hd has a PVIEW node (%lx) before %s (%lx)!", v, (unsigned long)node.ix,
                             kind_name_table[k], (unsigned long)head.ix);
                removevc(node);
                return head;
            }
            Node pdata = pview_to_pdata(node, head);
            removevc(node);
            return next(pdata);
        }
        }
        return after;
    });
}
