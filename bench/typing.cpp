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

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TRACKS = 4, DIVISION = 480;
constexpr int MEASURES_PER_SYSTEM = 3, SYSTEMS_PER_PAGE = 3, PAGES = 30;
constexpr int SHOWN_PAGE = 15;

using Clock = std::chrono::steady_clock;

// --- the piece: a four-track file, each track runs and chords ---

struct NoteEvent {
    int tick, on, key;
    bool operator<(const NoteEvent &o) const
    {
        return tick != o.tick ? tick < o.tick : on != o.on ? on < o.on : key < o.key;
    }
};

void put_number(std::vector<uint8_t> &out, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n--)
        out.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
}

// Whichever staff a track lands on, its measures are dense: a run of eight
// sixteenths, then four eighth-note chords of three.
void add_measure(std::vector<NoteEvent> &events, int track, int measure)
{
    const int start = measure * 4 * DIVISION, sixteenth = DIVISION / 4, eighth = DIVISION / 2;
    const int base = 72 - 12 * track;
    auto note = [&](int at, int length, int key) {
        events.push_back({start + at, 1, key});
        events.push_back({start + at + length, 0, key});
    };
    static const int run[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int i = 0; i < 8; ++i)
        note(i * sixteenth, sixteenth, base + run[(i + measure) % 8]);
    for (int i = 0; i < 4; ++i)
        for (int k : {0, 4, 7})
            note(2 * DIVISION + i * eighth, eighth, base - 5 + (measure + i) % 5 + k);
}

std::vector<uint8_t> piece_file(int measures)
{
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, TRACKS, DIVISION >> 8, DIVISION & 0xFF};
    for (int t = 0; t < TRACKS; ++t) {
        std::vector<NoteEvent> events;
        for (int m = 0; m < measures; ++m)
            add_measure(events, t, m);
        std::sort(events.begin(), events.end());
        std::vector<uint8_t> track;
        if (t == 0)
            track.insert(track.end(), {0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 4, 4, 2, 24, 8});
        int now = 0;
        for (const NoteEvent &e : events) {
            put_number(track, uint32_t(e.tick - now));
            now = e.tick;
            track.insert(track.end(), {uint8_t((e.on ? 0x90 : 0x80) | t), uint8_t(e.key), uint8_t(e.on ? 80 : 0)});
        }
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        const uint32_t n = uint32_t(track.size());
        file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// --- the program and the dialogs the set-up meets ---

std::string chosen_file;
int highest_report = 0;
std::deque<std::function<bool()>> dialog_steps;

bool answer_file_dialog(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", chosen_file.c_str());
    return true;
}

void hit(int16_t item)
{
    modal_state.hit = item;
    modal_state.alertHit = item;
}

template <typename Widget> Widget *front_item(int16_t number)
{
    DialogWindow *front = front_dialog_window();
    return front ? qobject_cast<Widget *>(front->item(number)) : nullptr;
}

void answer_dialogs()
{
    if (!dialog_steps.empty()) {
        if (dialog_steps.front()())
            dialog_steps.pop_front();
    } else if (recimp_dialog()) {
        accept_recimp_settings(0, false, true);
    } else {
        hit(1);
    }
}

int note_report(int16_t level, const char *message)
{
    if (level > 2)
        std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 1;
}

int16_t ignore_events(LibGlobals *, int16_t) { return 0; }

bool start_program()
{
    static int argc = 1;
    static char name[] = "vorn-bench";
    static char *argv[] = {name, nullptr};
    offscreen_app();
    const std::string instance = "vorn-bench-" + std::to_string(QCoreApplication::applicationPid());
    single_instance_set_name(instance.c_str());
    if (LibInit(ignore_events, argc, argv) != G)
        return false;
    Rect place{0, 0, 1000, 800};
    if (LibShow(&place, nullptr) != 0)
        return false;
    const std::string fonts = (source_folder() + "/fonts").toStdString();
    const char *const folders[] = {fonts.c_str()};
    set_font_folders(folders, 1);
    init_program_state();
    build_menus();
    report_error_sink = note_report;
    modal_idle_hook = answer_dialogs;
    sf_dialog_runner = answer_file_dialog;
    return true;
}

Node first_note(int voice)
{
    Node n = piece_start[voice];
    while (n && kind(n) != NOTE)
        n = next(n);
    return n;
}

bool add_two_staff_part()
{
    enum : int16_t { PV_OK = 1, PV_NEW_PART = 5, LD_OK = 1, LD_LIST = 4, LD_NAME = 5, TWO_STAVES = 2 };
    insertion_point = first_note(0);
    bool named = false;
    dialog_steps = {[] { return front_item<QAbstractButton>(PV_NEW_PART) && (hit(PV_NEW_PART), true); },
                    [] {
                        QLineEdit *name = front_item<QLineEdit>(LD_NAME);
                        QComboBox *staves = front_item<QComboBox>(LD_LIST);
                        if (!name || !staves)
                            return false;
                        name->setText("Lower");
                        staves->setCurrentIndex(TWO_STAVES - 1);
                        hit(LD_OK);
                        return true;
                    },
                    [&] { return front_item<QAbstractButton>(PV_NEW_PART) && (named = true, hit(PV_OK), true); }};
    parts_and_voices_dialog();
    dialog_steps.clear();
    return named && voice_count == TRACKS;
}

// New Piece (a grand staff) and a part of two more staves, each staff
// filled by Import MIDI: the step that failed, or null.
const char *make_piece(const std::string &midi)
{
    measure_request.count = int16_t(PAGES * MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE);
    measure_request.beats = 4;
    measure_request.beat_value = 4;
    measure_request.per_system = MEASURES_PER_SYSTEM;
    measure_request.per_page = SYSTEMS_PER_PAGE;
    measure_request.grand_staff = 1;
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
    document_spec.vRefNum = int32_t(TickCount());
    document_spec.parID = 0;
    if (!open_view(1) || voice_count != 2)
        return "New Piece";
    if (!add_two_staff_part())
        return "New Part";
    chosen_file = midi;
    for (int track = 0; track < TRACKS; ++track) {
        default_record_settings(&record_settings);
        record_settings.track = int16_t(track);
        record_settings.division_offset = 2; // sixteenths
        record_settings.smallest_division = int16_t(record_settings.beat_unit + 2);
        insertion_point = first_note(track);
        if (!insertion_point || !import_midi_file())
            return "Import MIDI";
        mark_piece_changed(true);
    }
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
    {
        const std::vector<uint8_t> bytes = piece_file(PAGES * MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE);
        std::ofstream out(midi, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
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

} // namespace
