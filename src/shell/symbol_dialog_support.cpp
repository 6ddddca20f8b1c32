/*
 * Runs modal symbol dialogs and draws their staff previews. run_symbol_dialog loops over
 * ModalDialog and calls back through the SymbolDialogRun for drawing, OK, Delete and the dialog's
 * own items until one ends it. For a preview, preview_staff comes first: it clears the box, draws
 * five lines and returns the geometry that preview_page_char needs. It also puts the old port
 * back, so the glyph calls draw into whatever port the caller has set.
 */
#include "shell/symbol_dialog_support.h"

#include <cmath>

#include "engine/param_draw.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/controls.h"
#include "toolbox/quickdra.h"

void set_control(DialogPtr dialog, int16_t item, int16_t value)
{
    if (Handle h = get_item_handle(dialog, item))
        SetCtlValue(reinterpret_cast<ControlHandle>(h), value);
}

int16_t control_value(DialogPtr dialog, int16_t item)
{
    Handle h = get_item_handle(dialog, item);
    return h ? GetCtlValue(reinterpret_cast<ControlHandle>(h)) : int16_t(0);
}

void toggle_control(DialogPtr dialog, int16_t item) { set_control(dialog, item, control_value(dialog, item) ? 0 : 1); }

// An item outside first..last leaves the whole group off.
void choose_radio(DialogPtr dialog, int16_t first, int16_t last, int16_t item)
{
    for (int16_t i = first; i <= last; ++i)
        set_control(dialog, i, i == item ? 1 : 0);
}

int16_t chosen_radio(DialogPtr dialog, int16_t first, int16_t last, int16_t fallback)
{
    for (int16_t i = first; i <= last; ++i)
        if (control_value(dialog, i))
            return i;
    return fallback;
}

PreviewStaff preview_staff(DialogPtr dialog, int16_t item, int16_t space)
{
    PreviewStaff s{};
    get_item_rect(dialog, item, &s.box);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    EraseRect(&s.box);
    const int32_t height = s.box.bottom - s.box.top;
    // Without a given space, a box 48 high gets 6 and one under 40 gets 5. The staff spans four
    // spaces, so at 48 it starts (48 - 24) / 2 = 12 below the box's top.
    s.space = space > 0 ? space : int16_t(height >= 40 ? height / 8 : 5);
    s.top = int16_t(s.box.top + (height - 4 * s.space) / 2);
    PenNormal();
    for (int n = 0; n < 5; ++n) {
        MoveTo(int16_t(s.box.left + 2), s.line(n));
        LineTo(int16_t(s.box.right - 3), s.line(n));
    }
    SetPort(saved);
    return s;
}

void preview_char(int16_t pindex, int16_t h, int16_t v, const char *text)
{
    // Ink alone: a glyph copied with its cell would blank the staff lines and
    // the glyphs around it (a dialog's port starts in copy mode).
    TextMode(srcOr);
    MoveTo(h, v);
    pDrawChar(pindex, NIL, text, AT_OWN_SIZE);
}

void preview_page_char(const PreviewStaff &staff, int16_t pindex, int16_t h, int32_t x, int32_t y)
{
    // Page y grows upwards and window v downwards, hence the subtraction from the middle line.
    // floor rounds to the nearest pixel below the middle line too, where integer division would
    // pull towards zero.
    const auto up = int16_t(std::floor((y + PAGE_UNITS_PER_PIXEL / 2) / double(PAGE_UNITS_PER_PIXEL)));
    preview_char(pindex, int16_t(h + x / PAGE_UNITS_PER_PIXEL), int16_t(staff.middle() - up));
}

ArrowWhileOpen::ArrowWhileOpen()
{
    save_cursor();
    set_cursor(ARROW_CURSOR);
}

ArrowWhileOpen::~ArrowWhileOpen()
{
    // A cursor already put back, as the OK path of run_symbol_dialog does, must not be restored
    // twice.
    if (!restored)
        restore_cursor();
}

int16_t run_symbol_dialog(const SymbolDialogRun &run)
{
    DialogPtr d = run.dialog;
    if (run.draw)
        run.draw(d);
    DrawDialog(d);
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (run.draw)
            update_dialog(d, run.draw, nullptr);
        if (item == WHERE_OK) {
            // A refused OK keeps the dialog open for correction.
            if (!run.ok())
                continue;
            DisposeDialog(d);
            restore_cursor();
            return 1;
        }
        // Item 0 counts as Cancel.
        if (item == WHERE_CANCEL || item == 0) {
            where_radios_hit(d, WHERE_CANCEL, run.scope, run.place, run.delete_for_before, run.delete_for_end);
            return 0;
        }
        if (item == WHERE_DELETE) {
            // The deletion runs before where_radios_hit handles the item, and its result is what
            // the caller gets.
            int16_t result = run.on_delete();
            where_radios_hit(d, item, run.scope, run.place, run.delete_for_before, run.delete_for_end);
            return result;
        }
        if (where_radios_hit(d, item, run.scope, run.place, run.delete_for_before, run.delete_for_end))
            continue;
        if (!run.own_item || !run.own_item(item))
            report_error(4, "Unexpected item returned from %s dialog", run.name);
    }
}
