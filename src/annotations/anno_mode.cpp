// The editing MODE of the music window and the current annotation.
#include "annotations/annotations_services.h"

#include "editing/editing_services.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/searches.h"
#include "shell/shell_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/port_paint.h"

Node previous_anno = NIL;

namespace {

bool fits_mode(Node anno, int16_t mode)
{
    switch (mode) {
    case TEXT_MODE: return kind(anno) == TPARAM;
    case LINE_MODE: return kind(anno) == LINE && !xcurve(anno);
    case CURVE_MODE: return kind(anno) == LINE && xcurve(anno);
    default: return false;
    }
}

bool note_selected() { return insertion_point && is_placed_note(insertion_point); }

} // namespace

void deselect_annotation(int16_t update_palette)
{
    if (!current_anno)
        return;
    highlight_anno(current_anno, 0);
    previous_anno = current_anno;
    current_anno = NIL;
    if (update_palette)
        anno_update_palette();
}

void change_MODE(int16_t mode)
{
    if (group_selected)
        end_group_select(1);
    if (marked_rect.right) {
        invert_page_rect(marked_rect.left, marked_rect.top, marked_rect.right, marked_rect.bottom);
        empty_marked_rect();
    }
    if (voice_count == 0)
        mode = MUSIC_MODE;
    if (current_anno && !fits_mode(current_anno, mode))
        deselect_annotation(1);
    if (mode != MUSIC_MODE && insertion_point && flashing_node == insertion_point)
        stop_flashing(insertion_point);
    if (!note_selected() && MusicWindow)
        select_nearest_note(last_click_h, last_click_v, 1, 1);
    if (!note_selected() && mode != MUSIC_MODE) {
        if (MODE == MUSIC_MODE)
            return;
        mode = MUSIC_MODE;
    }
    if (MODE != mode) {
        if (MODE == TEXT_MODE)
            text_finish();
        // The keyboard strip gives way to the annotation settings.
        if (MODE == MUSIC_MODE)
            if (DialogPtr palette = palette_dialog()) {
                palette->updatePending = 1;
                port_changed(palette);
            }
        MODE = mode;
        // Back to notes, the insertion note an annotation mode showed
        // steady blinks again: typed and played notes go in only at a
        // blinking note, and a click on that same note keeps it as it is.
        if (mode == MUSIC_MODE && insertion_point && !group_selected && !flashing_node)
            start_flashing(insertion_point);
        if (mode == TEXT_MODE && !current_anno)
            text_start(2);
        if (mode == LINE_MODE)
            set_xcurve(template_line_anno, 0);
        else if (mode == CURVE_MODE)
            set_xcurve(template_line_anno, 1);
    }
    // The palette shows the piano keyboard in music mode and the annotation
    // settings in the others: redrawing it also renews the keyboard strip.
    anno_update_palette();
}
