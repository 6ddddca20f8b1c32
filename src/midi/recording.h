#pragma once
// Recording and Import MIDI: what the player's keys (or a MIDI file's
// track) did is captured as RNOTE nodes against a list of beat times, each
// beat's chords are matched to rhythm templates, and the notes are entered
// at the insertion note as played chords.
#include <cstdint>

#include "model/node.h"
#include "model/record_settings.h"

struct EventRecord;

// RNOTE keys that are no MIDI key.
constexpr int16_t RNOTE_REST = -1;
constexpr int16_t TIEOVER = 200;    // the previous chord goes on into this beat
constexpr int16_t FINAL_NOTE = 201; // closes the list; never stored
// The head of the list when it stands for no rest (a lead-in of nothing).
constexpr int16_t RNOTE_LEAD_IN = -2;

constexpr int32_t BEAT_UNITS = 60000;  // one beat in RNOTE beat lengths
constexpr int32_t MAX_BEATS = 9999;
constexpr int32_t MAX_CHORD_KEYS = 9;

// The capture of one pass. The beat array holds count + 2 times, so the
// analysis may read the beat after the last.
struct Recording {
    uint32_t *beat = nullptr;
    int32_t count = 0;
    Node notes = NIL, notes_tail = NIL;  // RNOTE list after its dummy head
    Node midi = NIL, midi_tail = NIL;    // kept sustain messages
    bool import = false;
    int32_t interval = 0;  // the beat interval in force (0: the settings')
    int32_t tolerance = 50;
    int32_t tolerance_percent = 33;
    uint32_t last_event_time = 0;
    uint32_t chord_start = 0;
    Node chord_first = NIL;         // the first node of the chord being played
    int32_t last_release_beat = 0;  // the beat at the last key release
    bool released = false;          // the latest note was let go
    uint32_t last_foot_beat = 0;
    bool foot_beat_seen = false;
    int32_t last_marked_beat = 0;
    bool indicator = false;
    bool beat_happened = false;
    uint32_t last_beat_time = 0;
    bool sysex_continuation = false;
    bool cancelled = false;
    bool finished = false;
    bool recorded = false;  // a note has been recorded
    int16_t templates[16] = {-1};
    int16_t midi_row = 0, midi_column = 0;
    int32_t first_beat = 0;  // the beat of the first chord entered
    int16_t piano_key = -1;  // the piano window's key held down (no shift)
};
extern Recording recording;

// The settings of the current view.
RecordSettings &record_settings_now();
// The defaults the first opening gives.
void default_record_settings(RecordSettings *s);
// Beat unit and dotted flag of a metronome setting.
void metronome_setting_values(int16_t setting, int16_t *unit, int16_t *dotted);

// --- the pass ---
// Allocates the beat array and both lists; false (and level 4) when memory fails.
bool start_recording(bool import, uint32_t start_time);
// Frees the beat array and both lists.
void free_recording();
// Transcribes and enters what was captured; the result of build_recorded_notes.
int16_t transcribe_recording();

// --- capture ---
bool process_midi_input(bool active, bool import);
void add_recorded_note(uint32_t previous_time, uint32_t time, int16_t key, int16_t volume, bool import);
// Sets the sounding length of the latest node of the key; true when that
// node belongs to the chord played last.
bool end_recorded_note(uint32_t time, int16_t key);
void add_recorded_midi(const uint8_t *bytes, int16_t count, uint32_t time);
void finish_recording(uint32_t time, bool import);
void add_metronome_beat(uint32_t time, bool import);
int32_t beat_tolerance(int32_t interval);
bool metronome_indicator(bool on);
void metronome_click(bool on);

// --- transcription ---
struct RhythmEntry {
    int32_t length;  // beat units
    int8_t value_offset, dots, tuplet;
};
constexpr int RHYTHM_TEMPLATES = 15, RHYTHM_ENTRIES = 10;
extern const RhythmEntry rhythm_templates[RHYTHM_TEMPLATES][RHYTHM_ENTRIES];

bool analyze_rhythm();
void build_template_list();
void fit_templates();
int32_t template_error(int16_t which, Node node);
int16_t build_recorded_notes();
int16_t combine_tied_chords(Node node, bool is_rest);
Node nth_next_rnote(Node node, int16_t n);
void retain_velocities();
// The first note build_recorded_notes entered (NIL when none).
extern Node first_recorded_entry;

// --- the dialog and the loops ---
void open_recimp_dialog(bool import);
void recimp_dialog_event(EventRecord *event, int16_t item);
bool accept_recimp_settings(uint32_t time, bool cancel, bool import);
void draw_metronome_item();
void display_midi_data(uint8_t byte);
void close_recimp_dialog();
// The open dialog, null when none.
struct GrafPort;
GrafPort *recimp_dialog();
void draw_metronome_indicator(bool on);
// A message played as if it came from the MIDI input at time.
void feed_recorded_message(uint8_t status, uint8_t key, uint8_t velocity, uint32_t time);
int32_t record_loop();
int16_t import_loop();
