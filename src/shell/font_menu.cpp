// The Font menu: point sizes, Point Size..., the installed fonts and the
// font chooser, each changing the text template and then the edited text or
// the selected annotations.
#include "annotations/annotations_services.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/parameters_dialog.h"
#include "shell/template_changes.h"
#include "toolbox/fonts.h"
#include "toolbox/menus.h"

namespace {

// The size is kept in a signed byte, so callers must pass one that fits. The template is written
// first because apply_text_template is told only which field changed.
void set_size(int16_t code, int32_t size)
{
    set_xtextsize(template_text_anno, int8_t(size));
    apply_text_template(code, CHANGED_SIZE, "xtextsize");
}

void point_size(int16_t code)
{
    int32_t size = 0;
    // Cancelling leaves both the template and the texts as they were.
    if (!number_dialog("Set to point size:", int32_t(xtextsize(template_text_anno)), SMALLEST_TEXT_SIZE, LARGEST_TEXT_SIZE,
                       &size))
        return;
    set_size(code, size);
}

void font_named(int16_t code, int16_t item)
{
    char name[256] = {};
    // The menu item's own text is the lookup key: name to toolbox font number, then to the code
    // the template stores.
    GetItem(menu_handles[FONT_MENU], item, name);
    int16_t number = 0;
    GetFNum(name, &number);
    set_xtextfont(template_text_anno, MacFontToOrlan(number));
    apply_text_template(code, CHANGED_FONT, "xtextfont");
}

void fonts(int16_t code)
{
    // The chooser has already written the template, which is all the parameters dialog needs.
    if (!fonts_dialog() || code == FROM_PARAMETERS_DIALOG)
        return;
    // Text being edited takes size, font and face in one call; otherwise the three template fields
    // are assigned together.
    if (change_goes_to_edited_text()) {
        set_text_font_style(CHANGED_SIZE | CHANGED_FONT | CHANGED_FACE, 1, 0, 0);
        return;
    }
    assign_template_fields({"xtextsize", "xtextfont", "xtextface"});
}

} // namespace

void do_font_menu(int16_t item, int16_t code)
{
    stop_hearing(0);
    if (!template_text_anno)
        return;
    // The chooser sits two past the last font: with last_font_item 20 it is item 22, and 21 is
    // reported as unrecognized.
    const int16_t fonts_item = int16_t(last_font_item + 2);
    if (item >= font_item::FIRST_SIZE && item < font_item::POINT_SIZE)
        set_size(code, font_point_sizes[item - font_item::FIRST_SIZE]);
    else if (item == font_item::POINT_SIZE)
        point_size(code);
    else if (item >= font_item::FIRST_FONT && item <= last_font_item)
        font_named(code, item);
    else if (item == fonts_item && last_font_item > 0)
        fonts(code);
    else
        report_error(4, "Item %hd in Font menu unrecognized!", item);
}
