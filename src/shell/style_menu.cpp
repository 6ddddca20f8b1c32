// The Style menu and its Bracket submenu: the face and flags of the text
// template and the width, dashes and shape of the line template, carried to
// the edited text or the selected annotations.
#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/color_dialog.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/note_menu_support.h"
#include "shell/template_changes.h"

#include <cstdio>

namespace {

// The items that set one flag of the text template: the value when the
// item showed a check mark and when it did not.
struct FlagItem {
    int16_t item;
    const char *field;
    int16_t when_checked, when_clear;
};
constexpr FlagItem flag_items[] = {
    {style_item::CUE_SIZE_ADJUST, "xcue_same_size", 1, 0},
    {style_item::CENTER_HYPHEN, "xkeep_hyphen", 1, 0},
    {style_item::EXTEND_UNDERLINE, "xkeep_underline", 1, 0},
    {style_item::CHORD_SYMBOL, "xchordsym", 0, 1},
};

// Line shapes of xmetaline.
enum : int16_t { PLAIN_LINE = 0, HAIRPIN = 1, TUPLET_BRACKET = 2, BRACKET = 3 };

void set_flag(const FlagItem &f, int16_t code)
{
    field_set(template_text_anno, *field_by_name(f.field),
              item_checked(STYLE_MENU, f.item) ? f.when_checked : f.when_clear);
    apply_text_template(code, CHANGED_FLAGS, f.field);
}

// A line shape, or back to a plain line when its item was checked. An
// Alt-click then picks up lines of the template's shape only.
void set_line_shape(int16_t code, int16_t menu, int16_t item, int16_t shape)
{
    set_line_template_field(code, "xmetaline", item_checked(menu, item) ? int16_t(PLAIN_LINE) : shape);
    allow_any_alt_click = 0;
}

// The note whose parameters a fingering takes: the insertion point, or the
// visible note nearest the last click.
Node fingering_note()
{
    if (insertion_point && is_placed_note(insertion_point))
        return insertion_point;
    if (Node near = find_nearest_visnote(last_click_h, last_click_v, 1, 1))
        return near;
    return insertion_point;
}

// The text template becomes a fingering's: the fingering character's font
// and size, placed from the staff, not boxed or spaced.
void make_fingering_template()
{
    const Node t = template_text_anno;
    const ParamChar c = xval_char(PARAM_DEFAULT_FONT_INFO_FINGERINGS, fingering_note(), nullptr);
    set_xtextfont(t, c.font);
    set_xcharset(t, c.charset);
    set_xtextsize(t, int8_t(c.size));
    set_xtextface(t, c.style);
    set_xleavespace(t, 0);
    set_xkeep_hyphen(t, 1);
    set_xkeep_underline(t, 1);
    set_xchordsym(t, 0);
    set_xjustified(t, 0);
    set_xboxed(t, 0);
    set_xfromstaff(t, 1);
    set_xpagemargin(t, 0);
    if (const Node line = template_line_anno) {
        set_xline_fromstaff(line, 1);
        set_xline_pagemargin(line, 0);
    }
}

void fingering(int16_t code)
{
    const int16_t on = item_checked(STYLE_MENU, style_item::FINGERING) ? 0 : 1;
    set_xfing(template_text_anno, uint32_t(on));
    if (on)
        make_fingering_template();
    if (code == FROM_PARAMETERS_DIALOG)
        return;
    if (!on) {
        assign_template_fields({"xfing"});
        return;
    }
    if (MODE == TEXT_MODE && change_goes_to_edited_text()) {
        // The text goes on as a new one in the fingering's font.
        text_finish();
        text_start(2);
    } else {
        assign_template_fields({"xfing", "xtextfont", "xcharset", "xtextsize", "xtextface", "xleavespace",
                                "xkeep_hyphen", "xkeep_underline", "xchordsym", "xjustified", "xfromstaff",
                                "xline_fromstaff", "xpagemargin", "xline_pagemargin", "xboxed"});
    }
    anno_update_palette();
}

void line_width(int16_t code)
{
    const Node line = template_line_anno;
    if (!line)
        return;
    double points = 0;
    if (!float_number_dialog("Set line width:", xlinewidth(line) / 10.0, 0, 25, &points))
        return;
    const int16_t width = int16_t(10 * points + 0.5);
    const int16_t least = option_word(current_context, OPT_MIN_LINE_WIDTH);
    if (width < least) {
        char chosen[32], printed[32];
        format_float(width / 10.0, chosen, sizeof chosen);
        format_float(least / 10.0, printed, sizeof printed);
        report_error(2,
                     "You selected line width %s, but the actual printed line width will be %s since that is the "
                     "minimum specified in the Layout... menu option.",
                     chosen, printed);
    }
    set_line_template_field(code, "xlinewidth", width);
    if (MODE == LINE_MODE)
        anno_update_palette();
}

void dashed_lines(int16_t code)
{
    const Node line = template_line_anno;
    if (!line)
        return;
    int32_t dash = 0, gap = 0;
    if (!number_dialog("Set dash length:                        Type 0 for no dashes.", int32_t(xdashlth(line)), 0,
                       15, &dash))
        return;
    if (dash != 0 && !number_dialog("Set gap length:", int32_t(xgaplth(line)), 0, 15, &gap))
        return;
    // A dash without a gap, or a gap without a dash, is a solid line.
    if (dash == 0 || gap == 0)
        dash = gap = 0;
    set_xdashlth(line, uint32_t(dash));
    set_xgaplth(line, uint32_t(gap));
    if (code != FROM_PARAMETERS_DIALOG)
        assign_template_fields({"xdashlth", "xgaplth"});
}

} // namespace

