#pragma once
// Event Manager: the event records the application receives from its
// windows, and the calls beside them.
#include "toolbox/types.h"

class QWidget;

// The window-system message an event was made from. The names are those the
// application's code reads (a menu command is a WM_COMMAND whose identifier
// is menu x 256 + item); the values are this layer's own.
enum : uint32_t {
    WM_NULL = 0,
    WM_COMMAND,
    WM_MOVE,
    WM_WINDOWPOSCHANGING,  // the user resizes a window
    WM_CLOSE,
    WM_HSCROLL,
    WM_VSCROLL,
    WM_LBUTTONDOWN,
    WM_LBUTTONUP,
    WM_KEYDOWN,
    WM_KEYUP,
    WM_PAINT,
    WM_MDIACTIVATE,
    WM_ACTIVATEAPP,
    WM_MOUSEMOVE,
};
// In a WM_KEYDOWN's lParam: the key was down already, the message is a
// repeat of a held key (an autoKey event).
constexpr intptr_t key_was_down = intptr_t(1) << 30;

// The current message (G.msg): its window, code, two parameters, time in
// ticks and position in screen coordinates.
struct ToolboxMsg {
    QWidget *hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;
    Point pt;
};

struct EventRecord {
    int16_t what;
    uintptr_t message;  // WindowPtr for window events, the key code for key events
    uint32_t when;      // ticks of 1/60 s
    Point where;        // screen coordinates
    uint16_t modifiers;
};

enum : int16_t {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,      // a held key's repeat
    updateEvt = 6,
    activateEvt = 8,
    appActivateEvt = 23,
    appDeactivateEvt = 24,
};

// Event masks: bit n stands for the event whose `what` is n.
enum : int16_t { mDownMask = 1 << mouseDown, mUpMask = 1 << mouseUp, keyDownMask = 1 << keyDown,
                 keyUpMask = 1 << keyUp, everyEvent = -1 };

enum : uint16_t {
    activeFlag = 1,
    btnState = 128,   // no mouse button is down
    cmdKey = 256,     // Ctrl
    shiftKey = 512,
    alphaLock = 1024, // Caps Lock
    optionKey = 2048, // Alt
    controlKey = 4096 // never set
};

// Event Manager calls. Pending input of the window system is handed to the
// application's event handler (the callback given to LibInit) from inside
// GetNextEvent, which is true when at least one event was produced and then
// copies the last one into *event; the handler's result is in G->eventResult.
// Called where no handler runs (the event loop), it first hands out the
// events that waited for a poll to end, then the input the poll held back.
Boolean GetNextEvent(int16_t mask, EventRecord *event);
// The poll of long operations: whether a mouse click or key of the kinds in
// mask is waiting, without taking it. A waiting click on one of the layer's
// windows is described in *event; the event being handled (G->event, G->msg)
// stays as it is. While the poll looks, input is held back until the event
// loop's next GetNextEvent, and every other event the application would
// receive (activation, closing, resizing, drawing of its windows) waits
// there too, so no handler runs in the middle of the operation that polls.
Boolean EventAvail(int16_t mask, EventRecord *event);
// Hands input that a poll held back to its receivers again, in its original
// order (GetNextEvent does this itself).
void release_deferred_input();
// Inside a drag: true while the left button stays down (takes the release).
Boolean WaitMouseUp();
// Ticks of 1/60 s since the system started.
uint32_t TickCount();
// Tests replace the clock (null: the system's).
extern uint32_t (*tick_count_source)();
// The caret's blink interval (one half of the platform's whole cycle) and
// the double-click time, in ticks; a caret blink of 0 means no blinking.
uint32_t GetCaretTime();
uint32_t GetDblTime();
using KeyMap = uint32_t[4];
void GetKeys(KeyMap keyMap);
void GetMouse(Point *pt);
// Whether the pointer may have moved since the call that last updated
// *seen (start it at 0): pointer input reached a window, or a window moved
// or changed its size. An idle poll asks this before GetMouse, which asks
// the window server.
bool pointer_may_have_moved(uint32_t *seen);
// A screen point to the current port's window coordinates.
void GlobalToLocal(Point *pt);

// Turns one window-system message into an event for the application
// (nothing before the first GetNextEvent); used by every window of the layer.
void dispatch_event(QWidget *hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Lets the window system's queue run inside a long operation (printing):
// the application's events wait for the next GetNextEvent, and a command
// (a dialog's button, a menu item) is taken as the user's wish to stop.
// True when a command came.
bool pump_watching_commands();
// The modifier bits for keys and buttons held.
uint16_t modifier_bits(bool ctrl, bool shift, bool alt, bool capsLock, bool anyButtonDown);
// The key code a key event carries for the key that types this character
// on a US keyboard (both 'x' and 'X' are the key 'X', ';' is 186); 0 when
// no key types it.
int16_t key_code_of_char(uint8_t c);

// The modal state of ModalDialog and the item that ends it.
struct ModalState {
    bool modal;           // ModalDialog runs
    bool hasEditItem;     // item 100: a change of that field ends the dialog
    bool hasMenuItem;     // item 101: menu commands stay usable and end the dialog
    bool hasPaletteItem;  // item 102
    int16_t hit;          // the item that ends ModalDialog; 0 while it runs
    int16_t alertHit;
};
extern ModalState modal_state;
// The application's event handler is called only while this is set.
extern bool event_callback_enabled;
// Set by the first GetNextEvent.
extern bool events_started;
