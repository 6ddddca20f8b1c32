#pragma once
// The playback engine. Hear walks the heard voices in time order and turns
// their notes, pedal marks, tempo marks and MIDI annotations into timed
// events. Live playback is polled: each play_music call advances a score
// clock by the real time elapsed and queues what has become due on the
// future-event queue, 2000 ms ahead of the moment it must sound. The file
// pass runs the same walk at once with tick times and writes the events to
// the MIDI-file writer.
#include <cstdint>

#include "midi/midi_services.h"
#include "model/layout_records.h"
#include "model/node.h"
#include "toolbox/dialogs.h"

// A voice's next time once it has no further note.
constexpr int32_t VOICE_FINISHED = 1000000000;
constexpr int MAX_SOUNDING = 20;

struct SoundingNote {
    int64_t end;          // tick end, live or not: what the walk compares
    uint32_t wall_end;    // live: when the note stops, ms
    uint16_t pitch;
    uint16_t bend_target; // 0: none
    int16_t mode, channel, count;
    int16_t continuing;   // tied on or bending: the next event may continue it
};

struct PlaybackVoice {
    int16_t mode, channel, count;
    Node cursor;          // the walk continues after it
    int64_t next_time;    // ticks; VOICE_FINISHED when done
    uint32_t bend_end;    // up to where a bend ramp was queued; 0 none
    int16_t dynamics_offset;
    uint8_t hear;
    int8_t remap[128];    // "note" annotations: key -> key, 0 none
    Node start_note;      // live: where sounding starts
};

struct PlaybackState {
    PlaybackVoice voice[MAX_VOICES];
    int16_t voices;       // voice_count when playback started
    int16_t leading;      // the highest-numbered heard voice; -1 none
    bool repeated_pass;
    bool skip_repeats;
    double clock;         // ticks
    uint32_t wall_ref;    // ms of the MIDI clock at the last advance
    double tempo;
    int16_t unit, dots;
    double speed = 1.0;
    double rate;          // ticks per ms
    double last_rate;     // last tempo written to a MIDI file
    bool playing, live, starting;
    SoundingNote sounding[MAX_SOUNDING];
    int sounding_count;
};
extern PlaybackState playback;

// The clock live playback reads; tests hand in their own.
using PlaybackClock = uint32_t (*)();
void set_playback_clock(PlaybackClock clock);
uint32_t playback_now();

void hear(bool to_file);
int16_t is_hearing();

// --- steps of the walk ---
// The tempo every playback starts at, until a tempo mark says otherwise.
constexpr double DEFAULT_TEMPO = 60.0;
constexpr int16_t DEFAULT_TEMPO_UNIT = 3; // quarter note
double tempo_to_rate(double tempo, int16_t unit, int16_t dots, double speed);
// The tempo of an annotation such as a quarter-note glyph, "=" and a
// number; false when it is none.
bool read_tempo_mark(Node note, Node anno, double *tempo, int16_t *unit, int16_t *dots);

void play_note(Node note, int voice, int remap_key, uint32_t start_time, uint32_t end_time, uint32_t tick_end,
               bool to_file);
void stop_due_notes(int64_t t, uint32_t wall, int16_t pass, bool to_file);
void play_pitch_bend(uint32_t start, uint32_t end, uint16_t from, uint16_t to, uint16_t base, int channel,
                     bool to_file);
void play_glissando(uint32_t start, uint32_t end, uint16_t from, uint16_t to, int volume, int mode, int channel,
                    int count, bool continuing, bool to_file);
void reset_pitch_bend(int channel, uint32_t time, bool to_file);
// Sends (file) or queues (live) a raw message.
void playback_send(const uint8_t *bytes, int count, uint32_t time, bool to_file);

// Repeats and jumps of the leading voice at the bar after its cursor.
void follow_repeats();
Node repeat_start_bar(Node bar);
Node find_second_ending(Node bar);
// Every voice to the time of a node of the leading voice.
void jump_voices_to(Node target);

// A wall time or tick held to the 32-bit range.
uint32_t clamp_time(double t);

// --- the dialogs ---
// Sets every voice's hear flag and xhear_me from the chosen parts.
bool hear_dialog(double *speed, bool *skip_repeats);
// The standard key filter, and a mouse-down in the list (item 4) as that
// item.
Boolean list_dialog_filter(DialogPtr dialog, EventRecord *event, int16_t *item);

// --- the MIDI-file writer (written by the Standard MIDI Files code) ---
bool write_midi_tempo(double rate);
bool write_midi_time_signature(Node timesig);
bool write_midi_text(Node anno);
