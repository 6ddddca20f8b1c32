// Stand-ins for the piece lifecycle, which opening and closing a view
// call; the documents code that owns them replace these (and delete them here) when they are built. They do
// the least a view needs: the document is read (or an empty untitled piece
// started) into a new window, and closing frees the voices.
#include "shell/views.h"

#include "documents/header.h"
#include "documents/reader.h"
#include "engine/layout_records.h"
#include "model/pool.h"

__attribute__((weak)) int16_t openpiece(PieceState *shared, int16_t kind)
{
    new_piece_window(640, 480);
    if (kind == 0)
        return readvorn(shared);
    return read_header(NO_FILE);
}

__attribute__((weak)) void closepiece()
{
    for (Node &start : piece_start) {
        if (start)
            destroy_Orlan_list(start);
        start = NIL;
    }
    voice_count = 0;
    free_print_chain_heads();
}

// Nothing can be saved before the document writer exists.
__attribute__((weak)) int16_t save_if_dirty() { return 1; }
