// One rhythmic layer of an imported voice kept, measure by measure: the
// annotations that belong to the other layers go, and so do their notes,
// taking their time with them unless nothing of the measure stays.
#include "interchange/post_import.h"

#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/view_state.h"

namespace {

enum : int16_t { BY_ID = 0, STEM_DOWN = 1, STEM_UP = 2, EITHER = 3 };

bool ends_measure(Node n)
{
    const int k = kind(n);
    return k == BAR || k == ENDSYST;
}

struct Layer {
    int16_t mode, id;

    // Notes that stay. Mode 1 drops the notes of either direction
    // beforehand, so they count as the stem-up voice's.
    bool keeps(Node note) const
    {
        if (mode == BY_ID)
            return xpitch(note) == uint16_t(id);
        return int16_t(xdir(note)) == mode || (mode == STEM_UP && xdir(note) == EITHER);
    }
    // Notes that go in the second round (mode 1 has deleted layer 3 by then).
    bool drops(Node note) const
    {
        if (mode == BY_ID)
            return xpitch(note) != uint16_t(id);
        return int16_t(xdir(note)) != mode && xdir(note) != EITHER;
    }
};

// The first note of the kept layer in the first voice chord after node.
Node kept_note_after(Node node, const Layer &layer)
{
    for (Node n = next(node); n && !ends_measure(n); n = next(n)) {
        if (kind(n) != NOTE)
            continue;
        if (layer.keeps(n))
            return n;
        if (xendvcd(n))
            break;
    }
    return NIL;
}

// An annotation without the NIFF id of a note stays with the layer on its
// side of the staff: below (a negative offset) with the stem-down layer.
// Line annotations (hairpins) carry no id.
bool annotation_stays(Node head, Node note, const Layer &layer)
{
    const bool text = kind(head) == TPARAM;
    if (text && xniffid(head))
        return xniffid(head) == xpitch(note);
    if (xdir(note) == EITHER)
        return true;
    const int16_t side = (text ? xtexty(head) : xstarty(head)) < 0 ? STEM_DOWN : STEM_UP;
    return side == (layer.mode == BY_ID ? int16_t(xdir(note)) : layer.mode);
}

// Removes the annotation at tparam with its text (a line's PDATA) and the
// further pieces of a composed mark, which mean nothing without their first
// piece; gives the node after it.
Node remove_annotation(Node tparam)
{
    Node n = next(tparam);
    removevc(tparam);
    while (n && (kind(n) == PDATA || kind(n) == TEXT || (kind(n) == TPARAM && xadjacent(n)))) {
        Node after = next(n);
        removevc(n);
        n = after;
    }
    return n;
}

void sort_annotations(Node start, const Layer &layer)
{
    for (Node n = next(start); n && !ends_measure(n);) {
        if (!(kind(n) == TPARAM && !xadjacent(n)) && kind(n) != LINE) {
            n = next(n);
            continue;
        }
        Node note = kept_note_after(n, layer);
        if (note && annotation_stays(n, note, layer))
            n = next(n);
        else
            n = remove_annotation(n);
    }
}

template <class Pred> int mark_notes(Node start, Pred pred)
{
    int marked = 0;
    for (Node n = next(start); n && !ends_measure(n); n = next(n))
        if (kind(n) == NOTE && pred(n)) {
            set_xselected(n, 1);
            ++marked;
        }
    return marked;
}

void clear_marks(Node start)
{
    for (Node n = next(start); n && !ends_measure(n); n = next(n))
        if (kind(n) == NOTE)
            set_xselected(n, 0);
}

// Deletes the marked notes one deletion at a time (a deletion from a chord's
// first note takes the marked chords after it along). The walk starts again
// after each deletion, so the mark goes first: a note that cannot go is not
// found again. False when a deletion failed.
bool delete_marked(Node start, int16_t taketime)
{
    for (Node n = next(start); n && !ends_measure(n);) {
        if (kind(n) != NOTE || !xselected(n)) {
            n = next(n);
            continue;
        }
        set_xselected(n, 0);
        if (!delete_note(n, taketime)) {
            clear_marks(start);
            return false;
        }
        n = next(start);
    }
    return true;
}

int count_notes(Node start)
{
    int count = 0;
    for (Node n = next(start); n && !ends_measure(n); n = next(n))
        count += kind(n) == NOTE;
    return count;
}

void treat_measure(Node start, const Layer &layer)
{
    sort_annotations(start, layer);
    if (layer.mode == STEM_DOWN) {
        mark_notes(start, [](Node n) { return xdir(n) == EITHER; });
        if (!delete_marked(start, 0))
            return;
    }
    const int marked = mark_notes(start, [&](Node n) { return layer.drops(n); });
    if (marked)
        delete_marked(start, marked == count_notes(start) ? 0 : 1);
}

} // namespace

void keep_voice_layer(Node first, int16_t mode, int16_t id)
{
    if (flashing_node)
        stop_flashing(flashing_node);
    Node start = first;
    while (start && kind(start) != ENDSYST)
        start = back(start);
    if (!start)
        start = first;
    const Layer layer{mode, id};
    for (Node ms = start; ms;) {
        if (kind(ms) == ENDSYST && xendpiece(ms))
            break;
        if (count_notes(ms))
            treat_measure(ms, layer);
        Node n = next(ms);
        while (n && !ends_measure(n))
            n = next(n);
        ms = n;
    }
    insertion_point = NIL;
}
