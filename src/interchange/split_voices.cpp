// Two voices split from one share their staff: measure by measure, the one
// that holds only rests where the other has notes is hidden, and shown again
// where it has notes of its own.
#include "interchange/post_import.h"

#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"

namespace {

constexpr int16_t HIDDEN_STAFF = -1; // 65535 as the file keeps it

bool ends_measure(Node n)
{
    const int k = kind(n);
    return k == BAR || k == ENDSYST;
}

Node measure_end(Node start)
{
    Node n = next(start);
    while (n && !ends_measure(n))
        n = next(n);
    return n;
}

struct Measure {
    Node start = NIL, first_note = NIL;
    bool real_notes = false;
};

Measure measure_at(Node start)
{
    Measure m;
    m.start = start;
    for (Node n = next(start); n && !ends_measure(n); n = next(n)) {
        if (kind(n) != NOTE)
            continue;
        if (!m.first_note)
            m.first_note = n;
        m.real_notes |= !xrest(n);
    }
    return m;
}

Node print_in_force(Node note)
{
    for (Node n = back(note); n; n = back(n))
        if (kind(n) == PRINT)
            return n;
    return NIL;
}

// The PRINT that decides the measure: the first one before its first note,
// else a copy of the one in force put at the measure start.
void show_from(const Measure &m, Node in_force, int16_t staff)
{
    Node print = NIL;
    for (Node n = next(m.start); n && n != m.first_note; n = next(n))
        if (kind(n) == PRINT) {
            print = n;
            break;
        }
    if (!print) {
        print = copyOrlan(in_force);
        set_next(print, NIL);
        set_back(print, NIL);
        insertvc(print, m.start);
    }
    set_xsstaff(print, staff);
}

void unbeam_rests(const Measure &m)
{
    for (Node n = next(m.start); n && !ends_measure(n); n = next(n))
        if (kind(n) == NOTE && xrest(n)) {
            set_xcbeam(n, 0);
            set_xcsbeam(n, 0);
        }
}

// False when a PRINT is missing: the reconciliation stops there.
bool reconcile(const Measure &a, const Measure &b)
{
    const bool a_shown = a.real_notes || !b.real_notes;
    const bool b_shown = b.real_notes;
    Node print_a = print_in_force(a.first_note), print_b = print_in_force(b.first_note);
    if (!print_a || !print_b) {
        report_error(4, "NIFF Import problem in start_end_split_voices()");
        return false;
    }
    const int16_t staff = xsstaff(print_a) != HIDDEN_STAFF ? int16_t(xsstaff(print_a)) : int16_t(xsstaff(print_b));
    if (a_shown != (xsstaff(print_a) != HIDDEN_STAFF))
        show_from(a, print_a, a_shown ? staff : HIDDEN_STAFF);
    if (b_shown != (xsstaff(print_b) != HIDDEN_STAFF))
        show_from(b, print_b, b_shown ? staff : HIDDEN_STAFF);
    if (b.real_notes)
        unbeam_rests(a);
    if (a_shown)
        unbeam_rests(b);
    return true;
}

Node next_system(Node endsyst)
{
    Node n = next(endsyst);
    while (n && kind(n) != ENDSYST)
        n = next(n);
    return n;
}

} // namespace

void start_end_split_voices(Node a, Node b)
{
    for (Node sa = a, sb = b; sa && sb && !xendpiece(sa) && !xendpiece(sb);) {
        for (Node ma = sa, mb = sb;;) {
            const Measure measure_a = measure_at(ma), measure_b = measure_at(mb);
            if (measure_a.first_note && measure_b.first_note && !reconcile(measure_a, measure_b))
                return;
            ma = measure_end(ma);
            mb = measure_end(mb);
            if (!ma || !mb || kind(ma) == ENDSYST || kind(mb) == ENDSYST)
                break;
        }
        sa = next_system(sa);
        sb = next_system(sb);
    }
}
