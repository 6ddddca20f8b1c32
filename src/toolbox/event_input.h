#pragma once
// Shared between the event translation and the input filter (internal).
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/textedit_keys.h"

#include <QPoint>

class QKeyEvent;
class QMouseEvent;
class QWidget;

// Where and with which keys the input being translated happened.
struct InputContext {
    bool valid;
    QPoint global;
    uint16_t modifiers;
    KeyTyped key; // of a key-down
};
extern InputContext input_context;
extern EventProc event_proc;
extern uint32_t events_produced;
// Set while EventAvail lets the window system's queue run: input is held
// back and the application's events wait for the next GetNextEvent.
extern bool poll_running;
// How many event handlers are running.
extern int handler_depth;

// No key the application saw go down is still down for it, no handler runs
// (a click on a piano key holds the key inside its handler) and no modal
// dialog: a message opening now takes no input the user is giving.
bool input_at_rest();

uint16_t modifiers_of(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);

// Input in a window whose content the program draws (a port window).
void port_window_key(QWidget *window, QKeyEvent *e, bool down);
void port_window_mouse(QWidget *window, QMouseEvent *e, bool down);

// Sets the input context for the duration of one translation.
class InputScope {
public:
    InputScope(QPoint global, uint16_t modifiers, KeyTyped key = {}) : saved(input_context)
    {
        input_context = {true, global, modifiers, std::move(key)};
    }
    ~InputScope() { input_context = saved; }

private:
    InputContext saved;
};
