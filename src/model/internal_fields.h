#pragma once
// The Internal Fields dialog: the raw fields of the note at the insertion
// point, edited on a copy that replaces the note as one undoable change.
#include <cstdint>

#include "model/node.h"

// 1 when the note was replaced. With report_layout (Shift held as the
// command was chosen) the note's derived layout data is reported first.
int16_t internal_fields(bool report_layout = false);
// Runs the dialog on copy: 1 for OK with copy edited, 0 for Cancel.
int16_t internal_fields_dialog(Node copy);
