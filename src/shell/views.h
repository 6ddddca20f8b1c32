#pragma once
// The view table: up to 20 document windows. The model, the engine and the
// editors work on one set of globals; a window keeps its share of them in
// two records while another window is active: the piece-state record,
// shared by every view of one file, and the view-state record of the
// window itself. Switching windows saves the globals into the records of
// the window left and loads those of the window activated.
#include <cstdint>
#include <string>

#include "documents/header.h"
#include "engine/layout_records.h"
#include "engine/screen_map.h"
#include "model/voice_heads.h"
#include "params/param_table.h"
#include "shell/shell_services.h"
#include "toolbox/files.h"
#include "toolbox/quickdra.h"

constexpr int MAX_VIEWS = 20;

// The globals of the open file.
struct PieceState {
    FSSpec file_spec;   // the document's file; "New Piece" with a tick count as volume when untitled
    int16_t OrlanDirty; // the piece has unsaved changes
    int16_t saved_page; // the page to show first
    int16_t file_version;
    int16_t header_length;
    uint8_t perform_struct[PERFORM_SIZE];
    TPrint print_record[MAX_CONTEXTS + 1];
    int16_t voice_count;
    int16_t context_count;
    Node piece_start[MAX_VOICES];
    uint8_t options_struct[MAX_CONTEXTS + 1][OPTIONS_SIZE];
    char ncontext_name[MAX_CONTEXTS + 1][CONTEXT_NAME_SIZE];
};

// The templates a view keeps of its own, copied whole.
enum { TEMPLATE_NOTE, TEMPLATE_TEXT, TEMPLATE_LINE, TEMPLATE_PRINT, TEMPLATE_BEAMING, VIEW_TEMPLATES };

// The globals of one window.
struct ViewState {
    int16_t reformat_pending; // the view must reformat when it is next shown
    int16_t current_context;  // the notation context the view shows
    int16_t screen_scale, screen_scale_half;
    double view_scale;
    GrafPort offscreen_port; // the page image at the view's scale
    PagePixels page_pixels;
    Point page_origin; // the scroll position
    WindowPtr music_window;
    Node insertion_point;
    int16_t selected_voice;
    Node current_anno;
    int32_t last_click_h, last_click_v; // the note nearest to it is selected on activation
    int16_t group_selected;
    Rect marked_rect;
    int16_t MODE;
    int16_t current_page;
    TEMPOrlan templates[VIEW_TEMPLATES];
    int16_t pstaves;
    SDATA staff_data[MAX_STAVES];
    int16_t oldpage; // the page the graphic-element list was made for
    int16_t page_count;
    int16_t first_bar_of_page;
    Node page_start[MAX_VOICES];
    int16_t part_count;
    int16_t part_list[MAX_VOICES];
    Node GE_head, GE_tail, old_GE_head, last_GE_owner;
    int16_t GE_LIST_AVAIL;
    uint8_t param_changed[PARAM_COUNT]; // each parameter's per-view flag byte
    Node param_chain[MAX_VOICES];
};

struct ViewSlot {
    PieceState *piece = nullptr; // null when the slot has none
    ViewState *view = nullptr;   // null until the view is first deactivated
    int32_t last_use = -1;       // tick count of the last activation; -1 marks a free slot
};

extern ViewSlot *view_array;        // MAX_VIEWS slots
extern int16_t current_view_index; // -1 when no view is current
// Window point of the last click in the music window.
extern int32_t last_click_h, last_click_v;

// Empties every slot.
void clear_view_table();

// Opens a view on the file of document_spec (kind 0), a new empty piece
// (1) or a new piece filled by NIFF import (2). Refused while a view is
// current (its globals would be overwritten unsaved). 1 on success.
int16_t open_view(int16_t kind);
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

void save_piece_globals(PieceState *record);
void load_piece_globals(const PieceState *record);
void save_view_globals(ViewState *record);
void load_view_globals(const ViewState *record);

// The view-dependent layout data of the page into NTVIEW/PVIEW nodes
// tagged n, and back.
void copy_to_VIEW_nodes(int16_t n);
void copy_from_VIEW_nodes(int16_t n);

// Another view's piece-state record of the file of document_spec; null.
PieceState *find_view_of_same_file();
int16_t most_recent_view();
int16_t count_views();
int16_t view_of_window(WindowPtr window);

// The document window.
void new_piece_window(int16_t width, int16_t height);
// The title display_win_title sets.
std::string win_title(int16_t how, const char *extra);
