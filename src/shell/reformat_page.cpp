// Bringing the shown page up to date: from the event loop while a reformat
// is pending, and from commands that need the page formatted first.
#include "shell/event_loop.h"

#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "shell/shell_services.h"

#include "editing/editing_services.h"
#include "model/kinds.h"
#include "model/searches.h"

int16_t shown_page_stale = 0;

int16_t reformat_page(int16_t page, int16_t keep_derived)
{
    // The window shows the last formatted state while the page is redone.
    update_music_window();
    if (!format_page(page, keep_derived))
        return 0; // interrupted: still pending, the next pass goes on
    if (insertion_point && formatter_vis_noterest(insertion_point))
        set_key_spelling(findprev_until(KEYSIG, insertion_point, 0, 0));
    shown_page_stale = 0;
    return 1;
}
