// File > Export MIDI: the whole piece as a format-0 Standard MIDI File of
// one track, one file tick to one tick of the piece. The file goes to a side
// file that takes the target's place only once it is complete, so a failed
// export leaves an older file as it was and a shorter file never keeps the
// tail of a longer one.
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "midi/playback.h"
#include "midi/smf_writer.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/files.h"

namespace {

constexpr uint16_t EXPORT_DIVISION = 16384;  // ticks of a quarter note

// The two chunk headers and the track.
std::vector<uint8_t> midi_file_bytes()
{
    all_notes_off(NOTES_OFF_FILE);
    hear(true);
    write_midi_start_tempo(tempo_to_rate(DEFAULT_TEMPO, DEFAULT_TEMPO_UNIT, 0, 1.0));
    std::vector<uint8_t> track = midi_track_bytes();
    all_notes_off(NOTES_OFF_FILE);
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    write_midi_value(out, 6, 4);
    write_midi_value(out, 0, 2);  // format 0
    write_midi_value(out, 1, 2);  // one track
    write_midi_value(out, EXPORT_DIVISION, 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    write_midi_value(out, uint32_t(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

} // namespace

void export_midi_file()
{
    if (!get_save_file(MIDI_FILE, 0))
        return;
    int32_t file = 0;
    if (!report_oserr(FSpCreateSideFile(&midi_file_spec, &file)))
        return;
    save_cursor();
    set_cursor(WATCH_CURSOR);
    const std::vector<uint8_t> bytes = midi_file_bytes();
    int32_t count = int32_t(bytes.size());
    const OSErr written = FSWrite(file, &count, bytes.data());
    if (written != noErr) {
        FSDiscardSideFile(file);
        report_oserr(written);
    } else {
        report_oserr(FSCommitSideFile(file));
    }
    restore_cursor();
}
