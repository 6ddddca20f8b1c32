// The piano window as a window: made at start along the bottom of the
// frame, its clicks (keys, buttons, the special-accidental grid, else a
// drag), the computer keys that stand for clicks, and the MIDI keyboard
// polled from the event loop.
#include "midi/piano_window.h"

#include "annotations/annotations_services.h"
#include "annotations/palette.h"

#include <algorithm>

#include "editing/editing_services.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/windows.h"
#include "shell/menu_commands.h"

namespace {

// The window is also the annotation palette, whose items it carries.
std::span<const DialogTemplate> piano_templates()
{
    static const DialogTemplate templates[] = {
        {ANNO_PALETTE_DIALOG, "", PIANO_WIDTH, PIANO_HEIGHT, 0, 0, anno_palette_items()},
        {ANNO_PALETTE_TALL_DIALOG, "", PIANO_WIDTH, PIANO_HEIGHT_WITH_CODES, 0, 0, anno_palette_items()},
    };
    return templates;
}

constexpr uint8_t NOTE_OFF = 0x80, NOTE_ON = 0x90, SYSEX = 0xF0, SYSEX_END = 0xF7;

bool shift_down()
{
    KeyMap keys;
    GetKeys(keys);
    return keys[0] & 1;
}

// The window's top-left corner on the screen.
Point piano_window_origin()
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(PianoWindow);
    Point zero{0, 0};
    GlobalToLocal(&zero);
    SetPort(saved);
    return {-zero.h, -zero.v};
}

// A screen point as the double-click memory keeps the last mouse-up.
Point click_memory_point(Point where)
{
    if (MusicWindow) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(MusicWindow);
        GlobalToLocal(&where);
        SetPort(saved);
    }
    return where;
}

Point local_point(Point where)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(PianoWindow);
    GlobalToLocal(&where);
    SetPort(saved);
    return where;
}

// One short message of MIDI input: true when it entered a chord.
bool take_midi_message(const uint8_t *data, size_t count, size_t *used)
{
    uint8_t status = data[0];
    if (status == SYSEX) {
        size_t i = 1;
        while (i < count && data[i] != SYSEX_END)
            ++i;
        *used = std::min(i + 1, count);
        return false;
    }
    uint8_t kind = status & 0xF0;
    *used = std::min<size_t>(count, 3);
    if ((kind != NOTE_ON && kind != NOTE_OFF) || count < 3)
        return false;
    int16_t key = int16_t(std::clamp(data[1] + piano.octave_shift, 0, 127));
    if (kind == NOTE_ON && data[2] > 0) {
        add_held_note(key, prefs.midi_echo != 0);
        return false;
    }
    return enter_held_chord();
}

} // namespace

Point piano_window_place(const Rect &frame, int16_t menu_bar, int16_t border, Point stored)
{
    int32_t top = frame.top + menu_bar + border - 1;
    int32_t bottom = frame.bottom - border - PIANO_HEIGHT;
    if (stored.h >= frame.left + 1 && stored.h <= frame.right - PIANO_WIDTH && stored.v >= top && stored.v <= bottom)
        return stored;
    return {frame.left + 1, bottom};
}

void create_piano_window()
{
    add_dialog_templates(piano_templates());
    if (PianoWindow)
        return;
    PianoWindow = GetNewPaletteDialog(template_spacc ? ANNO_PALETTE_TALL_DIALOG : ANNO_PALETTE_DIALOG, nullptr, nullptr);
    if (!PianoWindow)
        return;
    Rect frame;
    int16_t menu_bar, border;
    frame_bounds(&frame, &menu_bar, &border);
    Point place = piano_window_place(frame, menu_bar, border, {prefs.piano_pos[0], prefs.piano_pos[1]});
    __MoveWindow(PianoWindow, int16_t(place.h), int16_t(place.v), false);
    ShowHide(PianoWindow, true);
    palette_shown_mode = -1;
    anno_update_palette();
    draw_piano_keyboard();
    draw_piano_window();
}

void size_piano_window()
{
    if (!PianoWindow)
        return;
    const int16_t want = template_spacc ? PIANO_HEIGHT_WITH_CODES : PIANO_HEIGHT;
    const int16_t have = int16_t(PianoWindow->portRect.bottom - PianoWindow->portRect.top);
    if (have == want)
        return;
    Rect frame;
    int16_t menu_bar, border;
    frame_bounds(&frame, &menu_bar, &border);
    const Point origin = piano_window_origin();
    // A window docked at the frame's bottom keeps its bottom there.
    const bool docked = origin.v + have >= frame.bottom - border;
    SizeWindow(PianoWindow, PIANO_WIDTH, want, true);
    if (docked)
        __MoveWindow(PianoWindow, int16_t(origin.h), int16_t(frame.bottom - border - want), false);
    if (PianoWindow->portRect.bottom - PianoWindow->portRect.top != want)
        return;  // the window system keeps the old size for now
    draw_piano_keyboard();
    draw_piano_window();
    draw_pending_codes();
}

