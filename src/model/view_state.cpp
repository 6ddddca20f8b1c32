// The per-piece and per-view globals, made from view_state.def, and the
// view table that keeps them for the windows that are not current.
#include "model/view_state.h"

#include "model/changed_flags.h"
#include "model/pool.h"
#include "params/params_services.h"

#include <cstring>

// The table is expanded once per use with different macros; here each entry becomes a definition
// with its start value, and the none column is ignored.
#define PIECE(type, name, extent, start, none) type name extent = start;
#define VIEW PIECE
#include "model/view_state.def"

// The loops below run to PARAM_COUNT over param_changed, which is sized by VIEW_PARAM_FLAGS; a
// difference would leave flags out or run past the array.
static_assert(VIEW_PARAM_FLAGS == PARAM_COUNT);

namespace {

ViewSlot view_slots[MAX_VIEWS];

bool slot_used(int i) { return view_array[i].last_use != -1; }

// Every global of the table is plain data: copied as bytes, arrays whole.
template <typename T> void copy_value(T &to, const T &from)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&to, &from, sizeof(T));
}

// Overload resolution prefers this form for KEEP, which leaves the global untouched.
template <typename T> void reset_to(T &, KeepValue) {}

template <typename T, typename V> void reset_to(T &global, const V &value)
{
    // Recurses down to single elements, so an array of any rank gets the value in each element; if
    // constexpr keeps the plain assignment from being compiled for arrays.
    if constexpr (std::is_array_v<T>) {
        for (auto &element : global)
            reset_to(element, value);
    } else {
        global = value;
    }
}

// The order must follow the TEMPLATE_ enum, whose values index ViewState::templates. Addresses of
// the globals are held, so the nodes current at the time of the copy are used.
Node *const template_nodes[VIEW_TEMPLATES] = {&template_note, &template_text_anno, &template_line_anno,
                                              &default_print_node, &default_beaming_node};

} // namespace

ViewSlot *view_array = view_slots;
int16_t current_view_index = -1;

void save_piece_globals(PieceState *r)
{
#define PIECE(type, name, extent, start, none) copy_value(r->name, name);
#define VIEW(type, name, extent, start, none)
#include "model/view_state.def"
}

void load_piece_globals(const PieceState *r)
{
#define PIECE(type, name, extent, start, none) copy_value(name, r->name);
#define VIEW(type, name, extent, start, none)
#include "model/view_state.def"
}

void restore_piece_globals(void *record) { load_piece_globals(static_cast<const PieceState *>(record)); }

void save_view_globals(ViewState *r)
{
#define PIECE(type, name, extent, start, none)
#define VIEW(type, name, extent, start, none) copy_value(r->name, name);
// Entries marked this way are skipped by the expansion; the page image is moved explicitly below.
#define VIEW_BY_HAND(type, name, extent, start, none)
#include "model/view_state.def"
    r->offscreen_port = offscreen_port;
    r->offscreen_bits = offscreen_bits;
    // The record now holds the page image. A second save into it without a load between would
    // overwrite it with this empty port.
    offscreen_port = GrafPort{};
    offscreen_bits = nullptr;
    // The node's contents are copied, not its handle; when the template node is NIL the record's
    // entry is left as it was.
    for (int t = 0; t < VIEW_TEMPLATES; ++t)
        if (Node node = *template_nodes[t])
            r->templates[t] = *node_addr(node);
    for (int p = 0; p < PARAM_COUNT; ++p)
        r->param_changed[p] = param_array[p].changed;
}

void load_view_globals(const ViewState *r)
{
#define PIECE(type, name, extent, start, none)
#define VIEW(type, name, extent, start, none) copy_value(name, r->name);
#define VIEW_BY_HAND(type, name, extent, start, none)
#include "model/view_state.def"
    offscreen_port = r->offscreen_port;
    // The pointer is rebuilt to refer to the global port, not copied from the record, and is null
    // when the view has no page image.
    offscreen_bits = offscreen_port.image ? &offscreen_port.portBits : nullptr;
    for (int t = 0; t < VIEW_TEMPLATES; ++t)
        if (Node node = *template_nodes[t])
            std::memcpy(rec(node), r->templates[t].rec, sizeof r->templates[t].rec);
    for (int p = 0; p < PARAM_COUNT; ++p)
        param_array[p].changed = r->param_changed[p];
}

void reset_view_globals()
{
#define PIECE(type, name, extent, start, none) reset_to(name, none);
#define VIEW PIECE
#include "model/view_state.def"
}

void clear_view_table()
{
    // Only the pointers are overwritten; the records they named are not freed here.
    for (int i = 0; i < MAX_VIEWS; ++i)
        view_array[i] = ViewSlot{nullptr, nullptr, -1};
    current_view_index = -1;
}

int16_t count_views()
{
    int16_t n = 0;
    for (int i = 0; i < MAX_VIEWS; ++i)
        n += slot_used(i);
    return n;
}

int16_t most_recent_view()
{
    int16_t best = -1;
    // The strict comparison keeps the lower index on a tie: last uses 50, 80, 80 give slot 1.
    for (int16_t i = 0; i < MAX_VIEWS; ++i)
        if (slot_used(i) && (best < 0 || view_array[i].last_use > view_array[best].last_use))
            best = i;
    return best;
}

int16_t view_of_window(WindowPtr window)
{
    if (!window)
        return -1;
    // The current view is matched through the global first, because its slot may have no view
    // record until it is first deactivated.
    if (window == MusicWindow && current_view_index >= 0)
        return current_view_index;
    for (int16_t i = 0; i < MAX_VIEWS; ++i)
        if (slot_used(i) && view_array[i].view && view_array[i].view->MusicWindow == window)
            return i;
    return -1;
}

bool view_offscreen(int16_t view, Point *origin, GrafPtr *port, WindowPtr *window)
{
    // On failure the outputs stay unset. On success port points into the view's own record, so it
    // is valid only as long as that record.
    if (view < 0 || view >= MAX_VIEWS || !view_array[view].view)
        return false;
    ViewState *state = view_array[view].view;
    *origin = state->page_origin;
    *port = &state->offscreen_port;
    *window = state->MusicWindow;
    return true;
}

PieceState *find_view_of_same_file()
{
    for (int i = 0; i < MAX_VIEWS; ++i) {
        const ViewSlot &slot = view_array[i];
        // The current slot is skipped, so the answer comes from another window. The piece test
        // must precede same_file, which reads through the pointer.
        if (i != current_view_index && slot_used(i) && slot.piece && same_file(slot.piece->document_spec, document_spec))
            return slot.piece;
    }
    return nullptr;
}
