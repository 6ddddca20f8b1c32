// The menu enabling pass: every loop pass recomputes which items can be
// chosen, their texts and marks, the active titles and the cursor from the
// program's state, so that commands only change state and the menus follow.
// Items whose commands are not built yet stay grey.
#include "shell/menu_enabling.h"

#include "model/cursors.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/views.h"

#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/changed_flags.h"
#include "model/kinds.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "toolbox/windows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <map>
#include <cstring>
#include <string>
#include <vector>

int16_t menu_bar_state = -1;

namespace {

constexpr int16_t CONTROL_KEYS_MODE = -22, PARAMETERS_MODE = 'n', RECORDING_MODE = 92;

// The 33rd word of a context's options: editing is barred in that context.
constexpr int OPT_EDIT_GUARD = 64;
// The Context menu's first notation-context item.
constexpr int16_t FIRST_CONTEXT_ITEM = 6;
constexpr int16_t MAX_ITEMS = 256;

// The inputs of one pass (see adjust_menus).
struct MenuInputs {
    bool S, E, V, F, B, GN, GA, D, Q, I, N, L, M, T, LN, CV, A, shift;
};

using Wanted = std::array<std::array<bool, MAX_ITEMS>, MENU_COUNT + 1>;

bool undo_list_has_commands(int which)
{
    // A list always ends in the MARK opened for the next command; anything
    // before it is a command that can be replayed.
    return undo_list_head[which] && undo_list_head[which] != undo_list_tail[which];
}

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
}

