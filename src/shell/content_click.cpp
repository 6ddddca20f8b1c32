// A mouse-down in the music window's content: the scroll bars, the rulers,
// selection by nearness or by rubber band, note entry by double click, and
// the Ctrl-drags of a chord or a staff.
#include "shell/music_window.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/report_error.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "toolbox/controls.h"
#include "toolbox/windows.h"

namespace {

void scroll_bar_click(ControlHandle bar, int16_t part, Point pt)
{
    if (bar != G->hScrollControl && bar != G->vScrollControl)
        return;
    if (MODE == TEXT_MODE)
        text_finish();
    if (part == inThumb) {
        int32_t before = GetCtlValue(bar);
        TrackControl(bar, pt, nullptr);
        int32_t moved = before - GetCtlValue(bar);
        if (moved)
            shift_scroll_origin(bar == G->hScrollControl ? moved : 0, bar == G->vScrollControl ? moved : 0);
        return;
    }
    TrackControl(bar, pt, repeating_scroll_proc);
    draw_MusicWindow_controls(MusicWindow);
}

bool ruler_click(Point pt, const Rect &music)
{
    if (pt.h >= 1 && pt.h <= left_ruler_width - 1 && pt.v >= music.top && pt.v < music.bottom) {
        track_guide(pt.v, 1);
        return true;
    }
    if (pt.v >= 1 && pt.v <= top_ruler_height - 1 && pt.h >= music.left && pt.h < music.right) {
        track_guide(pt.h, 0);
        return true;
    }
    return false;
}

void deselect_annotation()
{
    if (MODE == TEXT_MODE)
        text_finish();
    if (current_anno) {
        highlight_anno(current_anno, 0);
        current_anno = NIL;
    }
}

// A plain or Ctrl click: the nearest note becomes the insertion point.
void select_by_nearness(Point pt, bool double_click)
{
    // In note mode a click always puts the note template back to a plain
    // eighth: what was chosen for the next note was for the note that
    // blinked. In the annotation modes only a range selection is ended, so
    // that what the user ticked in the palette or chose in the Style menu
    // for the next text or line stays.
    if (group_selected || MODE == MUSIC_MODE)
        end_group_select(1);
    deselect_annotation();
    if (double_click != bool(note_entry_mode)) {
        if (insertion_point && flashing_node == insertion_point)
            show_as_flashed(insertion_point, 1);
        note_entry_mode = double_click;
        if (note_entry_mode)
            change_MODE(MUSIC_MODE);
    }
    select_nearest_note(pt.h, pt.v, 1, 1);
    if (insertion_point && is_placed_note(insertion_point) && MODE != MUSIC_MODE) {
        if (MODE == TEXT_MODE)
            text_start(2);
        anno_update_palette();
    }
}

void shift_click(Point pt)
{
    Node found = find_nearest_visnote(pt.h, pt.v, 1, voice_highlighting ? 0 : 1);
    if (!found)
        return;
    Node single = insertion_point;
    change_MODE(MUSIC_MODE);
    if (!group_selected)
        begin_group_select();
    toggle_xselected(found);
    if (single && single != found && is_note(single) && !xselected(single))
        toggle_xselected(single);
    draw_piano_window();
}

void ctrl_click(Point pt, const Rect &music)
{
    select_by_nearness(pt, false);
    if (!insertion_point)
        return;
    Rect note, accidental;
    OrlanRect(insertion_point, &note);
    note = {note.left + page_origin.h - 3, note.top + page_origin.v - 3, note.right + page_origin.h + 3,
            note.bottom + page_origin.v + 3};
    accidental_rect(insertion_point, &accidental);
    if (__PtInRect(pt, &note))
        drag_chord(pt.h, pt.v, pt.h, pt.v, prefs.chordDragType);
    else if (__PtInRect(pt, &accidental))
        drag_chord(pt.h, pt.v, pt.h, pt.v, 'c');
    else
        drag_staff(pt.h, pt.v, &music);
}

} // namespace

void content_click(EventRecord *event)
{
    WindowPtr window = reinterpret_cast<WindowPtr>(event->message);
    if (!MusicWindow || window != MusicWindow || FrontWindow() != MusicWindow) {
        report_error(4, "bad call on content_click (event)");
        return;
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    Point pt = event->where;
    GlobalToLocal(&pt);
    ControlHandle bar = nullptr;
    int16_t part = FindControl(pt, MusicWindow, &bar);
    SetPort(saved);
    if (bar) {
        SetPort(MusicWindow);
        scroll_bar_click(bar, part, pt);
        SetPort(saved);
        return;
    }
    const Rect music = music_rect();
    if (ruler_click(pt, music))
        return;
    if (!__PtInRect(pt, &music) || voice_count <= 0)
        return;
    if (marked_rect.right != 0) {
        invert_page_rect(marked_rect.left, marked_rect.top, marked_rect.right, marked_rect.bottom);
        empty_marked_rect();
    }
    const uint16_t mods = event->modifiers;
    const bool shift = mods & shiftKey, ctrl = mods & cmdKey, alt = mods & optionKey;
    if (mods & controlKey)
        return;
    if (!ctrl && !alt) {
        if (shift)
            stop_hearing(0);
        start_undo_group(0);
        if (click_select(pt.h, pt.v, event->when, 0, shift) != 1)
            return;
        if (shift)
            shift_click(pt);
        else
            select_by_nearness(pt, is_double_click(pt.h, pt.v, event->when));
    } else if (ctrl && !shift && !alt) {
        ctrl_click(pt, music);
    } else if (ctrl && alt && shift) {
        stop_hearing(0);
        start_undo_group(0);
        change_MODE(MUSIC_MODE);
        Rect r;
        if (track_drag_rect(pt.h, pt.v, event->when, &r) == 3) {
            if (insertion_point)
                stop_flashing(insertion_point);
            insertion_point = NIL;
            note_entry_mode = 0;
            marked_rect = r;
            invert_page_rect(r.left, r.top, r.right, r.bottom);
        } else {
            empty_marked_rect();
        }
    }
}
