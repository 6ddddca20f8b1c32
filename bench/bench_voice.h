#pragma once
// Voices built node by node for the benchmarks: a node appended after the
// tail, and a voice's head (piece and page start) with its VINFO and a
// five-line PRINT on its own staff.
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"

inline Node append(Node tail, int kind)
{
    Node n = newOrlan(kind, 0);
    insertvc(n, tail);
    return n;
}

// Returns the PRINT node, the tail to go on from.
inline Node start_bench_voice(int v)
{
    Node head = newOrlan(ENDSYST, 0);
    set_xstartpiece(head, 1);
    set_xendpage(head, 1);
    piece_start[v] = page_start[v] = head;
    Node tail = append(head, VINFO);
    tail = append(tail, PRINT);
    set_xsstaff(tail, v);
    set_xslines(tail, 5);
    set_xstaffsize(tail, 50);
    return tail;
}

// An eighth note of voice v after tail, its staff step chosen by step so
// that neighbouring voices and measures differ. Returns the note.
inline Node append_eighth(Node tail, int v, int step)
{
    tail = append(tail, NOTE);
    set_xlgval(tail, 4);
    set_xendvcd(tail, 1);
    set_xttn(tail, 8192);
    set_xtupl(tail, 1);
    set_xintimeof(tail, 4);
    set_xdir(tail, 3);
    set_xmod7(tail, 35 + step % 9);
    set_xvoice(tail, uint32_t(v));
    return tail;
}

// A piece of voices, each of measures of four played quarter notes (pitch
// rising by voice and beat, volume 100, 90% of the beat long) with a bar
// line after each measure: what the playback and MIDI-file passes walk.
inline void build_quarter_note_piece(int voices, int measures)
{
    constexpr int32_t QUARTER_TICKS = 16384;
    voice_count = int16_t(voices);
    for (int v = 0; v < voices; ++v) {
        Node tail = start_bench_voice(v);
        for (int m = 0; m < measures; ++m) {
            for (int q = 0; q < 4; ++q) {
                tail = append(tail, NOTE);
                set_xpitch(tail, uint32_t((48 + v * 2 + q) << 8));
                set_xvolume(tail, 100);
                set_xlength(tail, QUARTER_TICKS * 9 / 10);
                set_xttn(tail, QUARTER_TICKS);
                set_xendvcd(tail, 1);
            }
            tail = append(tail, BAR);
        }
        Node end = append(tail, ENDSYST);
        set_xendpiece(end, 1);
    }
}
