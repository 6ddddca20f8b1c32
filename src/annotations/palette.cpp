// The annotation palette: its item handler, the refresh that shows the
// settings of the selection (or of the templates), the mode icons and the
// window's drawing. In music mode the same window is the piano window.
#include "annotations/palette.h"

#include <cstdio>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "midi/midi_services.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "toolbox/controls.h"
#include "toolbox/dialogs.h"
#include "toolbox/port_paint.h"
#include "toolbox/windows.h"

// Turns clicks on palette items into changes of MODE, of the two template annotations and of the
// selection, and keeps the controls in step with them. A click enters at annotate, which switches
// MODE or passes the item to the music or the attribute handler, then ends in anno_update_palette.
// Settings flow both ways: a click writes the template before the selection, while a refresh reads
// the current annotation or the template and stores the shown value back in the template. The
// refresh must fit the items to MODE before it enables them and fills in values, and
// palette_shown_mode lets it skip that fitting while MODE stays the same.
int16_t curve_direction = 0;
int16_t palette_context_choice = SELECTION_NONE;
int16_t palette_shown_mode = -1;

namespace {

constexpr int16_t INVERT = 777, GRAY_XOR = 888;
// The icon last drawn as chosen (0: none).
int16_t chosen_icon = 0;

// A check box of the palette and the fields it stands for: the text
// template's and the line template's (null where a template has none).
struct CheckItem {
    int16_t item;
    const char *text_field;
    const char *line_field;
};
// Each row names at least one field, which refresh_check needs, as it falls back on the text field
// when there is no line field. In a row with both, the two fields are kept equal across the
// templates.
constexpr CheckItem check_items[] = {
    {PAL_CENTERED, "xjustified", nullptr},
    {PAL_BOXED, "xboxed", nullptr},
    {PAL_LEAVE_SPACE, "xleavespace", nullptr},
    {PAL_HIDDEN, "xhidden", nullptr},
    {PAL_HORIZONTAL_LOCK, "xpagemargin", "xline_pagemargin"},
    {PAL_VERTICAL_LOCK, "xfromstaff", "xline_fromstaff"},
    {PAL_DRAW_IN_WHITE, "xdrawmode", "xline_drawmode"},
    {PAL_RESIZES, nullptr, "xline_resize"},
    {PAL_THICKER_CENTER, nullptr, "xfattermid"},
};

struct WidthItem {
    int16_t item, width;
};
// A line whose width is none of these three leaves all three radio buttons off.
constexpr WidthItem width_items[] = {{PAL_THIN, 2}, {PAL_REGULAR, 10}, {PAL_THICK, 25}};

const CheckItem *check_item(int16_t item)
{
    for (const CheckItem &c : check_items)
        if (c.item == item)
            return &c;
    return nullptr;
}

Handle item_handle(int16_t item)
{
    DialogPtr palette = palette_dialog();
    return palette ? get_item_handle(palette, item) : nullptr;
}

// Reads 0 when there is no palette or no such control, so toggle_check then takes the box as off.
int16_t item_value(int16_t item)
{
    Handle h = item_handle(item);
    return h ? GetCtlValue(reinterpret_cast<ControlHandle>(h)) : 0;
}

// A null or unknown field name and a null template all give 0, so rows of check_items can be
// passed on without testing their null names.
int16_t template_value(Node tmpl, const char *field)
{
    const FieldDesc *f = field ? field_by_name(field) : nullptr;
    return f && tmpl ? int16_t(field_get(tmpl, *f)) : 0;
}

void set_template(Node tmpl, const char *field, int64_t value)
{
    if (const FieldDesc *f = field ? field_by_name(field) : nullptr; f && tmpl)
        field_set(tmpl, *f, value);
}

bool kind_has_field(int node_kind, const char *field)
{
    const FieldDesc *f = field ? field_by_name(field) : nullptr;
    return f && (f->kind == node_kind || f->kind == ANY_KIND);
}

bool ending_piece(Node anno) { return anno && kind(anno) == LINE && xline_ord(anno) == 1; }

void toggle_check(const CheckItem &c)
{
    // Only a value of exactly 1 turns the setting off. The boxes have three states, so a box
    // showing anything else, 0 or mixed, goes to 1 and gives the whole selection the same setting.
    const int16_t value = item_value(c.item) == 1 ? 0 : 1;
    if (c.text_field) {
        set_template(template_text_anno, c.text_field, value);
        // A setting with both fields reaches the selection through just one of them, picked by
        // MODE, though both templates change. Horizontal Lock clicked in LINE_MODE sets
        // xpagemargin and xline_pagemargin in the templates but assigns only xline_pagemargin to
        // the selection.
        if (MODE == TEXT_MODE || !c.line_field)
            assign_field_to_selection(field_name_entry(c.text_field), value, 0, 1);
    }
    if (c.line_field) {
        set_template(template_line_anno, c.line_field, value);
        if (MODE != TEXT_MODE)
            assign_field_to_selection(field_name_entry(c.line_field), value, 0, 1);
    }
}

void context_item(int16_t item)
{
    // All Notation Contexts keeps this 0, which refresh_values reads back as that box being
    // checked.
    int16_t value = 0;
    if (item == PAL_ONLY_IN)
        value = current_context;
    else if (item == PAL_NOT_IN)
        value = -1; // every context but the score: offered in the score only
    palette_context_choice = value;
    // Both templates must get the same context, since refresh_values reports an error when they
    // differ.
    set_xcontext(template_text_anno, value);
    set_xcontext(template_line_anno, value);
    // Held in a local so that the cursor is restored exactly when it was saved, even if
    // group_selected should change during the assignment.
    const bool busy = group_selected != 0;
    if (busy) {
        save_cursor();
        set_cursor(WATCH_CURSOR);
    }
    assign_field_to_selection(field_name_entry("xcontext"), value, 0, 1);
    if (busy)
        restore_cursor();
}

void presets(int16_t choice)
{
    // The popup gives 0 when nothing was chosen, which changes nothing.
    if (choice != 1 && choice != 2)
        return;
    struct Setting {
        const char *field;
        int16_t value;
    };
    // The two choices differ only in the first two settings: 1 (Standard) turns xleavespace and
    // xjustified off, 2 (Lyrics) turns them on. The rest are set alike for both.
    const Setting text[] = {{"xleavespace", int16_t(choice == 2)}, {"xjustified", int16_t(choice == 2)},
                            {"xdrawmode", 0}, {"xfromstaff", 1}, {"xpagemargin", 0},
                            {"xboxed", 0}, {"xhidden", 0}};
    const Setting line[] = {{"xline_drawmode", 0}, {"xline_fromstaff", 1}, {"xline_pagemargin", 0}};
    for (const Setting &s : text) {
        set_template(template_text_anno, s.field, s.value);
        if (MODE == TEXT_MODE)
            assign_field_to_selection(field_name_entry(s.field), s.value, 0, 1);
    }
    // These are the line counterparts of text settings above, with the same values, so the
    // templates still agree. They go to the template alone and leave selected lines as they are.
    for (const Setting &s : line)
        set_template(template_line_anno, s.field, s.value);
}

void helpers(int16_t choice)
{
    // Popup entries count from 1 and helper_dialog from 0, so entry 7 opens helper 6. A cancelled
    // popup (0) or a dialog that returns 0 ends here, before any text is finished.
    if (choice < 1 || choice > 7 || !helper_dialog(int16_t(choice - 1)))
        return;
    if (Node head = text_finish()) {
        current_anno = head;
        highlight_anno(head, 1);
    }
}

void curve_item(int16_t item)
{
    curve_direction = item == PAL_CURVE_UP ? 0 : 1;
    set_xfattermid(template_line_anno, 1);
    // enable_mode_items turns the curve buttons off while anything is selected, so a group
    // selection here means the enabling and the selection are out of step.
    if (group_selected)
        report_error(4, item == PAL_CURVE_UP ? "Bad slur up call in anno.c" : "Bad slur down call in anno.c");
}

void attribute_item(int16_t item)
{
    if (const CheckItem *c = check_item(item)) {
        // An ending piece refuses these two settings, and the click leaves both the templates and
        // the selection untouched.
        if ((item == PAL_VERTICAL_LOCK || item == PAL_RESIZES) && ending_piece(current_anno))
            return;
        // Resizing and the horizontal lock exclude each other: a current line that resizes refuses
        // the lock, and a click on Resizes below clears the lock in both templates, whichever way
        // the box went.
        if (item == PAL_HORIZONTAL_LOCK && current_anno && kind(current_anno) == LINE && xline_resize(current_anno))
            return;
        toggle_check(*c);
        if (item == PAL_RESIZES) {
            set_xpagemargin(template_text_anno, 0);
            set_xline_pagemargin(template_line_anno, 0);
        }
        return;
    }
    for (const WidthItem &w : width_items)
        if (w.item == item) {
            set_xlinewidth(template_line_anno, w.width);
            assign_field_to_selection(field_name_entry("xlinewidth"), w.width, 0, 1);
            return;
        }
    switch (item) {
    case PAL_CURVE_UP:
    case PAL_CURVE_DOWN: curve_item(item); return;
    case PAL_ALL_CONTEXTS:
    case PAL_ONLY_IN:
    case PAL_NOT_IN: context_item(item); return;
    case PAL_PRESETS: presets(anno_popup_menu(item)); return;
    case PAL_HELPERS: helpers(anno_popup_menu(item)); return;
    default: report_error(4, "Unexpected item returned from annotate dialog"); return;
    }
}

int16_t icon_of_mode(int16_t mode)
{
    switch (mode) {
    case MUSIC_MODE: return PAL_MUSIC_MODE;
    case TEXT_MODE: return PAL_TEXT_MODE;
    case LINE_MODE: return PAL_LINE_MODE;
    case CURVE_MODE: return PAL_CURVE_MODE;
    default: return 0;
    }
}

void title_context_buttons()
{
    // Falls back to context 1 so that the index into ncontext_name stays in range.
    const int16_t c = current_context >= 1 && current_context <= MAX_CONTEXTS ? current_context : 1;
    // The precision in the formats caps the name at CONTEXT_NAME_SIZE characters, even if it has
    // no terminator. The 16 extra bytes hold the longer prefix, "Only in " with 8 characters, and
    // the final null.
    char title[CONTEXT_NAME_SIZE + 16];
    std::snprintf(title, sizeof title, "Not in %.*s", CONTEXT_NAME_SIZE, ncontext_name[c]);
    if (Handle h = item_handle(PAL_NOT_IN))
        SetIText(h, MacString{title});
    std::snprintf(title, sizeof title, "Only in %.*s", CONTEXT_NAME_SIZE, ncontext_name[c]);
    if (Handle h = item_handle(PAL_ONLY_IN))
        SetIText(h, MacString{title});
}

// Needs an open palette, which anno_update_palette has checked. Clear and Apply belong to no
// MODE's set, so the loop hides them, and show_pending_code_items has to run afterwards to bring
// them back.
void show_mode_items()
{
    for (const DialogItemTemplate &t : anno_palette_items())
        show_item(palette_dialog(), t.number, palette_item_in_mode(t.number, MODE));
    if (MODE == MUSIC_MODE)
        size_palette_window();
    // The window is named by what it shows in this mode.
    SetWTitle(palette_dialog(), MacString{MODE == MUSIC_MODE ? "Piano" : "Annotation Palette"});
    palette_dialog()->updatePending = 1;
    port_changed(palette_dialog());
    palette_shown_mode = MODE;
}

void enable_mode_items()
{
    // The general loop enables the MODE's items first and the calls after it narrow that down, so
    // their order matters. Curve directions apply to the next curve made and are therefore off
    // while something is chosen.
    const bool chosen = current_anno || group_selected;
    // The information strip only shows: a click on it chooses nothing.
    for (const DialogItemTemplate &t : anno_palette_items())
        if (palette_item_in_mode(t.number, MODE))
            enable_item(palette_dialog(), t.number, t.kind != ItemKind::static_text);
    enable_item(palette_dialog(), PAL_ONLY_IN, chosen);
    enable_item(palette_dialog(), PAL_NOT_IN, current_context == 1);
    enable_item(palette_dialog(), PAL_CURVE_UP, !chosen);
    enable_item(palette_dialog(), PAL_CURVE_DOWN, !chosen);
    // Hides Helpers while an annotation is chosen. The test of MODE keeps this from showing the
    // button among the line or curve items, which share its place.
    if (MODE == TEXT_MODE)
        show_item(palette_dialog(), PAL_HELPERS, !chosen);
}

// The value the selection shows for a check box, copied into the template.
void refresh_check(const CheckItem &c)
{
    const bool text = MODE == TEXT_MODE && c.text_field;
    // Outside TEXT_MODE the line field wins where there is one: Vertical Lock reads xfromstaff in
    // TEXT_MODE and xline_fromstaff in LINE_MODE.
    const char *field = text || !c.line_field ? c.text_field : c.line_field;
    Node tmpl = field == c.text_field ? template_text_anno : template_line_anno;
    // The current annotation is the source only when no group is selected and its kind has the
    // field; otherwise the template supplies the value.
    Node from = current_anno && !group_selected && kind_has_field(kind(current_anno), field) ? current_anno : tmpl;
    const int16_t shown = template_value(from, field) ? 1 : 0;
    const int16_t value = set_dialog_check_from_selection(c.item, field_name_entry(field), shown, 1);
    set_template(tmpl, field, value);
    // The two templates agree in the settings both have.
    if (c.text_field && c.line_field) {
        set_template(template_text_anno, c.text_field, value);
        set_template(template_line_anno, c.line_field, value);
    }
}

void refresh_values()
{
    for (const CheckItem &c : check_items)
        if (palette_item_in_mode(c.item, MODE))
            refresh_check(c);
    if (xcontext(template_text_anno) != xcontext(template_line_anno))
        report_error(4, "class inconsistency in annotate.c");
    set_palette_check(PAL_ALL_CONTEXTS, xcontext(template_text_anno) == 0);
    const int16_t width = int16_t(current_anno && kind(current_anno) == LINE && !group_selected
                                      ? xlinewidth(current_anno)
                                      : xlinewidth(template_line_anno));
    for (const WidthItem &w : width_items)
        set_palette_check(w.item, width == w.width);
    set_palette_check(PAL_CURVE_UP, curve_direction == 0);
    set_palette_check(PAL_CURVE_DOWN, curve_direction == 1);
}

bool codes_pending() { return template_spacc && xnumspacc(template_spacc) > 0; }

// In music mode the piano window's own buttons are drawn, not items: its
// only items besides the icons act on the special accidentals in its list.
void music_mode_item(int16_t item)
{
    switch (item) {
    case PAL_CLEAR_CODES: clear_pending_codes(); return;
    case PAL_APPLY_CODES:
        // Leaves before an undo group is opened when there is nothing to apply.
        if (!codes_pending())
            return;
        // One Undo takes back the respelling of every selected note.
        start_undo_group(0);
        for_each_selected(respell_next);
        clear_pending_codes();
        return;
    default: report_error(4, "Unexpected PianoWindow dialog item in MUSIC_MODE"); return;
    }
}

} // namespace

