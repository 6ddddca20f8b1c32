// The Notation Contexts dialog: the contexts of the piece in one list, the
// parts of the piece in another with those of the current context chosen.
// Each click on a part adds it to the context or takes it away at once, so
// the order of the clicks is the order of the staves.
#include "model/fixed_text.h"
#include "shell/notation_contexts.h"

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/derived_cleanup.h"
#include "model/dialog_items.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/list_boxes.h"
#include "toolbox/dialog_templates.h"

#include <cstdio>
#include <cstring>

// Runs a modal loop in which each click or edit changes the piece at once, so there is no separate
// commit on closing. Rows of the parts list map to voices through part_rows, and the list's
// selection is set again from the PRINT nodes after each change. Context numbers start at 1 while
// list rows start at 0, hence the conversions by one. A new context stays pending until the user
// leaves it or presses Done, and its systems are laid out then. The dialog and list pointers are
// null outside the dialog, and the shared functions test them.
DialogPtr ncontext_dialog = nullptr;
ListHandle ncontext_parts_list = nullptr;
ListHandle ncontext_contexts_list = nullptr;
int16_t new_context_pending = 0;

namespace {

enum : int16_t { NC_DONE = 1, NC_NAME = 2, NC_PARTS = 3, NC_CONTEXTS = 7, NC_NEW = 9, NC_DELETE = 10 };

using K = ItemKind;
constexpr DialogItemTemplate ncontext_items[] = {
    {-1, K::static_text, {14, 10, 220, 20}, "Notation Context Name:", item_plain},
    {NC_NAME, K::edit_text, {14, 32, 220, 24}, "", item_plain},
    {-1, K::static_text, {14, 66, 220, 20}, "Parts:", item_plain},
    {NC_PARTS, K::list_box, {14, 88, 220, 210}, "", item_multiple_selection},
    {-1, K::static_text, {250, 10, 220, 20}, "Notation Context:", item_plain},
    {NC_CONTEXTS, K::list_box, {250, 32, 220, 168}, "", item_plain},
    {NC_NEW, K::push_button, {250, 212, 220, 26}, "New Notation Context", item_plain},
    {NC_DELETE, K::push_button, {250, 244, 220, 26}, "Delete Notation Context", item_plain},
    {NC_DONE, K::push_button, {390, 306, 80, 26}, "Done", item_plain},
    // Present only so that each edit of the name ends a modal pass; never seen.
    {special_edit_item, K::static_text, {14, 600, 80, 20}, "edit special", item_plain},
};
constexpr DialogTemplate ncontext_dialogs[] = {
    {NOTATION_CONTEXTS_DIALOG, "Notation Contexts", 484, 344, NC_DONE, 0, ncontext_items},
};

// The first voice of each row of the parts list.
int16_t part_rows[MAX_VOICES];
// Set together with part_rows whenever the parts list is rebuilt; loops over the rows stop here,
// since entries beyond it are stale.
int16_t part_row_count = 0;

void add_templates_once()
{
    add_dialog_templates(ncontext_dialogs);
}

// Tests one voice only: callers pass the first voice of a row, which stands for the whole part. A
// voice with no start node counts as not shown.
bool voice_has_staff(int16_t voice) { return piece_start[voice] && findnext_until(PRINT, piece_start[voice], 0, 0); }

Rect item_rect(int16_t item)
{
    int16_t type;
    Handle handle;
    Rect r{};
    GetDItem(ncontext_dialog, item, &type, &handle, &r);
    return r;
}

void make_parts_list()
{
    if (ncontext_parts_list)
        list_dispose(ncontext_parts_list);
    Rect r = item_rect(NC_PARTS);
    ncontext_parts_list = list_create(LIST_ALL_PARTS, &r, 1, 0);
    part_row_count = list_parts(part_rows, MAX_VOICES, false);
}

void show_context_name()
{
    // The stored name has a fixed length and no terminator when all its bytes are used; the extra
    // zero byte ends the string for the text field.
    char name[CONTEXT_NAME_SIZE + 1] = {};
    std::memcpy(name, ncontext_name[current_context], CONTEXT_NAME_SIZE);
    SetIText(get_item_handle(ncontext_dialog, NC_NAME), name);
}

// The name field's text as the context's name, at most 16 bytes.
void take_context_name()
{
    char typed[256] = {};
    GetIText(get_item_handle(ncontext_dialog, NC_NAME), typed, sizeof typed);
    char name[CONTEXT_NAME_SIZE] = {};
    copy_fixed_text(name, CONTEXT_NAME_SIZE, typed);
    // An unchanged name returns here, so the piece is not marked dirty and the list row is not
    // rewritten.
    if (std::memcmp(name, ncontext_name[current_context], CONTEXT_NAME_SIZE) == 0)
        return;
    std::memcpy(ncontext_name[current_context], name, CONTEXT_NAME_SIZE);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 3, current_context);
    char row[CONTEXT_NAME_SIZE + 1] = {};
    std::memcpy(row, name, CONTEXT_NAME_SIZE);
    if (ncontext_contexts_list)
        LSetCell(row, int16_t(std::strlen(row)), Cell{0, current_context - 1}, ncontext_contexts_list);
}

