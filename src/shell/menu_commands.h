#pragma once
// Steps the File, Edit, Clear, Duplicate, Context and Page commands share:
// the save reminder, marking the piece changed, and the two switches of the
// Edit menu.
#include <cstdint>

// Asks "question" (Yes/No/Cancel) when the save reminder is on, the piece
// is changed and, unless ignore_playback, nothing is playing. Yes saves
// first. false when the user cancelled (or the save failed), so the command
// must stop.
bool save_reminder(const char *question, bool ignore_playback = false);

// Marks the piece changed and in need of formatting: all_contexts asks
// every view of the file to reformat, otherwise only views of the current
// notation context.
void mark_piece_changed(bool all_contexts);

// Edit > Allow Any Alt-click: Alt-clicks may pick up any annotation.
extern int16_t allow_any_alt_click;
// Edit > Enable Duration Edits: the piano window changes note values of a
// selection, not only of the note being entered.
extern int16_t duration_edits;
