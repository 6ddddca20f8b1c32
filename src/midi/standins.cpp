// Stand-ins for the parts of the playback library not built yet: nothing
// is written to a MIDI file and there is no recording metronome. Default
// playback data covers timing (a note's length and time to the next note)
// from its notated duration, which is what reading a piece needs for
// consistent voices. The code that builds a
// service deletes its stand-in here; a real definition beside a stand-in
// fails the link.
#include "documents/header.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "midi/playback.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

void change_grace_times(Node, Node, int16_t) {}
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

void record_dialog_filter(EventRecord *) {}

// The playback engine, recording and the MIDI-file writer.
void metronome_wakeup(uint32_t, uint32_t) {}

// The MIDI-file writer's entry points are weak until the Standard MIDI Files
// code lands, so that the playback tests can capture what the file pass
// writes.
[[gnu::weak]] bool midi_file_write_packet(const MIDIPacket *) { return false; }
[[gnu::weak]] bool write_midi_tempo(double) { return false; }
[[gnu::weak]] bool write_midi_time_signature(Node) { return false; }
[[gnu::weak]] bool write_midi_text(Node) { return false; }


// The MIDI file commands are not built
// yet: each says so and changes nothing.
int16_t import_midi_file()
{
    report_error(2, "Importing MIDI files is not available in this version of Vorn yet.");
    return 0;
}
void export_midi_file() { report_error(2, "Exporting MIDI files is not available in this version of Vorn yet."); }
