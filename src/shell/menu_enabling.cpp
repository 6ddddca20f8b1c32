// The menu enabling pass: every loop pass recomputes which items can be
// chosen, their texts and marks, the active titles and the cursor from the
// program's state, so that commands only change state and the menus follow.
// The rules of each menu group are in menu_enabling_*.cpp; this file runs
// the pass and touches the menus only where something changed.
#include "shell/menu_enabling.h"
#include "shell/menu_enabling_rules.h"

#include "model/cursors.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/format_page.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/report_repeats.h"
#include "model/searches.h"
#include "model/undo.h"
#include "toolbox/globals.h"
#include "toolbox/scrap.h"
#include "toolbox/windows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstring>
#include <map>
#include <string>
#include <vector>

int16_t menu_bar_state = -1;
bool (*menu_shift_down)() = shift_key_seen_down;

namespace {

constexpr int16_t CONTROL_KEYS_MODE = -22, PARAMETERS_MODE = 'n', RECORDING_MODE = 92;
constexpr int16_t FIRST_CONTEXT_ITEM = context_item::FIRST_CONTEXT;

// What the last pass enabled; menu_item_enabled answers from it.
WantedItems last_pass{};

bool front_is_system_window()
{
    WindowPtr front = FrontWindow();
    return front && front->windowKind < 0;
}

void validate_insertion_point()
{
    if (!insertion_point)
        return;
    if (!MusicWindow)
        report_error(4, "Menu: NIL MusicWindow but Nipoint = FALSE!");
    else if (findprev_until(PRINT, insertion_point, 0, 0))
        return;
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    note_entry_mode = 0;
}

MenuInputs compute_inputs(int16_t mode, bool shift)
{
    MenuInputs in{};
    in.S = front_is_system_window();
    in.E = voice_count <= 0;
    in.V = mode == LOOP_MODE;
    in.P = mode == PARAMETERS_MODE;
    in.F = PARTIALLY_FORMATTED != 0;
    in.B = !in.S && !in.E && in.V;
    in.M = MODE == MUSIC_MODE;
    in.T = MODE == TEXT_MODE;
    in.LN = MODE == LINE_MODE;
    in.CV = MODE == CURVE_MODE;
    in.GN = group_selected && in.M;
    in.GA = group_selected && !in.M;
    in.D = marked_rect.right != 0;
    in.Q = in.B && !in.GN && !in.GA && !in.D;
    in.I = insertion_point != NIL;
    in.N = in.I && is_placed_note(insertion_point);
    in.L = voice_count > 0 && current_context >= 1 && current_context <= MAX_CONTEXTS &&
           option_word(current_context, OPT_EDIT_GUARD) != 0;
    in.A = current_anno != NIL;
    in.shift = shift;
    return in;
}

// The frame comes back to the front when the program's own last window
// went away; it never takes the focus from another program, nor from the
// program's palette or piano window.
void activate_frame()
{
    QWidget *frame = G ? G->hwndFrame : nullptr;
    if (frame && frame->isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive &&
        !QApplication::activeWindow())
        frame->activateWindow();
}

void show_cursor(const MenuInputs &in, int16_t mode)
{
    if (in.S)
        return;
    if (in.F && mode != PARAMETERS_MODE) {
        set_cursor(FORMAT_CURSOR);
        HiliteMenu(0);
    } else {
        set_cursor(first_format_flag ? WATCH_CURSOR : ARROW_CURSOR);
    }
}

// The texts of this pass, applied once at its end so that an item whose
// alternate text stays in force is not rewritten on every pass.
std::map<int16_t, const char *> planned_texts;

void apply_texts()
{
    for (const auto &[id, text] : planned_texts) {
        MenuHandle menu = menu_handles[id / 256];
        if (!menu)
            continue;
        char current[256];
        GetItem(menu, int16_t(id % 256), current);
        if (std::strcmp(current, text) != 0)
            SetItem(menu, int16_t(id % 256), text);
    }
    planned_texts.clear();
}

// The texts the items show when no alternate applies (as the bar is built).
void restore_default_texts()
{
    set_text(EDIT_MENU, edit_item::CUT, "Cut");
    set_text(EDIT_MENU, edit_item::COPY, "Copy");
    set_text(EDIT_MENU, edit_item::PASTE, "Paste");
    set_text(CLEAR_MENU, clear_item::STAFF_DRAG, "Staf&f Drag");
    set_text(FILE_MENU, file_item::OPEN, "&Open...");
    set_text(FILE_MENU, file_item::SAVE, "&Save");
    set_text(FILE_MENU, file_item::SAVE_AS, "Save &As...");
    set_text(STEM_MENU, stem_item::SWING_EIGHTH_BEAM, "S&wing Eighth Beam");
    set_text(HEAR_MENU, hear_item::RECOMPUTE_PLAYBACK, "&Recompute Playback...");
}

// The names the Context menu lists, kept so that the items are remade only
// when the contexts change, not on every pass.
std::vector<std::string> listed_contexts;

void apply(const WantedItems &wanted)
{
    for (int16_t menu = FILE_MENU; menu <= MENU_COUNT; ++menu) {
        MenuHandle handle = menu_handles[menu];
        if (!handle)
            continue;
        int16_t count = std::min<int16_t>(CountMItems(handle), MENU_ITEMS_MAX - 1);
        for (int16_t item = 1; item <= count; ++item) {
            QAction *action = menu_item_action(handle, item);
            if (!action || action->isSeparator() || action->isEnabled() == wanted[menu][item])
                continue;
            if (wanted[menu][item])
                EnableItem(handle, item);
            else
                DisableItem(handle, item);
        }
    }
    last_pass = wanted;
}

void set_switch_and_context_marks()
{
    if (MenuHandle edit = menu_handles[EDIT_MENU]) {
        for (auto [item, on] : {std::pair{edit_item::ANY_ALT_CLICK, allow_any_alt_click != 0},
                                std::pair{edit_item::DURATION_EDITS, duration_edits != 0}}) {
            QAction *action = menu_item_action(edit, item);
            if (action && action->isChecked() != on)
                CheckItem(edit, item, on);
        }
    }
    set_switch_marks();
    set_midi_device_marks();
    MenuHandle context = menu_handles[CONTEXT_MENU];
    if (!context)
        return;
    for (int16_t c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c) {
        QAction *action = menu_item_action(context, int16_t(FIRST_CONTEXT_ITEM - 1 + c));
        bool want = c == current_context;
        if (action && action->isChecked() != want)
            CheckItem(context, int16_t(FIRST_CONTEXT_ITEM - 1 + c), want);
    }
}

// What the marks and the annotation flags are computed from. The walks
// over the selection run again only when one of these changed since the
// last pass, so an idle pass stays cheap over a large selection: the user
// did something (an event), the piece changed (a recorded edit), or the
// mode, the selection's kind or the view did.
struct SelectionKey {
    uint64_t events;
    uint32_t edits;
    uint32_t insertion_point, anno;
    int16_t mode, group, context, page, voices;
    bool S, E, D, formatting;
    bool operator==(const SelectionKey &) const = default;
};
SelectionKey last_key{};
bool marks_current = false;
AnnoFlags anno_flags{};

SelectionKey selection_key(const MenuInputs &in)
{
    return {events_handled, undo_edit_count, insertion_point.ix, current_anno.ix,
            MODE,           group_selected,  current_context,    current_page,
            voice_count,    in.S,            in.E,               in.D,
            in.F};
}

void refresh_selection_state(const MenuInputs &in)
{
    const SelectionKey key = selection_key(in);
    if (marks_current && key == last_key)
        return;
    anno_flags = {};
    if (!in.S && (!in.E || in.GA))
        anno_menu_flags(anno_flags.f);
    const bool from_selection = !in.S && !in.E && !in.D;
    set_selection_marks(from_selection);
    // The annotation marks read annotations, which music mode does not
    // select; with none selected, the templates.
    const bool annotations = group_selected || current_anno || (template_text_anno && template_line_anno);
    set_text_marks(from_selection && !in.M && annotations);
    last_key = key;
    marks_current = true;
}

int16_t bar_state(const MenuInputs &in, int16_t mode)
{
    if (in.S)
        return 1;
    if (in.E)
        return 2;
    if (mode == RECORDING_MODE)
        return 3;
    if (mode == PARAMETERS_MODE)
        return 4;
    if (in.V && in.M)
        return 5;
    if (in.V && in.T)
        return 6;
    if (in.V && (in.LN || in.CV))
        return 7;
    return menu_bar_state;
}

// The titles enabled in each menu-bar state (1 to 7; 0 the Control Keys
// dialog's), system menu to Style.
bool title_enabled_in(int16_t state, int16_t menu)
{
    switch (state) {
    case 0: return menu != APPLE_MENU;
    case 1:
    case 2: return menu == APPLE_MENU || menu == FILE_MENU || menu == EDIT_MENU;
    case 4: return menu == FONT_MENU || menu == STYLE_MENU;
    case 5: return menu != FONT_MENU && menu != STYLE_MENU;
    case 6: return true;
    case 7: return menu != FONT_MENU;
    default: return false;
    }
}

void set_titles(int16_t state)
{
    for (int16_t m = APPLE_MENU; m <= STYLE_MENU; ++m)
        if (menu_handles[m]) {
            if (title_enabled_in(state, m))
                EnableItem(menu_handles[m], 0);
            else
                DisableItem(menu_handles[m], 0);
        }
    DrawMenuBar();
    menu_bar_state = state;
}

} // namespace

