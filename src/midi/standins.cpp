// Stand-ins for the parts of the playback library not built yet: nothing
// is written to a MIDI file and there is no piano window or recording
// metronome. The code that builds a
// service deletes its stand-in here; a real definition beside a stand-in
// fails the link.
#include "documents/header.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "midi/playback.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

int16_t process_midi_input(int16_t) { return 0; }

int16_t midi_input_poll(int16_t) { return 0; }

void create_piano_window() {}
void piano_event(EventRecord *) {}
int16_t piano_key_down(EventRecord *) { return 0; }
void piano_key_up(EventRecord *) {}
void set_key_spelling(Node) {}
void record_dialog_filter(EventRecord *) {}

// The playback engine, recording and the MIDI-file writer.
void metronome_wakeup(uint32_t, uint32_t) {}
// There is no piano window to redraw.
void draw_piano_window() {}
void redraw_button(int16_t) {}
void clear_pending_codes() {}

// The MIDI-file writer's entry points are weak until the Standard MIDI Files
// code lands, so that the playback tests can capture what the file pass
// writes.
[[gnu::weak]] bool midi_file_write_packet(const MIDIPacket *) { return false; }
[[gnu::weak]] bool write_midi_tempo(double) { return false; }
[[gnu::weak]] bool write_midi_time_signature(Node) { return false; }
[[gnu::weak]] bool write_midi_text(Node) { return false; }

