// Selection state of the music window: the editing mode and the selected
// voice.
#include "editing/selection.h"

#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"

int8_t current_voice_synth = 0;
int8_t current_voice_monochans = 0;
uint8_t current_voice_channel = 16;

void set_selected_voice(int16_t voice)
{
    if (voice != NO_VOICE && (voice < 0 || voice >= voice_count)) {
        report_error(4, "Voice number %hd is out of range in set_selected_voice!  There are %hd voices.",
                     voice, voice_count);
        // Voice 0 replaces a wrong number only where it exists.
        voice = voice_count > 0 ? 0 : NO_VOICE;
    }
    selected_voice = voice;
    current_voice_synth = 0;
    current_voice_monochans = 0;
    current_voice_channel = 16;
    if (voice == NO_VOICE)
        return;
    Node info = piece_start[voice] ? findnext(VINFO, piece_start[voice]) : NIL;
    if (!info) {
        report_error(4, "Voice linked list error in set_selected_voice!");
        return;
    }
    current_voice_synth = int8_t(xmidisynth(info));
    current_voice_monochans = int8_t(xmonochans(info));
    current_voice_channel = uint8_t(xmidichan(info));
}
