// Cost of the drawing calls the page plotter makes most: text in the
// bitmap path, inverted rectangles (highlighting) and pen lines (staff lines),
// each on a page-sized offscreen port.
#include "toolbox/globals.h"
#include "toolbox/quickdra.h"

#include "offscreen_app.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Page {
    GrafPort base{};
    GrafPort off{};
    Page()
    {
        std::memset(static_cast<void *>(&base), 0, sizeof base);
        init_port_record(&base, nullptr, nullptr, 'X');
        SetPort(&base);
        OpenPort(&off);
        PortSize(1200, 1600);
        SetPort(&off);
        PenNormal();
        TextFont(-5);
        TextSize(24);
        TextMode(srcOr);
    }
    ~Page()
    {
        dispose_port_objects(&off);
        SetPort(nullptr);
    }
};

void BM_DrawString(benchmark::State &state)
{
    offscreen_app();
    Page page;
    for (auto _ : state) {
        MoveTo(100, 200);
        DrawString("Allegro ma non troppo");
    }
}
BENCHMARK(BM_DrawString);

void BM_XorRect(benchmark::State &state)
{
    offscreen_app();
    Page page;
    PenMode(patXor);
    Rect r{100, 100, 160, 180};
    for (auto _ : state)
        PaintRect(&r);
}
BENCHMARK(BM_XorRect);

void BM_StaffLine(benchmark::State &state)
{
    offscreen_app();
    Page page;
    for (auto _ : state) {
        MoveTo(50, 300);
        LineTo(1150, 300);
    }
}
BENCHMARK(BM_StaffLine);

}  // namespace
