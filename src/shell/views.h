#pragma once
// Opening, closing and activating document windows. Each window is a view
// of the view table (model/view_state.h); switching windows saves the
// globals into the records of the window left and loads those of the
// window activated.
#include <cstdint>
#include <string>

#include "model/view_state.h"

// Opens a view on the file of document_spec (kind 0), a new empty piece
// (1) or a new piece filled by NIFF import (2). Refused while a view is
// current (its globals would be overwritten unsaved). 1 on success.
int16_t open_view(int16_t kind);
// An open_view is under way: its piece is still being built (an import's
// options dialog and messages run in the middle of it).
bool view_being_opened();
// Names document_spec as a new untitled piece, told apart from every piece
// open in a window even when two are made within one clock tick.
void name_untitled_piece();
// Closes the current view; with ask, asks to save first. 0 when cancelled.
int16_t close_view(int16_t ask);
// Makes view n current; n = -1 only clears the piece's file name.
void activate_view(int16_t n);
// Saves the current view and leaves no view current; 0 when the records
// could not be allocated (the view stays current).
int16_t deactivate_view();
int16_t save_view(int16_t n);
void load_view(int16_t n);
// Frees the current slot; 1 when the piece-state record was freed too.
int16_t release_view(int16_t save);
void indicate_no_current_view();

// The view-dependent layout data of the page into NTVIEW/PVIEW nodes
// tagged n, and back.
void copy_to_VIEW_nodes(int16_t n);
void copy_from_VIEW_nodes(int16_t n);

// The document window.
void new_piece_window(int16_t width, int16_t height);
// The title display_win_title sets.
std::string win_title(int16_t how, const char *extra);
