#pragma once
// What the whole-program benchmarks do as the user does it: the program
// started as vorn starts it, the dialogs a command opens answered, New
// Piece, New Part and Import MIDI through the calls the menus make, and the
// Standard MIDI Files their pieces are imported from.
#include "model/node.h"
#include "toolbox/dialog_window.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace user_job {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start);

// --- generated files ---

constexpr int DIVISION = 480; // ticks to a quarter note

struct NoteEvent {
    int tick, on, key; // offs sort before ons at the same tick
    bool operator<(const NoteEvent &o) const
    {
        return tick != o.tick ? tick < o.tick : on != o.on ? on < o.on : key < o.key;
    }
};

// A note of so many ticks from a time, as its on and off.
void add_note(std::vector<NoteEvent> &events, int at, int length, int key);
// A meter from a tick of the file on.
struct Meter {
    int tick, beats, beat_value;
};
// A format-1 file: the tempo track (tempo and the meters, 4/4 when none is
// given; the Import MIDI dialog does not offer it) and the given tracks of
// music, numbered from 1 as the dialog's track field takes them.
std::vector<uint8_t> midi_file(std::vector<std::vector<NoteEvent>> tracks, std::vector<Meter> meters = {{0, 4, 4}});
bool write_file(const std::string &path, const std::vector<uint8_t> &bytes);

// --- the program and its dialogs ---

extern std::string chosen_file; // what a file dialog is answered with
extern int highest_report;      // the highest level reported so far

// What the user does in the dialogs a command opens: each step acts when
// the dialog in front is the one it is for (true), once a modal loop
// waits; with none left, a dialog or alert is given its first button (OK)
// and Import MIDI's settings are accepted as offered. A dialog that keeps
// refusing its answer, or a step that never finds its dialog, ends in
// Cancel, so that the job fails rather than hangs.
extern std::deque<std::function<bool()>> dialog_steps;
void restart_answers();
void hit(int16_t item);
template <typename Widget> Widget *front_item(int16_t number)
{
    DialogWindow *front = front_dialog_window();
    return front ? qobject_cast<Widget *>(front->item(number)) : nullptr;
}

// The program's start as vorn makes it, up to its event loop, once a
// process: the frame, the settings file (a fresh one, named on the command
// line as a user may), MIDI, the piano window and the start-up alerts,
// which are answered.
bool start_program();

// --- the piece ---

// What the New Piece form asks for: a grand staff of that many measures
// of 4/4, so many to a system and systems to a page.
void new_piece_request(int measures, int per_system, int per_page);
// New Piece with the request made: an untitled grand staff.
bool open_untitled_piece();
Node first_note(int voice);
// A click on the note: the insertion point, blinking there.
void click_note(Node note);
// Parts and Voices > New Part..., named, on two staves, then OK, with the
// insertion point on the grand staff's lower staff: the piece's third and
// fourth staves, below the grand staff, in the clef of the staff above.
bool add_two_staff_part();
// Symbol > Clef... before the note: the clef of that picture of the
// dialog (0 treble, 1 bass), on its staff only, for the rest of the piece.
bool insert_clef(Node before, int16_t clef_button);
// Page > Systems... for the whole piece, its offer taken (systems spaced by
// the density of their music, as many to a page as it estimates fit), then
// OK.
bool lay_out_systems();
// Import MIDI of each track of the chosen file into its own staff, the
// track typed into the dialog's track field (it offers the file's last
// one) and Return pressed: false when a dialog or the import failed.
bool import_each_track(const std::string &midi, int tracks);
// Page > Insert Measures... at the piece's last rest: so many measures of
// a meter typed into the dialog, at the end of the system, all staves, on
// new systems and pages, then OK. The meter's time signature is the user's
// to insert (insert_time_signature): the measures only get its rests.
bool append_measures(int count, int beats, int beat_value);
// The voice's bar lines: its measures, each closed by one.
int measure_count(int voice);
// The first note (a rest in a new piece) of a measure of the voice,
// counted from 0; NIL past the last.
Node first_note_of_measure(int voice, int measure);
// Symbol > Time Signature... before the note, its numbers typed into the
// dialog, for all staves as the dialog offers, then OK: false when the
// dialog did not take them.
bool insert_time_signature(Node before, int beats, int beat_value);

} // namespace user_job
