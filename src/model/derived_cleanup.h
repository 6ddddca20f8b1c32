#pragma once
// Bringing the derived nodes of the shown page into a known state before it
// is formatted, and removing them again.
#include <cstdint>

#include "model/node.h"

enum : int16_t {
    KEEP_NOTE_LAYOUT = 321,   // remove_ntdata: chord records and view nodes only
    REMOVE_NOTE_LAYOUT = 322, // remove_ntdata: NTDATA and PDATA as well
};

// For every voice of the current context, on its current page: fresh
// NTDATA after every note and PDATA after every annotation head, no chord
// records, PARAM nodes regenerated from parameter annotations. 0 when an
// interrupt stopped it before a voice (the voices done stay done).
int16_t clean_tparams();
// Resets the NTDATA after `note`, keeping its screen copies, accidental
// distance, staff size and tablature fields.
void clear_ntdata(Node note);
// Frees CDDATA, CDDATA2 and the current view's NTVIEW and PVIEW nodes of
// the current page; with REMOVE_NOTE_LAYOUT also NTDATA and PDATA.
void remove_ntdata(int16_t mode);
