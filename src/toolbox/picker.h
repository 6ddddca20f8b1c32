#pragma once
// Color Picker.
#include "toolbox/quickdra.h"
#include "toolbox/types.h"

// The colour dialog, owned by the frame, starting from in (components 0 to
// 255) with G->customColors as its 16 custom colours, which it updates.
// True with out the colour chosen; false when cancelled.
bool GetColor(Point where, const char *prompt, const RGBColor *in, RGBColor *out);

// The dialog GetColor runs; tests replace it so that no dialog blocks.
// custom holds 16 colours as 0x00BBGGRR, read and written.
using ColorDialogRunner = bool (*)(const char *prompt, const RGBColor &initial, uint32_t custom[16], RGBColor *chosen);
extern ColorDialogRunner color_dialog_runner;
