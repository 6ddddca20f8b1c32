/*
 * Drives the whole program from code, with its modal dialogs answered by hooks instead of a user.
 * start_program comes first: it installs the hooks and starts the frame and shell. An editing
 * command then places the insertion point, queues its answers in dialog_steps and calls the
 * program's own command; while that call waits in a modal loop, answer_dialogs runs the queued
 * steps. Afterwards the command empties the queue, deletes the closed windows and checks the
 * outcome. The queue, the answer count and the highest report level are shared by all commands, so
 * these must run one at a time.
 */
#include "user_job.h"

#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "editing/measures.h"
#include "midi/midi_services.h"
#include "midi/recording.h"
#include "midi/smf_writer.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"

#include "../offscreen_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace user_job {

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// --- generated files ---

namespace {
// A delta time as the file's variable-length number.
void put_number(std::vector<uint8_t> &out, uint32_t value) { write_midi_value(out, value, -1); }
} // namespace

void add_note(std::vector<NoteEvent> &events, int at, int length, int key)
{
    events.push_back({at, 1, key});
    events.push_back({at + length, 0, key});
}

// Both arguments are taken by value because they are sorted and extended here. Each track is built
// in its own buffer first, since the chunk header in front of it needs the finished length.
std::vector<uint8_t> midi_file(std::vector<std::vector<NoteEvent>> tracks, std::vector<Meter> meters)
{
    // The empty track put in front becomes the tempo track, so the caller's first track is number
    // 1 in the file.
    tracks.insert(tracks.begin(), std::vector<NoteEvent>{});
    // The count fills only the low byte of the header's two-byte field, so the file can hold at
    // most 254 tracks of music besides the tempo track.
    const auto count = uint8_t(tracks.size());
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, count, DIVISION >> 8, DIVISION & 0xFF};
    for (size_t t = 0; t < tracks.size(); ++t) {
        std::vector<NoteEvent> &events = tracks[t];
        // Delta times cannot be negative, so the events must be in time order. At equal ticks the
        // offs come first, which lets a key that is repeated at once end before it sounds again.
        std::sort(events.begin(), events.end());
        std::vector<uint8_t> track;
        int now = 0;
        if (t == 0) {
            // The tempo is in microseconds to a quarter note: 07 A1 20 is 500,000, or 120 quarter
            // notes a minute.
            track.insert(track.end(), {0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
            std::sort(meters.begin(), meters.end(), [](const Meter &a, const Meter &b) { return a.tick < b.tick; });
            for (const Meter &m : meters) {
                // The file stores the beat value as a power of two: 4 gives 2 and 8 gives 3.
                uint8_t power = 0;
                while ((1 << power) < m.beat_value)
                    ++power;
                put_number(track, uint32_t(m.tick - now));
                now = m.tick;
                // A click on each beat (24 MIDI clocks to a quarter note).
                track.insert(track.end(), {0xFF, 0x58, 4, uint8_t(m.beats), power, uint8_t(96 / m.beat_value), 8});
            }
        }
        // Track 1 plays on channel 0 and track 16 on channel 15; track 17 shares channel 0 again.
        // The tempo track has no notes, so its value here is not used.
        const uint8_t channel = uint8_t((t - 1) & 0x0F);
        for (const NoteEvent &e : events) {
            put_number(track, uint32_t(e.tick - now));
            now = e.tick;
            track.insert(track.end(), {uint8_t((e.on ? 0x90 : 0x80) | channel), uint8_t(e.key), uint8_t(e.on ? 80 : 0)});
        }
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        const uint32_t n = uint32_t(track.size());
        // The length includes the end-of-track event just added, and is written high byte first.
        file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// --- the program and its dialogs ---

std::string chosen_file;
// Nothing here lowers it again: after one report above level 2, the commands that check it go on
// returning false.
int highest_report = 0;
std::deque<std::function<bool()>> dialog_steps;

namespace {
// Counts the answers since the last step that succeeded or the last restart_answers. Default
// answers add up across dialogs, so a long job without steps needs restart_answers now and then to
// stay below the limit.
int answers_given = 0;
constexpr int MOST_ANSWERS = 200;

// Gives the same path to any request, so chosen_file must be set before the command that asks. A
// path longer than the buffer is cut off.
bool answer_file_dialog(const SFDialogRequest &, char *path, size_t size)
{
    std::snprintf(path, size, "%s", chosen_file.c_str());
    return true;
}

// Import MIDI's settings dialog is answered through its own call, not by an item number, so it
// needs a separate branch here and in answer_dialogs.
void cancel_front()
{
    if (recimp_dialog())
        accept_recimp_settings(0, true, true);
    else
        hit(2);
}

// Runs from the modal loop and gives at most one answer a call. A step stays in the queue until it
// returns true, so it is simply tried again while its dialog is not yet in front. After 200 failed
// tries the next one drops the remaining steps and cancels. The count is not reset then, so
// further dialogs are cancelled too until restart_answers is called.
void answer_dialogs()
{
    if (!dialog_steps.empty()) {
        if (dialog_steps.front()()) {
            dialog_steps.pop_front();
            answers_given = 0;
        } else if (++answers_given > MOST_ANSWERS) {
            dialog_steps.clear();
            cancel_front();
        }
    } else if (++answers_given > MOST_ANSWERS) {
        cancel_front();
    } else if (recimp_dialog()) {
        accept_recimp_settings(0, false, true);
    } else {
        hit(1);
    }
}

// Never stops the run: it keeps the highest level for the commands to check and answers 1 to every
// report.
int note_report(int16_t level, const char *message)
{
    if (level >= 2) // an alert the user would see, or worse
        std::fprintf(stderr, "report %d: %s\n", level, message);
    highest_report = std::max<int>(highest_report, level);
    return 1;
}

void answer_as_the_user()
{
    report_error_sink = note_report;
    modal_idle_hook = answer_dialogs;
    sf_dialog_runner = answer_file_dialog;
}
} // namespace

void restart_answers() { answers_given = 0; }

// Leaves the item number in both fields, so a step need not know whether a dialog or an alert is
// waiting. Only one item can be pending, which is why a step presses one button at most.
void hit(int16_t item)
{
    modal_state.hit = item;
    modal_state.alertHit = item;
}

bool start_program()
{
    // Set only at the end of a successful start, so a call after a failed one goes through the
    // start again.
    static bool started = false;
    if (started)
        return true;
    offscreen_app(); // the program's heap, then its toolkit
    QApplication::setApplicationName("Vorn");
    QApplication::setQuitOnLastWindowClosed(false);
    const std::string pid = std::to_string(QCoreApplication::applicationPid());
    // Static because argv points into these strings, which must stay in place for as long as the
    // program may read its arguments. The process id keeps the settings of benchmarks running side
    // by side apart.
    static std::string name = "vorn",
                       settings = (std::filesystem::temp_directory_path() / ("vorn-bench-" + pid + ".ini")).string();
    static char *argv[] = {name.data(), settings.data(), nullptr};
    std::filesystem::remove(settings);
    single_instance_set_name(("vorn-bench-" + pid).c_str());
    // The program's folder here is the build's: the fonts are the source tree's.
    static const std::string fonts = (source_folder() + "/fonts").toStdString();
    static const char *const folders[] = {fonts.c_str()};
    set_font_folders(folders, 1);
    // The hooks must be in place before start_frame, which can already raise alerts that nobody is
    // there to answer.
    answer_as_the_user();
    if (start_frame(2, argv) >= 0)
        return false;
    start_shell();
    answer_as_the_user(); // the start sets its own
    std::filesystem::remove(settings);
    started = true;
    return true;
}

// --- the piece ---

void new_piece_request(int measures, int per_system, int per_page)
{
    // Only fills in the request; open_untitled_piece must follow for a piece to be made from it.
    measure_request.count = int16_t(measures);
    measure_request.beats = 4;
    measure_request.beat_value = 4;
    measure_request.per_system = int16_t(per_system);
    measure_request.per_page = int16_t(per_page);
    measure_request.grand_staff = 1;
}

bool open_untitled_piece()
{
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", UNTITLED_NAME);
    document_spec.vRefNum = int32_t(TickCount());
    document_spec.parID = 0;
    // A grand staff has two voices, so any other count means that the requested piece did not
    // open.
    return open_view(1) && voice_count == 2;
}

namespace {
void after_command()
{
    // Back in the program's event loop between commands, the windows a
    // command's dialogs closed are deleted: the job never returns there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// The old note stops flashing before the insertion point moves, so two notes do not blink at once.
// With NIL the piece is left without an insertion point.
void click_note(Node note)
{
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = note;
    if (note)
        start_flashing(note);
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
    const int before = voice_count;
    // The new part goes below the staff the insertion point is on: the
    // grand staff's lower one puts it under the grand staff.
    click_note(first_note(1));
    // Set by the last step alone, so it proves that the whole sequence was gone through. The step
    // holds a reference to this local, which is why the queue must be cleared before the function
    // returns.
    bool named = false;
    // front_item gives null when the front dialog has no item of that number and type, and that is
    // how a step recognizes its dialog. The first and third steps look for the same button: the
    // third one waits until the naming dialog has closed and Parts and Voices is in front again.
    dialog_steps = {[] { return front_item<QAbstractButton>(PV_NEW_PART) && (hit(PV_NEW_PART), true); },
                    [] {
                        QLineEdit *name = front_item<QLineEdit>(LD_NAME);
                        QComboBox *staves = front_item<QComboBox>(LD_LIST);
                        if (!name || !staves)
                            return false;
                        name->setText("Lower");
                        // The list counts from 0, so two staves are entry 1.
                        staves->setCurrentIndex(TWO_STAVES - 1);
                        hit(LD_OK);
                        return true;
                    },
                    [&] { return front_item<QAbstractButton>(PV_NEW_PART) && (named = true, hit(PV_OK), true); }};
    parts_and_voices_dialog();
    dialog_steps.clear();
    after_command();
    return named && voice_count == before + TWO_STAVES;
}

namespace {
// Import MIDI's dialog in front: its track field typed in, then Return.
bool choose_import_track(int track)
{
    enum : int16_t { TRACK_FIELD = 25 };
    DialogWindow *window = recimp_dialog() ? dialog_window_of(recimp_dialog()) : nullptr;
    QLineEdit *field = window ? qobject_cast<QLineEdit *>(window->item(TRACK_FIELD)) : nullptr;
    if (!field)
        return false;
    // A refused answer returns false, which keeps the step in the queue for another try.
    field->setText(QString::number(track));
    return accept_recimp_settings(0, false, true);
}
} // namespace

// Track and staff go in pairs: index 2 imports into voice 2 and types 3 into the dialog, because
// the file's track 0 holds the tempo. The piece must already have a staff for each track; the
// first failure stops the loop, with the earlier imports kept.
bool import_each_track(const std::string &midi, int tracks)
{
    chosen_file = midi;
    for (int track = 0; track < tracks; ++track) {
        click_note(first_note(track));
        dialog_steps = {[track] { return choose_import_track(track + 1); }};
        // A voice without notes leaves no insertion point, and the import is then not tried.
        const bool imported = insertion_point && import_midi_file() && dialog_steps.empty();
        dialog_steps.clear();
        after_command();
        if (!imported)
            return false;
        mark_piece_changed(true);
    }
    return true;
}

bool append_measures(int count, int beats, int beat_value)
{
    enum : int16_t { OK = 1, END_OF_SYSTEM = 5, ALL_STAVES = 7, MEASURES = 9, BEATS = 11, BEAT_VALUE = 12,
                     NEW_SYSTEMS = 19 };
    Node last = NIL;
    // Walks the whole first voice, as the last NOTE node is known only at its end.
    for (Node n = piece_start[0]; n; n = next(n))
        if (kind(n) == NOTE)
            last = n;
    if (!last)
        return false;
    click_note(last);
    // The Insert Measures dialog, not New Piece's: it has the placement radios.
    auto in_front = [] { return front_item<QLineEdit>(BEATS) && front_item<QAbstractButton>(ALL_STAVES); };
    // The numbers can be typed in one go, but each button needs a step of its own, since hit holds
    // a single item until the modal loop takes it.
    dialog_steps = {[=] {
                        if (!in_front())
                            return false;
                        front_item<QLineEdit>(MEASURES)->setText(QString::number(count));
                        front_item<QLineEdit>(BEATS)->setText(QString::number(beats));
                        front_item<QLineEdit>(BEAT_VALUE)->setText(QString::number(beat_value));
                        hit(END_OF_SYSTEM);
                        return true;
                    },
                    [=] { return in_front() && (hit(NEW_SYSTEMS), true); },
                    [=] { return in_front() && (hit(ALL_STAVES), true); },
                    [=] { return in_front() && (hit(OK), true); }};
    // Counted before the command to check its effect: with 12 bar lines before and 4 measures
    // asked for, there must be 16 after it.
    const int before = measure_count(0);
    do_menu_item(PAGE_MENU, page_item::INSERT_MEASURES, LOOP_MODE);
    const bool answered = dialog_steps.empty();
    dialog_steps.clear();
    after_command();
    return answered && measure_count(0) == before + count && highest_report <= 2;
}

bool insert_clef(Node before, int16_t clef_button)
{
    enum : int16_t { OK = 1, BEFORE_NOTE = 4, CURRENT_STAFF = 6, FIRST_CLEF = 9, REMAINDER = 22 };
    click_note(before);
    auto in_front = [] { return front_item<QAbstractButton>(REMAINDER) != nullptr; };
    // The clef pictures are consecutive items, so clef_button 1 presses item 10. OK has to be the
    // last step, after the place, the staff and the extent are chosen.
    dialog_steps = {[=] { return in_front() && (hit(int16_t(FIRST_CLEF + clef_button)), true); },
                    [=] { return in_front() && (hit(REMAINDER), true); },
                    [=] { return in_front() && (hit(BEFORE_NOTE), true); },
                    [=] { return in_front() && (hit(CURRENT_STAFF), true); },
                    [=] { return in_front() && (hit(OK), true); }};
    do_menu_item(SYMBOL_MENU, symbol_item::CLEF, LOOP_MODE);
    const bool answered = dialog_steps.empty();
    dialog_steps.clear();
    after_command();
    return answered && highest_report <= 2;
}

bool lay_out_systems()
{
    enum : int16_t { OK = 1, DENSITY = 5 };
    click_note(first_note(0));
    // The density field only serves to recognize the dialog; its value stays as offered.
    dialog_steps = {[] { return front_item<QLineEdit>(DENSITY) && (hit(OK), true); }};
    do_menu_item(PAGE_MENU, page_item::SYSTEMS, LOOP_MODE);
    const bool answered = dialog_steps.empty();
    dialog_steps.clear();
    after_command();
    return answered && highest_report <= 2;
}

int measure_count(int voice)
{
    int bars = 0;
    for (Node n = piece_start[voice]; n; n = next(n))
        bars += kind(n) == BAR;
    return bars;
}

// The bar lines passed so far give the measure number: measure 0 lies before the first one,
// measure 2 after the second. The walk ends once it is past the measure, so one without notes
// gives NIL and not a note of the next.
Node first_note_of_measure(int voice, int measure)
{
    int bars = 0;
    for (Node n = piece_start[voice]; n; n = next(n)) {
        if (kind(n) == BAR)
            ++bars;
        else if (kind(n) == NOTE && bars == measure)
            return n;
        else if (bars > measure)
            break;
    }
    return NIL;
}

bool insert_time_signature(Node before, int beats, int beat_value)
{
    enum : int16_t { OK = 1, NUMERATOR = 8, DENOMINATOR = 9, NO_WHOLE_RESTS = 14 };
    click_note(before);
    // Tells typed numbers from a dialog that was given up, since answer_dialogs empties the queue
    // in that case as well.
    bool typed = false;
    dialog_steps = {[&] {
        QLineEdit *top = front_item<QLineEdit>(NUMERATOR), *bottom = front_item<QLineEdit>(DENOMINATOR);
        if (!top || !bottom || !front_item<QAbstractButton>(NO_WHOLE_RESTS))
            return false;
        top->setText(QString::number(beats));
        bottom->setText(QString::number(beat_value));
        hit(OK);
        return typed = true;
    }};
    do_menu_item(SYMBOL_MENU, symbol_item::TIME_SIGNATURE, LOOP_MODE);
    const bool answered = typed && dialog_steps.empty();
    dialog_steps.clear();
    after_command();
    return answered && highest_report <= 2;
}

} // namespace user_job