// The pending systems layout of a new context; false when it was refused.
bool lay_out_pending_systems()
{
    if (!new_context_pending)
        return true;
    // The layout starts from a voice that prints in the current context, so this must run before
    // current_context changes. With no such voice the flag stays set and the layout waits; a
    // refusal by systems() also keeps it set, so the next attempt tries again.
    int32_t first = first_context_voice();
    if (first < 0)
        return true;
    if (!systems(piece_start[first], 1))
        return false;
    new_context_pending = 0;
    return true;
}

// The argument completes the message's sentence, after "before you".
bool may_leave_context(const char *choose_what)
{
    if (first_context_voice() >= 0)
        return true;
    char message[160];
    std::snprintf(message, sizeof message,
                  "This notation context has no voices in it!  Choose some voices before you %s.", choose_what);
    report_error(2, "%s", message);
    return false;
}

void new_context(int16_t bar)
{
    if (context_count >= MAX_CONTEXTS) {
        report_error(2, "Sorry, you cannot create any more notation contexts for this piece.");
        return;
    }
    // The order matters: an empty context is reported first, then the old context's layout is done
    // while it is still current. Nothing of the new context exists yet if either refuses.
    if (!may_leave_context("make another notation context") || !lay_out_pending_systems())
        return;
    // Contexts are numbered from 1, so with two contexts the new one is number 3 and the tables
    // are indexed by that number.
    int16_t c = ++context_count;
    std::memset(ncontext_name[c], 0, CONTEXT_NAME_SIZE);
    // Copies the ten letters without a terminator; the memset before it supplies the zero bytes
    // that follow.
    std::memcpy(ncontext_name[c], "NewContext", 10);
    // Page options and print record come from the context with the next lower number, which need
    // not be the one that was selected.
    std::memcpy(options_struct[c], options_struct[c - 1], OPTIONS_SIZE);
    print_record[c] = print_record[c - 1];
    current_context = c; // the rebuilt list chooses the new context's row
    fill_contexts_list();
    select_notation_context(c, bar);
    set_OrlanDirty_and_PARTIALLY_FORMATTED(0, 3, c);
    report_error(2, "Name the new Notation Context you are creating, and select the parts that will appear in it.  "
                    "The order in which you select parts determines the order of staves in each system.");
    // Set last, because the checks above lay out the previous context and clear the flag for it.
    new_context_pending = 1;
}

void context_clicked(int16_t bar)
{
    Cell clicked{0, 0};
    bool any = LGetSelect(true, &clicked, ncontext_contexts_list);
    // The current row stays chosen until the switch succeeds.
    LSetSelect(true, Cell{0, current_context - 1}, ncontext_contexts_list);
    // Row 2 stands for context 3. A click on the current context's own row changes nothing.
    if (!any || clicked.v + 1 == current_context)
        return;
    if (!may_leave_context("select another notation context") || !lay_out_pending_systems())
        return;
    new_context_pending = 0;
    LSetSelect(true, clicked, ncontext_contexts_list);
    select_notation_context(int16_t(clicked.v + 1), bar);
}

// Done: true when the dialog may close.
bool done(int16_t width, int16_t height)
{
    if (first_context_voice() < 0) {
        report_error(2, "This notation context has no parts selected for it! This makes editing impossible.");
        return false;
    }
    if (!lay_out_pending_systems())
        return false;
    int16_t scale = option_word(current_context, OPT_DISPLAY_SCALE);
    int16_t new_width = option_word(current_context, OPT_PAGE_WIDTH);
    int16_t new_height = option_word(current_context, OPT_PAGE_HEIGHT);
    // The width and height are those from when the dialog opened, so switching contexts and back
    // costs no resize. If the resize fails, the dialog stays open.
    if (new_width == width && new_height == height && scale == screen_scale)
        return true;
    return offscreen_changesize(scale, new_width, new_height) != 0;
}

} // namespace

