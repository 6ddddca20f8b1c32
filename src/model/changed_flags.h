#pragma once
// The changed and needs-reformat flags of the current piece, and the
// marking of other windows on the same file for reformatting.
#include <cstdint>

#include "model/node.h" // current_context
#include "model/view_state.h"

extern int16_t reformat_this_context;   // views in the current context must reformat
extern int16_t reformat_other_contexts; // views in any context must reformat

enum : int16_t {
    LAYOUT_UNTOUCHED = 4, // scope of a change that does not touch the layout (playback data)
};

// Marks the piece changed; `unformatted` also marks it in need of
// formatting; unless `scope` is LAYOUT_UNTOUCHED, asks views of `context`
// (0 every context) to reformat.
void set_OrlanDirty_and_PARTIALLY_FORMATTED(int16_t unformatted, int16_t scope, int16_t context);
void clear_reformat_flags();
// Every other view of the open document's file that the reformat flags
// concern gets its reformat-pending word set.
void mark_other_views_for_reformat();
// A setting of the program's own (not the piece's) changed what pages show:
// every open view formats its page again, the piece is not marked changed.
void mark_every_view_for_reformat();
// Whether two file specs name the same file (same volume, same canonical path).
struct FSSpec;
bool same_file(const FSSpec &a, const FSSpec &b);
