#pragma once
// What the layers below the MIDI and playback code (the model, the
// documents, the engine, the toolbox and the shell) call of it. It is the
// only MIDI header they include.
#include <cstdint>

#include "model/node.h"
#include "toolbox/quickdra.h"

struct EventRecord;

// --- annotations that carry data ---
// The class of an annotation by the first characters of its text.
enum : int16_t {
    ANNO_PLAIN = 0,
    ANNO_PARAM = 1,
    ANNO_PROGRAM = 2,
    ANNO_CONTROL = 3,
    ANNO_PRESSURE = 4,
    ANNO_MIDI = 5,
    ANNO_CHANNEL = 6,
    ANNO_NOTE = 7,
};
// The class of a TPARAM annotation; a continuation run (xadjacent) is plain.
// With next_anno, also the next TPARAM after it that is not a continuation
// run (NIL when none).
int16_t is_param_anno(Node anno, Node *next_anno = nullptr);
// Removes the PARAM nodes of the run before `note` and makes new ones, in
// front of the note, from the run's parameter annotations.
void parse_param_anno(Node note);
// Rewrites the texts of the PARAM and MIDI annotations belonging to a note.
void format_param_anno(Node note);
void format_midi_anno(Node note);

// --- performance data ---
// Default playback data of the notes from first to last.
Node set_default_performance(Node first, Node last, int16_t set_pitch, int16_t set_volume, int16_t mode,
                             int32_t span);
// The played length of a note whose chord lasts `notated` ticks, by its
// articulation and the piece's playback settings.
int32_t set_playback_duration(Node note, int32_t notated);
// A pedal mark among the note's annotations: 606 pedal down, 607 pedal up,
// 0 another text.
int16_t pedal_mark_kind(Node note, Node anno);
// Puts a hidden pedal-down (or up) mark before the note, with undo.
void insert_pedal_mark(Node note, int16_t down);
// Grace notes' playing times after grace notes first..last were added
// (added 1) or are about to go (0).
void change_grace_times(Node first, Node last, int16_t added);
// Whether a note on a tablature staff can move to the next higher (+1) or
// lower (-1) string, or back to its default string (0); delta gets the
// change of string number.
bool can_move_to_tab_string(Node note, int16_t direction, int16_t *delta);
// Selection callbacks of the Modify Playback, Play Octave and Tablature
// String commands, for for_each_selected.
int16_t play_octave_lower(Node note);
int16_t play_octave_higher(Node note);
int16_t softer_note(Node note);
int16_t louder_note(Node note);
int16_t copy_note_volume(Node note);
int16_t paste_note_volume(Node note);
int16_t lower_note_pitch(Node note);
int16_t raise_note_pitch(Node note);
int16_t copy_note_pitch(Node note);
int16_t paste_note_pitch(Node note);
int16_t shorter_note(Node note);
int16_t longer_note(Node note);
int16_t earlier_note(Node note);
int16_t later_note(Node note);
int16_t tab_string_up(Node note);
int16_t tab_string_down(Node note);
int16_t tab_string_default(Node note);
// The Recompute Playback dialog. OK: whether pitches and volumes are
// recomputed, and the mode of set_default_performance (durations from the
// notation, redistributed, or not recomputed). False on Cancel.
bool recompute_playback_dialog(int16_t *pitches, int16_t *dynamics, int16_t *mode);
// Modify Playback > Level... and Pitch...: one volume (percent) or pitch
// (semitones, 60.00 middle C) asked, starting from the first selected
// note's, and given to every selected note.
void level_dialog();
void pitch_dialog();
// The MIDI key nearest to a pitch word (semitone * 256 + fraction 0..199).
inline int nearest_semitone(uint16_t pitch) { return (pitch + 156) >> 8; }

// --- playback ---
// Hear (to_file: the pass that writes a Standard MIDI File).
void hear(bool to_file);
// One poll of the playback engine (also the file pass, to_file); 0 when
// nothing plays.
uint32_t play_music(int16_t starting, int16_t to_file);
// Ends playback; reset_speed puts the speed back to 100 %.
void stop_hearing(int16_t reset_speed);
// 1 while playback runs.
int16_t is_hearing();
// The future-event queue, each under the queue lock: whether it is empty,
// and dropping every waiting event (the sounding notes are silenced).
bool future_queue_empty();
void flush_future_queue();
// Hands each PLAY node of the queue, in time order, to visit, under the
// queue lock (the debug dump's walk).
void visit_queued_play_nodes(void (*visit)(Node play));

// --- MIDI devices and input ---
bool midi_driver2_open();
bool midi_services_available();
bool midi_device3_open();
void midi_driver2_close();
void midi_sign_out();
void midi_device3_close();
void install_midi_task();
int16_t midi_input_poll(int16_t enter);

// --- the Choose Notation Contexts dialog ---
// Fills chosen (flags by context number from 1) and, when skip is given,
// the "Skip Every Other Page" choice; false when cancelled.
bool choose_contexts_dialog(const char *prompt, int16_t *skip, uint8_t *chosen);

// --- the piano window and recording ---
extern WindowPtr PianoWindow;
void create_piano_window();
void piano_event(EventRecord *event);
int16_t piano_key_down(EventRecord *event); // 1 when the key played
void piano_key_up(EventRecord *event);
void set_key_spelling(Node keysig);
// Edit > Piano Window Keys...: a typed character is given a place of the
// piano window to click.
void piano_window_keys_dialog();
// Empties the special accidentals chosen for the next note.
void clear_pending_codes();
// The one-shot Add box (button 12) that note entry reads: its state, then
// cleared and shown so.
int16_t take_piano_add_box();
// A button of the piano window shown pressed (inverted again to release)
// and drawn afresh.
void invert_button(int16_t n);
void redraw_button(int16_t n);
// Redraws the piano window's keys for the insertion point.
void draw_piano_window();
// Gives the piano window the height of the special-accidental list when a
// SPACC template exists (96), else 60, and draws it afresh.
void size_piano_window();
extern int16_t recording_running;
// The transposition of played keys, a multiple of 12 from -36 to 36.
int16_t keyboard_shift();
void set_keyboard_shift(int16_t semitones);
void record_dialog_filter(EventRecord *event);
// Voice > Record (false) and the import step of Import MIDI (true): the
// dialog, the capture and the transcription entered at the insertion note;
// nonzero when something was entered.
int16_t record_voice(bool import);

// --- the MIDI file commands and the piano window's keys (File and Edit menus) ---
// Import MIDI: 1 when a piece was read in.
int16_t import_midi_file();
void export_midi_file();
