// The passes that finish an imported piece: voices the file left without
// notes go, and every note gets its default playback data (which also
// replaces the NIFF ids the import kept in the pitch words).
#include "interchange/niff_import.h"

#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"

namespace {

Node first_note(Node head)
{
    for (Node n = head; n; n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

void remove_voice(int16_t v)
{
    removevc_list(piece_start[v], NIL);
    for (int16_t w = v; w + 1 < voice_count; ++w)
        piece_start[w] = piece_start[w + 1];
    piece_start[voice_count - 1] = NIL;
    --voice_count;
}

} // namespace

void insert_voice_copy(int16_t v)
{
    if (v < 0 || v >= voice_count || voice_count >= MAX_VOICES)
        return;
    for (int16_t w = voice_count; w > v + 1; --w)
        piece_start[w] = piece_start[w - 1];
    ++voice_count;
    Node head = copyOrlan(piece_start[v]);
    set_next(head, NIL);
    set_back(head, NIL);
    if (next(piece_start[v]))
        copyvc_list(next(piece_start[v]), NIL, head);
    piece_start[v + 1] = head;
}

void finish_import()
{
    // A piece keeps one voice even when no staff of the file held a note.
    for (int16_t v = 0; v < voice_count;) {
        if (!first_note(piece_start[v]) && voice_count > 1)
            remove_voice(v);
        else
            ++v;
    }
    for (int16_t v = 0; v < voice_count; ++v) {
        Node first = first_note(piece_start[v]);
        if (!first)
            continue;
        Node end = first;
        while (next(end) && !(kind(end) == ENDSYST && xendpiece(end)))
            end = next(end);
        Node last = NIL;
        for (Node n = end; n && n != back(first); n = back(n))
            if (kind(n) == NOTE) {
                last = n;
                break;
            }
        set_default_performance(first, last, 1, 1, 42, 0);
    }
}
