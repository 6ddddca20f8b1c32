// Derived-node clean-up. The formatter keeps its results in nodes inside
// the voice lists; before a page is formatted they are made fresh so that
// nothing of an earlier layout, or of a layout in another view, leaks into
// the new one.
#include "model/derived_cleanup.h"

#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/pool_order.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"

namespace {

constexpr int16_t UNPLACED = -1000;

bool current_view_node(Node n, int k)
{
    return (k == NTVIEW || k == PVIEW) && xview_index(n) == current_view_index;
}

bool ends_page(Node n, int k) { return k == ENDSYST && xendpage(n); }

void set_word(Node n, int byte, int16_t v)
{
    rec(n)[byte] = uint8_t(v);
    rec(n)[byte + 1] = uint8_t(uint16_t(v) >> 8);
}

// Keeps the screen copies and the selection bit; the page positions go
// back to unplaced.
void reset_pdata(Node pd)
{
    uint8_t keep[8];
    for (int i = 0; i < 8; ++i)
        keep[i] = rec(pd)[12 + i];
    uint8_t selected = rec(pd)[22] & 1;
    for (int i = 2; i < 24; ++i)
        rec(pd)[i] = 0;
    for (int i = 0; i < 8; ++i)
        rec(pd)[12 + i] = keep[i];
    rec(pd)[22] = selected;
    for (int byte = 2; byte <= 8; byte += 2)
        set_word(pd, byte, UNPLACED);
}

Node new_pdata(Node head)
{
    Node pd = newOrlan(PDATA, raw_context(head));
    for (int byte = 2; byte <= 16; byte += 2)
        set_word(pd, byte, UNPLACED);
    insertvc(pd, head);
    return pd;
}

// The annotation head `head` (TPARAM or LINE): a fresh PDATA, and a TPARAM
// whose text is missing or in another context repaired. Returns the node
// the walk continues with.
Node clean_anno_head(Node head, int voice, bool &reported)
{
    Node pd = next(head);
    if (pd && kind(pd) == PDATA)
        reset_pdata(pd);
    else
        pd = new_pdata(head);
    Node after = next(pd);
    if (kind(head) != TPARAM || (after && kind(after) == TEXT))
        return after;

    const char *what;
    if (after && raw_kind(after) == TEXT) {
        what = "Changing context of TPARAM.  voice=%hd context=%hd next=%s xcontext %hd,%hd";
    } else {
        what = "Removing textless TPARAM.  voice=%hd context=%hd next=%s xcontext %hd,%hd";
    }
    if (!reported) {
        report_error(4, what, int16_t(voice), current_context, node_kind_name(after),
                     int16_t(raw_context(head)), int16_t(after ? raw_context(after) : 0));
        reported = true;
    }
    removevc(pd);
    if (after && raw_kind(after) == TEXT)
        set_xcontext(head, raw_context(after));
    else
        removevc_with_undo(head);
    return after;
}

// A note: its pending parameter annotation read back, its NTDATA reset or
// made. Returns the node after the NTDATA.
Node clean_note(Node note, bool &pending)
{
    if (pending) {
        parse_param_anno(note);
        pending = false;
    }
    Node nt = next(note);
    if (nt && kind(nt) == NTDATA) {
        clear_ntdata(note);
    } else {
        nt = newOrlan(NTDATA, raw_context(note));
        set_xscrhdx(nt, UNPLACED);
        set_xscrhdy(nt, UNPLACED);
        insertvc(nt, note);
    }
    return next(nt);
}

void clean_voice_page(int voice, bool &reported)
{
    bool pending = false;
    Node n = next(page_start[voice]);
    while (n) {
        int k = kind(n);
        if (ends_page(n, k))
            break;
        Node after = next(n);
        if ((k == TPARAM && !xadjacent(n)) || k == LINE) {
            if (k == TPARAM && is_param_anno(n) == ANNO_PARAM)
                pending = true;
            after = clean_anno_head(n, voice, reported);
        } else if (k == NTDATA || k == CDDATA || k == CDDATA2 || k == PDATA || k == PARAM ||
                   current_view_node(n, k)) {
            removevc(n);
        } else if (k == PRINT) {
            set_xlayer(n, 0);
        } else if (k == NOTE) {
            after = clean_note(n, pending);
        }
        n = after;
    }
}

} // namespace

int16_t clean_tparams()
{
    bool reported = false;
    for (int v = 0; v < voice_count; ++v) {
        if (check_interrupt())
            return 0;
        if (voice_inactive(v) || !page_start[v])
            continue;
        clean_voice_page(v, reported);
    }
    return 1;
}

void clear_ntdata(Node note)
{
    Node nt = note ? next(note) : NIL;
    if (!note || kind(note) != NOTE || !nt || kind(nt) != NTDATA) {
        report_error(4, "logic error in clear_ntdata");
        return;
    }
    uint8_t *r = rec(nt);
    uint8_t tab = r[3] & 0x7f;
    uint8_t accx = r[16];
    uint8_t rest_copy = r[17] & 0x0c;
    uint8_t stsize = r[19];
    uint8_t screen[4] = {r[20], r[21], r[22], r[23]};
    for (int i = 2; i < 24; ++i)
        r[i] = 0;
    r[3] = tab;
    r[16] = accx;
    r[17] = rest_copy;
    r[19] = stsize;
    for (int i = 0; i < 4; ++i)
        r[20 + i] = screen[i];
}

namespace {

// Takes n out of its list into `out`.
void take_out(Node n, std::vector<Node> &out)
{
    unlinkvc_list(n, n);
    out.push_back(n);
}

} // namespace

void remove_ntdata(int16_t mode)
{
    // The nodes go back to the pool together, to be made again in address
    // order by the format that follows (see destroy_Orlan_nodes).
    static std::vector<Node> removed;
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        Node n = next(page_start[v]);
        for (;;) {
            if (!n) {
                report_error(4, "logic error in remove_ntdata");
                break;
            }
            int k = kind(n);
            if (ends_page(n, k))
                break;
            Node after = next(n);
            if (k == CDDATA) {
                if (after && kind(after) == CDDATA2) {
                    Node follow = next(after);
                    take_out(after, removed);
                    after = follow;
                } else {
                    report_error(4, "CDDATA2 missing in remove_ntdata");
                }
                take_out(n, removed);
            } else if (k == CDDATA2) {
                report_error(4, "CDDATA2 logic error in remove_ntdata - no preceding CDDATA");
                take_out(n, removed);
            } else if ((mode == REMOVE_NOTE_LAYOUT && (k == NTDATA || k == PDATA)) ||
                       current_view_node(n, k)) {
                take_out(n, removed);
            }
            n = after;
        }
    }
    destroy_Orlan_nodes(removed);
}
