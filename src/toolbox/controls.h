#pragma once
// Control Manager: the controls of dialogs (buttons, check boxes, radio
// buttons, list boxes, combo boxes) by their item handles, and the scroll
// bars of the current port's window by G->hScrollControl and
// G->vScrollControl (any other handle that is no dialog item means the
// vertical bar).
#include "toolbox/globals.h"

// Part codes.
enum : int16_t { inUpButton = 20, inDownButton = 21, inPageUp = 22, inPageDown = 23, inThumb = 129 };

using ControlActionProc = void (*)(ControlHandle control, int16_t part);

// For the current scroll message: the bar it came from and its part code;
// for any other message null and 0.
int16_t FindControl(Point pt, WindowPtr window, ControlHandle *control);
// The part code of the current scroll message. With an action procedure and
// a part, the procedure is called with it; without one, a thumb drag sets
// the bar to the thumb's position.
int16_t TrackControl(ControlHandle control, Point pt, ControlActionProc actionProc);
// Buttons: 0, 1 or 2 (undecided); list and combo boxes: the chosen row + 1;
// scroll bars: the position.
int16_t GetCtlValue(ControlHandle control);
// Buttons: 2 undecided, other nonzero values checked; list and combo boxes:
// row value - 1 chosen; scroll bars: the position.
void SetCtlValue(ControlHandle control, int16_t value);
int16_t GetCtlMin(ControlHandle control);
int16_t GetCtlMax(ControlHandle control);
// The bar's range becomes 0 to max (at least 1).
void SetCtlMax(ControlHandle control, int16_t max);
// 0 enables the control, any other state disables it.
void HiliteControl(ControlHandle control, int16_t state);
// Controls move with their items; nothing to do.
void MoveControl(ControlHandle control, int16_t h, int16_t v);
// Combo boxes: all entries removed, or one entry (code page text) added at
// the end.
void ResetComboBox(ControlHandle control);
void AddComboString(ControlHandle control, const char *text);
