/*
 * Lets a command ask about unsaved changes before it goes on, and flags the piece as changed
 * afterwards.
 */
#include "shell/menu_commands.h"

#include "documents/piece_lifecycle.h"
#include "midi/midi_services.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/view_state.h"
#include "shell/prefs.h"

int16_t allow_any_alt_click = 0;
int16_t duration_edits = 0;

bool save_reminder(const char *question, bool ignore_playback)
{
    // Returning true here means go on unasked, with unsaved changes still unsaved.
    if (!prefs.save_file_reminder || !OrlanDirty || (!ignore_playback && is_hearing()))
        return true;
    switch (yesnocan_alert(question)) {
    case YES_ANSWER: return call_writevorn(0, 0) != 0;
    case NO_ANSWER: return true;
    default: return false;
    }
}

void mark_piece_changed(bool all_contexts)
{
    // Context 0 stands for all contexts.
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, all_contexts ? int16_t(0) : current_context);
}