void set_text(int16_t menu, int16_t item, const char *text) { planned_texts[command_id(menu, item)] = text; }

void enable_all(WantedItems &wanted, int16_t menu, bool on)
{
    for (bool &item : wanted[menu])
        item = item || on;
}

void build_context_menu()
{
    MenuHandle menu = menu_handles[CONTEXT_MENU];
    if (!menu)
        return;
    std::vector<std::string> names;
    for (int16_t c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c)
        names.emplace_back(ncontext_name[c], strnlen(ncontext_name[c], CONTEXT_NAME_SIZE));
    if (names == listed_contexts && CountMItems(menu) == FIRST_CONTEXT_ITEM - 1 + int16_t(names.size()))
        return;
    while (CountMItems(menu) >= FIRST_CONTEXT_ITEM)
        DelMenuItem(menu, CountMItems(menu));
    for (const std::string &name : names)
        append_literal_item(menu, name);
    listed_contexts = names;
}

void adjust_menus(int16_t mode)
{
    if (!menu_handles[FILE_MENU])
        return; // called before start-up has made the menu bar
    // A piece still being built (an import showing its messages, the first
    // format polling for input) is no state to enable items from: the pass
    // after the open does it.
    if (view_being_opened())
        return;
    if (menu_bar_state == -1)
        marks_current = false; // a new bar has no marks yet
    // The pass runs again after every event, an alert's answer included: a
    // check that fails here must not come back on every pass.
    const RepeatedReportsShownOnce once;
    const bool shift = menu_shift_down();
    menu_alternate_text = shift;
    validate_insertion_point();
    const MenuInputs in = compute_inputs(mode, shift);
    if (in.V)
        activate_frame();
    show_cursor(in, mode);
    restore_default_texts();
    build_context_menu();

    WantedItems wanted{};
    key_permissions = {};
    if (mode == CONTROL_KEYS_MODE) {
        for (int16_t menu = FILE_MENU; menu <= MENU_COUNT; ++menu)
            enable_all(wanted, menu, true);
        apply(wanted);
        apply_texts();
        set_titles(0);
        return;
    }
    refresh_selection_state(in);
    file_items(wanted, in);
    edit_items(wanted, in, anno_flags);
    context_and_page_items(wanted, in);
    voice_items(wanted, in);
    note_items(wanted, in);
    stem_items(wanted, in);
    hear_items(wanted, in);
    symbol_items(wanted, in);
    text_items(wanted, in);
    apply(wanted);
    apply_texts();
    set_switch_and_context_marks();

    const int16_t state = bar_state(in, mode);
    if (state != menu_bar_state)
        set_titles(state);
}

