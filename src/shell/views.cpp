#include "shell/views.h"

#include "annotations/annotations_services.h"
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/derived_cleanup.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

#include <cstring>
#include <new>

namespace {

bool slot_used(int i) { return view_array[i].last_use != -1; }

// Set while open_view builds its piece; see view_being_opened().
int opens_under_way = 0;

struct OpenUnderWay {
    OpenUnderWay() { ++opens_under_way; }
    ~OpenUnderWay() { --opens_under_way; }
    OpenUnderWay(const OpenUnderWay &) = delete;
    OpenUnderWay &operator=(const OpenUnderWay &) = delete;
};

// Leaves the view's editing state quiet before its globals are saved or
// dropped.
void quiet_view()
{
    change_MODE(MUSIC_MODE);
    if (flashing_node)
        stop_flashing(flashing_node);
    // An inactive window shows neither rulers nor guides.
    draw_guides(2);
    draw_rulers(0);
}

void clear_print_chain_heads()
{
    for (SDATA &staff : staff_data)
        for (Node &head : staff.ppnt)
            head = NIL;
}

// With no window left nothing plays: what the playback queue still holds
// (the last notes sounding out, the stop-all two seconds on, a list the
// timer task handed back) goes back to the pool before the pool is checked.
void check_pool_when_no_view()
{
    if (count_views() != 0)
        return;
    flush_future_queue();
    CheckfreeOrlan();
}

} // namespace

void name_untitled_piece()
{
    std::strcpy(document_spec.name, UNTITLED_NAME);
    document_spec.parID = 0;
    // Pieces are told apart by name and this number: a second new piece
    // taken for the first would open as another window on it.
    document_spec.vRefNum = int32_t(TickCount());
    while (find_view_of_same_file())
        ++document_spec.vRefNum;
}

bool view_being_opened() { return opens_under_way > 0; }

int16_t open_view(int16_t kind)
{
    // The current view's globals would be overwritten unsaved: the caller
    // must deactivate or close it first.
    if (current_view_index != -1) {
        report_error(4, "Bad current_view_index when calling open_view");
        return 0;
    }
    PieceState *shared = find_view_of_same_file();
    int16_t slot = -1;
    for (int16_t i = 0; i < MAX_VIEWS && slot < 0; ++i)
        if (!slot_used(i))
            slot = i;
    if (slot < 0) {
        report_error(2, "You cannot open so many windows!");
        indicate_no_current_view();
        return 0;
    }
    view_array[slot] = ViewSlot{shared, nullptr, int32_t(TickCount())};
    current_view_index = slot;
    clear_print_chain_heads();
    GE_create_head();
    last_click_h = last_click_v = 0;
    guide_x = guide_y = -1;
    show_rulers(rulers_setting(), 0); // the new window's music starts inside them
    clear_reformat_flags();
    {
        // The new window is current from here until its piece is built;
        // nothing may make another current or none (an activation that a
        // modal dialog of the import hands out), or the rest of the piece
        // would be built into the globals of no window.
        OpenUnderWay open;
        if (openpiece(shared, kind))
            return 1;
    }

    release_view(0);
    if (MusicWindow)
        DisposeWindow(MusicWindow);
    GE_free_head();
    indicate_no_current_view();
    check_pool_when_no_view();
    return 0;
}

int16_t save_view(int16_t n)
{
    ViewSlot &slot = view_array[n];
    if (!slot.piece)
        slot.piece = new (std::nothrow) PieceState();
    if (!slot.view)
        slot.view = new (std::nothrow) ViewState();
    if (!slot.piece || !slot.view)
        return 0;
    save_piece_globals(slot.piece);
    save_view_globals(slot.view);
    copy_to_VIEW_nodes(n);
    // The undo history names nodes as this window's editing left them.
    forget_undo(1);
    return 1;
}

int16_t deactivate_view()
{
    if (current_view_index < 0)
        return 1;
    quiet_view();
    if (!save_view(current_view_index))
        return 0;
    mark_other_views_for_reformat();
    indicate_no_current_view();
    return 1;
}

void load_view(int16_t n)
{
    const ViewSlot &slot = view_array[n];
    if (slot.piece)
        load_piece_globals(slot.piece);
    if (!slot.view)
        return;
    load_view_globals(slot.view);
    if (PARTIALLY_FORMATTED && voice_count > 0) {
        for (Node &start : page_start)
            start = NIL;
        count_pages();
        if (current_page < 1 || current_page > page_count)
            current_page = 1;
        show_page(current_page);
    }
    copy_from_VIEW_nodes(n);
}

void activate_view(int16_t n)
{
    if (n < 0 || n >= MAX_VIEWS || !slot_used(n)) {
        document_spec.name[0] = 0;
        return;
    }
    // The window manager activates a window that a close or an open has
    // already made current: its records are older than the globals, and
    // its layout nodes are in the voices, not in view nodes.
    if (n == current_view_index) {
        view_array[n].last_use = int32_t(TickCount());
        return;
    }
    // Another view's globals and layout nodes must be put away first, or
    // they would be lost and their nodes taken for this view's.
    if (current_view_index >= 0 && !deactivate_view())
        return;
    current_view_index = n;
    view_array[n].last_use = int32_t(TickCount());
    load_view(n);
    insertion_point = NIL;
    if (voice_count > 0)
        select_nearest_note(last_click_h, last_click_v, 1, 0);
    clear_reformat_flags();
    show_rulers(rulers_setting(), 1);
    draw_rulers(1);
    draw_guides(0);
    display_win_title(1, nullptr);
    if (oldpage != current_page)
        first_format();
}

int16_t release_view(int16_t save)
{
    ViewSlot &slot = view_array[current_view_index];
    PieceState *piece = slot.piece;
    offscreen_dispose();
    delete slot.view;
    slot = ViewSlot{nullptr, nullptr, -1};
    if (!piece)
        return 1;
    for (int i = 0; i < MAX_VIEWS; ++i)
        if (view_array[i].piece == piece) {
            if (save)
                save_piece_globals(piece);
            return 0;
        }
    delete piece;
    return 1;
}

int16_t close_view(int16_t ask)
{
    if (current_view_index < 0)
        return 1;
    change_MODE(MUSIC_MODE);
    if (ask && !save_if_dirty())
        return 0;
    // Playback walks this window's piece, which may go now.
    stop_hearing(0);
    forget_undo(1);
    quiet_view();
    empty_marked_rect();
    if (release_view(1) == 0) {
        // The other windows of the file show nodes this one laid out.
        reformat_other_contexts = 1;
        mark_other_views_for_reformat();
        remove_ntdata(REMOVE_NOTE_LAYOUT);
        free_print_chain_heads();
        GEinit(0);
    } else {
        closepiece();
    }
    GE_free_head();
    if (MusicWindow)
        DisposeWindow(MusicWindow);
    indicate_no_current_view();
    check_pool_when_no_view();
    return 1;
}

void indicate_no_current_view()
{
    current_view_index = -1;
    if (group_selected) {
        report_error(4, "GROUP_SELECT in indicate_no_current_view().");
        end_group_select(0);
        group_selected = 0;
    }
    if (MODE != MUSIC_MODE) {
        report_error(4, "GROUP_SELECT in indicate_no_current_view().");
        change_MODE(MUSIC_MODE);
    }
    // No window, no piece, no selection; what a view keeps beyond that is
    // loaded whole with the next view.
    reset_view_globals();
}