void show_pending_code_items()
{
    if (!palette_dialog())
        return;
    const bool shown = MODE == MUSIC_MODE && codes_pending();
    show_item(palette_dialog(), PAL_CLEAR_CODES, shown);
    show_item(palette_dialog(), PAL_APPLY_CODES, shown);
}

void set_palette_check(int16_t item, int16_t value)
{
    if (Handle h = item_handle(item))
        SetCtlValue(reinterpret_cast<ControlHandle>(h), value);
}

void annotate(int16_t item)
{
    switch (item) {
    case 1: report_error(4, "Unexpected OK item in annotate.c"); break;
    case PAL_MUSIC_MODE: change_MODE(MUSIC_MODE); break;
    case PAL_TEXT_MODE: change_MODE(TEXT_MODE); break;
    case PAL_LINE_MODE: change_MODE(LINE_MODE); break;
    case PAL_CURVE_MODE: change_MODE(CURVE_MODE); break;
    default:
        if (MODE == MUSIC_MODE) {
            music_mode_item(item);
            break;
        }
        start_undo_group(0);
        attribute_item(item);
        set_text_font_style(0, 1, 0, 0);
        break;
    }
    // Reached from every branch, errors included, so the controls are redrawn from the stored
    // state even after a refused click.
    anno_update_palette();
}

