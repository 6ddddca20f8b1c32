// The user's whole job, through the calls the menus make: the program's
// start as vorn makes it, New Piece (a grand staff) and a new part of two
// staves below it (its upper staff given a treble clef), then each stretch
// of another meter as a user makes it (Insert Measures of that meter at the
// end, then Time Signature before its first rest: Import MIDI takes the
// meter from the piece, not the file), Import MIDI of each track of a
// generated file of four tracks of music into its staff, the track typed
// into the dialog's track field, a count of each staff's notes and time
// signatures against the file, Page > Systems... as it offers to lay the
// pages out, and Print of every page to a PDF file, which engraves each page as it
// goes. BM_ImportPrint reports each phase for an 8-page and a 100-page
// file; BM_PrintLongPiece the print per printed page of the job's piece
// made from files of 10 and 100 pages.
// Run as `bench_import_print --whole-job in.mid out.pdf pages` it does the
// job once on a given file and ends, so that the whole process can be timed
// beside another program (tools/time_whole_job.py); `--write-midi out.mid
// pages` writes the generated file.
#include "editing/measures.h"
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "engine/print_piece.h"
#include "engine/plot.h"
#include "interchange/interchange_services.h"
#include "midi/midi_services.h"
#include "midi/recording.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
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
#include "toolbox/memory.h"
#include "toolbox/startup.h"
#include "toolbox/windows.h"

#include <benchmark/benchmark.h>

#include "offscreen_app.h"
#include "support/user_job.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace user_job;

constexpr int TRACKS = 4;
// The New Piece form takes at most 900 measures: 100 pages of 9.
constexpr int MEASURES_PER_SYSTEM = 3, SYSTEMS_PER_PAGE = 3;
constexpr int MEASURES_PER_PAGE = MEASURES_PER_SYSTEM * SYSTEMS_PER_PAGE;

// The processor time of the process: on a busy machine the wall time of a
// pinned run also holds what others ran on its core.
double processor_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// --- the generated file ---

// The meter changes at the start of every other page: 4/4, 3/4, 2/4 and
// round again.
constexpr int METER_PAGES = 2;
int beats_of(int measure)
{
    static const int beats[] = {4, 3, 2};
    return beats[measure / (METER_PAGES * MEASURES_PER_PAGE) % 3];
}
bool meter_changes_at(int measure) { return measure > 0 && beats_of(measure) != beats_of(measure - 1); }

// What each track plays, in the order of the staves it is imported into:
// treble, bass (the grand staff), treble, bass (the new part).
enum Music { HIGH_RUNS, CHORDS_OF_THREE, FIFTHS, LOW_RUNS };
constexpr Music music_of_track[TRACKS] = {HIGH_RUNS, LOW_RUNS, CHORDS_OF_THREE, FIFTHS};

// Per track, what a measure of so many quarter-note beats plays: sixteenth
// runs up and down high, chords of three in eighths and of two in quarters,
// and low sixteenths for two beats then eighths. Each track has its own
// number of notes to a beat, so that a staff given another's track does not
// count right.
void add_measure(std::vector<NoteEvent> &events, int track, int measure, int start, int beats)
{
    auto note = [&](int at, int length, int key) { add_note(events, start + at, length, key); };
    const int sixteenth = DIVISION / 4, eighth = DIVISION / 2;
    static const int run[16] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 12, 11, 9, 7, 5, 4, 2};
    switch (music_of_track[track]) {
    case HIGH_RUNS:
        for (int i = 0; i < 4 * beats; ++i)
            note(i * sixteenth, sixteenth, 72 + run[(i + measure) % 16]);
        break;
    case CHORDS_OF_THREE:
        for (int i = 0; i < 2 * beats; ++i)
            for (int k : {0, 4, 7})
                note(i * eighth, eighth, 60 + (measure + i) % 5 + k);
        break;
    case FIFTHS:
        for (int i = 0; i < beats; ++i)
            for (int k : {0, 7})
                note(i * DIVISION, DIVISION, 48 + (measure + i) % 7 + k);
        break;
    default:
        for (int i = 0; i < 8; ++i)
            note(i * sixteenth, sixteenth, 36 + run[(i + 2 * measure) % 16]);
        for (int i = 0; i < 2 * (beats - 2); ++i)
            note(2 * DIVISION + i * eighth, eighth, 36 + run[(i + measure) % 16]);
        break;
    }
}

// Notes a track of the file plays in so many measures.
int track_notes(int track, int measures)
{
    int notes = 0;
    for (int m = 0; m < measures; ++m) {
        const int beats = beats_of(m);
        const int per_measure[TRACKS] = {4 * beats, 6 * beats, 2 * beats, 8 + 2 * (beats - 2)};
        notes += per_measure[music_of_track[track]];
    }
    return notes;
}

