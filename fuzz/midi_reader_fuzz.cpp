// Bytes read as a Standard MIDI File the way Import MIDI reads one: the
// header, the click of the first track, then every track's events through
// the channel filter. Whatever the chunk lengths and numbers say, the
// reader refuses with a message or reads to the end of a track, and never
// reads outside what it owns.
#include <cstdint>

#include "document_input.h"

#include "midi/midi_file.h"
#include "midi/recording.h"
#include "model/view_state.h"
#include "toolbox/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FSSpec where{};
    if (!fuzz_input_file("midi_reader_fuzz", data, size, where.name, sizeof where.name))
        return 0;
    default_record_settings(&record_settings);
    // The last byte narrows the channels, as the dialog may.
    if (size && (data[size - 1] & 1))
        record_settings.first_channel = record_settings.last_channel = int16_t(data[size - 1] >> 4);
    int32_t file = 0;
    if (FSpOpenDF(&where, fsRdPerm, &file) != noErr)
        return 0;
    open_midi_reader(file);
    if (read_midi_header()) {
        midi_file_click_length();
        const int tracks = midi_file_header().tracks < 8 ? midi_file_header().tracks : 8;
        for (int16_t t = 0; t < tracks; ++t) {
            const uint32_t length = find_midi_track(t);
            if (!length)
                break;
            set_midi_bytes_left(int32_t(length > INT32_MAX ? INT32_MAX : length));
            for (bool reset = true; read_midi_event(reset); reset = false) {
            }
        }
    }
    close_midi_reader();
    return 0;
}
