#include "model/searches.h"

#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"

namespace {

bool stops(int k, int stop_kind) { return stop_kind != 0 && k == stop_kind; }

// The searches bounded by a note refuse to look for notes and system ends;
// the walk still runs, as callers expect an answer.
void refuse_bound_kind(const char *search, int kind)
{
    if (kind == ENDSYST || kind == NOTE)
        report_error(4, "error: %s for kind %s not implemented", search, kind_name_table[kind]);
}

// Nearly every node a search passes neither stops it nor matches, and its
// stored kind byte shows that without the context test: a node is seen as
// its stored kind or, from another context, as NA. So a search for kinds
// other than NA first tests the byte against the set it watches, and takes
// the kind in context only for the few nodes that pass.
bool can_watch(int k) { return k >= FIRST_KIND && k <= LAST_KIND && k != NA; }
bool watched(uint64_t set, int raw)
{
    unsigned r = unsigned(raw - FIRST_KIND);
    return r < 64 && (set >> r & 1);
}
constexpr uint64_t RUN_BOUNDS = kind_bit(ENDSYST) | kind_bit(NOTE);

// The last node of kind_sought before node in its run, from the node before
// node back to the run's start or a node of stop_kind; nodes whose stored
// kind skip() accepts are passed over unseen.
template <class Skip> Node last_in_run(int kind_sought, Node node, int stop_kind, Skip skip)
{
    Node found = NIL;
    for (Node p = node ? back(node) : NIL; p; p = back(p)) {
        if (skip(raw_kind(p)))
            continue;
        int k = kind(p);
        if (k == ENDSYST || k == NOTE || stops(k, stop_kind))
            break;
        if (k == kind_sought)
            found = p;
    }
    return found;
}

} // namespace

Node findfirst(int kind_sought, Node node, int stop_kind)
{
    refuse_bound_kind("findfirst", kind_sought);
    if (can_watch(kind_sought) && (stop_kind == 0 || can_watch(stop_kind))) {
        const uint64_t watch = RUN_BOUNDS | kind_bit(kind_sought) | (stop_kind ? kind_bit(stop_kind) : 0);
        return last_in_run(kind_sought, node, stop_kind, [watch](int raw) { return !watched(watch, raw); });
    }
    return last_in_run(kind_sought, node, stop_kind, [](int) { return false; });
}

uint64_t run_kinds(Node node)
{
    uint64_t present = 0;
    for (Node p = node ? back(node) : NIL; p; p = back(p)) {
        int k = kind(p);
        if (k == ENDSYST || k == NOTE)
            break;
        if (k >= FIRST_KIND && k <= LAST_KIND)
            present |= kind_bit(k);
    }
    return present;
}

namespace {

// The first node after node, within its run, that match accepts.
template <class Match> Node forward_in_run(Node node, Match match)
{
    for (Node p = node ? next(node) : NIL; p; p = next(p)) {
        int k = kind(p);
        if (k == ENDSYST || k == NOTE)
            break;
        if (match(p, k))
            return p;
    }
    return NIL;
}

} // namespace

Node findnext(int kind_sought, Node node)
{
    refuse_bound_kind("findnext", kind_sought);
    if (can_watch(kind_sought)) {
        const uint64_t watch = RUN_BOUNDS | kind_bit(kind_sought);
        for (Node p = node ? next(node) : NIL; p; p = next(p)) {
            if (!watched(watch, raw_kind(p)))
                continue;
            int k = kind(p);
            if (k == ENDSYST || k == NOTE)
                break;
            if (k == kind_sought)
                return p;
        }
        return NIL;
    }
    return forward_in_run(node, [&](Node, int k) { return k == kind_sought; });
}

Node findnext_any_context(int kind_sought, Node node)
{
    refuse_bound_kind("findnext_any_context", kind_sought);
    return forward_in_run(node, [&](Node p, int k) { return raw_kind(p) == kind_sought && k != kind_sought; });
}

Node findprev_until(int kind_sought, Node node, int stop_a, int stop_b)
{
    for (Node p = node ? back(node) : NIL; p; p = back(p)) {
        int k = kind(p);
        if (k == kind_sought)
            return p;
        if (stops(k, stop_a) || stops(k, stop_b) || (k == ENDSYST && xstartpiece(p)))
            break;
    }
    return NIL;
}

Node findprev_raw(int kind_sought, Node node)
{
    for (Node p = node ? back(node) : NIL; p; p = back(p))
        if (raw_kind(p) == kind_sought)
            return p;
    return NIL;
}

Node findnext_until(int kind_sought, Node node, int stop_a, int stop_b)
{
    for (Node p = node ? next(node) : NIL; p; p = next(p)) {
        int k = kind(p);
        if (k == kind_sought)
            return p;
        if (stops(k, stop_a) || stops(k, stop_b))
            break;
    }
    return NIL;
}

int16_t temp_node(Node node, int16_t subset)
{
    int k = kind(node);
    bool layout = k == NTDATA || k == CDDATA || k == CDDATA2 || k == NTVIEW;
    bool anno_data = k == PDATA || k == PVIEW;
    switch (subset) {
    case DERIVED_WITH_LINES:
        // The second piece of a line annotation that crosses systems is made
        // by the formatter; byte 23 tells it from one the user placed.
        if (k == LINE && xline_ord(node) == 1 && rec(node)[23] <= 1)
            return 1;
        return layout || anno_data || k == PARAM;
    case DERIVED_AND_PARAM:
        return layout || anno_data || k == PARAM;
    case NOTE_LAYOUT:
        return layout;
    case DERIVED_AND_NOTEPTR:
        return layout || anno_data || k == NOTEPTR;
    case VIEW_KINDS:
        return k == NTVIEW || k == PVIEW || k == NOTEPTR;
    default:
        report_error(4, "Bad subset of kinds in temp_node = %hd", subset);
        return 0;
    }
}

int16_t is_note(Node node) { return node && kind(node) == NOTE; }

int16_t formatter_vis_noterest(Node node)
{
    if (!is_note(node))
        return 0;
    Node d = ntdata_of(node);
    return d && xpback(d) ? 1 : 0;
}

int16_t is_placed_note(Node node)
{
    if (!is_note(node))
        return 0;
    Node d = ntdata_of(node);
    return d && xscrhdx(d) != -1000 ? 1 : 0;
}

void swap_shorts(int16_t *a, int16_t *b)
{
    int16_t t = *a;
    *a = *b;
    *b = t;
}