void anno_update_palette()
{
    if (!palette_dialog())
        return;
    icon_update();
    title_context_buttons();
    if (MODE != palette_shown_mode)
        show_mode_items();
    show_pending_code_items();
    if (MODE == MUSIC_MODE)
        return;
    enable_mode_items();
    refresh_values();
    draw_anno_palette(-1, 0, current_anno, NIL);
}

void icon_update()
{
    const int16_t icon = icon_of_mode(MODE);
    if (!icon) {
        report_error(4, "unrecognized MODE in icon_update (annotate.c)");
        return;
    }
    // Set only for a known MODE; otherwise the icon chosen before stays marked.
    chosen_icon = icon;
    draw_palette_icons();
}

void invert_icon(int16_t item, int16_t operation)
{
    if (operation != INVERT && operation != GRAY_XOR) {
        report_error(4, "Illegal operation for invert_icon()!");
        return;
    }
    if (palette_dialog())
        invert_item(palette_dialog(), item, 0, operation == INVERT ? INVERT_ITEM : GRAY_ITEM);
}

void draw_palette_icons()
{
    if (!palette_dialog())
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(palette_dialog());
    const struct {
        int16_t item;
        const char *letter;
    } icons[] = {{PAL_MUSIC_MODE, "M"}, {PAL_TEXT_MODE, "T"}, {PAL_LINE_MODE, "L"}, {PAL_CURVE_MODE, "C"}};
    for (const auto &icon : icons) {
        Rect r;
        get_item_rect(palette_dialog(), icon.item, &r);
        EraseRect(&r);
        __FrameRect(&r);
        TextFont(0);
        TextSize(10);
        TextFace(1);
        // Centres the letter: in a box 16 wide, a letter 8 wide starts 4 from the left. The
        // baseline lies 3 above the bottom edge.
        MoveTo(int16_t(r.left + (r.right - r.left - CharWidth(icon.letter[0])) / 2), int16_t(r.bottom - 3));
        DrawString(MacString{icon.letter});
        if (icon.item == chosen_icon) {
            // Painting in XOR inverts the finished box and letter, so it comes last. The erase
            // above keeps a second call from inverting them back, and restoring the pen keeps XOR
            // out of the next icon's frame.
            PenState pen;
            GetPenState(&pen);
            PenMode(patXor);
            PaintRect(&r);
            SetPenState(&pen);
        }
    }
    port_changed(palette_dialog());
    SetPort(saved);
}

