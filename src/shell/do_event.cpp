// The application's event handler: events are routed by kind and window
// part, and keys become menu commands.
#include "shell/event_loop.h"
#include "shell/menu_bar.h"

#include "annotations/annotations_services.h"
#include "midi/midi_services.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "shell/views.h"

#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/report_error.h"
#include "toolbox/windows.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Takes each event through a fixed chain of claimants and then dispatches what is left by kind.
// Bound shortcuts come first, then a running recording, then the annotation dialogs; each of them
// ends the handling when it takes the event. Mouse-downs go through do_mouse_down before the piano
// or music window sees them. For keys, key_rule only decides, and handle_key_down carries the
// decision out, offering untaken keys to the piano. The permissions below start all clear, so
// arrows, Delete and the close box do nothing through them until they are set.
KeyPermissions key_permissions = {};
// do_mouse_down sets this to 1 when Shift is held at a click on the menu bar, and the Edit menu
// passes it to copy_music.
int16_t menu_alternate_text = 0;

namespace {

constexpr uint8_t key_backspace = 8, key_left = 37, key_up = 38, key_right = 39, key_down = 40, key_delete = 46;
constexpr uint8_t key_left_bracket = 219, key_right_bracket = 221;
constexpr uint16_t extra_modifier = 4096; // must be clear for the Ctrl keys

// The future-event queue holds at most two seconds of music; after a stop
// it empties within a few timer ticks. Past this the timer task is taken
// to be stalled and the queue is dropped here instead.
constexpr int drain_limit_ms = 3000;
// Integer arithmetic gives 166 ms.
constexpr int drain_step_ms = 1000 * 10 / 60; // 10 ticks

bool editing_guarded()
{
    // The voice count and the context range are tested first, so option_word is asked only about a
    // context from 1 to MAX_CONTEXTS.
    return voice_count > 0 && current_context >= 1 && current_context <= MAX_CONTEXTS &&
           option_word(current_context, OPT_EDIT_GUARD) != 0;
}


void music_window_mouse_down(EventRecord *event, int16_t part, WindowPtr window)
{
    switch (part) {
    case inContent:
        content_click(event);
        break;
    case inDrag:
        stop_hearing(0);
        DragWindow(window, event->where, nullptr);
        empty_refresh();
        break;
    case inGrow: {
        stop_hearing(0);
        Rect limits;
        music_window_max_size(&limits);
        // In GrowWindow's limits, left and top are the smallest width and height, so the window
        // cannot be dragged below 80 by 80.
        limits.left = std::max(limits.left, 80);
        limits.top = std::max(limits.top, 80);
        Point size = GrowWindow(window, event->where, &limits);
        // GrowWindow returns zero when the size did not change.
        if (size.h || size.v)
            size_music_window(int16_t(size.h), int16_t(size.v));
        break;
    }
    case inGoAway:
        stop_hearing(0);
        // The permission is tested first, so a disallowed click never reaches close_view; another
        // view is activated only if the close succeeded.
        if (key_permissions.close_box && close_view(1))
            activate_view(most_recent_view());
        break;
    default:
        break;
    }
}

void mouse_down(EventRecord *event)
{
    WindowPtr window = nullptr;
    int16_t part = __FindWindow(event->where, &window);
    // Menu bar and desktop clicks, and clicks that merely bring another window forward, end here.
    // A zero result leaves the click to the code below.
    if (do_mouse_down(event, nullptr))
        return;
    if (window && window == PianoWindow) {
        piano_event(event);
        return;
    }
    if (!MusicWindow)
        return;
    if (window != MusicWindow) {
        report_error(4, "mouse down event for unrecognized window");
        return;
    }
    music_window_mouse_down(event, part, window);
}

void handle_key_down(EventRecord *event)
{
    uint8_t c = uint8_t(event->message & 0xFF);
    KeyAction action = key_rule(c, event->modifiers, key_permissions, editing_guarded(), MenuKey);
    switch (action.kind) {
    case KEY_MENU:
        do_menu_item(action.menu, action.item, 'v');
        return;
    case KEY_STOP_PLAYBACK:
        stop_hearing(0);
        return;
    case KEY_ENDED:
        return;
    case KEY_NOT_TAKEN:
        break;
    }
    // Ctrl+Alt+Shift+0 gets this far because key_rule's Ctrl branch requires Alt to be up. The
    // piano still has first claim on it.
    const uint16_t all = cmdKey | optionKey | shiftKey;
    if (!piano_key_down(event) && c == '0' && (event->modifiers & all) == all && choose_dump_proc)
        choose_dump_proc();
}

} // namespace

