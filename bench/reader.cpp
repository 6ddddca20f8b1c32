// Opening a large document: 64 voices of about 31,000 nodes each (some two
// million nodes, 48 MB of records). Reports bytes read per second and the
// peak resident size of the process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "documents/header.h"
#include "documents/reader.h"
#include "model/alerts.h"
#include "model/debug_log.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"

namespace {

constexpr int VOICES = 64;
constexpr int MEASURES = 6200; // per voice: 4 notes and a bar each

void put16(std::vector<uint8_t> &v, size_t at, int value)
{
    v[at] = uint8_t(value >> 8);
    v[at + 1] = uint8_t(value);
}

void add_record(std::vector<uint8_t> &file, std::initializer_list<std::pair<int, int>> bytes, int kind)
{
    size_t at = file.size();
    file.resize(at + 24, 0);
    file[at] = uint8_t(kind);
    for (auto [offset, value] : bytes)
        file[at + size_t(offset)] = uint8_t(value);
}

// The header is written by hand in file order: version 340, one context.
std::vector<uint8_t> synthetic_document()
{
    std::vector<uint8_t> file(354 + 200, 0);
    put16(file, 0, 340);
    put16(file, 2, 550);
    put16(file, 4, VOICES);
    put16(file, 6, 1);
    put16(file, 8, 1);
    put16(file, 10, 1);
    put16(file, 12, 68);
    put16(file, 14 + 0, 76);
    put16(file, 14 + 2, 101);
    put16(file, 14 + 54, 10);
    put16(file, 82, 334);
    put16(file, 418, 116);
    put16(file, 536, 16);
    std::memcpy(&file[538], "Score", 5);
    for (int v = 0; v < VOICES; ++v) {
        add_record(file, {{4, 1}}, ENDSYST);
        add_record(file, {{2, 'P'}}, VINFO);
        add_record(file, {{2, 1}}, CLEF);
        for (int m = 0; m < MEASURES; ++m) {
            for (int i = 0; i < 4; ++i) // quarter note, chord end, natural, pitch 60, ttn 16384
                add_record(file, {{3, 0x0C}, {4, 0x80}, {6, 0x66}, {8, 1}, {10, 4}, {12, 64}, {14, 60}, {21, 0x40}},
                           NOTE);
            add_record(file, {{3, 1}}, BAR);
        }
        add_record(file, {{3, 1}}, ENDSYST);
    }
    return file;
}

int64_t peak_resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    int64_t kb = 0;
    std::string unit;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kb;
            return kb;
        }
        std::getline(status, unit);
    }
    return 0;
}

void BM_ReadLargeDocument(benchmark::State &state)
{
    debug_sink = [](const char *) {};
    report_error_sink = [](int16_t, const char *) { return 2; };
    alert_hook = [](const AlertView &) { return AlertAnswer{1, false}; };
    std::vector<uint8_t> bytes = synthetic_document();
    std::string path = "/tmp/vorn-bench-reader-" + std::to_string(getpid()) + ".vrn";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", path.c_str());
    int64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VornMemory_Shutdown();
        VornMemory_Init();
        for (Node &n : piece_start)
            n = NIL;
        state.ResumeTiming();
        if (readvorn(nullptr) != 1)
            state.SkipWithError("the document did not open");
        nodes = total_Orlan_count - freeCount;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["nodes"] = double(nodes);
    state.counters["peak_rss_MB"] = double(peak_resident_kb()) / 1024.0;
    VornMemory_Shutdown();
    for (Node &n : piece_start)
        n = NIL;
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
