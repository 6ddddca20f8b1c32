#pragma once
// Writing the open piece to its document file: the header, then every
// voice's node records. A plain save stores what the user made; a formatted
// save also keeps the voices' layout nodes, names the fonts the piece uses
// and appends the engraved pages, for programs that read the pages from the
// file. Both read back as the same piece.
#include <cstdint>

#include "model/node.h"

// Writes the piece to the file document_spec names; chain (formatted saves
// only) is the joined element lists of gather_page_ge_lists. The old file
// is replaced only once the new one is wholly on disk. 1 when written; 0
// after a reported failure, with the old file as it was.
int16_t writevorn(int16_t formatted, Node chain);
// Puts an FNAME node after voice 0's VINFO for each font the piece's texts
// and character parameters use that has none yet.
void add_font_name_nodes();
// Formats every page and returns a new chain of copies of their element
// lists, one NA node between consecutive pages; the caller frees it. The
// page shown before is current again afterwards.
Node gather_page_ge_lists();
