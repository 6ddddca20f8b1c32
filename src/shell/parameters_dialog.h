#pragma once
// The Parameters dialog over the engraving parameters in force at a note,
// and the Symbol menu's Parameters command that opens it.
#include "model/node.h"

// changes_only: list only the parameters changed at the note.
void parameters_dialog(Node note, bool changes_only);
// The command: asks first when the insertion point is not where a change
// is usually wanted (mid-chord, mid-system), then opens the dialog at it.
void parameters_command();

// The system font chooser over the text template's font, size and style;
// a choice is stored back into the template (false: Cancel, no change).
bool fonts_dialog();
// The point sizes a text may have.
constexpr int SMALLEST_TEXT_SIZE = 2, LARGEST_TEXT_SIZE = 100;
