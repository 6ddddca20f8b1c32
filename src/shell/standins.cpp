// Stand-ins for shell services whose code is not built yet: the
// music window's rulers and guide lines, and the playback settings dialogs.
// Each does the least start-up, the event loop and the lower layers rely on. The code
// that builds a service deletes its stand-in here; a real definition beside
// a stand-in fails the link.
#include "editing/editing_services.h"
#include "engine/align_bars.h"
#include "engine/page_queries.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/color_dialog.h"
#include "shell/control_keys_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/music_window.h"
#include "shell/notation_contexts.h"
#include "shell/playback_settings.h"
#include "shell/parameters_dialog.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "toolbox/globals.h"

#include <QWidget>

// --- the music window ---
// There are no rulers or guide lines yet.
void track_ruler_marks(const Point *) {}
void track_guide(int32_t, uint32_t) {}
void draw_rulers(int16_t) {}
void draw_guides(int16_t) {}
int16_t rulers_setting() { return 0; }
void show_rulers(int16_t, int16_t) {}
Point snap_to_guides(int32_t x, int32_t y) { return {x, y}; }

// --- the playback settings dialogs ---
// Not built yet: the menus keep their items grey; reached anyway, each says
// so and changes nothing.
namespace {
int16_t not_built(int16_t menu, int16_t item)
{
    report_not_built(menu, item);
    return 0;
}
} // namespace
int16_t default_accidentals_dialog() { return not_built(NOTE_MENU, note_item::DEFAULT_ACCIDENTALS); }
int16_t dynamic_levels_dialog() { return not_built(HEAR_MENU, hear_item::DYNAMIC_LEVELS); }
int16_t default_playback_dialog() { return not_built(HEAR_MENU, hear_item::DEFAULT_PLAYBACK); }
int16_t tuning_dialog() { return not_built(HEAR_MENU, hear_item::TUNING); }
void voice_channel_dialog() { not_built(VOICE_MENU, voice_item::ON_CHANNEL); }