void toggle_style_bit(int16_t bit, int16_t code)
{
    const Node t = template_text_anno;
    set_xtextface(t, uint32_t(xtextface(t) ^ uint32_t(bit)));
    apply_text_template(code, CHANGED_FACE, "xtextface");
}

void do_style_menu(int16_t item, int16_t code)
{
    stop_hearing(0);
    if (!template_text_anno || !template_line_anno)
        return;
    for (const FlagItem &f : flag_items)
        if (f.item == item)
            return set_flag(f, code);
    switch (item) {
    case style_item::PLAIN:
        set_xtextface(template_text_anno, 0);
        apply_text_template(code, CHANGED_FACE, "xtextface");
        break;
    case style_item::BOLD: toggle_style_bit(1, code); break;
    case style_item::ITALIC: toggle_style_bit(2, code); break;
    case style_item::UNDERLINE: toggle_style_bit(4, code); break;
    case style_item::ANNOTATION_COLOR: color_dialog(0); break;
    case style_item::FINGERING: fingering(code); break;
    case style_item::LINE_WIDTH: line_width(code); break;
    case style_item::DASHED_LINES: dashed_lines(code); break;
    case style_item::HAIRPIN: set_line_shape(code, STYLE_MENU, item, HAIRPIN); break;
    case style_item::TUPLET_BRACKET: set_line_shape(code, STYLE_MENU, item, TUPLET_BRACKET); break;
    case style_item::BRACKET: report_error(4, "Item 'Bracket' in Style menu should be submenu!"); break;
    default: report_error(4, "Item %hd in Style menu unrecognized!", item);
    }
}

void do_bracket_menu(int16_t item)
{
    stop_hearing(0);
    if (item < bracket_item::NORMAL || item > bracket_item::LEFT_ONLY) {
        report_error(4, "Item %hd in Bracket menu unrecognized!", item);
        return;
    }
    // Normal, Right Only and Left Only are the shapes after the plain bracket.
    set_line_shape(FROM_MENU, BRACKET_MENU, item, int16_t(BRACKET + item - bracket_item::NORMAL));
}
