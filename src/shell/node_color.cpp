// The colour a note is drawn in: the COLOR node before it in the current
// context, unless the preferences colour notes whose playback was changed
// by hand.
#include "shell/shell_services.h"

#include "model/fields.h"
#include "model/searches.h"
#include "shell/prefs.h"

namespace {
// The colour that marks a note's changed playback volume or pitch.
constexpr int16_t CHANGED_PLAYBACK_COLOR = 15;
} // namespace

int16_t node_color(Node node)
{
    if (!node || kind(node) != NOTE)
        return 0;
    if (((prefs.color_flags & COLOR_MODVOL) && xmodvol(node)) || ((prefs.color_flags & COLOR_MODPITCH) && xmodpitch(node)))
        return CHANGED_PLAYBACK_COLOR;
    Node color = findfirst(COLOR, node, 0);
    return color ? int16_t(xnote_color(color) & 15) : 0;
}
