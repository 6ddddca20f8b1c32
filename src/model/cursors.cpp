/*
 * Shows a cursor by identity and records that identity in current_cursor. One slot, saved_cursor,
 * puts it aside, and restore_cursor goes through set_cursor, so screen and record change together.
 */
#include "model/cursors.h"

#include "toolbox/globals.h"
#include "toolbox/toolutil.h"

int16_t current_cursor = ARROW_CURSOR;
int16_t saved_cursor = ARROW_CURSOR;

namespace {

// A cursor loaded once; the toolbox reuses its own record on every load.
const Cursor *kept_cursor(int16_t identity)
{
    struct Kept {
        int16_t identity;
        bool loaded;
        Cursor cursor;
    };
    static Kept kept[] = {{TEXT_CURSOR, false, {}}, {WATCH_CURSOR, false, {}}, {FORMAT_CURSOR, false, {}}};
    for (Kept &k : kept) {
        if (k.identity != identity)
            continue;
        if (!k.loaded) {
            k.cursor = **__GetCursor(identity);
            k.loaded = true;
        }
        return &k.cursor;
    }
    return nullptr;
}

}  // namespace

void set_cursor(int16_t identity)
{
    if (identity == ARROW_CURSOR)
        InitCursor();
    else if (const Cursor *cursor = kept_cursor(identity))
        __SetCursor(cursor);
    current_cursor = identity;
}

void save_cursor()
{
    saved_cursor = current_cursor;
    // A second save before a restore would copy this 0 into saved_cursor; restore_cursor would
    // then record 0 and change nothing on screen.
    current_cursor = 0;
}

void restore_cursor()
{
    set_cursor(saved_cursor);
}
