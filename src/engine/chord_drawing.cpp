#include "engine/chord_drawing.h"

#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

int16_t tab_string_offset(Node note, int string)
{
    if (xrest(note))
        return 0;
    if (string < 1 || string > 7) {
        report_error(4, "String number out of range for tablature: note %lx string %hd",
                     (unsigned long)node_number(note), int16_t(string));
        return 0;
    }
    int key = nearest_semitone(int16_t(xpitch(note)));
    return int16_t(key - xval_int(int16_t(PARAM_MIDI_PITCH_STRING_1 + string - 1), note, nullptr));
}
