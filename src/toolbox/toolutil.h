#pragma once
// Toolbox utilities: the cursors the program asks for by their Mac numbers.
#include "toolbox/quickdra.h"

// The window system's cursors the Mac numbers stand for.
enum SystemCursor : int16_t {
    IDC_ARROW,
    IDC_IBEAM,
    IDC_CROSS,
    IDC_SIZE,
    IDC_WAIT,
    IDC_APPSTARTING,  // the program's own: the arrow with a note, while it formats
};

// 1 I-beam, 2 cross, 3 size, 4 wait, 17380 the program's own; any other
// number the arrow.
SystemCursor mac_cursor_to_idc(int16_t id);
// Loads that cursor into one record kept by the layer and returns its
// handle; the next call reuses the record, so callers copy what they keep.
CursHandle __GetCursor(int16_t id);