void piano_event(EventRecord *event)
{
    if (event->what == activateEvt) {
        report_error(4, "piano_event incorrectly received an activateEvt!");
        return;
    }
    if (!PianoWindow)
        return;
    if (event->what == updateEvt) {
        if (MODE != MUSIC_MODE)
            return;
        BeginUpdate(PianoWindow);
        redraw_piano_keyboard();
        draw_piano_window();
        draw_pending_codes();
        draw_palette_icons();
        EndUpdate(PianoWindow);
        return;
    }
    if (event->what != mouseDown)
        return;
    Point pt = local_point(event->where);
    int16_t x = int16_t(pt.h), y = int16_t(pt.v);
    const bool shift = event->modifiers & shiftKey;
    int16_t key;
    if (piano_key_at_point(x, y, &key)) {
        if (insertion_point && !flashing_node && !duration_edits && !note_changes_disabled()) {
            piano.hint = 1;
            draw_piano_window();
        }
        add_held_note(key, true);
        while (WaitMouseUp()) {
        }
        if (shift)
            piano.shift_chord = 1;
        else
            enter_held_chord();
        return;
    }
    int16_t button = button_at_point(x, y);
    if (button >= 0) {
        Point memory = click_memory_point(event->where);
        piano_button(button, is_double_click(memory.h, memory.v, event->when));
        return;
    }
    if (template_spacc && click_pending_grid(x, y))
        return;
    DragWindow(PianoWindow, event->where, nullptr);
    Point origin = piano_window_origin();
    prefs.piano_pos[0] = origin.h;
    prefs.piano_pos[1] = origin.v;
}

bool piano_point_action(int16_t x, int16_t y, bool echo)
{
    int16_t key;
    if (piano_key_at_point(x, y, &key)) {
        add_held_note(key, echo);
        return true;
    }
    if (int16_t button = button_at_point(x, y); button >= 0) {
        piano_button(button, false);
        return true;
    }
    return template_spacc && click_pending_grid(x, y);
}

int16_t piano_key_down(EventRecord *event)
{
    if (event->modifiers & (cmdKey | optionKey))
        return 0;
    int16_t c = int16_t(event->message & 0xFF);
    if (c < 1 || c > 255)
        return 0;
    const PianoKeyPoint &p = prefs.piano_keys[c];
    if (p.h == 0 && p.v == 0)
        return 0;
    // A held key repeats while it stays down: it held its key or pressed
    // its button when it went down, and a chord has the key already.
    if (event->what == autoKey || c == piano.held_char)
        return 1;
    int16_t x = int16_t(p.h), y = int16_t(p.v), key;
    if (piano_key_at_point(x, y, &key)) {
        add_held_note(key, true);
        piano.held_char = c;
        return 1;
    }
    if (int16_t button = button_at_point(x, y); button >= 0) {
        piano_button(button, is_double_hit(c, event->when));
        return 1;
    }
    // A stored point on no key, button or grid cell does nothing: it must
    // not start a window drag with no mouse button held.
    return template_spacc && click_pending_grid(x, y) ? 1 : 0;
}

void piano_key_up(EventRecord *event)
{
    int16_t c = int16_t(event->message & 0xFF);
    if (!piano.held_char || c != piano.held_char)
        return;
    piano.held_char = 0;
    if (event->modifiers & shiftKey)
        piano.shift_chord = 1;
    else
        enter_held_chord();
}

int16_t midi_input_poll(int16_t enter)
{
    if (!midi_driver_flags.services && !midi_driver_flags.driver2 && !midi_driver_flags.device3)
        return 0;
    bool entered = false;
    if (!enter || group_selected || MODE != MUSIC_MODE) {
        if (piano.shift_chord)
            entered = enter_held_chord();
        return entered;
    }
    if (piano.shift_chord && !piano.held_char && !shift_down())
        entered = enter_held_chord();
    while (midi_input_waiting()) {
        MIDIPacket &packet = G->midiInPacket;
        // The slot holds the bytes of one short message (len counts them),
        // or a packet whose len counts its 6 header bytes too.
        size_t count = std::min<size_t>(packet.len > 6 ? packet.len - 6 : packet.len, sizeof packet.data);
        for (size_t i = 0, used = 0; i < count; i += std::max<size_t>(used, 1))
            entered |= take_midi_message(packet.data + i, count - i, &used);
        packet.len = 0;
        MIDIPoll(0, 0);
    }
    return entered;
}
