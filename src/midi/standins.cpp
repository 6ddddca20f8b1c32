// Stand-ins for the parts of the playback library not built yet: nothing
// is written to or read from a MIDI file. The code that builds a service
// deletes its stand-in here; a real definition beside a stand-in fails the
// link.
#include "documents/header.h"
#include "midi/midi_file.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "midi/playback.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

// The MIDI-file writer's entry points are weak until the Standard MIDI Files
// code lands, so that the playback tests can capture what the file pass
// writes.
[[gnu::weak]] bool midi_file_write_packet(const MIDIPacket *) { return false; }
[[gnu::weak]] bool write_midi_tempo(double) { return false; }
[[gnu::weak]] bool write_midi_time_signature(Node) { return false; }
[[gnu::weak]] bool write_midi_text(Node) { return false; }


// The MIDI file commands are not built yet: each says so and changes
// nothing.
int16_t import_midi_file()
{
    report_error(2, "Importing MIDI files is not available in this version of Vorn yet.");
    return 0;
}
void export_midi_file() { report_error(2, "Exporting MIDI files is not available in this version of Vorn yet."); }

// The Standard MIDI File reader: no file is open, so there is no track.
MidiFileHeader midi_file_header() { return {}; }
void set_midi_bytes_left(int32_t) {}
uint32_t find_midi_track(int16_t) { return 0; }
bool read_midi_event(bool) { return false; }
int32_t midi_file_click_length() { return 8; }
