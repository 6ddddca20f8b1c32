// Every note's time in a 64-voice piece of 2,000 measures: the one-pass walk
// per voice against asking find_time note by note.
#include <benchmark/benchmark.h>

#include "bench_voice.h"

#include "model/fields.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/pool.h"
#include "model/view_state.h"

namespace {

// lgval counts halvings of a whole note from 1, so 3 is a quarter and 4 an eighth. A tupl of 3
// marks a triplet member and 1 a plain note.
Node append_note(Node tail, int lgval, int tupl)
{
    Node n = append(tail, NOTE);
    set_xlgval(n, uint32_t(lgval));
    set_xtupl(n, uint32_t(tupl));
    set_xintimeof(n, tupl == 3 ? 8 : 4);
    set_xendvcd(n, 1);
    return n;
}

// Each 4/4 measure: two quarters, a triplet of eighths, a quarter; a system
// every four measures.
void build_piece(int voices, int measures)
{
    // Neither benchmark shuts the pool down when it ends, so the next build does it; the flag
    // keeps the very first build from closing a pool that was not yet opened.
    static bool pool_ready = false;
    if (pool_ready)
        VornMemory_Shutdown();
    VornMemory_Init();
    pool_ready = true;
    voice_count = int16_t(voices);
    for (int v = 0; v < voices; ++v) {
        // The head is an ENDSYST that marks both the piece start and a page end, and piece_start
        // and page_start share it.
        Node head = newOrlan(ENDSYST, 0);
        set_xstartpiece(head, 1);
        set_xendpage(head, 1);
        piece_start[v] = page_start[v] = head;
        Node tail = append(head, VINFO);
        tail = append(tail, PRINT);
        set_xsstaff(tail, v);
        tail = append(tail, TIMESIG);
        set_xbpm(tail, 4);
        set_xbeat(tail, 4);
        for (int m = 0; m < measures; ++m) {
            tail = append_note(tail, 3, 1);
            tail = append_note(tail, 3, 1);
            for (int t = 0; t < 3; ++t)
                tail = append_note(tail, 4, 3);
            tail = append_note(tail, 3, 1);
            // Every fourth measure is closed by ENDSYST in place of BAR, so a system holds three
            // bars and one system end.
            tail = append(tail, m % 4 == 3 ? ENDSYST : BAR);
        }
        // With 2,000 measures the last one already ends in ENDSYST; this further one only carries
        // the mark for the end of the piece.
        set_xendpiece(append(tail, ENDSYST), 1);
    }
}

// The piece has 64 × 2,000 × 6 = 768,000 notes. The second argument is the stop kind handed to the
// walk: 0 for none, or BAR.
void BM_NoteTimesWalk(benchmark::State &state)
{
    build_piece(64, int(state.range(0)));
    int stop = int(state.range(1));
    int64_t notes = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        notes = 0;
        for (int v = 0; v < voice_count; ++v) {
            NoteTimeWalk w;
            note_time_walk_start(&w, piece_start[v], stop);
            // The walk ends when no note is returned; w.time belongs to the note just returned, so
            // it must be read before the next call.
            for (Node n; (n = note_time_walk_next(&w));) {
                sum += w.time;
                ++notes;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // notes is set back to zero in each pass and so holds the count of one pass, which is why it
    // is multiplied by the iterations.
    state.SetItemsProcessed(state.iterations() * notes);
}
BENCHMARK(BM_NoteTimesWalk)->Args({2000, 0})->Args({2000, BAR})->Unit(benchmark::kMillisecond);

// Asking note by note: cheap within a bar, quadratic from the piece start.
void BM_NoteTimesFindTime(benchmark::State &state)
{
    // The arguments are voices, measures and stop here, whereas the walk above takes only measures
    // and stop.
    int voices = int(state.range(0)), stop = int(state.range(2));
    build_piece(voices, int(state.range(1)));
    int64_t notes = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        notes = 0;
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == NOTE) {
                    // Each call works out its time anew, with nothing carried over from the note
                    // before.
                    sum += find_time(n, stop);
                    ++notes;
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * notes);
}
// The first set uses the same piece as the walk, so the two rates compare directly. The sets
// without a stop keep to one voice of 1,200 and 2,400 notes: doubling the notes should roughly
// halve the notes per second.
BENCHMARK(BM_NoteTimesFindTime)
    ->Args({64, 2000, BAR})
    ->Args({1, 200, 0})
    ->Args({1, 400, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
