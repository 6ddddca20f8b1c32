// The node at a system or a time in every voice, and the page and piece
// boundary questions.
#include "model/navigation.h"

#include "model/durations.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"

Node system_nodes[MAX_VOICES];
Node time_nodes[MAX_VOICES];

namespace {

bool is_endsyst(Node n) { return n && kind(n) == ENDSYST; }

bool within_tolerance(int32_t a, int32_t b)
{
    int64_t d = int64_t(a) - b;
    return d <= TIME_TOLERANCE && d >= -TIME_TOLERANCE;
}

// The system end of one voice for nodes_at_system; *ends_page tells whether
// it also ends a page.
Node system_end(Node start, int16_t n, int16_t from_page, bool *ends_page)
{
    if (xendpiece(start)) {
        *ends_page = true; // nothing follows: no reason to call the page unfinished
        return start;
    }
    if (n == 0) {
        Node after = next(start);
        *ends_page = is_endsyst(after) && xendpage(after);
        return start;
    }
    int16_t count = 0;
    for (Node p = next(start); p; p = next(p)) {
        if (kind(p) != ENDSYST)
            continue;
        if (++count == n || xendpiece(p) || (from_page && xendpage(p))) {
            *ends_page = xendpage(p) != 0;
            return p;
        }
    }
    *ends_page = false; // a list without its closing ENDSYST
    return NIL;
}

// The node of one voice at time t after the system end e; *missed when the
// node found is not within the tolerance of t.
Node node_at_time(Node e, int32_t t, bool *missed)
{
    int32_t time = 0, shortest = 0;
    int64_t num = 0, den = 1;
    for (Node p = next(e); p;) {
        int k = kind(p);
        if (k == ENDSYST) {
            *missed = !within_tolerance(time, t);
            return p;
        }
        if (k == NOTE) {
            if (int64_t(time) >= int64_t(t) - TIME_TOLERANCE) {
                *missed = !within_tolerance(time, t);
                return p;
            }
            p = next(advance_chord_time(p, &time, &num, &den, &shortest));
            continue;
        }
        p = next(p);
    }
    *missed = true;
    return NIL;
}

// Next ENDSYST after node, NIL when none.
Node next_endsyst(Node node)
{
    for (Node p = next(node); p; p = next(p))
        if (kind(p) == ENDSYST)
            return p;
    return NIL;
}

bool nil_argument(Node node, const char *operation)
{
    if (node)
        return false;
    report_error(4, "testing %s(NIL)", operation);
    return true;
}

// 1 when no NOTE stands between node and the first ENDSYST in the walk's
// direction that is_edge accepts (or the list's end).
template <Node (*Step)(Node), class Edge> int16_t no_note_to_page_edge(Node node, Edge is_edge)
{
    for (Node p = Step(node); p; p = Step(p)) {
        int k = kind(p);
        if (k == NOTE)
            return 0;
        if (k == ENDSYST && is_edge(p))
            break;
    }
    return 1;
}

} // namespace

int16_t nodes_at_system(int16_t n, int16_t from_page)
{
    int16_t result = 1;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        system_nodes[v] = NIL;
        if (voice_inactive(v))
            continue;
        Node start = from_page ? page_start[v] : piece_start[v];
        bool ends_page = false;
        if (start)
            system_nodes[v] = system_end(start, n, from_page, &ends_page);
        if (!ends_page)
            result = 0;
    }
    return result;
}

int16_t nodes_at_time(int32_t t, int16_t keep, int16_t page_limit)
{
    int16_t result = 0;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        time_nodes[v] = NIL;
        if (voice_inactive(v))
            continue;
        Node e = system_nodes[v];
        if (!e) {
            result = 1;
            continue;
        }
        bool missed = true;
        Node found = e;
        if (!xendpiece(e) && !(page_limit && xendpage(e) && e != page_start[v]))
            found = node_at_time(e, t, &missed);
        if (missed)
            result = 1;
        time_nodes[v] = missed && !keep ? NIL : found;
    }
    return result;
}

int16_t system_number(Node node, int16_t from_page)
{
    int16_t count = 0;
    for (Node p = node ? back(node) : NIL; p; p = back(p)) {
        if (kind(p) != ENDSYST)
            continue;
        if (xstartpiece(p) || (from_page && xendpage(p)))
            break;
        ++count;
    }
    return count;
}

int16_t first_note_of_voice_on_page(Node node)
{
    if (nil_argument(node, "first_note_of_voice_on_page"))
        return 0;
    return no_note_to_page_edge<back>(node, [](Node e) { return xendpage(e) || xstartpiece(e); });
}

int16_t last_note_of_voice_on_page(Node node)
{
    if (nil_argument(node, "last_note_of_voice_on_page"))
        return 0;
    return no_note_to_page_edge<next>(node, [](Node e) { return xendpage(e) || xendpiece(e); });
}

int16_t last_system_of_page(Node node)
{
    if (nil_argument(node, "last_system_of_page"))
        return 0;
    Node e = next_endsyst(node);
    return e && xendpage(e) ? 1 : 0;
}

int16_t first_system_of_page(Node node)
{
    if (nil_argument(node, "first_system_of_page"))
        return 0;
    for (Node p = node; p; p = back(p))
        if (kind(p) == ENDSYST)
            return xendpage(p) ? 1 : 0;
    return 0;
}

int16_t last_system_of_piece(Node node)
{
    if (nil_argument(node, "last_system_of_piece"))
        return 0;
    Node e = next_endsyst(node);
    return e && xendpiece(e) ? 1 : 0;
}