namespace {

// Everything the event loop's pass reads that can change while no event is
// handled and no edit is made, and the counts of what does change it (the
// user's events, edits, formats, clipboard changes). Equal keys give the
// same menus, so the pass is not run again.
struct LoopPassKey {
    uint64_t events, formats;
    uint32_t edits, scrap;
    MenuInputs in;
    const void *front;
    uint32_t anno;
    int16_t view, page, pages, context, contexts, dirty, formatting_first, note_entry, highlighting, shift_keys;
    int32_t midi_in, midi_out;
    // A selection made in the edited text reaches the widget alone, no
    // event of the program's.
    bool text_selected;
    bool operator==(const LoopPassKey &) const = default;
};
LoopPassKey last_loop_key{};

} // namespace

void adjust_menus_if_changed()
{
    if (!menu_handles[FILE_MENU] || view_being_opened())
        return;
    const LoopPassKey key{events_handled,   formats_done,       undo_edit_count,
                          scrap_changes(),  compute_inputs(LOOP_MODE, menu_shift_down()),
                          FrontWindow(),    current_anno.ix,    current_view_index,
                          current_page,     page_count,         current_context,
                          context_count,    OrlanDirty,         first_format_flag,
                          note_entry_mode,  voice_highlighting, keyboard_shift(),
                          G->midiInDevice,  G->midiOutDevice,   text_has_selection() != 0};
    if (menu_bar_state != -1 && marks_current && key == last_loop_key)
        return;
    adjust_menus(LOOP_MODE);
    last_loop_key = key;
}

void clear_menu_marks()
{
    for (int16_t menu : {NOTE_MENU, STEM_MENU, SYMBOL_MENU, HEAR_MENU}) {
        MenuHandle handle = menu_handles[menu];
        if (!handle)
            continue;
        for (int16_t item = 1; item <= CountMItems(handle); ++item) {
            int16_t mark = 0;
            GetItemMark(handle, item, &mark);
            if (mark)
                CheckItem(handle, item, false);
        }
    }
    // The next pass sets the marks of the new selection.
    marks_current = false;
}

bool menu_item_enabled(int16_t menu, int16_t item)
{
    // The system menu's About is the frame's own and always there.
    if (menu == APPLE_MENU)
        return item == apple_item::ABOUT;
    if (menu_bar_state == -1 || menu < FILE_MENU || menu > MENU_COUNT || item < 1 || item >= MENU_ITEMS_MAX)
        return false;
    MenuHandle handle = menu_handles[menu];
    QAction *action = handle && item <= CountMItems(handle) ? menu_item_action(handle, item) : nullptr;
    return action && !action->isSeparator() && last_pass[menu][item];
}
