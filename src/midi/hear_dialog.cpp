// The two list dialogs of playback and printing: Hear (which parts, Skip
// Repeats, the percentage of the marked tempo) and Choose Notation Contexts.
// Both show a list of several choices with Select All and Select None.
#include "midi/playback.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/alerts.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/lists.h"

namespace {

enum : int16_t { HEAR_DIALOG = 21180, CHOOSE_CONTEXTS_DIALOG = 21181 };

// Items both dialogs share; the list is item 4.
enum : int16_t { LIST_OK = 1, LIST_CANCEL = 2, LIST_PROMPT = 3, LIST_BOX = 4, SELECT_ALL = 5, SELECT_NONE = 6 };
// Number 7 is the check box in both dialogs. ListDialog::run toggles item 7 by number, so the two
// constants must stay equal.
enum : int16_t { HEAR_SKIP_REPEATS = 7, HEAR_PERCENT_LABEL = 8, HEAR_PERCENT = 9 };
enum : int16_t { CONTEXTS_SKIP_PAGES = 7 };

using K = ItemKind;
// Each entry carries its own item number, so the order of the table need not follow the numbers:
// OK is item 1 but stands next to last. Boxes are left, top, width, height: the label ends at 12 +
// 180 = 192, just short of the percent field at 196.
constexpr DialogItemTemplate hear_items[] = {
    {LIST_PROMPT, K::static_text, {12, 10, 240, 20}, "Hear These Parts:", item_plain},
    {LIST_BOX, K::list_box, {12, 34, 240, 160}, "", item_multiple_selection},
    {SELECT_ALL, K::push_button, {266, 34, 110, 26}, "Select All", item_plain},
    {SELECT_NONE, K::push_button, {266, 66, 110, 26}, "Select None", item_plain},
    {HEAR_SKIP_REPEATS, K::check_box, {12, 204, 240, 22}, "Skip Repeats", item_plain},
    {HEAR_PERCENT_LABEL, K::static_text, {12, 236, 180, 20}, "Percent of Marked Tempo:", item_plain},
    {HEAR_PERCENT, K::edit_text, {196, 234, 56, 24}, "", item_plain},
    {LIST_OK, K::push_button, {296, 232, 80, 26}, "OK", item_plain},
    {LIST_CANCEL, K::push_button, {296, 200, 80, 26}, "Cancel", item_plain},
};
// The prompt text "^0" is a placeholder, filled by the first string given to ParamText.
constexpr DialogItemTemplate contexts_items[] = {
    {LIST_PROMPT, K::static_text, {12, 10, 364, 20}, "^0", item_plain},
    {LIST_BOX, K::list_box, {12, 34, 240, 160}, "", item_multiple_selection},
    {SELECT_ALL, K::push_button, {266, 34, 110, 26}, "Select All", item_plain},
    {SELECT_NONE, K::push_button, {266, 66, 110, 26}, "Select None", item_plain},
    {CONTEXTS_SKIP_PAGES, K::check_box, {12, 204, 240, 22}, "Skip Every Other Page", item_plain},
    {LIST_OK, K::push_button, {296, 232, 80, 26}, "OK", item_plain},
    {LIST_CANCEL, K::push_button, {296, 200, 80, 26}, "Cancel", item_plain},
};
constexpr DialogTemplate list_dialogs[] = {
    {HEAR_DIALOG, "Hear", 390, 270, LIST_OK, LIST_CANCEL, hear_items},
    {CHOOSE_CONTEXTS_DIALOG, "Choose Notation Contexts", 390, 270, LIST_OK, LIST_CANCEL, contexts_items},
};

// Fetches an item's handle and, when box is given, its rectangle too. The item type is asked for
// only because GetDItem returns all three.
Handle item_handle(DialogPtr dialog, int16_t item, Rect *box = nullptr)
{
    int16_t type;
    Handle h;
    Rect r;
    GetDItem(dialog, item, &type, &h, &r);
    if (box)
        *box = r;
    return h;
}

// Only for buttons and check boxes, whose item handle is a control handle; the cast checks
// nothing.
ControlHandle control(DialogPtr dialog, int16_t item)
{
    return reinterpret_cast<ControlHandle>(item_handle(dialog, item));
}

// A list dialog with its rows, the chosen ones selected.
struct ListDialog {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    int16_t rows = 0;

