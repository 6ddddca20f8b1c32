#pragma once
// What the X server holds for this program's own connection, asked apart
// from the toolbox's headers: Xlib's names (Cursor, Bool) clash with them.

// Whether the server sends this program a held key's repeats as presses
// alone: 1 yes, 0 no, -1 when the program has no X display.
int detectable_key_repeat_on_server();
