// Selection state of the music window.
//
// The range selection walks the voices of the shown page, and the measure
// search needs the page's bar positions; until voices and pages exist the
// calls here do what can be done without them.
#include "editing/selection.h"

#include "model/changed_flags.h"
#include "model/report_error.h"

void change_MODE(int16_t mode)
{
    if (group_selected)
        group_selected = 0;
    if (voice_count == 0)
        mode = MUSIC_MODE;
    MODE = mode;
}

void set_selected_voice(int16_t voice)
{
    if (voice != NO_VOICE && (voice < 0 || voice >= voice_count)) {
        report_error(4, "Voice number %hd is out of range in set_selected_voice!  There are %hd voices.",
                     voice, voice_count);
        voice = 0;
    }
    selected_voice = voice;
}

void goto_measure(int16_t)
{
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;
}
