// The key rules of the event handler and the Ctrl+letter bindings.
#include <gtest/gtest.h>

#include "shell/event_loop.h"
#include "shell/prefs.h"

namespace {

// MenuKey as the toolbox answers it with Page > Next Page enabled and Page >
// Previous Page greyed; no digit item enabled.
int32_t next_page_only(int16_t ch)
{
    return ch == 221 ? (5 << 16 | 2) : 0;
}

std::string describe(const KeyAction &a)
{
    return std::to_string(a.kind) + " " + std::to_string(a.menu) + "," + std::to_string(a.item);
}

} // namespace

TEST(KeyRules, KeysToMenuCommands)
{
    KeyPermissions all{true, true, true, true, true, true};
    KeyPermissions none{};
    const uint16_t ctrl = cmdKey, alt = optionKey, shift = shiftKey;
    const struct {
        uint8_t c;
        uint16_t modifiers;
        const KeyPermissions *permissions;
        bool guarded;
        KeyAction expect;
    } cases[] = {
        {37, 0, &all, false, {KEY_MENU, 7, 1}},          // left arrow: Previous Note
        {39, 0, &all, false, {KEY_MENU, 7, 2}},          // right arrow: Next Note
        {38, 0, &all, false, {KEY_MENU, 6, 1}},          // up: Previous Part or Voice
        {40, shift, &all, false, {KEY_MENU, 6, 2}},      // down
        {37, 0, &none, false, {KEY_NOT_TAKEN, 0, 0}},    // greyed: the key goes on
        {46, 0, &all, false, {KEY_MENU, 15, 1}},         // Delete: Clear > Note
        {8, 0, &all, false, {KEY_MENU, 15, 1}},          // Backspace
        {46, 0, &none, false, {KEY_NOT_TAKEN, 0, 0}},    // no insertion point
        {46, 0, &all, true, {KEY_NOT_TAKEN, 0, 0}},      // context bars editing
        {221, ctrl, &none, false, {KEY_MENU, 5, 2}},     // Ctrl+]: Next Page
        {219, ctrl, &none, false, {KEY_ENDED, 0, 0}},    // Ctrl+[ greyed: nothing
        {221, ctrl | alt, &none, false, {KEY_NOT_TAKEN, 0, 0}},
        {221, ctrl | 4096, &none, false, {KEY_NOT_TAKEN, 0, 0}},
        {46, ctrl, &none, false, {KEY_STOP_PLAYBACK, 0, 0}}, // Ctrl+.: stop playback
        {46, ctrl, &all, false, {KEY_MENU, 15, 1}},      // Delete acts before Ctrl
        {'4', ctrl, &none, false, {KEY_ENDED, 0, 0}},
        {'A', 0, &all, false, {KEY_NOT_TAKEN, 0, 0}},    // to the piano window
    };
    for (const auto &c : cases) {
        KeyAction got = key_rule(c.c, c.modifiers, *c.permissions, c.guarded, next_page_only);
        EXPECT_EQ(describe(got), describe(c.expect)) << "key " << int(c.c) << " modifiers " << c.modifiers;
    }
}

namespace {
bool copy_greyed(int16_t menu, int16_t item) { return !(menu == 3 && item == 4); }
bool all_enabled(int16_t, int16_t) { return true; }
} // namespace

TEST(KeyRules, BoundCtrlLetters)
{
    CtrlLetterBinding saved[26];
    std::copy(prefs.command_keys, prefs.command_keys + 26, saved);
    std::fill(prefs.command_keys, prefs.command_keys + 26, CtrlLetterBinding{0, 0});
    prefs.command_keys['C' - 'A'] = {3, 4};
    prefs.command_keys['Q' - 'A'] = {2, 0}; // half a binding binds nothing
    prefs.command_keys['R' - 'A'] = {0, 5};
    // The first and last letters, and a control binding set apart from the
    // command one on the same letter.
    prefs.command_keys[0] = {4, 1};
    prefs.command_keys['Z' - 'A'] = {4, 2};
    CtrlLetterBinding saved_control = prefs.control_keys['Z' - 'A'];
    prefs.control_keys['Z' - 'A'] = {4, 3};

    auto key = [](uintptr_t vk) { return ToolboxMsg{nullptr, WM_KEYDOWN, vk, 0, 0, {}}; };
    int32_t id = 0;
    EXPECT_EQ(shortcut_for_key(key('C'), cmdKey, all_enabled, &id), SHORTCUT_COMMAND);
    EXPECT_EQ(id, 3 * 256 + 4);
    // Greyed: swallowed, so neither the item nor the key rules see it.
    EXPECT_EQ(shortcut_for_key(key('C'), cmdKey, copy_greyed, &id), SHORTCUT_SWALLOWED);
    EXPECT_EQ(user_shortcut_key(key('Q'), cmdKey), 0);
    EXPECT_EQ(shortcut_for_key(key('C'), cmdKey | optionKey, all_enabled, &id), SHORTCUT_NONE);
    EXPECT_EQ(shortcut_for_key(key('C'), 0, all_enabled, &id), SHORTCUT_NONE);
    EXPECT_EQ(shortcut_for_key(key('D'), cmdKey, all_enabled, &id), SHORTCUT_NONE);
    EXPECT_EQ(shortcut_for_key(key(221), cmdKey, all_enabled, &id), SHORTCUT_NONE);
    ToolboxMsg up = key('C');
    up.message = WM_KEYUP;
    EXPECT_EQ(shortcut_for_key(up, cmdKey, all_enabled, &id), SHORTCUT_NONE);
    const struct {
        uintptr_t vk;
        uint16_t modifiers;
        ShortcutOutcome outcome;
        int32_t id;
    } edges[] = {
        {'A', cmdKey, SHORTCUT_COMMAND, 4 * 256 + 1},
        {'Z', cmdKey, SHORTCUT_COMMAND, 4 * 256 + 2},
        {'Z', cmdKey | optionKey, SHORTCUT_COMMAND, 4 * 256 + 3},
        {'A' - 1, cmdKey, SHORTCUT_NONE, 0},
        {'Z' + 1, cmdKey, SHORTCUT_NONE, 0},
        {'R', cmdKey, SHORTCUT_NONE, 0}, // no menu
    };
    for (const auto &e : edges) {
        id = 0;
        EXPECT_EQ(shortcut_for_key(key(e.vk), e.modifiers, all_enabled, &id), e.outcome) << e.vk;
        EXPECT_EQ(id, e.id) << e.vk;
    }

    prefs.control_keys['Z' - 'A'] = saved_control;
    std::copy(saved, saved + 26, prefs.command_keys);
}
