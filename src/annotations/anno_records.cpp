// The small services over annotation node groups that every annotation
// command uses: deleting one with its companions, the font of a text, the
// cue-size conversions and the walk over a text's characters.
#include "annotations/annotations_services.h"

#include <algorithm>

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// A staff whose line spacing is below this is a small (cue) staff.
constexpr uint32_t CUE_STAFF_SIZE = 50;

bool cue_rules_apply(Node note, Node tparam)
{
    if (!note || (tparam && xcue_same_size(tparam)))
        return false;
    Node d = ntdata_of(note);
    return d && xstsize(d) != 0 && xstsize(d) < CUE_STAFF_SIZE;
}

int16_t cue_reduction(Node note) { return xval_int(PARAM_CUE_TEXT_REDUCTION, note, nullptr); }

// A context of 0 or -1 shows in more than the current context.
void mark_context_for_reformat(Node node)
{
    const int8_t context = int8_t(xcontext(node));
    if (context == current_context)
        reformat_this_context = 1;
    else
        reformat_other_contexts = 1;
    if (context == 0 || context == -1)
        reformat_this_context = reformat_other_contexts = 1;
}

bool in_same_system(Node from, Node to)
{
    for (Node n = next(from); n; n = next(n)) {
        if (n == to)
            return true;
        if (raw_kind(n) == ENDSYST)
            return false;
    }
    for (Node n = back(from); n; n = back(n)) {
        if (n == to)
            return true;
        if (raw_kind(n) == ENDSYST)
            return false;
    }
    return false;
}

// Removes the derived nodes of a head (PVIEWs before it, its PDATA), then
// with undo the text runs after it and last the head itself.
void remove_anno_group(Node head)
{
    // removevc frees the node it unlinks.
    while (back(head) && raw_kind(back(head)) == PVIEW)
        removevc(back(head));
    if (Node pd = next(head); pd && raw_kind(pd) == PDATA)
        removevc(pd);
    if (raw_kind(head) == TPARAM) {
        Node last = head;
        for (Node n = next(head); n && (raw_kind(n) == TEXT || (raw_kind(n) == TPARAM && xadjacent(n))); n = next(n))
            last = n;
        if (last != head)
            removevc_list_with_undo(next(head), last);
    }
    removevc_with_undo(head);
}

} // namespace

Node delete_anno_nodes(Node head)
{
    const int k = head ? kind(head) : 0;
    if (k != TPARAM && k != LINE) {
        report_error(4, "Bad parameter to delete_anno_nodes: %lx kind %s", long(node_number(head)),
                     head ? node_kind_name(head) : "NIL");
        return head ? next(head) : NIL;
    }
    mark_context_for_reformat(head);
    // Either piece of a line cut at a system or page end takes the other
    // with it: a piece left alone would be dropped by drawing, outside undo.
    if (k == LINE && !xline_eocvar(head)) {
        if (Node partner = line_partner(head)) {
            if (!in_same_system(head, partner))
                reformat_this_context = reformat_other_contexts = 1;
            mark_context_for_reformat(partner);
            remove_anno_group(partner);
        }
    }
    Node before = back(head);
    while (before && raw_kind(before) == PVIEW)
        before = back(before);
    remove_anno_group(head);
    return before;
}

int16_t anno_text_font(Node tparam)
{
    const int16_t code = int16_t(xtextfont(tparam));
    auto music = [](int16_t c) { return c >= SONATA_FONT && c <= VOSK_FONT; };
    if (!xbackslash(tparam) || !music(code))
        return code;
    for (Node n = next(tparam); n; n = next(n)) {
        const int k = raw_kind(n);
        if (k == TPARAM) {
            if (!xadjacent(n))
                break;
            if (!music(int16_t(xtextfont(n))))
                return int16_t(xtextfont(n));
        } else if (k != TEXT && k != PDATA) {
            break;
        }
    }
    return TIMES_FONT;
}

bool is_lyric(Node tparam)
{
    return anno_text_font(tparam) != 0 && xfromstaff(tparam) && xleavespace(tparam) && !xboxed(tparam) &&
           xtextface(tparam) != 2;
}

int16_t anno_text_size(Node note, Node head, Node piece)
{
    int16_t size = int16_t(int8_t(xtextsize(piece)));
    if (cue_rules_apply(note, head))
        size = int16_t(size - cue_reduction(note));
    return size;
}

int16_t cue_text_y(Node note, Node tparam)
{
    int16_t y = int16_t(xtexty(tparam));
    if (y < 0 && cue_rules_apply(note, tparam))
        y = int16_t(std::max(-32768, y + 10 * cue_reduction(note)));
    return y;
}

int16_t uncue_text_y(Node note, Node tparam)
{
    int16_t y = int16_t(xtexty(tparam));
    if (y < 0 && cue_rules_apply(note, tparam))
        y = int16_t(std::max(-32768, y - 10 * cue_reduction(note)));
    return y;
}

int16_t unscaled_text_size(int16_t screen_size, Node note, Node tparam)
{
    int32_t size = int32_t(screen_size) * screen_scale / 10;
    if (cue_rules_apply(note, tparam))
        size += cue_reduction(note);
    // The stored size is a signed byte.
    return int16_t(std::clamp<int32_t>(size, 1, 127));
}

int16_t next_text_char(Node *tparam, Node *text_node, int16_t *index)
{
    if (!*text_node)
        return 0;
    ++*index;
    // A node's characters end at its last byte whatever it holds.
    if (*index < xtext_count - 1 && xtext(*text_node, *index))
        return 1;
    Node t = next(*text_node);
    Node run = *tparam;
    if (t && raw_kind(t) == TPARAM && xadjacent(t)) {
        run = t;
        t = next(t);
    }
    if (!t || raw_kind(t) != TEXT) {
        *tparam = *text_node = NIL;
        return 0;
    }
    *tparam = run;
    *text_node = t;
    *index = 0;
    if (xtext(t, 0))
        return 1;
    *index = -1; // an empty node: look on
    return next_text_char(tparam, text_node, index);
}
