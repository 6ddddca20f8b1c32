#include "toolbox/held_keys.h"

#include "toolbox/event_input.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The key itself: its scan code; events made by the program or a test
// have none and go by their key.
uint64_t key_code(const QKeyEvent *e)
{
    return e->nativeScanCode() ? e->nativeScanCode() : (uint64_t(1) << 32) | uint32_t(e->key());
}

// A key with a time: for a key held, that of the press that took it down
// (one press is seen by several receivers, window, widget and parents, all
// with its time); for a key let go, that of its release.
struct HeldKey {
    uint64_t code;
    quint64 time;
};
std::vector<HeldKey> held;
// When each key was let go last: input a poll held back comes again later,
// and a press seen again after its key's release is no news either.
std::vector<HeldKey> let_go;

// Keys whose key-down the application was given, with the window and the
// virtual key their key-up goes with.
struct KeyDown {
    uint64_t code;
    uintptr_t vk;
    QPointer<QWidget> window;
};
std::vector<KeyDown> down;

std::vector<HeldKey>::iterator find_held(uint64_t code)
{
    return std::find_if(held.begin(), held.end(), [code](const HeldKey &k) { return k.code == code; });
}

} // namespace

void note_key_event(const QKeyEvent *e)
{
    // Repeats the window system marks are no news of the hand.
    if (e->isAutoRepeat())
        return;
    const uint64_t code = key_code(e);
    auto it = find_held(code);
    auto last = std::find_if(let_go.begin(), let_go.end(), [code](const HeldKey &k) { return k.code == code; });
    if (e->type() == QEvent::KeyPress) {
        const bool old = e->timestamp() != 0 && last != let_go.end() && e->timestamp() <= last->time;
        if (it == held.end() && !old)
            held.push_back({code, e->timestamp()});
    } else if (e->type() == QEvent::KeyRelease) {
        if (it != held.end())
            held.erase(it);
        if (last == let_go.end())
            let_go.push_back({code, e->timestamp()});
        else
            last->time = std::max(last->time, e->timestamp());
    }
}

void forget_held_keys() { held.clear(); }

void forget_all_keys()
{
    held.clear();
    let_go.clear();
    down.clear();
}

bool key_repeats(const QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return true;
    auto it = find_held(key_code(e));
    return it != held.end() && it->time != e->timestamp();
}

void key_went_down_in(QWidget *window, const QKeyEvent *e, uintptr_t vk)
{
    const uint64_t code = key_code(e);
    if (std::none_of(down.begin(), down.end(), [code](const KeyDown &k) { return k.code == code; }))
        down.push_back({code, vk, window});
}

void key_went_up(const QKeyEvent *e)
{
    const uint64_t code = key_code(e);
    std::erase_if(down, [code](const KeyDown &k) { return k.code == code; });
}

void release_missed_keys(const QKeyEvent *pressed)
{
    if (modal_state.modal)
        return;
    const uint64_t again = pressed ? key_code(pressed) : 0;
    std::vector<KeyDown> missed;
    std::erase_if(down, [&](const KeyDown &k) {
        if (!k.window)
            return true;  // its window went, and whatever the key did there with it
        if (k.code != again && find_held(k.code) != held.end())
            return false;  // still held: its own release will come
        missed.push_back(k);
        return true;
    });
    for (const KeyDown &k : missed) {
        if (!k.window)
            continue;
        InputScope scope(QCursor::pos(), modifiers_of(QGuiApplication::queryKeyboardModifiers(), Qt::NoButton));
        dispatch_event(k.window, WM_KEYUP, k.vk, 0);
    }
}

bool keys_down_for_application()
{
    return std::any_of(down.begin(), down.end(), [](const KeyDown &k) { return !k.window.isNull(); });
}
