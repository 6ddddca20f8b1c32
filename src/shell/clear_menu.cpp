// The Clear submenu of the Edit menu.
#include "editing/editing_services.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"

void do_clear_menu(int16_t item)
{
    switch (item) {
    case clear_item::NOTE:
        // The deletion is one step of Undo, apart from the command before.
        start_undo_group(0);
        delete_notes(0);
        break;
    case clear_item::TEXT:
    case clear_item::ANNOTATION:
    case clear_item::AT_EACH_SYSTEM:
    case clear_item::ON_EACH_PAGE:
    case clear_item::IN_EVERY_CONTEXT:
    case clear_item::STAFF_DRAG:
    case clear_item::CHORD_DRAG:
    case clear_item::ACCIDENTAL_DRAG:
    case clear_item::INVISIBLE_NOTES:
        report_not_built(CLEAR_MENU, item);
        break;
    default:
        report_error(4, "Item %hd in Clear submenu unrecognized!", item);
    }
}
