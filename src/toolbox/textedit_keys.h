#pragma once
// Between the input filter and TEKey: which keys the edit widget typed.
#include <cstdint>

#include <QString>

class QKeyEvent;

// The character an edit widget has just typed itself and hands on as a
// key-down (0: none): TEKey types only a key the widget did not see.
extern int16_t te_key_typed;
// The text of the last key a window (not an edit widget) took: a key-down
// carries the key, not the character it types.
extern QString te_window_key_text;

// Both of the above as one key made them. A key-down may wait for the event
// loop while later keys arrive, so it carries its own and sets them only
// as it reaches the handler.
struct KeyTyped {
    int16_t typed = 0;
    QString text;
};

// The Edit menu's own keys (Undo, Redo, Cut, Copy, Paste). Typed in an edit
// widget they reach its window as the window's keys do, and so choose the
// menu's commands, which edit the text through its record.
bool edit_menu_key(const QKeyEvent *e);
