// Printing the dense page of the plot benchmark to a PDF file, page after
// page, through the printing manager as Print does: a page opened, the
// element list plotted into the printer's port, the page closed. The time
// per page includes the PDF writer's work on the page before (it writes a
// page out when the next one starts). Target: under 8 ms per page.
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/pool.h"
#include "toolbox/printing.h"

#include <benchmark/benchmark.h>

#include <filesystem>

#include "dense_page.h"
#include "offscreen_app.h"

namespace {

void BM_PrintDensePage(benchmark::State &state)
{
    offscreen_app();
    VornMemory_Init();
    const int elements = build_dense_page_with_fonts();
    set_up_offscreen_grafport(10, 85, 110);
    TPrint record{};
    TPPrint pointer = &record;
    THPrint print = &pointer;
    PrintDefault(print);
    PrOpen();
    const std::string pdf = (std::filesystem::temp_directory_path() / "vorn_bench_print.pdf").string();
    if (!PrDefaultJob(print, pdf.c_str())) {
        state.SkipWithError("no PDF file could be opened");
        PrClose();
        return;
    }
    TPPrPort port = PrOpenDoc(print, nullptr, nullptr);
    int64_t pages = 0;
    for (auto _ : state) {
        PrOpenPage(port, nullptr);
        SetPort(&port->gPort);
        const Rect &r = offscreen_port.portRect;
        plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_PRINTER);
        PrClosePage(port);
        ++pages;
    }
    PrCloseDoc(port);
    if (PrError())
        state.SkipWithError("printing failed");
    PrClose();
    const auto bytes = std::filesystem::file_size(pdf);
    state.counters["elements"] = elements;
    state.counters["pdf_kb_per_page"] = double(bytes) / 1024.0 / double(pages ? pages : 1);
    std::filesystem::remove(pdf);
    GE_free_head();
    VornMemory_Shutdown();
}
BENCHMARK(BM_PrintDensePage)->Unit(benchmark::kMillisecond);

} // namespace
