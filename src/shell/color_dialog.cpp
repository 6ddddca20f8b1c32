// The Color dialog. A click on a colour chooses it and closes the dialog;
// OK and Cancel close it without a change. The colour goes to the selected
// notes as COLOR nodes, or to the annotation templates and the selected
// annotations.
#include "shell/color_dialog.h"

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/picker.h"

// A global because the for_each_selected callback receives nothing but the note. It has to be set
// before apply_notehead_color runs.
int16_t chosen_color_index = 0;

namespace {

// Items 5 to 20 stand for colour indexes 0 to 15, in order.
enum : int16_t { COLOR_OK = 1, COLOR_CANCEL = 2, FIRST_COLOR_ITEM = 5, LAST_COLOR_ITEM = 20 };

using K = ItemKind;
// Four buttons to a row: button 6 falls in column 2 of row 1, left 14 + 104 = 118, top 64 + 34 =
// 98.
#define COLOR_BUTTON(n) {FIRST_COLOR_ITEM + n, K::push_button, {int16_t(14 + (n % 4) * 52), int16_t(64 + (n / 4) * 34), 46, 28}, "", item_plain}
constexpr DialogItemTemplate color_items[] = {
    {3, K::static_text, {14, 10, 220, 20}, "Click on a ^0 Color:", item_plain},
    {4, K::static_text, {14, 32, 220, 28}, "Shift-click a color to customize it.", item_plain},
    COLOR_BUTTON(0),  COLOR_BUTTON(1),  COLOR_BUTTON(2),  COLOR_BUTTON(3),
    COLOR_BUTTON(4),  COLOR_BUTTON(5),  COLOR_BUTTON(6),  COLOR_BUTTON(7),
    COLOR_BUTTON(8),  COLOR_BUTTON(9),  COLOR_BUTTON(10), COLOR_BUTTON(11),
    COLOR_BUTTON(12), COLOR_BUTTON(13), COLOR_BUTTON(14), COLOR_BUTTON(15),
    {COLOR_OK, K::push_button, {60, 206, 76, 26}, "OK", item_plain},
    {COLOR_CANCEL, K::push_button, {146, 206, 76, 26}, "Cancel", item_plain},
};
#undef COLOR_BUTTON
constexpr DialogTemplate color_dialogs[] = {{COLOR_DIALOG, "Color", 236, 244, COLOR_OK, COLOR_CANCEL, color_items}};

void add_templates_once()
{
    add_dialog_templates(color_dialogs);
}

// Red goes in the lowest byte, then green, then blue. Red 255, green 128, blue 0 gives 0x0080FF.
// The masks keep a component outside 0 to 255 from spilling into its neighbour.
uint32_t packed(const PrefsColor &c) { return uint32_t(c.red & 255) | uint32_t(c.green & 255) << 8 | uint32_t(c.blue & 255) << 16; }

// Shift-click on a colour: the system chooser on that user colour.
void customize_color(int16_t index)
{
    // All sixteen are copied afresh each time, so the chooser also gets colours changed earlier in
    // this dialog.
    for (int i = 0; i < 16; ++i)
        G->customColors[i] = packed(prefs.user_colors[i]);
    RGBColor in = prefs_color(index), out{};
    // When the chooser returns false, the user colour stays as it was.
    if (GetColor(Point{0, 0}, "Set Custom Brightness and Color:", &in, &out))
        prefs.user_colors[index] = PrefsColor{int16_t(out.red), int16_t(out.green), int16_t(out.blue)};
}

// The templates are coloured even when nothing is selected. Text and line colours are separate
// fields, so each is assigned on its own.
void color_annotations(int16_t index)
{
    if (template_text_anno)
        set_xtext_color(template_text_anno, uint32_t(index));
    if (template_line_anno)
        set_xline_color(template_line_anno, uint32_t(index));
    if (current_anno || group_selected) {
        assign_field_to_selection(field_name_entry("xtext_color"), index, 0, 0);
        assign_field_to_selection(field_name_entry("xline_color"), index, 0, 0);
    }
}

} // namespace

void draw_color_sample(DialogPtr dialog)
{
    for (int16_t item = FIRST_COLOR_ITEM; item <= LAST_COLOR_ITEM; ++item)
        set_item_fill(dialog, item, prefs_color(int16_t(item - FIRST_COLOR_ITEM)));
}

int16_t apply_notehead_color(Node note)
{
    if (!note || kind(note) != NOTE)
        return 0;
    Node color = findfirst(COLOR, note, 0);
    int16_t index = chosen_color_index;
    // Colour 0 is stored as the absence of a COLOR node, so choosing it removes one if there is
    // one. A note without one is left alone and the piece is not marked changed.
    if (index == 0) {
        if (color) {
            removevc_with_undo(color);
            set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, current_context);
        }
        return 0;
    }
    // The new node goes in just ahead of the note, then falls through to the test below, which
    // gives it its colour.
    if (!color) {
        color = newOrlan(COLOR, current_context);
        insertvc_with_undo(color, back(note));
    }
    // A note that already has this colour gets no undo record and no reformatting. The undo call
    // comes before the field is set, so that it meets the old value.
    if (int16_t(xnote_color(color)) != index) {
        modifyvc_with_undo(color);
        set_xnote_color(color, uint32_t(index));
        set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 3, current_context);
    }
    return 0;
}

// A plain click ends the loop with an index, while a Shift-click customizes and keeps the dialog
// open. Both ways out restore the cursor saved at the start.
void color_dialog(int16_t for_notes)
{
    add_templates_once();
    save_cursor();
    set_cursor(ARROW_CURSOR);
    ParamText(for_notes ? "Notehead" : "Annotation", "", "", "");
    DialogPtr dialog = GetNewDialog(COLOR_DIALOG, nullptr, nullptr);
    if (!dialog) {
        restore_cursor();
        return;
    }
    draw_color_sample(dialog);
    DrawDialog(dialog);
    // Stays -1 when OK or Cancel ends the loop, and then nothing is applied. Colours customized by
    // then remain in prefs.
    int16_t index = -1;
    while (index < 0) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == COLOR_OK || item == COLOR_CANCEL)
            break;
        if (item < FIRST_COLOR_ITEM || item > LAST_COLOR_ITEM) {
            report_error(4, "Unexpected item returned from color dialog");
            continue;
        }
        bool shift = (last_item_modifiers() & shiftKey) != 0;
        if (!shift) {
            index = int16_t(item - FIRST_COLOR_ITEM);
            break;
        }
        // Black stays black: the first colour is no colour at all.
        if (item > FIRST_COLOR_ITEM)
            customize_color(int16_t(item - FIRST_COLOR_ITEM));
        // The buttons hold fills set earlier, so a customized colour shows only after they are
        // filled again.
        draw_color_sample(dialog);
    }
    if (index >= 0) {
        if (for_notes) {
            chosen_color_index = index;
            for_each_selected(apply_notehead_color);
        } else {
            color_annotations(index);
        }
    }
    DisposeDialog(dialog);
    restore_cursor();
}
