#pragma once
// What start-up, the event loop and the event handler call of code that is
// written elsewhere (the menus, views, music window, rulers and preferences
// of the shell; the engine, playback, piano window, recording and
// annotation palette). Until each exists, the weak
// stand-ins in pending_standins.cpp do the least the callers rely on.
#include <cstdint>

#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/plot_services.h"
#include "engine/screen_map.h"
#include "model/node.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"
#include "toolbox/quickdra.h"

// Menus: the bar, a chosen item, the enabling of items.
void build_menus();
void do_menu_item(int16_t menu, int16_t item, int16_t mode);
// Whether the item can be chosen now; false when greyed or not built.
bool menu_item_enabled(int16_t menu, int16_t item);

// Preferences.
void init_prefs();
void write_prefs();
struct CtrlLetterBinding {
    int16_t menu, item; // either 0: the letter is not bound
};
extern CtrlLetterBinding pref_ctrl_letters[26]; // 'A' first
extern int16_t pref_use_sonata;                 // draw with Sonata glyphs
extern int16_t pref_midi_route;                 // 2 driver 2, 1 MIDI services, 0 third device

int16_t register_file_types();
int16_t find_braille_translator();

// Views and the music window.
int16_t open_view(int16_t kind);
int16_t close_view(int16_t ask);
void activate_view(int16_t index);
int16_t deactivate_view();
int16_t most_recent_view();
int16_t view_of_window(WindowPtr window);
void content_click(EventRecord *event);
void music_window_max_size(Rect *limits);
void activate_scroll_bars(int16_t on);
void remember_mouse_up(uint32_t when, EventRecord *event);
void remember_key_up(EventRecord *event);
void track_ruler_marks(const Point *pt); // null: hide them

// Engine (format_page, offscreen_copy_view, the music window and the
// cursor come with the engine's headers).
void Print_init();

// Playback, MIDI, the piano window and recording.
void stop_hearing(int16_t how);
int16_t midi_input_poll(int16_t enter);
bool midi_driver2_open();
bool midi_services_available();
bool midi_device3_open();
void midi_driver2_close();
void midi_sign_out();
void midi_device3_close();
void install_midi_task();
// The future-event queue, each under the queue lock: whether it is empty,
// and dropping every waiting event (the sounding notes are silenced).
bool future_queue_empty();
void flush_future_queue();
extern WindowPtr PianoWindow;
void create_piano_window();
void piano_event(EventRecord *event);
int16_t piano_key_down(EventRecord *event); // 1 when the key played
void piano_key_up(EventRecord *event);
void set_key_spelling(Node keysig);
extern int16_t recording_running;
void record_dialog_filter(EventRecord *event);

// Annotation palette and modes: 1 when the event was theirs.
int16_t anno_dialog_event(EventRecord *event);

void do_disk_event(EventRecord *event);