    // names and chosen run in parallel, one entry a row, and must be equally long. If the dialog
    // can't be made, both pointers stay null and the caller has to test dialog before touching any
    // item.
    ListDialog(int16_t id, const std::vector<std::string> &names, const std::vector<bool> &chosen)
    {
        add_dialog_templates(list_dialogs);
        dialog = GetNewDialog(id, nullptr, nullptr);
        if (!dialog)
            return;
        Rect box;
        item_handle(dialog, LIST_BOX, &box);
        rows = int16_t(names.size());
        // One column and a row for each name: five names give bounds 0, 0, 1, 5 and cells {0, 0}
        // to {0, 4}.
        Rect bounds{0, 0, 1, rows};
        list = LNew(&box, &bounds, Point{0, 0}, 0, dialog, true, false, false, true);
        for (int16_t i = 0; i < rows; ++i) {
            LSetCell(names[size_t(i)].c_str(), int16_t(names[size_t(i)].size()), Cell{0, i}, list);
            if (chosen[size_t(i)])
                LSetSelect(true, Cell{0, i}, list);
        }
    }
    // The list goes first because it was made inside the dialog's window.
    ~ListDialog()
    {
        if (list)
            LDispose(list);
        if (dialog)
            DisposeDialog(dialog);
    }
    void select_all(bool on)
    {
        for (int16_t i = 0; i < rows; ++i)
            LSetSelect(on, Cell{0, i}, list);
    }
    bool chosen(int16_t row) const
    {
        // LGetSelect takes the cell by pointer, hence the local copy; with false as first argument
        // it tests this one cell and doesn't search on for the next selected one.
        Cell c{0, row};
        return LGetSelect(false, &c, list);
    }
    // Runs until OK or Cancel; read() decides whether OK may close.
    template <class Read> bool run(Read read)
    {
        if (!dialog)
            return false;
        DrawDialog(dialog);
        for (;;) {
            int16_t item = 0;
            ModalDialog(list_dialog_filter, &item);
            switch (item) {
            case LIST_OK:
                // read() runs while the dialog is still up, so it can fetch item values; when it
                // returns false the loop goes on and the user can correct the entry.
                if (read())
                    return true;
                break;
            case LIST_CANCEL:
                return false;
            case SELECT_ALL:
            case SELECT_NONE:
                select_all(item == SELECT_ALL);
                break;
            case LIST_BOX:
                break;
            case 7: // the dialog's check box
                // ModalDialog reports the click but leaves the control's value alone, so it is
                // flipped here.
                SetCtlValue(control(dialog, item), int16_t(!GetCtlValue(control(dialog, item))));
                break;
            default:
                report_error(4, "Unexpected item returned from hear dialog");
                break;
            }
        }
    }
};

} // namespace

// Returning true makes ModalDialog hand *item to run() at once; false leaves the event to its
// normal handling. The shared alert filter gets each event first, and only mouse clicks inside the
// list's box are claimed after it.
Boolean list_dialog_filter(DialogPtr dialog, EventRecord *event, int16_t *item)
{
    if (alert_filter(dialog, event, item))
        return true;
    if (event->what != mouseDown)
        return false;
    Rect box;
    item_handle(dialog, LIST_BOX, &box);
    // The toolbox hands dialog events over in the dialog's own coordinates.
    if (!__PtInRect(event->where, &box))
        return false;
    *item = LIST_BOX;
    return true;
}

