#include "model/interrupt.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

int16_t interrupt_off = 0;

int16_t check_interrupt()
{
    if (MODE == TEXT_MODE)
        text_idle();
    if (insertion_point)
        flash_tick();
    play_music(0, 0);
    ctrl_alt_hover();

    if (interrupt_off)
        return 0;
    // Played notes are only noticed here; entering them now would change
    // the piece under the operation that polls. The event loop enters them.
    if (MODE == MUSIC_MODE && !group_selected && G->midiInPacket.len != 0)
        return 1;
    // The toolbox holds the waiting input back until the event loop asks
    // for events again, once the interrupted operation has returned.
    EventRecord waiting;
    if (!EventAvail(mDownMask | keyDownMask, &waiting))
        return 0;
    if (MODE == TEXT_MODE || MODE == LINE_MODE || MODE == CURVE_MODE)
        return 1;
    adjust_menus('v');
    return 1;
}

void disable_interrupt() { interrupt_off = 1; }
void enable_interrupt() { interrupt_off = 0; }
int16_t interrupt_disabled() { return interrupt_off; }