void fill_contexts_list()
{
    if (!ncontext_dialog)
        return;
    if (ncontext_contexts_list)
        list_dispose(ncontext_contexts_list);
    Rect r = item_rect(NC_CONTEXTS);
    ncontext_contexts_list = list_create(LIST_NOTATION_CONTEXTS, &r, 0, 0);
}

void show_context_parts()
{
    if (!ncontext_parts_list)
        return;
    for (int16_t row = 0; row < part_row_count; ++row)
        LSetSelect(voice_has_staff(part_rows[row]), Cell{0, row}, ncontext_parts_list);
}

void apply_context_parts()
{
    // Compares the wanted state with the shown one: only rows where they differ are changed,
    // normally the one just clicked. The first refusal or cancel ends the pass.
    for (int16_t row = 0; row < part_row_count && ncontext_parts_list; ++row) {
        int16_t voice = part_rows[row];
        Cell cell{0, row};
        bool chosen = LGetSelect(false, &cell, ncontext_parts_list);
        bool shown = voice_has_staff(voice);
        std::string part = voice_part_name(voice);
        if (shown && !chosen && !remove_part_from_context(part.c_str()))
            break;
        if (chosen && !shown && !add_part_to_context(part.c_str()))
            break;
    }
    // Puts the selection back to what the context really shows, which undoes the highlight of a
    // refused click.
    show_context_parts();
}

void select_notation_context(int16_t n, int16_t bar)
{
    // Must come first: the name and the parts selection below are both read for current_context.
    current_context = n;
    if (ncontext_dialog)
        show_context_name();
    show_context_parts();
    // Every voice's page start goes back to the start of the piece, since the old one belonged to
    // the context just left.
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v)
        page_start[v] = piece_start[v];
    for (Node t : {template_text_anno, template_line_anno})
        if (t)
            rec(t)[1] = uint8_t(n);
    saved_page = page_of_bar(bar);
}

void notation_contexts_dialog(int16_t bar)
{
    add_templates_once();
    // Read before any context switch, as done() compares the final context's page size with these.
    const int16_t width = option_word(current_context, OPT_PAGE_WIDTH);
    const int16_t height = option_word(current_context, OPT_PAGE_HEIGHT);
    save_cursor();
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    set_selected_voice(NO_VOICE);
    remove_ntdata(REMOVE_NOTE_LAYOUT);

    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    ncontext_dialog = GetNewDialog(NOTATION_CONTEXTS_DIALOG, nullptr, nullptr);
    if (!ncontext_dialog) {
        restore_cursor();
        return;
    }
    make_parts_list();
    fill_contexts_list();
    show_context_name();
    SelIText(ncontext_dialog, NC_NAME, 0, 32767);
    show_context_parts();
    new_context_pending = 0;
    DrawDialog(ncontext_dialog);

    // The loop ends only when done() returns true; a context without parts or a refused layout
    // keeps it running.
    for (bool open = true; open;) {
        set_cursor(ARROW_CURSOR);
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        switch (item) {
        case NC_DONE: open = !done(width, height); break;
        case NC_NEW: new_context(bar); break;
        case NC_DELETE:
            if (delete_notation_context(bar))
                new_context_pending = 0;
            break;
        case NC_PARTS: apply_context_parts(); break;
        case NC_CONTEXTS: context_clicked(bar); break;
        // Arrives for each edit of the name, so the list row follows the typing and Done has no
        // name to store.
        case NC_NAME: take_context_name(); break;
        default: report_error(4, "Unexpected item returned from voice-names dialog"); break;
        }
    }

    list_dispose(ncontext_parts_list);
    list_dispose(ncontext_contexts_list);
    // With null pointers, select_notation_context and the list functions skip their dialog work
    // when called later.
    ncontext_parts_list = ncontext_contexts_list = nullptr;
    DisposeDialog(ncontext_dialog);
    ncontext_dialog = nullptr;
    SetPort(saved_port);
    restore_cursor();
    first_format();
    goto_measure(bar);
}