// speed is a ratio, shown as a percentage: 0.75 appears as 75. Both results and the voices' hear
// flags change only on OK; a cancel or a dialog that can't be made returns false and leaves them
// as they were.
bool hear_dialog(double *speed, bool *skip_repeats)
{
    make_part_list(1);
    std::vector<std::string> names;
    std::vector<bool> chosen;
    bool any = false;
    for (int16_t p = 0; p < part_count; ++p) {
        Node vi = voice_vinfo(part_list[p]);
        names.push_back(voice_part_name(part_list[p]));
        chosen.push_back(vi && xhear_me(vi));
        any |= chosen.back();
    }
    // With no part marked, the list opens with every part selected.
    if (!any)
        chosen.assign(chosen.size(), true);
    ListDialog d(HEAR_DIALOG, names, chosen);
    if (!d.dialog)
        return false;
    // The box starts unchecked whatever *skip_repeats holds on entry.
    SetCtlValue(control(d.dialog, HEAR_SKIP_REPEATS), 0);
    set_float_item(d.dialog, HEAR_PERCENT, *speed * 100);
    SelIText(d.dialog, HEAR_PERCENT, 0, 32767);
    double percent = 100;
    // percent is captured by reference, so the value read at the accepted OK outlives the dialog
    // loop.
    bool ok = d.run([&] {
        bool valid = false;
        percent = get_float_item(d.dialog, HEAR_PERCENT, "percent of normal tempo", 10, 500, &valid);
        return valid;
    });
    if (!ok)
        return false;
    *speed = percent / 100;
    *skip_repeats = GetCtlValue(control(d.dialog, HEAR_SKIP_REPEATS)) != 0;
    // Spreads each row's choice over all voices of that part; a voice that matches no listed part
    // is turned off.
    for (int v = 0; v < playback.voices; ++v) {
        bool on = false;
        for (int16_t p = 0; p < part_count; ++p)
            if (same_part(int16_t(v), part_list[p]))
                on = d.chosen(p);
        playback.voice[v].hear = on;
        // Also kept in the voice's own record, from which the next opening takes its initial
        // selection.
        if (Node vi = voice_vinfo(int16_t(v)))
            set_xhear_me(vi, on);
    }
    return true;
}

// chosen is indexed by context number from 1, so it needs context_count + 1 entries. A null skip
// means the caller has no use for page skipping. False means cancel, no dialog, or OK with nothing
// selected.
bool choose_contexts_dialog(const char *prompt, int16_t *skip, uint8_t *chosen)
{
    if (skip)
        *skip = 0;
    // With a single context and no skip box there is nothing to ask; only the current context's
    // entry is written.
    if (context_count <= 1 && !skip) {
        chosen[current_context] = 1;
        return true;
    }
    std::vector<std::string> names;
    std::vector<bool> initially;
    for (int16_t c = 1; c <= context_count; ++c) {
        // The length is bounded because a name may fill its whole field with no terminating zero.
        names.emplace_back(ncontext_name[c], strnlen(ncontext_name[c], CONTEXT_NAME_SIZE));
        initially.push_back(c == current_context);
    }
    // Set before run() draws the dialog, so that the prompt shows the text.
    ParamText(prompt ? prompt : "", "", "", "");
    ListDialog d(CHOOSE_CONTEXTS_DIALOG, names, initially);
    if (!d.dialog)
        return false;
    SetCtlValue(control(d.dialog, CONTEXTS_SKIP_PAGES), 0);
    if (!skip)
        set_item_out_of_sight(item_handle(d.dialog, CONTEXTS_SKIP_PAGES), true);
    if (!d.run([] { return true; }))
        return false;
    bool any = false;
    for (int16_t c = 1; c <= context_count; ++c) {
        // List rows count from 0 and contexts from 1: row 0 is context 1.
        chosen[c] = d.chosen(int16_t(c - 1));
        any |= chosen[c] != 0;
    }
    if (skip)
        *skip = GetCtlValue(control(d.dialog, CONTEXTS_SKIP_PAGES)) ? 1 : 0;
    return any;
}
