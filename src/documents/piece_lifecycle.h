#pragma once
// Opening a piece into the current view, closing it, and the question asked
// before a changed piece is closed.
#include <cstdint>

#include "model/node.h"

// The name document_spec holds while the open piece has no file of its own
// (a new piece, or one read from a file it may not write); the window shows
// it as its title.
inline constexpr char UNTITLED_NAME[] = "New Piece";
// Whether the open piece is untitled.
bool untitled();

struct EventRecord;
struct PieceState;

// Reads the file of document_spec (kind 0; with another view's shared
// record only its header) or starts an untitled piece, and makes the music
// window. 1 when a piece is open.
int16_t openpiece(PieceState *shared, int16_t kind);
// Frees the open piece's voices.
void closepiece();
// Asks to save a changed piece; 0 when the user cancels.
int16_t save_if_dirty();

// The untitled part of openpiece: kind 1 a new piece, 2 a NIFF import, other
// a PostScript import. 1 when a piece is open.
int16_t start_untitled_piece(int16_t kind);
// Saves the open piece (asking for a file when untitled or save_as; a
// formatted save also stores the engraved pages); 1 when saved. A failed
// save leaves the piece changed and its file as it was.
int16_t call_writevorn(int16_t save_as, int16_t formatted);
// One default voice: ENDSYST, VINFO (part "UnnamedPart", or "UnnamedPart%d"
// for a voice added alone), PRINT on staff `voice`, CLEF, KEYSIG, ENDSYST;
// made voice `voice`'s list. Returns its KEYSIG.
Node new_unnamed_part(int16_t voice, int16_t new_piece);

// A disk-inserted event.
void do_disk_event(EventRecord *event);
