#pragma once
// The view table: up to 20 document windows, each a view with its own
// view-state record; all views of one file share one piece-state record.
// Only what the model reads of it is here yet; the views code fills in the
// rest of both records.
#include <cstdint>

#include "toolbox/files.h"

constexpr int MAX_VIEWS = 20;

struct PieceState {
    FSSpec file_spec;        // the document's file; "New Piece" with a tick count as volume when untitled
    int16_t OrlanDirty; // the piece has unsaved changes
};

struct ViewState {
    int16_t reformat_pending; // the view must reformat when it is next shown
    int16_t current_context;  // the notation context the view shows
};

struct ViewSlot {
    PieceState *piece; // null when the slot has none
    ViewState *view;   // null until the view is first deactivated
    int32_t last_use;  // -1 marks a free slot
};

extern ViewSlot *view_array;        // MAX_VIEWS slots
extern int16_t current_view_index; // -1 when no view is current

// Empties every slot.
void clear_view_table();