bool write_job_midi(const std::string &path, int pages)
{
    std::vector<std::vector<NoteEvent>> tracks(TRACKS);
    std::vector<Meter> meters;
    for (int m = 0, start = 0; m < pages * MEASURES_PER_PAGE; start += beats_of(m++) * DIVISION) {
        if (m == 0 || meter_changes_at(m))
            meters.push_back({start, beats_of(m), 4});
        for (int t = 0; t < TRACKS; ++t)
            add_measure(tracks[size_t(t)], t, m, start, beats_of(m));
    }
    return write_file(path, midi_file(std::move(tracks), std::move(meters)));
}

// --- the job ---

// The notes of a voice as they were played, a chord's each: a played note
// split across a beat or bar line is tied on into its last piece, which
// alone counts.
int struck_notes(int voice)
{
    int count = 0;
    for (Node n = piece_start[voice]; n; n = next(n))
        if (kind(n) == NOTE && !xrest(n) && !xtie(n))
            ++count;
    return count;
}

struct InFolder {
    std::filesystem::path kept = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path &folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(kept); }
};

struct Phases {
    double new_piece = 0, meters = 0, import = 0, layout = 0, print = 0;
};

// The measures after New Piece's, a stretch of each meter of the file: its
// measures through Insert Measures, then its time signature through the
// Time Signature dialog at its first rest. The changes of meter made, or
// -1 when a step failed.
int add_meter_stretches(int measures)
{
    int changes = 0;
    for (int m = measure_count(0); m < measures; m = measure_count(0)) {
        int count = 1;
        while (m + count < measures && !meter_changes_at(m + count))
            ++count;
        if (!append_measures(count, beats_of(m), 4))
            return -1;
        const Node first = first_note_of_measure(0, m);
        if (!first || !insert_time_signature(first, beats_of(m), 4))
            return -1;
        ++changes;
    }
    return measure_count(0) == measures ? changes : -1;
}

// The measures of the first meter, which New Piece makes.
int first_stretch(int measures)
{
    int count = 1;
    while (count < measures && !meter_changes_at(count))
        ++count;
    return count;
}

int time_signatures(int voice)
{
    int count = 0;
    for (Node n = piece_start[voice]; n; n = next(n))
        count += kind(n) == TIMESIG;
    return count;
}

// New Piece, New Part below the grand staff (a treble clef on its upper
// staff), the meters, Import MIDI of each track and Page > Systems...: the
// step that failed, or null. The job runs in the PDF's folder: an untitled
// piece prints, without a printer, to "New Piece.pdf" in the working folder.
const char *make_piece(const std::string &midi, int measures, Phases *phases)
{
    Clock::time_point t = Clock::now();
    restart_answers();
    new_piece_request(first_stretch(measures), MEASURES_PER_SYSTEM, SYSTEMS_PER_PAGE);
    if (!open_untitled_piece())
        return "New Piece";
    if (!add_two_staff_part())
        return "New Part";
    if (!insert_clef(first_note(2), 0))
        return "Clef";
    phases->new_piece += ms_since(t);

    t = Clock::now();
    const int changes = add_meter_stretches(measures);
    if (changes < 0)
        return "Insert Measures and Time Signature";
    phases->meters += ms_since(t);

    t = Clock::now();
    // The dialog offers the file's last track: the user types the one for
    // each staff and presses Return.
    if (!import_each_track(midi, TRACKS))
        return "Import MIDI";
    phases->import += ms_since(t);
    for (int track = 0; track < TRACKS; ++track)
        if (struck_notes(track) != track_notes(track, measures)) {
            std::fprintf(stderr, "staff %d holds %d notes, its track %d\n", track + 1, struck_notes(track),
                         track_notes(track, measures));
            return "Import MIDI of each track into its own staff";
        }
    // The piece's first time signature and each change, in every staff.
    for (int voice = 0; voice < TRACKS; ++voice)
        if (time_signatures(voice) != changes + 1) {
            std::fprintf(stderr, "staff %d holds %d time signatures, the file %d\n", voice + 1,
                         time_signatures(voice), changes + 1);
            return "Time Signature in every staff";
        }
    t = Clock::now();
    if (!lay_out_systems())
        return "Systems";
    phases->layout += ms_since(t);
    return nullptr;
}

// The whole job: the piece made, then Print to pdf; the step that failed,
// or null.
const char *run_job(const std::string &midi, const std::string &pdf, int measures, Phases *phases)
{
    const std::filesystem::path wanted = std::filesystem::absolute(pdf);
    InFolder in_folder(wanted.parent_path());
    if (const char *failed = make_piece(midi, measures, phases))
        return failed;
    const Clock::time_point t = Clock::now();
    print_piece(-1);
    phases->print += ms_since(t);
    OrlanDirty = 0;
    close_view(0);
    std::error_code renamed;
    std::filesystem::rename(std::string(UNTITLED_NAME) + ".pdf", wanted, renamed);
    if (renamed)
        return "Print";
    return highest_report > 2 ? "an internal error" : nullptr;
}

