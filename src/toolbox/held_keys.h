#pragma once
// Keys as the hand holds them (internal to the layer). A held key repeats,
// and a repeat is the same key again, never a new one: the application gets
// it as an autoKey event. A key whose release went to a window that is no
// port window (an alert opened while it was held) is let go for the
// application once the keyboard is back.
#include <cstdint>

class QKeyEvent;
class QWidget;

// Every key event the program is given, at its first sight (the
// application-wide filter), before any window handles it.
void note_key_event(const QKeyEvent *e);
// Another program has the keyboard: what is held now is released there.
void forget_held_keys();
// A new start with a keyboard untouched: nothing held, nothing down for the
// application (tests run one session after another in one program).
void forget_all_keys();
// A key press that repeats a key held down since an earlier press.
bool key_repeats(const QKeyEvent *e);
// The application was given the key's key-down in a port window, or its
// key-up; a key-up no key-down went before is harmless.
void key_went_down_in(QWidget *window, const QKeyEvent *e, uintptr_t vk);
void key_went_up(const QKeyEvent *e);
// Gives the application the key-up of every key it saw go down whose
// release it missed (pressed: a new press, whose key was let go before it
// whatever else says); nothing while a modal dialog has the keyboard.
void release_missed_keys(const QKeyEvent *pressed = nullptr);
// Whether a key the application saw go down has not come up for it yet.
bool keys_down_for_application();
// Under X11: the server is asked to send a held key's repeats as presses
// alone, without the release it would put before each (a release is then
// always the hand letting go). Nothing on other window systems.
void ask_for_detectable_key_repeat();
