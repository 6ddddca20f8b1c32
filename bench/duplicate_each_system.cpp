// Duplicate At Each System over a 100-page piece, as the Duplicate menu runs
// it: a locked staff label before the first note, its first page formatted
// and shown, the label selected. Every later system start gets a copy: those
// of the first page drawn at once, the other 594 without screen data, all
// recorded for one Undo. Target: under 1 s.
#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QString>

#include <string>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"

#include "bench_voice.h"
#include "offscreen_app.h"

namespace {

constexpr int VOICES = 4, PAGES = 100, SYSTEMS = 6, MEASURES = 4;

void load_fonts_once()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const std::string here = __FILE__;
    const QString source = qEnvironmentVariable(
        "VORN_SOURCE_DIR", QString::fromStdString(here.substr(0, here.rfind("/bench/"))));
    for (const char *file : {"/fonts/VOSK.TTF", "/fonts/PIRN.TTF"})
        QFontDatabase::addApplicationFont(source + file);
    look_up_platform_fonts();
}

// The label: a Times text locked to the page and the staff, left of the
// system, before voice 0's first note. Returns its last node.
Node append_label(Node tail, Node *head)
{
    Node t = append(tail, TPARAM);
    set_xtextfont(t, TIMES_FONT);
    set_xtextsize(t, 12);
    set_xpagemargin(t, 1);
    set_xfromstaff(t, 1);
    set_xtextx(t, -400);
    set_xtexty(t, 0);
    set_xcontext(t, 1);
    Node tx = append(append(t, PDATA), TEXT);
    for (int i = 0; const char c : std::string("Vln. I"))
        set_xtext(tx, i++, uint8_t(c));
    *head = t;
    return tx;
}

// Builds the piece, formats and shows its first page; returns the label.
Node build_piece()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    header_defaults();
    param_table_init(ParamTableInputs{});
    GE_create_head(); // in the new pool: the page's element list
    current_context = 1;
    voice_count = VOICES;
    Node label = NIL;
    for (int v = 0; v < VOICES; ++v) {
        Node tail = start_bench_voice(v);
        tail = append(tail, CLEF);
        for (int p = 0; p < PAGES; ++p) {
            for (int s = 0; s < SYSTEMS; ++s) {
                for (int m = 0; m < MEASURES; ++m) {
                    for (int i = 0; i < 8; ++i) {
                        if (v == 0 && p == 0 && s == 0 && m == 0 && i == 0)
                            tail = append_label(tail, &label);
                        tail = append_eighth(tail, v, v + m + i);
                    }
                    if (m + 1 < MEASURES)
                        tail = append(tail, BAR);
                }
                tail = append(tail, ENDSYST);
                set_xendpage(tail, s + 1 == SYSTEMS);
            }
        }
        set_xendpiece(tail, 1);
    }
    count_pages();
    oldpage = -500;
    current_page = 1;
    if (!format_page(1, 0))
        return NIL;
    return label;
}

int quiet_reports(int16_t, const char *) { return 2; }

void BM_DuplicateAtEachSystem(benchmark::State &state)
{
    offscreen_app();
    load_fonts_once();
    ReportSink saved = report_error_sink;
    report_error_sink = quiet_reports;
    set_up_offscreen_grafport(10, 85, 110);
    SetPort(&offscreen_port);
    disable_interrupt();
    int copies = 0, placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Node label = build_piece();
        if (!label) {
            state.SkipWithError("the first page did not format");
            break;
        }
        MODE = TEXT_MODE;
        group_selected = 1;
        set_xanno_selected(next(label), 1);
        start_undo_group(0);
        state.ResumeTiming();

        do_duplicate_menu(duplicate_item::AT_EACH_SYSTEM);

        state.PauseTiming();
        copies = placed = 0;
        for (Node n = piece_start[0]; n; n = next(n)) {
            const bool flagged = kind(n) == TPARAM && xeachsys(n);
            copies += flagged;
            placed += flagged && raw_kind(next(n)) == PDATA;
        }
        group_selected = 0;
        MODE = MUSIC_MODE;
        clear_music_clipboard(1);
        forget_undo(1);
        free_print_chain_heads();
        GE_free_head();
        state.ResumeTiming();
    }
    state.counters["flagged_texts"] = copies;
    state.counters["placed_texts"] = placed;
    state.counters["pages"] = page_count;
    enable_interrupt();
    SetPort(nullptr);
    offscreen_dispose();
    report_error_sink = saved;
}
BENCHMARK(BM_DuplicateAtEachSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
