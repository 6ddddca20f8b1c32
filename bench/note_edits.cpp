// Note entry and deletion as the user does them: 1,000 notes entered one by
// one at the insertion point of a 16-voice piece, each its own command, and
// Clear > Note over a range selection of a full dense page.
#include <benchmark/benchmark.h>

#include "bench_voice.h"

#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "editing/spelling.h"
#include "model/changed_flags.h"
#include "model/undo.h"

namespace {

constexpr int VOICES = 16;

// Sounding notes left in the piece, as a check that the work was done.
double notes_in_piece()
{
    int count = 0;
    for (int v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            count += kind(n) == NOTE && !xrest(n);
    return count;
}

void fresh_pool()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
    undo_node_count = 0;
    insertion_point = NIL;
    MODE = MUSIC_MODE;
    group_selected = 0;
}

Node add_note(Node tail, int lgval, bool rest, bool placed, bool selected)
{
    Node n = append(tail, NOTE);
    set_xlgval(n, uint32_t(lgval));
    set_xrest(n, rest);
    set_xacc(n, rest ? 0 : NATURAL);
    set_xmod7(n, 33);
    set_xendvcd(n, 1);
    set_xdir(n, 3);
    set_xtupl(n, 1);
    set_xintimeof(n, 1);
    set_xttn(n, 65536 >> (lgval - 1));
    set_xselected(n, selected);
    Node d = append(n, NTDATA);
    set_xscrhdx(d, placed ? 100 : -1000);
    return d;
}

// Every voice: measures of `per_measure` notes of value lgval (rests when
// asked), four measures a system; one page.
void build_piece(int measures, int per_measure, int lgval, bool rests, bool selected)
{
    fresh_pool();
    voice_count = VOICES;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int m = 0; m < measures; ++m) {
            for (int i = 0; i < per_measure; ++i)
                tail = add_note(tail, lgval, rests, true, selected);
            tail = append(tail, m % 4 == 3 ? ENDSYST : BAR);
        }
        set_xendpage(tail, 1);
        set_xendpiece(tail, 1);
    }
}

void BM_EnterNotesOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        build_piece(260, 1, 1, true, false);
        insertion_point = next(next(next(piece_start[VOICES / 2])));
        start_flashing(insertion_point);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            start_undo_group(0);
            Node n = newOrlan(NOTE, 0);
            set_xlgval(n, 3);
            set_xmod7(n, uint32_t(30 + i % 9));
            set_xacc(n, NATURAL);
            set_xtupl(n, 1);
            set_xintimeof(n, 1);
            set_xendvcd(n, 1);
            set_xdir(n, 3);
            if (!replace_notes(n, n, 0, 1, 1, 1))
                state.SkipWithError("a note was refused");
        }
    }
    state.counters["notes"] = notes_in_piece();
    forget_undo(1);
}
BENCHMARK(BM_EnterNotesOneByOne)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClearNoteOverADensePage(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        build_piece(24, 8, 4, false, true);
        group_selected = 1;
        state.ResumeTiming();
        start_undo_group(0);
        delete_notes(0);
    }
    state.counters["notes"] = notes_in_piece();
    forget_undo(1);
}
BENCHMARK(BM_ClearNoteOverADensePage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
