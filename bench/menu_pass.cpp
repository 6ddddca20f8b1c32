// The menu enabling pass over the whole bar with a range selection of 3,000
// notes on a dense page: a full pass (the selection's marks walked again,
// as after any user action) and an idle pass (nothing changed since the
// last one), which the event loop runs every 50 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "bench_voice.h"
#include "offscreen_app.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"
#include "toolbox/startup.h"
#include "toolbox/windows.h"

namespace {

constexpr int VOICES = 64, NOTES_ON_PAGE = 48, SELECTED = 3000;

int16_t ignore_events(LibGlobals *, int16_t) { return 0; }

void start_frame_and_menus()
{
    offscreen_app();
    const std::string name = "vorn-menu-bench-" + std::to_string(getpid());
    single_instance_set_name(name.c_str());
    static char program[] = "bench";
    static char *argv[] = {program, nullptr};
    LibInit(ignore_events, 1, argv);
    Rect place{0, 0, 900, 700};
    LibShow(&place, nullptr);
    InitGraf(&G->qd);
    InitWindows();
    InitFonts();
    build_menus();
}

// Each voice: four systems of three 4/4 measures of quarters on the shown
// page, each note with its layout node, then the next page.
void build_page()
{
    VornMemory_Init();
    voice_count = VOICES;
    int selected = 0;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        for (int i = 0; i < NOTES_ON_PAGE; ++i) {
            Node n = append(tail, NOTE);
            set_xlgval(n, 3);
            set_xtupl(n, 1);
            set_xmod7(n, uint32_t(30 + i % 9));
            set_xendvcd(n, 1);
            set_xdir(n, 1 + i % 2);
            set_xselected(n, selected++ < SELECTED);
            tail = append(n, NTDATA);
            if (i % 4 == 3)
                tail = append(tail, i % 12 == 11 ? ENDSYST : BAR);
        }
        set_xendpage(tail, 1);
        for (int i = 0; i < 8; ++i)
            set_xendvcd(tail = append(tail, NOTE), 1);
        set_xendpiece(append(tail, ENDSYST), 1);
    }
    MODE = MUSIC_MODE;
    group_selected = 1;
}

void ready()
{
    static bool done = false;
    if (done)
        return;
    start_frame_and_menus();
    build_page();
    adjust_menus(LOOP_MODE);
    done = true;
}

void BM_MenuPassFull(benchmark::State &state)
{
    ready();
    for (auto _ : state) {
        ++events_handled; // as after a click: the marks are walked again
        adjust_menus(LOOP_MODE);
    }
}
BENCHMARK(BM_MenuPassFull)->Unit(benchmark::kMicrosecond);

void BM_MenuPassIdle(benchmark::State &state)
{
    ready();
    for (auto _ : state)
        adjust_menus(LOOP_MODE);
}
BENCHMARK(BM_MenuPassIdle)->Unit(benchmark::kMicrosecond);

} // namespace
