#pragma once
// The event loop (the program's only scheduler) and the event handler the
// toolbox layer calls for every event it makes from window-system input.
#include <cstdint>

#include "toolbox/events.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

// Runs the loop until the program ends inside quit_application.
[[noreturn]] void event_loop();
// Arms the loop's pass on Qt's loop without entering it (for programs that
// run Qt's loop themselves, such as measurements).
void start_event_loop();
// One pass: menus recomputed, playback and MIDI input polled, waiting input
// handled, the command-line document opened on the first pass, a pending
// reformat continued. Nonzero when the pass did work (the next one follows
// at once; otherwise when something is due or something wakes the loop).
int16_t event_loop_pass();
// Passes run since start.
extern uint64_t event_loop_passes;
// The next pass runs as soon as the current event is handled.
void wake_event_loop();
// work runs once, after the first pass of the loop that found nothing to
// do (the first page is drawn by then).
void run_after_first_page(void (*work)());
// Forgets the first pass (tests).
void reset_event_loop();

// The application's event handler; always 0.
int16_t do_event(LibGlobals *g, int16_t arg);
// Events handed to do_event since start: what the user did since a moment.
extern uint64_t events_handled;
// 1 when the mouse-down was handled here; 0 when it belongs to the music
// window, the piano window or own_window, and the caller handles it.
int16_t do_mouse_down(EventRecord *event, WindowPtr own_window);
// Update, disk and activate events: 1 when handled.
int16_t do_window_event(EventRecord *event, WindowPtr own_window);
// reformat_page is declared in shell_services.h.

// Which built-in keys may act, set by the menu enabling pass exactly when
// the item behind each is enabled.
struct KeyPermissions {
    bool left;      // Note > Previous Note
    bool right;     // Note > Next Note
    bool up;        // Voice > Previous Part or Voice
    bool down;      // Voice > Next Part or Voice
    bool delete_;   // Clear > Note
    bool close_box; // File > Close
};
extern KeyPermissions key_permissions;

// What a key-down does under the key rules.
enum KeyActionKind : int16_t { KEY_NOT_TAKEN, KEY_MENU, KEY_STOP_PLAYBACK, KEY_ENDED };
struct KeyAction {
    KeyActionKind kind;
    int16_t menu, item;
};
// c is the key's low byte; menu_key is the toolbox's MenuKey (menu in the
// high word, item in the low; 0 when the key maps to no enabled item).
// editing_guarded: the piece has voices and the current notation context
// bars editing. KEY_NOT_TAKEN leaves the key to the piano window.
KeyAction key_rule(uint8_t c, uint16_t modifiers, const KeyPermissions &permissions, bool editing_guarded,
                   int32_t (*menu_key)(int16_t));

// Waits until the timer task has sent every queued MIDI event; after
// limit_ms the rest is dropped under the queue lock. False when dropped.
bool drain_future_queue(int limit_ms);

// A Ctrl+letter bound in the preferences to a menu item.
enum ShortcutOutcome : int16_t { SHORTCUT_NONE, SHORTCUT_SWALLOWED, SHORTCUT_COMMAND };
// The binding of a key message: SHORTCUT_COMMAND with *command_id (menu x
// 256 + item) when the item is enabled, SHORTCUT_SWALLOWED when it is
// greyed, SHORTCUT_NONE when the key is no bound Ctrl+letter.
ShortcutOutcome shortcut_for_key(const ToolboxMsg &msg, uint16_t modifiers, bool (*enabled)(int16_t, int16_t),
                                 int32_t *command_id);
// 1 when the message was a bound Ctrl+letter (the command is sent to the
// frame, or nothing happens when its item is greyed).
int16_t user_shortcut_key(const ToolboxMsg &msg, uint16_t modifiers);
