#pragma once
#include <cstdint>
#include <string>

class DocumentBytes;

// The frame window that document windows and menus live in, started once per
// test program, and the views a test leaves open closed without questions.
bool start_test_frame();
// The frame started and the view table empty with no view current; false
// when the frame could not start.
bool start_frame_without_views();
// The menu bar built afresh as start-up builds it (no braille translator),
// with the enabling pass to run in full.
void rebuild_test_menus();
void close_all_views_unsaved();
// Writes doc to file (in the test's folder) and opens it in a window as the
// File menu's Open does; open_view's result, the path in *path.
int16_t open_document_window(const DocumentBytes &doc, const char *file, std::string *path = nullptr);
// Opens a new piece in a window as File > New does (the window named
// "New Piece", vRefNum ref), answering the New Piece dialog with the values
// it offers at first (given measures: that many on a single staff);
// open_view's result.
int16_t open_new_piece_window(int32_t ref = 77, const char *measures = nullptr);
