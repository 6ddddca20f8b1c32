#pragma once
// The view table and the globals a document window keeps of its own. The
// model, the engine and the editors work on one set of globals; up to 20
// windows exist at once because each keeps its share of them in two records
// while another window is current: the piece-state record, shared by every
// view of one file, and the view-state record of the window itself.
// view_state.def lists those globals; the shell opens, closes and
// activates the windows that switch them.
#include <cstdint>
#include <type_traits>

#include "model/layout_records.h"
#include "model/node.h"
#include "model/record_settings.h"
#include "toolbox/files.h"
#include "toolbox/printing.h"
#include "toolbox/quickdra.h"

constexpr int MAX_VIEWS = 20;

// The sizes of the document header's records, indexed by context number
// from 1 (0 unused), and the file format this program writes.
constexpr int MAX_CONTEXTS = 65;
constexpr int OPTIONS_SIZE = 68;
constexpr int PERFORM_SIZE = 334;
constexpr int CONTEXT_NAME_SIZE = 16;
constexpr int16_t CURRENT_FILE_FORMAT_NUMBER = 340;

// The selected voice when none is.
constexpr int16_t NO_VOICE = -10;

struct PagePixels {
    int32_t width, height;
};

// Marks a global that keeps its value when no view is current.
inline constexpr struct KeepValue {
} KEEP;

#define PIECE(type, name, extent, start, none) extern type name extent;
#define VIEW PIECE
#define VIEW_IN_NODE_H(type, name, extent, start, none)                                                    \
    static_assert(std::is_same_v<decltype(name), type extent>, "model/node.h declares " #name " otherwise");
#include "model/view_state.def"

// The templates a view keeps of its own, copied whole.
enum { TEMPLATE_NOTE, TEMPLATE_TEXT, TEMPLATE_LINE, TEMPLATE_PRINT, TEMPLATE_BEAMING, VIEW_TEMPLATES };
// One flag byte per engraving parameter number (0 unused), as the
// parameter table's entries hold them.
constexpr int VIEW_PARAM_FLAGS = 705;

// The globals of the open file.
struct PieceState {
#define PIECE(type, name, extent, start, none) type name extent;
#define VIEW(type, name, extent, start, none)
#include "model/view_state.def"
};

// The globals of one window.
struct ViewState {
#define PIECE(type, name, extent, start, none)
#define VIEW(type, name, extent, start, none) type name extent;
#include "model/view_state.def"
    TEMPOrlan templates[VIEW_TEMPLATES];
    uint8_t param_changed[VIEW_PARAM_FLAGS]; // each parameter's per-view flag byte
};

struct ViewSlot {
    PieceState *piece = nullptr; // null when the slot has none
    ViewState *view = nullptr;   // null until the view is first deactivated
    int32_t last_use = -1;       // tick count of the last activation; -1 marks a free slot
};

extern ViewSlot *view_array;       // MAX_VIEWS slots
extern int16_t current_view_index; // -1 when no view is current

// Empties every slot.
void clear_view_table();
// Another view's piece-state record of the file of document_spec; null.
PieceState *find_view_of_same_file();
// The used slot activated last (ties: the lowest index); -1 when none.
int16_t most_recent_view();
int16_t count_views();
// The current index for the music window itself, else the view whose
// record names the window; -1 when none does.
int16_t view_of_window(WindowPtr window);
// A view's scroll origin, offscreen page and window, for copies into a view
// that is not current; false when it has no view-state record.
bool view_offscreen(int16_t view, Point *origin, GrafPtr *port, WindowPtr *window);

// Copies between the globals and a view's two records; each save is the
// exact inverse of its load, so a window comes back as it was left. The
// view's page image moves to its record whole: the globals forget it, so
// the next view's page cannot dispose of it.
void save_piece_globals(PieceState *record);
void load_piece_globals(const PieceState *record);
// What the document reader calls with another view's shared record.
void restore_piece_globals(void *record);
void save_view_globals(ViewState *record);
void load_view_globals(const ViewState *record);

// Puts every global of view_state.def that has a value for "no current
// view" to that value.
void reset_view_globals();
