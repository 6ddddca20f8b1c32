// The piano window's row of note-template buttons: where each lies, when it
// may be used, and what a press does to the template note and to the
// selected notes.
#include "midi/piano_window.h"

#include <algorithm>
#include <cstring>

#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "toolbox/port_paint.h"
#include "shell/menu_commands.h"


// Buttons 0..15 pair up in columns 0..7, 16..30 take whole boxes of
// columns 8..22, and 31..34 pair up in columns 23 and 24.
const ButtonPlace button_layout[BUTTON_COUNT] = {
    {0, 1},  {0, 2},  {1, 1},  {1, 2},  {2, 1},  {2, 2},  {3, 1},  {3, 2},  {4, 1},  {4, 2},  {5, 1},  {5, 2},
    {6, 1},  {6, 2},  {7, 1},  {7, 2},  {8, 0},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0},
    {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 1}, {23, 2}, {24, 1}, {24, 2},
};

namespace {

constexpr int16_t BUTTON_TOP = 31, BUTTON_BOTTOM = 60, UPPER_BOTTOM = 45, LOWER_TOP = 46;
constexpr int16_t BUTTON_WIDTH = 20;

// Boxes drawn a few pixels off their column so wide labels fit.
struct BoxNudge {
    int16_t button, left, right;
};
constexpr BoxNudge box_nudges[] = {{9, 0, -1}, {11, -1, 2}, {13, 2, -1}, {14, -1, 3}, {16, 3, 0}};

bool never_usable(int16_t n) { return n == 0 || n == 1 || n == 30 || n == 33; }

// Usable over a selection (or without a flashing note) with duration
// edits off: the marks, not the rhythm.
bool usable_without_duration_edits(int16_t n)
{
    return (n >= 2 && n <= 11) || n == 13 || (n >= 25 && n <= 29) || n == 31 || n == 32 || n == 34;
}

bool selection_targets() { return group_selected || !flashing_node; }

const char *const *field(const char *name) { return field_name_entry(name); }

void set_template(const char *name, int16_t value)
{
    if (const FieldDesc *d = field_by_name(name))
        field_set(template_note, *d, value);
}

int16_t template_value(const char *name)
{
    const FieldDesc *d = field_by_name(name);
    return d ? int16_t(field_get(template_note, *d)) : 0;
}

// Runs a palette callback over the selection as one undoable change.
void apply_callback(int16_t (*callback)(Node))
{
    if (!selection_targets() || (!group_selected && !insertion_point))
        return;
    start_undo_group(0);
    for_each_selected(callback);
}

// Toggles and cycles of the mark buttons: the field and its next value.
struct MarkButton {
    int16_t button;
    const char *field;
    int16_t (*next)(int16_t);
};
const MarkButton mark_buttons[] = {
    {2, "xaccent", [](int16_t v) { return int16_t((v + 1) % 3); }},
    {3, "xferm", [](int16_t v) { return int16_t(!v); }},
    {4, "xstacc", [](int16_t v) { return int16_t(!v); }},
    {5, "xmarc", [](int16_t v) { return int16_t(!v); }},
    {6, "xtie", [](int16_t v) { return int16_t(v ? 0 : 3); }},
    {7, "xslur", [](int16_t v) { return int16_t(v ? 0 : 3); }},
    {8, "xparen", [](int16_t v) { return int16_t(v == 0 ? 3 : v - 1); }},
    {9, "xtremolo", [](int16_t v) { return int16_t((v + 3) % 4); }},
    {10, "xcue", [](int16_t v) { return int16_t(!v); }},
    {11, "xgliss", [](int16_t v) { return int16_t(!v); }},
    {13, "xnotehead", [](int16_t v) { return int16_t((v + 1) % 9); }},
};

// The dots a note value may carry: none for the breve and the 128th, one
// for the 64th.
int16_t max_dots(int16_t value) { return value == 0 || value == 8 ? 0 : value == 7 ? 1 : 2; }

void press_value(int16_t value)
{
    if (int(xlgval(template_note)) == value)
        set_xdots(template_note, (xdots(template_note) + 1) % (max_dots(value) + 1));
    else {
        set_xlgval(template_note, value);
        set_xdots(template_note, 0);
    }
    set_xgrace(template_note, 0);
    apply_callback(set_value_from_template);
}

void press_tuplet(bool double_click)
{
    if (double_click) {
        if (!tuplet_dialog())
            return;
        set_xtupl(template_note, piano.tuplet_count);
        set_xintimeof(template_note, piano.tuplet_in_time_of);
    } else if (xtupl(template_note) != 1) {
        set_xtupl(template_note, 1);
        set_xintimeof(template_note, 4);
    } else {
        set_xtupl(template_note, piano.tuplet_count);
        set_xintimeof(template_note, piano.tuplet_in_time_of);
    }
    if (xtupl(template_note) != 1)
        set_xgrace(template_note, 0);
    apply_callback(set_tuplet_from_template);
}

void shift_octave(int16_t by)
{
    int16_t shifted = int16_t(std::clamp(piano.octave_shift + by, -MAX_OCTAVE_SHIFT, int(MAX_OCTAVE_SHIFT)));
    if (shifted == piano.octave_shift)
        return;
    // Marks belong to sounding keys: the redrawn keyboard marks them where
    // they lie under the new shift.
    piano.octave_shift = shifted;
    redraw_piano_keyboard();
}

} // namespace

