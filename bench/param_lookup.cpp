// Lookups per second: the fast path for parameters never changed, and the
// backward walk when PARAM nodes are spread over the pages of a voice.
#include "params/param_lookup.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "model/fields.h"
#include "model/lists.h"
#include "model/pool.h"

namespace {

constexpr int PAGES = 20;
constexpr int NOTES_PER_PAGE = 200;

struct Voice {
    std::vector<Node> last_page_notes;
};

Node append(Node &last, int k)
{
    Node n = newOrlan(k, 0);
    insertvc(n, last);
    last = n;
    return n;
}

// One voice of PAGES pages; with `changes`, a PARAM node for pindex before
// every `every`-th note (on the last page too unless `earlier_pages_only`),
// and the chain of the changes before the last page.
Voice build(int16_t pindex, bool changes, int every, bool earlier_pages_only)
{
    VornMemory_Shutdown();
    VornMemory_Init();
    param_table_init(ParamTableInputs{});
    for (Node &p : param_chain)
        p = NIL;
    Voice v;
    Node last = newOrlan(ENDSYST, 0);
    set_xstartpiece(last, 1);
    set_xendpage(last, 1);
    append(last, VINFO);
    append(last, PRINT);
    Node latest_param;
    for (int page = 0; page < PAGES; ++page) {
        if (page == PAGES - 1)
            param_chain[0] = latest_param;
        for (int i = 0; i < NOTES_PER_PAGE; ++i) {
            if (changes && i % every == 0 && !(earlier_pages_only && page == PAGES - 1)) {
                Node p = append(last, PARAM);
                set_xparam_index(p, pindex);
                set_xparam_stsize(p, 50);
                set_xprev_param(p, latest_param);
                latest_param = p;
            }
            Node note = append(last, NOTE);
            set_xendvcd(note, 1);
            set_xstsize(append(last, NTDATA), 40);
            if (page == PAGES - 1)
                v.last_page_notes.push_back(note);
            if (i % 25 == 24)
                append(last, BAR);
        }
        set_xendpage(append(last, ENDSYST), 1);
    }
    set_xendpiece(last, 1);
    param_array[pindex].changed = changes;
    return v;
}

int16_t coord_pair_param()
{
    for (int16_t n = 1; n <= PARAM_MAX; ++n)
        if (param_array[n].type == PARAM_COORD_PAIR)
            return n;
    return 1;
}

void run(benchmark::State &state, bool changes, bool earlier_pages_only)
{
    param_table_init(ParamTableInputs{});
    int16_t pindex = coord_pair_param();
    Voice v = build(pindex, changes, int(state.range(0)), earlier_pages_only);
    for (auto _ : state)
        for (Node n : v.last_page_notes)
            benchmark::DoNotOptimize(xval_int(pindex, n, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.last_page_notes.size()));
    VornMemory_Shutdown();
}

void BM_xval_fast_path(benchmark::State &state) { run(state, false, false); }
// The argument is the distance in notes between PARAM nodes. With changes
// on the shown page each lookup walks back to the nearest one.
void BM_xval_param_walk(benchmark::State &state) { run(state, true, false); }
// Changes only on earlier pages: each lookup walks back to the page start
// and then follows the voice's chain.
void BM_xval_param_chain(benchmark::State &state) { run(state, true, true); }

} // namespace

BENCHMARK(BM_xval_fast_path)->Arg(1);
BENCHMARK(BM_xval_param_walk)->Arg(10)->Arg(50);
BENCHMARK(BM_xval_param_chain)->Arg(10);
