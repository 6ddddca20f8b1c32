// Two small dialogs that offer a list: one only chooses an entry; the other
// also asks for a name and stays open across calls, so that its caller can
// check the name and ask again. Lists are list[1], list[2] ... up to the
// first null.
#include "shell/list_boxes.h"

#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"

namespace {

enum : int16_t {
    CHOOSE_DIALOG = 151,
    CHOOSE_OR_NAME_DIALOG = 152,
    NAME_ONE_DIALOG = 153,
};
enum : int16_t { LD_OK = 1, LD_CANCEL = 2, LD_PROMPT = 3, LD_LIST = 4, LD_NAME = 5 };

using K = ItemKind;
constexpr DialogItemTemplate choose_items[] = {
    {LD_PROMPT, K::static_text, {14, 10, 300, 40}, "", item_plain},
    {LD_LIST, K::combo_box, {14, 56, 300, 24}, "", item_plain},
    {LD_OK, K::push_button, {144, 94, 80, 26}, "OK", item_plain},
    {LD_CANCEL, K::push_button, {234, 94, 80, 26}, "Cancel", item_plain},
};
constexpr DialogItemTemplate choose_or_name_items[] = {
    {LD_PROMPT, K::static_text, {14, 10, 300, 40}, "", item_plain},
    {LD_LIST, K::combo_box, {14, 56, 300, 24}, "", item_plain},
    {LD_NAME, K::edit_text, {14, 90, 300, 24}, "", item_plain},
    {LD_OK, K::push_button, {144, 128, 80, 26}, "OK", item_plain},
    {LD_CANCEL, K::push_button, {234, 128, 80, 26}, "Cancel", item_plain},
};
constexpr DialogItemTemplate name_one_items[] = {
    {LD_PROMPT, K::static_text, {14, 10, 300, 40}, "", item_plain},
    {LD_LIST, K::static_text, {14, 58, 300, 20}, "", item_plain},
    {LD_NAME, K::edit_text, {14, 90, 300, 24}, "", item_plain},
    {LD_OK, K::push_button, {144, 128, 80, 26}, "OK", item_plain},
    {LD_CANCEL, K::push_button, {234, 128, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate list_dialogs[] = {
    {CHOOSE_DIALOG, "", 328, 132, LD_OK, LD_CANCEL, choose_items},
    {CHOOSE_OR_NAME_DIALOG, "", 328, 166, LD_OK, LD_CANCEL, choose_or_name_items},
    {NAME_ONE_DIALOG, "", 328, 166, LD_OK, LD_CANCEL, name_one_items},
};

void add_templates_once()
{
    add_dialog_templates(list_dialogs);
}

ControlHandle combo_of(DialogPtr dialog) { return reinterpret_cast<ControlHandle>(get_item_handle(dialog, LD_LIST)); }

// OK or Cancel, whatever else the dialog reports.
int16_t wait_for_answer()
{
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == LD_OK || item == LD_CANCEL)
            return item;
    }
}

// The dialog choose_or_name_dialog keeps open between calls.
DialogPtr naming_dialog = nullptr;
int16_t naming_dialog_id = 0;

void close_naming_dialog()
{
    if (!naming_dialog)
        return;
    DisposeDialog(naming_dialog);
    naming_dialog = nullptr;
    naming_dialog_id = 0;
    restore_cursor();
}

} // namespace

void fill_combo_from_list(DialogPtr dialog, int16_t item, const char *const *list)
{
    auto combo = reinterpret_cast<ControlHandle>(get_item_handle(dialog, item));
    ResetComboBox(combo);
    for (int i = 1; list && list[i]; ++i)
        AddComboString(combo, list[i]);
}

int32_t choose_from_list_dialog(const char *prompt, const char *const *list)
{
    add_templates_once();
    save_cursor();
    set_cursor(ARROW_CURSOR);
    DialogPtr dialog = GetNewDialog(CHOOSE_DIALOG, nullptr, nullptr);
    if (!dialog) {
        restore_cursor();
        return 0;
    }
    SetIText(get_item_handle(dialog, LD_PROMPT), prompt ? prompt : "");
    fill_combo_from_list(dialog, LD_LIST, list);
    SetCtlValue(combo_of(dialog), 1);
    DrawDialog(dialog);
    int32_t chosen = wait_for_answer() == LD_OK ? GetCtlValue(combo_of(dialog)) : 0;
    DisposeDialog(dialog);
    restore_cursor();
    return chosen;
}

uint32_t choose_or_name_dialog(char *name, size_t capacity, const char *prompt, const char *const *list)
{
    add_templates_once();
    if (prompt) {
        close_naming_dialog();
        save_cursor();
        set_cursor(ARROW_CURSOR);
        bool single = list && list[1] && !list[2];
        naming_dialog_id = single ? NAME_ONE_DIALOG : CHOOSE_OR_NAME_DIALOG;
        naming_dialog = GetNewDialog(naming_dialog_id, nullptr, nullptr);
        if (!naming_dialog) {
            naming_dialog_id = 0;
            restore_cursor();
            return 0;
        }
        if (single) {
            SetIText(get_item_handle(naming_dialog, LD_LIST), list[1]);
        } else {
            fill_combo_from_list(naming_dialog, LD_LIST, list);
            SetCtlValue(combo_of(naming_dialog), 1);
        }
        SetIText(get_item_handle(naming_dialog, LD_PROMPT), prompt);
        SelIText(naming_dialog, LD_NAME, 0, 32767);
        DrawDialog(naming_dialog);
    } else if (name && naming_dialog) {
        // Asked again after the caller refused the name: its alert gave the
        // keys back to what had them at OK (the button, when clicked); the
        // name field takes them as on the first asking.
        DrawDialog(naming_dialog);
        SelIText(naming_dialog, LD_NAME, 0, 32767);
    }
    if (!name || !naming_dialog || capacity == 0) {
        close_naming_dialog();
        return 0;
    }
    if (wait_for_answer() == LD_CANCEL) {
        close_naming_dialog();
        return 0;
    }
    // The name is cut to the caller's buffer.
    GetIText(get_item_handle(naming_dialog, LD_NAME), name, capacity);
    if (naming_dialog_id == NAME_ONE_DIALOG)
        return 1;
    return uint32_t(GetCtlValue(combo_of(naming_dialog)));
}
