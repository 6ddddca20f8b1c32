#pragma once
// What the layers below the shell (the model, the documents, the
// parameters, the engine and the toolbox) call of the shell. It is the only
// shell header they include.
#include <cstdint>

#include "model/node.h"
#include "toolbox/files.h"
#include "toolbox/pascal.h"
#include "toolbox/quickdra.h"

// Ends the program; never returns. With save_preferences the settings file
// is written first and the exit status is 0 (File > Exit); without, nothing
// is saved and the status is 1 (fatal errors, "Quit Vorn, No Save").
[[noreturn]] void quit_application(int16_t save_preferences);

bool shift_key_down();
bool option_key_down();
// The keys as the last input the program received left them, without
// asking the window server: for polls on every pass of the event loop.
// Shift also counts while the menus of a click on the bar made with Shift
// are open.
bool shift_key_seen_down();
bool ctrl_alt_seen_down();
// Ctrl and Alt are down, Shift is up, and a music window is open.
bool ctrl_alt_down();

// Recomputes the menus' enabled state and texts; mode 'v' (118) is the event
// loop's, 110 and 118 bracket the Parameters dialog.
void adjust_menus(int16_t mode);
// Idle step while Ctrl and Alt are held over the music or palette window.
void ctrl_alt_hover();
// Enter and leave range selection: the templates take their range (or
// single-note) values.
void begin_group_select();
void end_group_select(int16_t unhighlight);
void empty_refresh();

// The shown page's graphic-element list was changed outside formatting.
extern int16_t shown_page_stale;
// Brings a page of the current view up to date: 0 when a user event
// interrupted formatting (the reformat stays pending), 1 when done.
int16_t reformat_page(int16_t page, int16_t keep_derived);
// The document named on the command line is opened only to be printed.
extern int16_t print_on_open;
extern const char *program_version_text;
// Platform number of "Simplified Music Notation"; 0 when not installed.
extern int16_t simplified_font_number;

// Preferences the lower layers read: the Sonata glyph set is chosen (1), and
// the 96 bytes of the preferences record (from its byte 182) that every
// document carries a copy of.
int16_t prefs_default_music_font();
const uint8_t *preference_playback_bytes();
// Where the floating palette shows item `item` (its fixed table of
// places); false when the palette has no place for it.
bool palette_item_rect(int16_t item, Rect *shown);
// Shift was held when the menu bar was clicked: the enabling pass shows the
// items' alternate texts, and the open dialog offers every file.
extern int16_t menu_alternate_text;

// Copies in up to the first delimiter (or its end) into out. Without a
// delimiter returns 0 and leaves rest alone; otherwise skips the run of
// delimiters, points rest after it and returns 1.
int16_t split_word(char delimiter, char *out, const char *in, const char **rest);
// 1 when the platform has the event services start-up requires.
int16_t has_event_gestalt();
// The file-name part of a path (after the last '/').
const char *file_name_part(const char *path);
bool pstrings_equal(MacString a, MacString b);
void copy_pstring(char *destination, MacString source);

// --- the music window ---
// Sets the music window's title: how 3 the extra text alone, how 2 without
// the page words; extra is appended when given.
void display_win_title(int16_t how, const char *extra);
// Sizes (or first makes) the music window and its scroll bars for the page.
void size_music_window(int16_t width, int16_t height);
// Redraws the music window from its offscreen page (rulers, controls).
void update_music_window();
void erase_music_window();
void draw_MusicWindow_controls(WindowPtr window);
// Erases the rulers and, with on, draws their scales for the scroll origin.
void draw_rulers(int16_t on);
// Whether the rulers are shown; shows or hides them in the current view
// (redraw: the window too, the page keeping its place inside them). Hiding
// them removes the guide lines.
int16_t rulers_setting();
void show_rulers(int16_t on, int16_t redraw);
// The guide lines XOR-drawn: mode 0 moved on the window when they changed,
// 1 into the offscreen page only (before and after each copy to the
// window), 2 erased from the window.
void draw_guides(int16_t mode);
// A dragged page point (page units) taken onto a guide line within five
// pixels of it, each axis on its own.
Point snap_to_guides(int32_t x, int32_t y);
// The window point where the page's top-left corner shows after a reset:
// the content origin inside the rulers.
Point music_content_origin(WindowPtr window);
// Puts both scroll bars of the music window to 0.
void reset_music_scroll_bars();
// The music window's rectangle inside the rulers and the scroll bars.
Rect music_rect();
// Scrolls by the amounts (positive: the page moves right or down), clamped
// so that each bar stays within its range; returns the amounts used.
void scroll_music_window(int32_t *dh, int32_t *dv);
// Moves the page in the window and copies it there again.
void shift_scroll_origin(int32_t dh, int32_t dv);

// --- colours ---
// The c-th colour of the preferences' colour table (1..15).
RGBColor prefs_color(int16_t index);
// Colour index 0..15 a node is drawn in.
int16_t node_color(Node node);

// --- notation contexts ---
// Removes the PRINT nodes of the current context at places where every
// voice is hidden (the Systems operation, for a new context).
void remove_all_hidden_staff_nodes();
