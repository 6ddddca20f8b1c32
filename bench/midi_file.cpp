// Standard MIDI Files. Import: reading a 1 MB format-0 file's track event by
// event, as Import MIDI feeds the transcription (reported as bytes per
// second). Export: the whole of File > Export MIDI for a 500-measure piece
// of 16 voices, four quarter notes a measure. Target: under 200 ms.
#include "bench_voice.h"
#include "offscreen_app.h"
#include "midi/midi_file.h"
#include "midi/midi_services.h"
#include "midi/recording.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int VOICES = 16, MEASURES = 500;

std::string temp_path(const char *name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Notes on and off on channel 1 under running status, a tempo change now
// and then: about 1 MB.
std::vector<uint8_t> large_midi_file()
{
    std::vector<uint8_t> events;
    for (int i = 0; events.size() < 1000000; ++i) {
        const uint8_t key = uint8_t(36 + i % 48);
        if (i % 500 == 0)
            events.insert(events.end(), {0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
        events.insert(events.end(), {0x00, 0x90, key, 80, 0x83, 0x60, key, 0});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const uint32_t n = uint32_t(events.size());
    file.insert(file.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

void BM_MidiImportRead(benchmark::State &state)
{
    const std::vector<uint8_t> bytes = large_midi_file();
    const std::string path = temp_path("vorn_bench_import.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    FSSpec where{};
    std::snprintf(where.name, sizeof where.name, "%s", path.c_str());
    default_record_settings(&record_settings);
    int64_t events = 0;
    for (auto _ : state) {
        int32_t file = 0;
        FSpOpenDF(&where, fsRdPerm, &file);
        open_midi_reader(file);
        if (!read_midi_header()) {
            state.SkipWithError("header refused");
            break;
        }
        set_midi_bytes_left(int32_t(find_midi_track(0)));
        for (bool reset = true; read_midi_event(reset); reset = false)
            ++events;
        close_midi_reader();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["events"] = double(events) / double(state.iterations());
    std::filesystem::remove(path);
}

void build_piece()
{
    VornMemory_Shutdown();
    VornMemory_Init();
    build_quarter_note_piece(VOICES, MEASURES);
}

std::string export_path;

void BM_MidiExport(benchmark::State &state)
{
    // Exporting runs GUI code (pictures), which needs the application.
    offscreen_app();
    build_piece();
    export_path = temp_path("vorn_bench_export.mid");
    sf_dialog_runner = [](const SFDialogRequest &, char *path, size_t size) {
        std::snprintf(path, size, "%s", export_path.c_str());
        return true;
    };
    report_error_sink = [](int16_t, const char *) { return 1; };
    for (auto _ : state)
        export_midi_file();
    state.counters["bytes"] = double(std::filesystem::file_size(export_path));
    std::filesystem::remove(export_path);
}

} // namespace

BENCHMARK(BM_MidiImportRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiExport)->Unit(benchmark::kMillisecond);
