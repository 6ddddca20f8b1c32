// Entering and leaving range selection. The note, text and line templates
// are what the palette shows and what new notes and annotations take: a
// range starts them from "no value", a single selection from the plain
// defaults.
#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace {

void reset_text_and_line_templates(bool range)
{
    Node t = template_text_anno, l = template_line_anno;
    if (t) {
        set_xpagemargin(t, 0);
        set_xfromstaff(t, range ? 0 : 1);
        set_xdrawmode(t, 0);
        set_xpslayout(t, 0);
        set_xboxed(t, 0);
        set_xhidden(t, 0);
        set_xleavespace(t, 0);
        set_xjustified(t, 0);
        set_xkeep_hyphen(t, range ? 1 : 0);
        set_xkeep_underline(t, range ? 1 : 0);
        set_xcue_same_size(t, range ? 1 : 0);
    }
    if (l) {
        set_xline_pagemargin(l, 0);
        set_xline_fromstaff(l, range ? 0 : 1);
        set_xline_drawmode(l, 0);
        set_xmetaline(l, 0);
        set_xlinewidth(l, range ? 5 : 2);
    }
}

void reset_note_template(bool range)
{
    Node n = template_note;
    if (!n)
        return;
    set_xstacc(n, 0);
    set_xmarc(n, 0);
    set_xtie(n, 0);
    set_xslur(n, 0);
    set_xdashtie(n, 0);
    set_xbendtie(n, 0);
    set_xdashslur(n, 0);
    set_xbendslur(n, 0);
    set_xferm(n, 0);
    set_xaccent(n, 0);
    set_xgliss(n, 0);
    set_xparen(n, 0);
    set_xdots(n, 0);
    set_xnotehead(n, 0);
    set_xtremolo(n, 0);
    set_xcue(n, 0);
    set_xnostem(n, 0);
    set_xhider(n, 0);
    set_xacc(n, 0);
    set_xtupl(n, 1);
    set_xintimeof(n, 4);
    if (range) {
        // A single selection keeps the grace and string settings.
        set_xgrace(n, 0);
        set_xnoslash(n, 1);
        set_xstring(n, 0);
    }
    set_xlgval(n, range ? 8 : 4);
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

int16_t clear_note_mark(Node n)
{
    if (xselected(n))
        toggle_xselected(n);
    return 1;
}

int16_t clear_anno_mark(Node anno)
{
    Node d = next(anno);
    if (d && kind(d) == PDATA && xanno_selected(d))
        toggle_xselected(anno);
    return 1;
}

} // namespace

void begin_group_select()
{
    deselect_annotation();
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = NIL;
    note_entry_mode = 0;
    group_selected = 1;
    anno_group_selected = MODE != MUSIC_MODE;
    display_win_title(1, nullptr);
    if (MODE != MUSIC_MODE) {
        reset_text_and_line_templates(true);
        return;
    }
    reset_note_template(true);
    draw_piano_window();
    clear_menu_marks();
}

void end_group_select(int16_t redraw_palette)
{
    const bool notes = MODE == MUSIC_MODE;
    if (notes) {
        reset_note_template(false);
        clear_menu_marks();
    } else {
        reset_text_and_line_templates(false);
    }
    if (group_selected)
        for_each_selected_range(notes ? clear_note_mark : clear_anno_mark, 0);
    group_selected = 0;
    anno_group_selected = 0;
    // The piano window shows the template just reset, drawn once the range
    // is gone: drawn while it lasted, its buttons would take the range's
    // values back into the template.
    if (notes)
        draw_piano_window();
    else if (redraw_palette)
        anno_update_palette();
    if (MusicWindow)
        display_win_title(1, nullptr);
}

void ctrl_alt_hover()
{
    if (!MusicWindow || !ctrl_alt_seen_down() || FrontWindow() != MusicWindow || !ctrl_alt_down())
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    Point mouse;
    GetMouse(&mouse);
    SetPort(saved);
    track_drag_rect(mouse.h, mouse.v, TickCount(), nullptr);
}