int16_t button_half(int16_t n) { return n >= 0 && n < BUTTON_COUNT ? button_layout[n].half : -1; }

void boxnum_to_rect(int16_t n, Rect *rect)
{
    *rect = {};
    if (n < 0 || n >= BUTTON_COUNT) {
        report_error(4, "Logic error in boxnum_to_rect (pianowin.c)");
        return;
    }
    const ButtonPlace &p = button_layout[n];
    int16_t left = int16_t(KEYBOARD_LEFT + BUTTON_WIDTH * p.column);
    rect->left = left;
    rect->right = int16_t(left + BUTTON_WIDTH - 1);
    switch (p.half) {
    case 0: rect->top = BUTTON_TOP, rect->bottom = BUTTON_BOTTOM; break;
    case 1: rect->top = BUTTON_TOP, rect->bottom = UPPER_BOTTOM; break;
    case 2: rect->top = LOWER_TOP, rect->bottom = BUTTON_BOTTOM; break;
    default: report_error(4, "Logic error in boxnum_to_rect (pianowin.c)"); return;
    }
    for (const BoxNudge &b : box_nudges)
        if (b.button == n) {
            rect->left = int16_t(rect->left + b.left);
            rect->right = int16_t(rect->right + b.right);
        }
}

int16_t button_at_point(int16_t x, int16_t y)
{
    if (y < BUTTON_TOP || y > BUTTON_BOTTOM || x < KEYBOARD_LEFT)
        return -1;
    int16_t column = int16_t((x - KEYBOARD_LEFT) / BUTTON_WIDTH);
    int16_t half = y <= UPPER_BOTTOM ? 1 : 2;
    // The corner mark's place drags the window like any other blank spot.
    if (column > 24 || (column == 24 && half == 2))
        return -1;
    for (int16_t n = 0; n < BUTTON_COUNT; ++n)
        if (button_layout[n].column == column && (button_layout[n].half == 0 || button_layout[n].half == half))
            return n;
    return -1;
}

bool button_usable(int16_t n)
{
    if (n < 0 || n >= BUTTON_COUNT || never_usable(n))
        return false;
    if (recording_running || note_changes_disabled())
        return false;
    if (flashing_node && !group_selected)
        return true;
    return duration_edits ? n != 14 : usable_without_duration_edits(n);
}

void invert_button(int16_t n)
{
    if (!PianoWindow)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(PianoWindow);
    Rect r;
    boxnum_to_rect(n, &r);
    r = {int16_t(r.left + 1), int16_t(r.top + 1), r.right, r.bottom};
    PenState pen;
    GetPenState(&pen);
    PenPat(black);
    PenMode(patXor);
    PaintRect(&r);
    SetPenState(&pen);
    port_changed(PianoWindow);
    SetPort(saved);
}

int16_t take_piano_add_box()
{
    int16_t on = piano.add_to_chord;
    piano.add_to_chord = 0;
    if (on)
        redraw_button(12);
    return on;
}

void apply_note_field(const char *name, int16_t value)
{
    if (!selection_targets() || (!group_selected && !insertion_point))
        return;
    start_undo_group(0);
    // Every mark of these buttons shows on the page, and only a format
    // draws it there: without one the notes hold the marks unseen.
    assign_field_to_selection(field(name), value, 1, 0);
    // These marks change how long the notes play.
    for (const char *f : {"xtie", "xslur", "xstacc", "xmarc"})
        if (std::strcmp(f, name) == 0)
            modify_selection_with_undo(0, 0, 41, 0);
}

void piano_button(int16_t n, bool double_click)
{
    place_waiting_insertion_point();
    if (note_changes_disabled() || !button_usable(n))
        return;
    invert_button(n);
    for (const MarkButton &m : mark_buttons)
        if (m.button == n) {
            int16_t v = m.next(template_value(m.field));
            set_template(m.field, v);
            apply_note_field(m.field, v);
        }
    if (n == 12) {
        if (flashing_node) {
            piano.add_to_chord = !piano.add_to_chord;
        } else {
            start_undo_group(0);
            delete_notes(0);
        }
    } else if (n == 14) {
        set_xgrace(template_note, !xgrace(template_note));
        if (xgrace(template_note)) {
            set_xtupl(template_note, 1);
            set_xintimeof(template_note, 4);
        }
        apply_note_field("xgrace", int16_t(xgrace(template_note)));
    } else if (n == 15) {
        press_tuplet(double_click);
    } else if (n >= 16 && n <= 24) {
        press_value(int16_t(n - 16));
    } else if (n >= 25 && n <= 29) {
        int16_t acc = int16_t(n - 24);
        if (template_spacc) {
            add_pending_code(acc);
        } else {
            set_xacc(template_note, int(xacc(template_note)) == acc ? 0 : acc);
            // A written note always has a spelling: taking the choice back
            // is for the next note only, and the selected notes keep theirs.
            if (xacc(template_note))
                apply_note_field("xacc", int16_t(xacc(template_note)));
        }
    } else if (n == 31 || n == 32) {
        shift_octave(n == 31 ? 12 : -12);
    }
    draw_piano_window();
}

int16_t keyboard_shift() { return piano.octave_shift; }

void set_keyboard_shift(int16_t semitones)
{
    shift_octave(int16_t(semitones - piano.octave_shift));
}
