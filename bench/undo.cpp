// Cost of recording, undoing and redoing the removal of a 10,000-node run.
#include <benchmark/benchmark.h>

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/undo.h"

namespace {

constexpr int RUN_NODES = 10000;

struct Voice {
    Node head, first, last;
};

// Frame node, 5,000 notes each with its NTDATA, frame node.
Voice make_voice()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
    undo_node_count = 0;
    voice_count = 1;
    Voice v;
    v.head = newOrlan(ENDSYST, 0);
    Node at = v.head;
    for (int i = 0; i < RUN_NODES / 2; ++i) {
        Node n = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0);
        set_xmod7(n, i % 7);
        insertvc(n, at);
        insertvc(d, n);
        at = d;
        if (i == 0)
            v.first = n;
    }
    v.last = at;
    insertvc(newOrlan(ENDSYST, 0), at);
    return v;
}

void remove_run(const Voice &v)
{
    start_undo_group(0);
    removevc_list_with_undo(v.first, v.last);
}

void undo_or_redo(int16_t which)
{
    start_undo_group(0);
    undo_redo(which);
}

void finish()
{
    forget_undo(1);
    VornMemory_Shutdown();
}

} // namespace

// Times one of the three steps of a removal's life; the other steps run
// untimed to bring the voice back to its state before the removal.
enum Step { RECORD, UNDO_STEP, REDO_STEP };

static void run_step(benchmark::State &state, Step timed)
{
    Voice v = make_voice();
    auto step = [&](Step s, auto &&action) {
        if (s != timed)
            state.PauseTiming();
        action();
        if (s != timed)
            state.ResumeTiming();
    };
    for (auto _ : state) {
        step(RECORD, [&] { remove_run(v); });
        step(UNDO_STEP, [] { undo_or_redo(1); });
        step(REDO_STEP, [] { undo_or_redo(0); });
        state.PauseTiming();
        undo_or_redo(1);
        forget_undo(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * RUN_NODES);
    finish();
}

static void BM_RecordRemoval(benchmark::State &state) { run_step(state, RECORD); }
static void BM_UndoRemoval(benchmark::State &state) { run_step(state, UNDO_STEP); }
static void BM_RedoRemoval(benchmark::State &state) { run_step(state, REDO_STEP); }
BENCHMARK(BM_RecordRemoval);
BENCHMARK(BM_UndoRemoval);
BENCHMARK(BM_RedoRemoval);
