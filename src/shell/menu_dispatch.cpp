#include "shell/menu_dispatch.h"

#include "annotations/annotations_services.h"
#include "model/alerts.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "toolbox/menus.h"

#include <QAction>
#include <QString>

namespace {

// The system menu: the frame gives it only "About Vorn..." of its own.
void do_apple_menu(int16_t item, int16_t)
{
    if (item == 1)
        about_vorn_alert();
}

template <void (*handler)(int16_t)> void without_mode(int16_t item, int16_t) { handler(item); }

} // namespace

MenuHandler menu_handlers[MENU_COUNT + 1] = {
    nullptr,
    do_apple_menu,
    without_mode<do_file_menu>,
    do_edit_menu,
    without_mode<do_context_menu>,
    without_mode<do_page_menu>,
    without_mode<do_voice_menu>,
    without_mode<do_note_menu>,
    without_mode<do_stem_menu>,
    without_mode<do_clef_menu>,
    without_mode<do_hear_menu>,
    do_font_menu,
    do_style_menu,
    without_mode<do_modify_menu>,
    without_mode<do_shift_menu>,
    without_mode<do_clear_menu>,
    without_mode<do_tabstring_menu>,
    without_mode<do_slur_menu>,
    without_mode<do_tie_menu>,
    without_mode<do_midi_input_menu>,
    without_mode<do_midi_output_menu>,
    without_mode<do_duplicate_menu>,
    without_mode<do_bracket_menu>,
};

void do_menu_item(int16_t menu, int16_t item, int16_t mode)
{
    if (menu == 0)
        return;
    if (menu < 1 || menu > MENU_COUNT)
        report_error(4, "Logic error in do_menu_item: menu %hd", menu);
    else {
        // Every command is one step of Undo, apart from the command before
        // it, whatever its handler records (a dialog's answer included). A
        // text open for typing is the exception: reopened, it is taken off
        // the page now and put back when finished, and both are one step.
        if (!text_edit_open())
            start_undo_group(0);
        menu_handlers[menu](item, mode);
    }
    HiliteMenu(0);
}

