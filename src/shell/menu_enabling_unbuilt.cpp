// The items whose commands are not built yet: they stay grey whatever the
// state, so that no menu offers a command that would only say it is
// missing. Whoever builds a command deletes its line here.
#include "shell/menu_enabling.h"
#include "shell/menu_enabling_rules.h"

namespace {

constexpr int16_t EVERY_ITEM = 0;

const struct {
    int16_t menu, item;
} unbuilt_items[] = {
    // The playback settings dialogs.
    {VOICE_MENU, voice_item::ON_CHANNEL},
    {NOTE_MENU, note_item::DEFAULT_ACCIDENTALS},
    {HEAR_MENU, hear_item::TUNING},
    {HEAR_MENU, hear_item::DYNAMIC_LEVELS},
    {HEAR_MENU, hear_item::DEFAULT_PLAYBACK},
};

} // namespace

void grey_unbuilt_items(WantedItems &w)
{
    for (const auto &u : unbuilt_items) {
        if (u.item == EVERY_ITEM)
            w[u.menu].fill(false);
        else
            w[u.menu][u.item] = false;
    }
}

bool menu_item_built(int16_t menu, int16_t item)
{
    for (const auto &u : unbuilt_items)
        if (u.menu == menu && (u.item == EVERY_ITEM || u.item == item))
            return false;
    return true;
}
