// Finding, placing and removing a time point's symbol in every voice that
// sounds there.
#include "editing/all_voices.h"

#include <cstdio>
#include <cstdlib>

#include "model/alerts.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"

SymbolCommand symbol_command;

namespace {

// Fills time_nodes with each voice's node at at's time in at's system.
int32_t fill_voice_tables(Node at)
{
    int32_t t = find_time_in_system(at);
    nodes_at_system(system_number(at, 0), 0);
    nodes_at_time(t, 1, 0);
    return t;
}

// Whether the voice's node n stands on a note within the tolerance of t.
bool note_at(Node n, int32_t t)
{
    return n && kind(n) == NOTE && std::abs(find_time_in_system(n) - t) <= BOUNDARY_TICKS;
}

// The first note of the voice chord after note's.
Node after_chord(Node note)
{
    Node p = note;
    while (p && kind(p) == NOTE && !xendvcd(p)) {
        Node q = next(skip_note_attributes(p));
        while (q && kind(q) != NOTE && kind(q) != ENDSYST)
            q = next(q);
        if (!q || kind(q) != NOTE)
            return q;
        p = q;
    }
    for (Node q = next(p); q; q = next(q))
        if (kind(q) == NOTE || kind(q) == ENDSYST)
            return q;
    return NIL;
}

// Where a copy goes in front of n: at the front of the run of non-notes
// before it, or straight before n when that run starts the system.
Node place_before(Node n)
{
    Node p = back(n);
    while (p && kind(p) != NOTE && kind(p) != ENDSYST)
        p = back(p);
    if (!p || kind(p) == ENDSYST)
        return back(n);
    return skip_note_attributes(p);
}

} // namespace

int16_t insert_in_all_voices(Node at, int kind_sought, int16_t remove, Node tmpl, VoiceNodeCallback callback,
                             int16_t same_staff)
{
    if (!at)
        return 0;
    int32_t t = fill_voice_tables(at);
    int16_t staff = find_sstaff(at);
    int16_t found_any = 0;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node n = time_nodes[v];
        if (!n || voice_inactive(v))
            continue;
        if (same_staff && find_sstaff(n) != staff)
            continue;
        // Bar lines and zones go only where the voice has a note at that time.
        if ((kind_sought == BAR || kind_sought == ZONE) && !note_at(n, t))
            continue;
        // Nodes placed before grace notes that lead into the time point
        // belong to it too.
        for (Node m = n; m;) {
            while (Node old = findfirst(kind_sought, m, ENDSYST)) {
                found_any = 1;
                if (!remove) {
                    if (callback)
                        callback(old);
                    break;
                }
                if (kind_sought == BAR)
                    set_barsep(old, false);
                removevc_with_undo(old);
            }
            if (kind(m) != NOTE || !xgrace(m))
                break;
            m = after_chord(m);
            if (m && kind(m) == ENDSYST)
                break;
        }
        if (tmpl) {
            Node copy = copyOrlan(tmpl);
            if (!copy)
                return found_any;
            insertvc_with_undo(copy, place_before(n));
            if (callback)
                callback(copy);
        }
    }
    return found_any;
}

int16_t find_kind_on_staff(Node node, int kind_sought)
{
    if (!node)
        return 0;
    nodes_at_system(int16_t(system_number(node, 0) + 1), 0);
    int16_t staff = find_sstaff(node);
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        Node e = system_nodes[v];
        if (!e || voice_inactive(v) || find_sstaff(e) != staff)
            continue;
        if (findfirst(kind_sought, e, ENDSYST))
            return 1;
    }
    return 0;
}

int16_t confirm_timing_boundary(Node at, int16_t same_staff, const char *name)
{
    int32_t t = fill_voice_tables(at);
    int16_t staff = find_sstaff(at);
    bool all = true;
    for (int v = 0; v < voice_count && v < MAX_VOICES && all; ++v) {
        Node n = time_nodes[v];
        if (voice_inactive(v) || !system_nodes[v])
            continue;
        if (n && same_staff && find_sstaff(n) != staff)
            continue;
        all = note_at(n, t);
    }
    if (all)
        return 1;
    char message[200];
    std::snprintf(message, sizeof message,
                  "The %s is not at a timing boundary for all voices; are you sure you want to put it here?", name);
    if (really_alert(message, 0) == 1) {
        symbol_command.answer = 'V';
        return 1;
    }
    symbol_command.answer = 'X';
    return 0;
}
