// The Modify Slur and Modify Tie submenus: the look of slurs and ties over
// the selection and where they hang. A change of hanging changes how the
// notes sound, so their playback data are computed again.
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"

namespace {

// The mode of set_default_performance that shares the present total length
// of a run out again.
constexpr uint16_t REDISTRIBUTE_LENGTHS = 41;

// The fields of one kind of curve: its direction field and its hang flags.
struct CurveFields {
    int16_t menu;
    const char *direction, *hang_right, *hang_left, *left_only;
};
const CurveFields slur_fields{SLUR_MENU, "xslur", "xhangRslur", "xhangLslur", "xleftonlyslur"};
const CurveFields tie_fields{TIE_MENU, "xtie", "xhangRtie", "xhangLtie", "xleftonlytie"};

// Only lengths: pitches and volumes, perhaps set by hand, stay.
void recompute_playback() { modify_selection_with_undo(0, 0, REDISTRIBUTE_LENGTHS, 0); }

// Curves up or down; a checked item goes back to automatic (-3, which
// turns an existing curve only).
void curve_direction(const CurveFields &f, int16_t item, bool up)
{
    assign_note_field(f.direction, item_checked(f.menu, item) ? -3 : up ? 2 : 1);
}

void hangs_right(const CurveFields &f, int16_t item)
{
    if (toggle_note_field(f.menu, item, f.hang_right) == 1) {
        assign_note_field(f.left_only, 0);
        recompute_playback();
    }
}

void hangs_left(const CurveFields &f, int16_t item)
{
    if (toggle_note_field(f.menu, item, f.hang_left) == 0) {
        assign_note_field(f.left_only, 0);
        recompute_playback();
    }
}

void only_left(const CurveFields &f, int16_t item)
{
    if (toggle_note_field(f.menu, item, f.left_only) == 1) {
        assign_note_field(f.hang_right, 0);
        assign_note_field(f.hang_left, 1);
    }
    recompute_playback();
}

// What follows every item: the piano window shows the selection's state.
void after_curve_item()
{
    if (group_selected)
        draw_piano_window();
}

} // namespace

// Each item is a command of its own for Undo, though it changes no page.
void do_slur_menu(int16_t item)
{
    stop_hearing(0);
    start_undo_group(0);
    const CurveFields &f = slur_fields;
    switch (item) {
    case slur_item::ON_TOP:
    case slur_item::ON_BOTTOM: curve_direction(f, item, item == slur_item::ON_TOP); break;
    case slur_item::NEAR_NOTEHEAD: toggle_note_field(SLUR_MENU, item, "xcrawlslur"); break;
    case slur_item::HANGS_RIGHT: hangs_right(f, item); break;
    case slur_item::HANGS_LEFT: hangs_left(f, item); break;
    case slur_item::ONLY_LEFT: only_left(f, item); break;
    case slur_item::SPLIT: toggle_note_field(SLUR_MENU, item, "xsplitslur"); break;
    case slur_item::DASHED: toggle_note_field(SLUR_MENU, item, "xdashslur"); break;
    case slur_item::PITCH_BEND: toggle_note_field(SLUR_MENU, item, "xbendslur"); break;
    default: report_error(4, "Item %hd in Slur menu unrecognized!", item); return;
    }
    after_curve_item();
}

void do_tie_menu(int16_t item)
{
    stop_hearing(0);
    start_undo_group(0);
    const CurveFields &f = tie_fields;
    switch (item) {
    case tie_item::CURVES_UP:
    case tie_item::CURVES_DOWN: curve_direction(f, item, item == tie_item::CURVES_UP); break;
    case tie_item::HANGS_RIGHT: hangs_right(f, item); break;
    case tie_item::HANGS_LEFT: hangs_left(f, item); break;
    case tie_item::ONLY_LEFT: only_left(f, item); break;
    case tie_item::DASHED: toggle_note_field(TIE_MENU, item, "xdashtie"); break;
    case tie_item::PITCH_BEND: toggle_note_field(TIE_MENU, item, "xbendtie"); break;
    default: report_error(4, "Item %hd in Tie menu unrecognized!", item); return;
    }
    after_curve_item();
}
