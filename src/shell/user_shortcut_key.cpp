// Ctrl+letter keys the user bound to menu items in the preferences, and
// Ctrl+Alt+letter keys bound in the Control Keys dialog. A bound
// key whose item is greyed is swallowed: it neither runs the item nor
// reaches the key rules as a plain key.
#include "shell/event_loop.h"

#include "shell/menu_bar.h"
#include "shell/menu_enabling.h"
#include "shell/prefs.h"
#include "toolbox/startup.h"

ShortcutOutcome shortcut_for_key(const ToolboxMsg &msg, uint16_t modifiers, bool (*enabled)(int16_t, int16_t),
                                 int32_t *command_id)
{
    if (msg.message != WM_KEYDOWN || msg.wParam < 'A' || msg.wParam > 'Z')
        return SHORTCUT_NONE;
    if (!(modifiers & cmdKey))
        return SHORTCUT_NONE;
    // Ctrl+Alt+letter runs the bindings made with "Use Control Key".
    const CtrlLetterBinding *table = (modifiers & optionKey) ? prefs.control_keys : prefs.command_keys;
    const CtrlLetterBinding &binding = table[msg.wParam - 'A'];
    if (binding.menu == 0 || binding.item == 0)
        return SHORTCUT_NONE;
    if (enabled && !enabled(binding.menu, binding.item))
        return SHORTCUT_SWALLOWED;
    *command_id = int32_t(binding.menu) * 256 + binding.item;
    return SHORTCUT_COMMAND;
}

int16_t user_shortcut_key(const ToolboxMsg &msg, uint16_t modifiers)
{
    int32_t id = 0;
    switch (shortcut_for_key(msg, modifiers, menu_item_enabled, &id)) {
    case SHORTCUT_NONE:
        return 0;
    case SHORTCUT_SWALLOWED:
        return 1;
    case SHORTCUT_COMMAND:
        // Delivered as a menu choice, exactly as a click on the item.
        frame_command(id, 0x10000);
        return 1;
    }
    return 0;
}