void draw_palette_window()
{
    DialogPtr palette = palette_dialog();
    if (!palette)
        return;
    draw_palette_icons();
    if (MODE == MUSIC_MODE) {
        // The piano window draws itself on its update.
        palette->updatePending = 1;
        port_changed(palette);
        return;
    }
    // The keyboard's strip is the settings' background now.
    GrafPtr saved;
    GetPort(&saved);
    SetPort(palette);
    Rect rest = palette->portRect;
    // Starts right of the icon strip so that the icons just drawn are not erased.
    rest.left = PALETTE_ICON_STRIP;
    EraseRect(&rest);
    port_changed(palette);
    SetPort(saved);
    draw_anno_palette(-1, 0, current_anno, NIL);
}

void size_palette_window()
{
    DialogPtr palette = palette_dialog();
    if (!palette)
        return;
    show_pending_code_items();
    // The height depends on whether template_spacc exists, not on whether codes are waiting in it,
    // so clearing the list does not by itself call for the low window.
    const int16_t want = template_spacc ? PALETTE_TALL_HEIGHT : PALETTE_HEIGHT;
    const int32_t have = palette->portRect.bottom - palette->portRect.top;
    if (have != want) {
        Rect frame;
        int16_t menu_bar = 0, border = 0;
        frame_bounds(&frame, &menu_bar, &border);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(palette);
        Point zero{0, 0};
        // Converting the global point (0, 0) gives the window's origin negated: a window at (100,
        // 300) yields (-100, -300). The palette must be the current port for this, so the port is
        // switched just around the call.
        GlobalToLocal(&zero);
        SetPort(saved);
        const Point origin{-zero.h, -zero.v};
        // A window docked at the frame's bottom keeps its bottom there.
        const bool docked = origin.v + have >= frame.bottom - border;
        SizeWindow(palette, PALETTE_WIDTH, want, true);
        if (docked)
            __MoveWindow(palette, int16_t(origin.h), int16_t(frame.bottom - border - want), false);
    }
    palette->updatePending = 1;
    port_changed(palette);
}
