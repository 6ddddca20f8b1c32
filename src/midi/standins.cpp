// Stand-ins for the parts of the playback library not built yet: nothing
// plays, nothing is written to a MIDI file, there is no piano window or
// recording metronome, and the annotation
// texts stay as they are. Default playback data covers timing (a note's
// length and time to the next note) from its notated duration, which is
// what reading a piece needs for consistent voices. The code that builds a
// service deletes its stand-in here; a real definition beside a stand-in
// fails the link.
#include "documents/header.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/durations.h"
#include "model/fields.h"

// The current context, every page.
bool choose_contexts_dialog(const char *, int16_t *skip, uint8_t *chosen)
{
    if (skip)
        *skip = 0;
    chosen[current_context] = 1;
    return true;
}

void format_param_anno(Node) {}
void change_grace_times(Node, Node, int16_t) {}
void format_midi_anno(Node) {}
int16_t process_midi_input(int16_t) { return 0; }

void set_default_performance(Node first, Node last, int16_t, int16_t, int16_t, int16_t)
{
    const int32_t percent = perform_word(PERF_NORMAL_LENGTH);
    for (Node n = first; n; n = next(n)) {
        if (kind(n) == NOTE) {
            int32_t duration = durashn(n, 0);
            // Notes of one voice chord sound together: only the chord's
            // last note moves time on.
            set_xttn(n, xendvcd(n) ? duration : 0);
            set_xlength(n, int32_t(int64_t(duration) * percent / 100));
        }
        if (n == last)
            break;
    }
}

void play_music(int16_t, int16_t) {}
void stop_hearing(int16_t) {}

int16_t midi_input_poll(int16_t) { return 0; }

void create_piano_window() {}
void piano_event(EventRecord *) {}
int16_t piano_key_down(EventRecord *) { return 0; }
void piano_key_up(EventRecord *) {}
void set_key_spelling(Node) {}
void record_dialog_filter(EventRecord *) {}

// The playback engine, recording and the MIDI-file writer.
int16_t is_hearing() { return 0; }
void metronome_wakeup(uint32_t, uint32_t) {}
bool midi_file_write_packet(const MIDIPacket *) { return false; }

// There is no piano window to redraw.
void draw_piano_window() {}