// Blocks the calling thread while the queue is emptied elsewhere. True means it ran empty by
// itself, false that the limit passed and the rest was flushed. The time is checked only between
// sleeps, so the wait can overrun by a step: with 166 ms steps, a 3000 ms limit is noticed at
// about 3154 ms.
bool drain_future_queue(int limit_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!future_queue_empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            flush_future_queue();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(drain_step_ms, limit_ms)));
    }
    return true;
}

KeyAction key_rule(uint8_t c, uint16_t modifiers, const KeyPermissions &permissions, bool guarded,
                   int32_t (*menu_key)(int16_t))
{
    // Arrows and Delete are tested before the modifiers, so a permitted Ctrl+Left still means the
    // previous note.
    if (c == key_left && permissions.left)
        return {KEY_MENU, NOTE_MENU, note_item::PREVIOUS};
    if (c == key_right && permissions.right)
        return {KEY_MENU, NOTE_MENU, note_item::NEXT};
    if (c == key_up && permissions.up)
        return {KEY_MENU, VOICE_MENU, voice_item::PREVIOUS};
    if (c == key_down && permissions.down)
        return {KEY_MENU, VOICE_MENU, voice_item::NEXT};
    if ((c == key_delete || c == key_backspace) && permissions.delete_ && !guarded)
        return {KEY_MENU, CLEAR_MENU, clear_item::NOTE};
    if ((modifiers & cmdKey) && !(modifiers & (optionKey | extra_modifier))) {
        // The menu is in the high half and the item in the low half: 0x00030002 is menu 3, item 2.
        // Zero, or no lookup function, means no menu has the key.
        int32_t choice = menu_key ? menu_key(c) : 0;
        if (choice)
            return {KEY_MENU, int16_t(choice >> 16), int16_t(choice & 0xFFFF)};
        // The Delete key's code is also '.': Ctrl+. stops playback.
        if (c == key_delete)
            return {KEY_STOP_PLAYBACK, 0, 0};
        // An unmatched Ctrl key is swallowed here, so it does not go on to the piano.
        return {KEY_ENDED, 0, 0};
    }
    return {KEY_NOT_TAKEN, 0, 0};
}

uint64_t events_handled = 0;

int16_t do_event(LibGlobals *g, int16_t)
{
    ++events_handled;
    // Cuts short the loop's current sleep so that the next pass comes at once and the menus
    // reflect what this event changed.
    wake_event_loop();
    EventRecord *event = &g->event;
    // A bound Ctrl+letter is a menu command before it is a key.
    if ((event->what == keyDown || event->what == autoKey) && g->msg.message == WM_KEYDOWN &&
        user_shortcut_key(g->msg, event->modifiers))
        return 0;
    // While recording, the filter gets every remaining event, mouse and window events included, so
    // nothing below runs.
    if (recording_running) {
        record_dialog_filter(event);
        return 0;
    }
    if (anno_dialog_event(event))
        return 0;
    switch (event->what) {
    case mouseDown:
        mouse_down(event);
        break;
    case mouseUp:
        remember_mouse_up(event->when, event);
        break;
    case keyDown:
    case autoKey:
        handle_key_down(event);
        break;
    case keyUp:
        piano_key_up(event);
        remember_key_up(event);
        break;
    case appActivateEvt:
        break;
    case appDeactivateEvt:
        // Switching to another program stops playback; the notes already
        // queued are sent (or dropped) before the switch completes.
        stop_hearing(0);
        // Playback has to be stopped first, or it could keep adding to the queue being drained.
        drain_future_queue(drain_limit_ms);
        break;
    default:
        do_window_event(event, nullptr);
        break;
    }
    return 0;
}
