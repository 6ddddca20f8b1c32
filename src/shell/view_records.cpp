// Copies between the model's globals and a view's two records. Each save is
// the exact inverse of its load, field for field, so a window comes back
// as it was left.
#include "shell/views.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/node.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "params/param_lookup.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies in the direction asked: record from global when saving.
template <typename T> void copy(T &global, T &field, bool saving)
{
    // Both arguments must deduce the same T, so a record field whose type differs from its
    // global's does not compile instead of being silently converted.
    if (saving)
        field = global;
    else
        global = field;
}

// Built-in arrays cannot be assigned, so they take this overload and go element by element. N is
// deduced from both sides, which makes a length mismatch between global and field a compile error.
template <typename T, size_t N> void copy(T (&global)[N], T (&field)[N], bool saving)
{
    if (saving)
        std::copy(global, global + N, field);
    else
        std::copy(field, field + N, global);
}

// Windows on the same file share one PieceState, which release_view deletes only when no other
// slot points to it. What is copied here must therefore hold for all of those windows; whatever
// differs from window to window belongs in view_globals.
void piece_globals(PieceState *r, bool saving)
{
    copy(document_spec, r->file_spec, saving);
    copy(OrlanDirty, r->OrlanDirty, saving);
    copy(saved_page, r->saved_page, saving);
    copy(file_version, r->file_version, saving);
    copy(header_length, r->header_length, saving);
    copy(perform_struct, r->perform_struct, saving);
    copy(print_record, r->print_record, saving);
    copy(voice_count, r->voice_count, saving);
    copy(context_count, r->context_count, saving);
    // Only the start nodes are copied. The voices behind them stay in the pool, so windows on the
    // same piece reach the same notes.
    copy(piece_start, r->piece_start, saving);
    // The bound is inclusive: MAX_CONTEXTS + 1 entries are copied, entry 0 among them.
    for (int c = 0; c <= MAX_CONTEXTS; ++c) {
        copy(options_struct[c], r->options_struct[c], saving);
        copy(ncontext_name[c], r->ncontext_name[c], saving);
    }
}

// Holds the addresses of the globals, not the nodes they name, so each copy looks up the current
// node. The position here is also the index into ViewState::templates, and each of the
// VIEW_TEMPLATES places needs an entry because view_globals dereferences them all.
Node *const template_nodes[VIEW_TEMPLATES] = {&template_note, &template_text_anno, &template_line_anno,
                                              &default_print_node, &default_beaming_node};

void view_globals(ViewState *r, bool saving)
{
    // load_view tests this flag straight after loading; when it is set and there are voices, the
    // page starts are cleared and the pages counted again.
    copy(PARTIALLY_FORMATTED, r->reformat_pending, saving);
    copy(current_context, r->current_context, saving);
    copy(screen_scale, r->screen_scale, saving);
    copy(screen_scale_half, r->screen_scale_half, saving);
    copy(view_scale, r->view_scale, saving);
    // The page image moves to the record whole: the globals forget it, so
    // the next view's page cannot dispose of it.
    if (saving) {
        r->offscreen_port = offscreen_port;
        // Must follow the copy into the record, which would otherwise receive the empty port.
        offscreen_port = GrafPort{};
        offscreen_bits = nullptr;
    } else {
        offscreen_port = r->offscreen_port;
        // This pointer aims into the global port itself, so it is derived again on loading and has
        // no field in the record.
        offscreen_bits = offscreen_port.image ? &offscreen_port.portBits : nullptr;
    }
    copy(page_pixels, r->page_pixels, saving);
    copy(page_origin, r->page_origin, saving);
    copy(MusicWindow, r->music_window, saving);
    copy(insertion_point, r->insertion_point, saving);
    copy(selected_voice, r->selected_voice, saving);
    copy(current_anno, r->current_anno, saving);
    copy(last_click_h, r->last_click_h, saving);
    copy(last_click_v, r->last_click_v, saving);
    copy(group_selected, r->group_selected, saving);
    copy(marked_rect, r->marked_rect, saving);
    copy(MODE, r->MODE, saving);
    copy(current_page, r->current_page, saving);
    for (int t = 0; t < VIEW_TEMPLATES; ++t) {
        Node node = *template_nodes[t];
        if (!node)
            continue;
        // Saving takes the whole node, but loading puts back only its rec bytes, so whatever else
        // the node holds stays as it is in the pool. The node itself is not replaced, only its
        // contents.
        if (saving)
            r->templates[t] = *node_addr(node);
        else
            std::memcpy(rec(node), r->templates[t].rec, sizeof r->templates[t].rec);
    }
    copy(pstaves, r->pstaves, saving);
    copy(staff_data, r->staff_data, saving);
    copy(oldpage, r->oldpage, saving);
    copy(page_count, r->page_count, saving);
    copy(first_bar_of_page, r->first_bar_of_page, saving);
    copy(page_start, r->page_start, saving);
    copy(part_count, r->part_count, saving);
    copy(part_list, r->part_list, saving);
    // open_view calls GE_create_head for each new window, so the ends of the list have to travel
    // with the view.
    copy(GE_head, r->GE_head, saving);
    copy(GE_tail, r->GE_tail, saving);
    copy(old_GE_head, r->old_GE_head, saving);
    copy(last_GE_owner, r->last_GE_owner, saving);
    copy(GE_LIST_AVAIL, r->GE_LIST_AVAIL, saving);
    // Of each parameter only the changed mark is kept per view; the rest of param_array is not
    // touched here.
    for (int p = 0; p < PARAM_COUNT; ++p)
        copy(param_array[p].changed, r->param_changed[p], saving);
    copy(param_chain, r->param_chain, saving);
}

} // namespace

void save_piece_globals(PieceState *record) { piece_globals(record, true); }
// The const_cast is sound because with saving false the record is only read.
void load_piece_globals(const PieceState *record) { piece_globals(const_cast<PieceState *>(record), false); }
void restore_piece_globals(void *record) { load_piece_globals(static_cast<const PieceState *>(record)); }
void save_view_globals(ViewState *record) { view_globals(record, true); }
void load_view_globals(const ViewState *record) { view_globals(const_cast<ViewState *>(record), false); }