void BM_ImportPrint(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const Clock::time_point begun = Clock::now();
    if (!start_program()) {
        state.SkipWithError("the program could not start");
        return;
    }
    const double start_ms = ms_since(begun);
    const auto folder = std::filesystem::temp_directory_path();
    const std::string midi = (folder / "vorn_bench_job.mid").string();
    const std::string pdf = (folder / "vorn_bench_job.pdf").string();
    write_job_midi(midi, pages);
    Phases phases;
    int64_t jobs = 0;
    for (auto _ : state) {
        if (const char *failed = run_job(midi, pdf, pages * MEASURES_PER_PAGE, &phases)) {
            state.SkipWithError((std::string(failed) + " failed").c_str());
            break;
        }
        ++jobs;
    }
    const double n = double(jobs ? jobs : 1);
    state.counters["start_ms"] = start_ms; // the first run of the process only
    state.counters["new_piece_ms"] = phases.new_piece / n;
    state.counters["meters_ms"] = phases.meters / n;
    state.counters["import_ms"] = phases.import / n;
    state.counters["layout_ms"] = phases.layout / n;
    state.counters["print_ms"] = phases.print / n;
    state.counters["print_ms_per_page"] = phases.print / n / pages;
    state.counters["pages"] = page_count;
    std::filesystem::remove(midi);
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_ImportPrint)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Print of the job's piece (four staves of music, laid out by Page >
// Systems...), which formats every page as it goes: the time per printed
// page should not grow with the piece. Only the print is timed.
void BM_PrintLongPiece(benchmark::State &state)
{
    const int pages = int(state.range(0));
    if (!start_program()) {
        state.SkipWithError("the program could not start");
        return;
    }
    const auto folder = std::filesystem::temp_directory_path();
    InFolder in_folder(folder);
    const std::string midi = (folder / "vorn_bench_print.mid").string();
    Phases phases;
    // The first print of the process also loads what every print uses.
    static const bool warmed = write_job_midi(midi, 1) && !make_piece(midi, MEASURES_PER_PAGE, &phases) &&
                               (print_piece(-1), OrlanDirty = 0, close_view(0), true);
    (void)warmed;
    write_job_midi(midi, pages);
    double print_ms = 0, print_processor_ms = 0, printed = 0;
    int64_t jobs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (const char *failed = make_piece(midi, pages * MEASURES_PER_PAGE, &phases)) {
            state.SkipWithError((std::string(failed) + " failed").c_str());
            break;
        }
        state.ResumeTiming();
        const Clock::time_point t = Clock::now();
        const double p = processor_ms();
        print_piece(-1);
        print_ms += ms_since(t);
        print_processor_ms += processor_ms() - p;
        state.PauseTiming();
        printed += page_count;
        OrlanDirty = 0;
        close_view(0);
        std::filesystem::remove(std::string(UNTITLED_NAME) + ".pdf");
        state.ResumeTiming();
        ++jobs;
    }
    printed = printed > 0 ? printed : 1;
    state.counters["pages"] = printed / double(jobs ? jobs : 1);
    state.counters["print_ms_per_page"] = print_ms / printed;
    state.counters["print_processor_ms_per_page"] = print_processor_ms / printed;
    std::filesystem::remove(midi);
    if (highest_report > 2)
        state.SkipWithError("an internal error was reported");
}
BENCHMARK(BM_PrintLongPiece)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole job once, on a file --write-midi made of that many pages, from
// the process's start.
int whole_job(const char *midi, const char *pdf, int pages)
{
    const Clock::time_point begun = Clock::now();
    if (pages < 1 || !start_program())
        return 2;
    const double start_ms = ms_since(begun);
    Phases phases;
    const char *failed = run_job(std::filesystem::absolute(midi).string(), std::filesystem::absolute(pdf).string(),
                                 pages * MEASURES_PER_PAGE, &phases);
    if (failed)
        std::fprintf(stderr, "%s failed\n", failed);
    std::fprintf(stderr,
                 "start %.1f ms, new piece %.1f ms, meters %.1f ms, import %.1f ms, systems %.1f ms, print %.1f ms, "
                 "%d pages\n",
                 start_ms, phases.new_piece, phases.meters, phases.import, phases.layout, phases.print,
                 int(page_count));
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--whole-job") == 0)
        return whole_job(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "--write-midi") == 0)
        return write_job_midi(argv[2], std::atoi(argv[3])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
