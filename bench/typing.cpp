// A note typed on a long piece, as the user meets it: a 30-page piece of
// four staves (Import MIDI of a generated file of runs and chords), a dense
// page in the middle of it shown, the insertion point in its second system,
// and then, for each note, the computer key that plays a piano key pressed
// and let go, the event-loop pass that formats the page, and the window's
// picture painted. Each note is taken back (Edit > Undo, the page formatted
// again) outside the time, so that every note meets the same page.
// Reported per typed note: the median, the 95th percentile and the longest
// time from the key to the painted picture, and the median and the 95th
// percentile of the processor time the program spent on it.
// Run as `bench_typing --write-piece out.vrn` it makes the piece and saves
// it (File > Save As...), for timing the same edit from outside the program
// (tools/typing_from_outside.py).
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "editing/measures.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "midi/midi_services.h"
#include "midi/recording.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/windows.h"

#include <benchmark/benchmark.h>

#include "offscreen_app.h"
#include "support/user_job.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace user_job;

constexpr int TRACKS = 4;
constexpr int MEASURES_PER_SYSTEM = 3, SYSTEMS_PER_PAGE = 3, PAGES = 30;
constexpr int SHOWN_PAGE = 15;

// Each track's measures are dense: a run of eight sixteenths, then four
// eighth-note chords of three.
void add_measure(std::vector<NoteEvent> &events, int track, int measure)
{
    const int start = measure * 4 * DIVISION, sixteenth = DIVISION / 4, eighth = DIVISION / 2;
    const int base = 72 - 12 * track;
    auto note = [&](int at, int length, int key) { add_note(events, start + at, length, key); };
    static const int run[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int i = 0; i < 8; ++i)
        note(i * sixteenth, sixteenth, base + run[(i + measure) % 8]);
    for (int i = 0; i < 4; ++i)
        for (int k : {0, 4, 7})
            note(2 * DIVISION + i * eighth, eighth, base - 5 + (measure + i) % 5 + k);
}

std::vector<uint8_t> piece_file(int measures)
{
    std::vector<std::vector<NoteEvent>> tracks(TRACKS);
    for (int t = 0; t < TRACKS; ++t)
        for (int m = 0; m < measures; ++m)
            add_measure(tracks[size_t(t)], t, m);
    return midi_file(std::move(tracks));
}

// New Piece (a grand staff) and a part of two more staves, each staff
// filled by Import MIDI: the step that failed, or null.
const char *make_piece(const std::string &midi)
{
    new_piece_request(PAGES * MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE, MEASURES_PER_SYSTEM, SYSTEMS_PER_PAGE);
    if (!open_untitled_piece())
        return "New Piece";
    if (!add_two_staff_part())
        return "New Part";
    // The runs are sixteenths: the import's settings, as the dialog offers
    // them, divide the beat that far.
    default_record_settings(&record_settings);
    record_settings.division_offset = 2;
    record_settings.smallest_division = int16_t(record_settings.beat_unit + 2);
    if (!import_each_track(midi, TRACKS))
        return "Import MIDI";
    return nullptr;
}

// The shown page, formatted, with the insertion point on a note of the
// second system of the top staff.
Node show_dense_page()
{
    forget_undo(1);
    if (insertion_point && flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    current_page = SHOWN_PAGE;
    while (PARTIALLY_FORMATTED || !reformat_page(current_page, 0))
        reformat_page(current_page, 0);
    Node n = page_start[0];
    for (int systems = 0; n && systems < 1; n = next(n))
        systems += kind(n) == ENDSYST;
    for (int notes = 0; n && notes < 10; n = next(n))
        notes += kind(n) == NOTE;
    while (n && kind(n) != NOTE)
        n = next(n);
    return n;
}

void place_insertion_point(Node note)
{
    if (insertion_point && flashing_node)
        stop_flashing(flashing_node);
    insertion_point = note;
    start_flashing(note);
}

// A key of the computer keyboard that plays a piano key, pressed and let go.
void type_key(uint8_t c)
{
    EventRecord event{};
    event.what = keyDown;
    event.message = c;
    event.when = TickCount();
    piano_key_down(&event);
    event.what = keyUp;
    piano_key_up(&event);
}

// What the program does until the typed note is on the screen: the event
// loop's pass formats the page (again while interrupted), and the window's
// picture is painted.
void until_shown()
{
    do
        event_loop_pass();
    while (PARTIALLY_FORMATTED);
    MusicWindow->hwnd->repaint();
}

// The thread's processor time: on a busy machine the wall time also holds
// the time other programs had the core.
double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

void BM_TypeNoteOnDensePage(benchmark::State &state)
{
    if (!start_program()) {
        state.SkipWithError("the program could not start");
        return;
    }
    const std::string midi = (std::filesystem::temp_directory_path() / "vorn_bench_typing.mid").string();
    write_file(midi, piece_file(PAGES * MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE));
    const char *failed = make_piece(midi);
    std::filesystem::remove(midi);
    if (failed) {
        state.SkipWithError((std::string(failed) + " failed").c_str());
        return;
    }
    event_loop_pass(); // the start's first pass, before any key
    const Node target = show_dense_page();
    if (!target) {
        state.SkipWithError("no note on the shown page");
        return;
    }
    static const uint8_t keys[] = {'A', 'S', 'D', 'F', 'G', 'H', 'J'};
    std::vector<double> times, cpu_times;
    int typed = 0;
    uint64_t formats = 0;
    for (auto _ : state) {
        state.PauseTiming();
        place_insertion_point(target);
        const Clock::time_point start = Clock::now();
        const double cpu_start = cpu_ms();
        const uint64_t formats_before = formats_done;
        state.ResumeTiming();
        type_key(keys[typed++ % 7]);
        until_shown();
        state.PauseTiming();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu_times.push_back(cpu_ms() - cpu_start);
        formats += formats_done - formats_before;
        do_menu_item(EDIT_MENU, edit_item::UNDO, 'v');
        until_shown();
        state.ResumeTiming();
    }
    if (highest_report > 2)
        state.SkipWithError("an internal error was reported");
    state.counters["p50_ms"] = percentile(times, 0.50);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["cpu_p50_ms"] = percentile(cpu_times, 0.50);
    state.counters["cpu_p95_ms"] = percentile(cpu_times, 0.95);
    state.counters["formats_per_note"] = double(formats) / double(std::max(typed, 1));
    state.counters["pages"] = page_count;
    state.counters["staves"] = pstaves;
    OrlanDirty = 0;
    close_view(0);
}
BENCHMARK(BM_TypeNoteOnDensePage)->Unit(benchmark::kMillisecond)->Iterations(60);

// The piece made and saved where asked: 0 when saved.
int write_piece(const char *path)
{
    if (!start_program())
        return 2;
    const std::string midi = (std::filesystem::temp_directory_path() / "vorn_bench_typing.mid").string();
    write_file(midi, piece_file(PAGES * MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE));
    const char *failed = make_piece(midi);
    std::filesystem::remove(midi);
    if (failed) {
        std::fprintf(stderr, "%s failed\n", failed);
        return 1;
    }
    chosen_file = std::filesystem::absolute(path).string();
    std::filesystem::remove(chosen_file);
    do_menu_item(FILE_MENU, file_item::SAVE_AS, LOOP_MODE);
    const bool saved = std::filesystem::exists(chosen_file) && !OrlanDirty;
    OrlanDirty = 0;
    close_view(0);
    return saved && highest_report <= 2 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-piece") == 0)
        return write_piece(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