MenuInputs compute_inputs(int16_t mode, bool shift)
{
    MenuInputs in{};
    in.S = front_is_system_window();
    in.E = voice_count <= 0;
    in.V = mode == LOOP_MODE;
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

void set_text(int16_t menu, int16_t item, const char *text)
{
    planned_texts[command_id(menu, item)] = text;
}

void apply_texts()
{
    for (const auto &[id, text] : planned_texts) {
        MenuHandle menu = menu_handles[id / 256];
        char current[256];
        GetItem(menu, int16_t(id % 256), current);
        if (menu && std::strcmp(current, text) != 0)
            SetItem(menu, int16_t(id % 256), text);
    }
    planned_texts.clear();
}

// The texts the items show when no alternate applies (as the bar is built).
void restore_default_texts()
{
    set_text(EDIT_MENU, 4, "Cut");
    set_text(EDIT_MENU, 5, "Copy");
    set_text(EDIT_MENU, 6, "Paste");
    set_text(CLEAR_MENU, 9, "Staf&f Drag");
    set_text(FILE_MENU, 2, "&Open...");
    set_text(FILE_MENU, 7, "&Save");
    set_text(FILE_MENU, 8, "Save &As...");
    set_text(STEM_MENU, 15, "S&wing Eighth Beam");
    set_text(HEAR_MENU, 7, "&Recompute Playback...");
}

// The names the Context menu lists, kept so that the items are remade only
// when the contexts change, not on every pass.
std::vector<std::string> listed_contexts;

void apply(const Wanted &wanted)
{
    for (int16_t menu = FILE_MENU; menu <= MENU_COUNT; ++menu) {
        MenuHandle handle = menu_handles[menu];
        if (!handle)
            continue;
        int16_t count = std::min<int16_t>(CountMItems(handle), MAX_ITEMS - 1);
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
}

void enable_all(Wanted &wanted, int16_t menu, bool on)
{
    for (bool &item : wanted[menu])
        item = item || on;
}

void file_items(Wanted &w, const MenuInputs &in)
{
    bool Q = in.Q, F = in.F;
    bool open = (!in.S && in.E) || (Q && !F);
    w[FILE_MENU][1] = w[FILE_MENU][2] = w[FILE_MENU][3] = open;
    if (in.shift)
        set_text(FILE_MENU, 2, "Open Any...");
    w[FILE_MENU][4] = Q && in.I && !in.L;
    w[FILE_MENU][5] = in.S || (Q && !F);
    key_permissions.close_box = w[FILE_MENU][5];
    for (int16_t item : {7, 8, 9, 10})
        w[FILE_MENU][item] = Q && !F;
    if (in.shift) {
        set_text(FILE_MENU, 7, "Graphics Save");
        set_text(FILE_MENU, 8, "Graphics Save As...");
    }
    w[FILE_MENU][11] = Q && !F && document_spec.name[0] && std::strcmp(document_spec.name, "New Piece") != 0 &&
                       OrlanDirty;
    w[FILE_MENU][13] = Q;
    for (int16_t item : {14, 15, 16})
        w[FILE_MENU][item] = in.B && !F && !in.GN && !in.GA;
    if (braille_translator_present)
        w[FILE_MENU][17] = Q && !F;
    w[FILE_MENU][file_about_item(braille_translator_present)] = !in.S && (in.E || in.V);
    w[FILE_MENU][file_exit_item(braille_translator_present)] = in.S || in.E || in.V;
}

void edit_items(Wanted &w, const MenuInputs &in)
{
    auto &e = w[EDIT_MENU];
    auto &clear = w[CLEAR_MENU];
    if (in.S)
        e[1] = e[4] = e[5] = e[6] = e[7] = clear[2] = true;
    e[1] = e[1] || (in.B && undo_list_has_commands(0));
    e[2] = in.B && undo_list_has_commands(1);
    if (in.B && in.M && (in.GN || in.N)) {
        e[5] = e[7] = true;
        set_text(EDIT_MENU, 5, "Copy Music");
    }
    if (in.B && paste_type == 2 && in.M && !in.GN && !in.D && in.N && !in.L) {
        e[6] = true;
        set_text(EDIT_MENU, 6, "Paste Music");
    }
    if (in.B && (in.A || in.GA)) {
        e[4] = e[5] = e[7] = e[11] = clear[3] = true;
        set_text(EDIT_MENU, 4, "Cut Annotation");
        set_text(EDIT_MENU, 5, "Copy Annotation");
    }
    if (in.B && paste_type == 1 && (in.GN || in.N) && !in.T) {
        e[6] = true;
        set_text(EDIT_MENU, 6, "Paste Annotation");
    }
    if (in.B && in.D) {
        e[5] = true;
        set_text(EDIT_MENU, 5, "Copy Rectangle");
    }
    e[8] = in.Q && in.N;
    e[10] = !in.S && in.V && in.GA;
    e[12] = in.B && in.I;
    e[14] = e[15] = in.B;
    e[17] = e[18] = !in.S && (in.E || in.V);
    e[19] = in.Q;

    clear[1] = in.B && in.M && (in.GN || (in.N && !in.D && !in.F && !in.L));
    key_permissions.delete_ = clear[1];
    clear[9] = in.B && in.M && in.GN && !in.F;
    if (in.shift)
        set_text(CLEAR_MENU, 9, "All Staff Drags in Piece");
    clear[13] = in.Q;
}

} // namespace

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

namespace {

void context_and_page_items(Wanted &w, const MenuInputs &in)
{
    auto &c = w[CONTEXT_MENU];
    c[1] = in.Q && current_context > 1;
    c[2] = in.Q && current_context < context_count;
    c[4] = in.Q && !in.F;
    for (int16_t item = FIRST_CONTEXT_ITEM; item < FIRST_CONTEXT_ITEM + context_count && item < MAX_ITEMS; ++item)
        c[item] = in.Q;

    auto &p = w[PAGE_MENU];
    p[1] = in.Q && page_count > 1 && current_page > 1;
    p[2] = in.Q && page_count > 1 && current_page < page_count;
    p[4] = in.Q && page_count > 1;
    p[5] = in.Q;
    p[11] = in.Q && in.I;
    p[13] = p[14] = in.Q && in.I && !in.L;
}

void voice_and_hear_items(Wanted &w, const MenuInputs &in)
{
    auto &v = w[VOICE_MENU];
    v[1] = v[2] = in.Q && in.I && voice_count > 1;
    key_permissions.up = v[1];
    key_permissions.down = v[2];
    v[4] = v[7] = v[9] = v[12] = in.Q && in.I && !in.L;
    v[5] = in.B && !in.D && !in.L;
    v[11] = in.Q;
    v[13] = in.Q && in.I;

    auto &h = w[HEAR_MENU];
    h[1] = in.Q && in.I;
    h[3] = h[4] = h[5] = in.B && !in.GN && !in.GA && !in.D && !in.L;
    bool devices = !in.S && (in.E || in.V);
    h[11] = h[13] = h[14] = devices;
    for (int16_t menu : {SHIFT_MENU, MIDI_INPUT_MENU, MIDI_OUTPUT_MENU})
        enable_all(w, menu, devices);

    w[SYMBOL_MENU][10] = in.Q;
    w[NOTE_MENU][17] = in.Q;
}

void text_items(Wanted &w, const MenuInputs &in)
{
    bool text = !in.S && in.V && in.T;
    enable_all(w, FONT_MENU, text);
    auto &s = w[STYLE_MENU];
    for (int16_t item : {1, 2, 3, 4, 7, 8, 9, 10, 11})
        s[item] = text;
    s[5] = !in.S && in.V && !in.M;
    s[13] = in.LN;
    s[14] = in.LN || in.CV;
    s[15] = s[16] = s[17] = in.LN && !in.GA;
    enable_all(w, BRACKET_MENU, in.LN && !in.GA);
}

void set_marks()
{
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

void set_titles(int16_t state)
{
    std::array<bool, STYLE_MENU + 1> on{};
    switch (state) {
    case 1:
    case 2: on[APPLE_MENU] = on[FILE_MENU] = on[EDIT_MENU] = true; break;
    case 4: on[FONT_MENU] = on[STYLE_MENU] = true; break;
    case 5:
    case 6:
    case 7:
        for (int16_t m = APPLE_MENU; m <= STYLE_MENU; ++m)
            on[m] = true;
        if (state == 5)
            on[FONT_MENU] = on[STYLE_MENU] = false;
        if (state == 7)
            on[FONT_MENU] = false;
        break;
    default: break;
    }
    for (int16_t m = APPLE_MENU; m <= STYLE_MENU; ++m)
        if (menu_handles[m]) {
            if (on[m])
                EnableItem(menu_handles[m], 0);
            else
                DisableItem(menu_handles[m], 0);
        }
    DrawMenuBar();
}

} // namespace

void adjust_menus(int16_t mode)
{
    if (!menu_handles[FILE_MENU])
        return; // the bar is not built yet
    bool shift = shift_key_down();
    menu_alternate_text = shift;
    validate_insertion_point();
    MenuInputs in = compute_inputs(mode, shift);
    show_cursor(in, mode);
    restore_default_texts();
    build_context_menu();

    Wanted wanted{};
    key_permissions = {};
    if (mode == CONTROL_KEYS_MODE) {
        for (int16_t menu = FILE_MENU; menu <= MENU_COUNT; ++menu)
            enable_all(wanted, menu, true);
        apply(wanted);
        apply_texts();
        if (menu_handles[APPLE_MENU])
            DisableItem(menu_handles[APPLE_MENU], 0);
        for (int16_t m = FILE_MENU; m <= STYLE_MENU; ++m)
            if (menu_handles[m])
                EnableItem(menu_handles[m], 0);
        DrawMenuBar();
        menu_bar_state = 0;
        return;
    }
    file_items(wanted, in);
    edit_items(wanted, in);
    context_and_page_items(wanted, in);
    voice_and_hear_items(wanted, in);
    text_items(wanted, in);
    apply(wanted);
    apply_texts();
    set_marks();

    int16_t state = bar_state(in, mode);
    if (state != menu_bar_state) {
        set_titles(state);
        menu_bar_state = state;
    }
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
}

namespace {

// Submenus (Clear, Modify Playback ...) hang below their parent's item.
int item_state(const QList<QAction *> &actions, int id)
{
    for (QAction *action : actions) {
        if (menu_item_command(action) == id)
            return action->isEnabled() ? 1 : 0;
        if (action->menu())
            if (int state = item_state(action->menu()->actions(), id); state >= 0)
                return state;
    }
    return -1;
}

} // namespace

bool menu_item_enabled(int16_t menu, int16_t item)
{
    return G->hMenuBar && item_state(G->hMenuBar->actions(), menu * 256 + item) == 1;
}
