// The menu enabling pass: every loop pass recomputes which items can be
// chosen, their texts and marks, the active titles and the cursor from the
// program's state, so that commands only change state and the menus follow.
// Items whose commands are not built yet stay grey.
#include "shell/menu_enabling.h"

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
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "midi/midi_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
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

constexpr int16_t FIRST_CONTEXT_ITEM = context_item::FIRST_CONTEXT;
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
    auto &f = w[FILE_MENU];
    bool Q = in.Q, F = in.F;
    bool open = (!in.S && in.E) || (Q && !F);
    f[file_item::NEW] = f[file_item::OPEN] = f[file_item::IMPORT_NIFF] = open;
    if (in.shift)
        set_text(FILE_MENU, file_item::OPEN, "Open Any...");
    f[file_item::IMPORT_MIDI] = Q && in.I && !in.L;
    f[file_item::CLOSE] = in.S || (Q && !F);
    key_permissions.close_box = f[file_item::CLOSE];
    for (int16_t item : {file_item::SAVE, file_item::SAVE_AS, file_item::EXPORT_NIFF, file_item::EXPORT_MIDI})
        f[item] = Q && !F;
    if (in.shift) {
        set_text(FILE_MENU, file_item::SAVE, "Graphics Save");
        set_text(FILE_MENU, file_item::SAVE_AS, "Graphics Save As...");
    }
    f[file_item::REVERT] = Q && !F && document_spec.name[0] && !untitled() && OrlanDirty;
    f[file_item::LAYOUT] = Q;
    for (int16_t item : {file_item::PRINT_SETUP, file_item::PRINT, file_item::PRINT_MULTIPLE})
        f[item] = in.B && !F && !in.GN && !in.GA;
    if (braille_translator_present)
        f[file_item::LAUNCH] = Q && !F;
    f[file_about_item(braille_translator_present)] = !in.S && (in.E || in.V);
    f[file_exit_item(braille_translator_present)] = in.S || in.E || in.V;
}

void edit_items(Wanted &w, const MenuInputs &in)
{
    auto &e = w[EDIT_MENU];
    auto &clear = w[CLEAR_MENU];
    if (in.S)
        e[edit_item::UNDO] = e[edit_item::CUT] = e[edit_item::COPY] = e[edit_item::PASTE] = e[edit_item::CLEAR] =
            clear[clear_item::TEXT] = true;
    e[edit_item::UNDO] = e[edit_item::UNDO] || (in.B && undo_list_has_commands(0));
    e[edit_item::REDO] = in.B && undo_list_has_commands(1);
    if (in.B && in.M && (in.GN || in.N)) {
        e[edit_item::COPY] = e[edit_item::CLEAR] = true;
        set_text(EDIT_MENU, edit_item::COPY, "Copy Music");
    }
    if (in.B && paste_type == 2 && in.M && !in.GN && !in.D && in.N && !in.L) {
        e[edit_item::PASTE] = true;
        set_text(EDIT_MENU, edit_item::PASTE, "Paste Music");
    }
    if (in.B && (in.A || in.GA)) {
        e[edit_item::CUT] = e[edit_item::COPY] = e[edit_item::CLEAR] = e[edit_item::DUPLICATE] =
            clear[clear_item::ANNOTATION] = true;
        set_text(EDIT_MENU, edit_item::CUT, "Cut Annotation");
        set_text(EDIT_MENU, edit_item::COPY, "Copy Annotation");
    }
    if (in.B && paste_type == 1 && (in.GN || in.N) && !in.T) {
        e[edit_item::PASTE] = true;
        set_text(EDIT_MENU, edit_item::PASTE, "Paste Annotation");
    }
    if (in.B && in.D) {
        e[edit_item::COPY] = true;
        set_text(EDIT_MENU, edit_item::COPY, "Copy Rectangle");
    }
    e[edit_item::COPY_MEASURES] = in.Q && in.N;
    e[edit_item::ALIGN_ANNOTATIONS] = !in.S && in.V && in.GA;
    e[edit_item::EXTEND_LINE] = in.B && in.I;
    e[edit_item::ANY_ALT_CLICK] = e[edit_item::DURATION_EDITS] = in.B;
    e[edit_item::CONTROL_KEYS] = e[edit_item::PIANO_WINDOW_KEYS] = !in.S && (in.E || in.V);
    e[edit_item::OPTIONS] = in.Q;

    clear[clear_item::NOTE] = in.B && in.M && (in.GN || (in.N && !in.D && !in.F && !in.L));
    key_permissions.delete_ = clear[clear_item::NOTE];
    const bool range_drags = in.M && in.GN && !in.F, point_drags = in.Q && in.N && !in.F;
    clear[clear_item::STAFF_DRAG] =
        in.B && (range_drags || (point_drags && (in.shift || staff_move_total(insertion_point) != 0)));
    clear[clear_item::CHORD_DRAG] = in.B && (range_drags || (point_drags && has_chord_drag(insertion_point)));
    clear[clear_item::ACCIDENTAL_DRAG] =
        in.B && (range_drags || (point_drags && has_accidental_drag(insertion_point)));
    if (in.shift)
        set_text(CLEAR_MENU, clear_item::STAFF_DRAG, "All Staff Drags in Piece");
    clear[clear_item::INVISIBLE_NOTES] = in.Q;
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
    c[context_item::PREVIOUS] = in.Q && current_context > 1;
    c[context_item::NEXT] = in.Q && current_context < context_count;
    c[context_item::PART_EXTRACTION] = in.Q && !in.F;
    for (int16_t item = FIRST_CONTEXT_ITEM; item < FIRST_CONTEXT_ITEM + context_count && item < MAX_ITEMS; ++item)
        c[item] = in.Q;

    auto &p = w[PAGE_MENU];
    p[page_item::PREVIOUS] = in.Q && page_count > 1 && current_page > 1;
    p[page_item::NEXT] = in.Q && page_count > 1 && current_page < page_count;
    p[page_item::GO_TO_PAGE] = in.Q && page_count > 1;
    p[page_item::GO_TO_BAR] = in.Q;
    p[page_item::SYSTEMS] = in.Q && in.I;
    p[page_item::INSERT_MEASURES] = p[page_item::DELETE_MEASURES] = in.Q && in.I && !in.L;
}

// Clefs and keys go only on staves of notes, not tablature.
void symbol_items(std::array<bool, MAX_ITEMS> &s, const MenuInputs &in)
{
    const bool note = in.Q && in.I && in.N;
    const Node print = note ? findprev_until(PRINT, insertion_point, 0, 0) : NIL;
    const bool notation_staff = note && (!print || xtablature(print) == 0);
    s[symbol_item::CLEF] = s[symbol_item::KEY_SIGNATURE] = (in.GN || notation_staff) && !in.L;
    s[symbol_item::TIME_SIGNATURE] = s[symbol_item::PARAMETERS] = note && !in.L;
    s[symbol_item::BAR_LINE] = s[symbol_item::ALIGN_BARS] = s[symbol_item::SYSTEM_BRACKET] = (in.GN || note) && !in.L;
}

void voice_and_hear_items(Wanted &w, const MenuInputs &in)
{
    auto &v = w[VOICE_MENU];
    v[voice_item::PREVIOUS] = v[voice_item::NEXT] = in.Q && in.I && voice_count > 1;
    key_permissions.up = v[voice_item::PREVIOUS];
    key_permissions.down = v[voice_item::NEXT];
    v[voice_item::RECORD] = v[voice_item::PARTS_AND_VOICES] = v[voice_item::TO_STAFF_BELOW] =
        v[voice_item::HIGHLIGHT] = in.Q && in.I && !in.L;
    // The top staff has no staff above it.
    const Node print = in.I ? findprev_until(PRINT, insertion_point, 0, 0) : NIL;
    v[voice_item::TO_STAFF_ABOVE] = in.Q && in.I && !in.L && print && xsstaff(print) != 0;
    v[voice_item::NOTE_ENTRY] = in.B && !in.D && !in.L;
    v[voice_item::STAFF_DRAG] = in.Q;
    v[voice_item::ON_CHANNEL] = in.Q && in.I;

    auto &h = w[HEAR_MENU];
    h[hear_item::HEAR] = in.Q && in.I;
    h[hear_item::TUNING] = h[hear_item::DYNAMIC_LEVELS] = h[hear_item::DEFAULT_PLAYBACK] =
        in.B && !in.GN && !in.GA && !in.D && !in.L;
    bool devices = !in.S && (in.E || in.V);
    h[hear_item::KEYBOARD_SHIFT] = h[hear_item::MIDI_INPUT] = h[hear_item::MIDI_OUTPUT] = devices;
    for (int16_t menu : {SHIFT_MENU, MIDI_INPUT_MENU, MIDI_OUTPUT_MENU})
        enable_all(w, menu, devices);

    w[SYMBOL_MENU][symbol_item::HIDDEN_TEXT] = in.Q;
    symbol_items(w[SYMBOL_MENU], in);
    w[NOTE_MENU][note_item::CHORD_DRAG] = in.Q;
    const bool range = in.B && in.M && in.GN;
    w[NOTE_MENU][note_item::TRANSPOSE] = (range || (in.Q && in.I && in.N)) && !in.L;
    const Node ip = insertion_point;
    const bool eighth = in.I && ((xlgval(ip) == 4 && xtupl(ip) == 1) || (xlgval(ip) == 3 && xtupl(ip) == 3));
    w[STEM_MENU][stem_item::SWING_EIGHTH_BEAM] = (range || (in.B && !group_selected && eighth)) && !in.L;
    if (in.shift)
        set_text(STEM_MENU, stem_item::SWING_EIGHTH_BEAM, "Swing All Eighths");
    w[NOTE_MENU][note_item::NOTEHEAD_COLOR] = in.GN || (in.Q && in.I && in.N);
}

// Whether the insertion point has a note of its voice before it (or after
// it) on the shown page.
bool note_beside(Node ip, bool after)
{
    for (Node n = after ? next(ip) : back(ip); n; n = after ? next(n) : back(n)) {
        if (kind(n) == NOTE)
            return true;
        if (kind(n) == ENDSYST && (after ? xendpage(n) != 0 : n == page_start[xvoice(ip)]))
            return false;
    }
    return false;
}

bool on_tablature_staff(Node note)
{
    Node data = ntdata_of(note);
    return data && (xtabtyp(data) == 1 || xtabtyp(data) == 2);
}

bool is_eighth(Node note)
{
    return (xlgval(note) == 4 && xtupl(note) == 1) || (xlgval(note) == 3 && xtupl(note) == 3);
}

// The Note, Tablature String, Stem, Modify Slur, Modify Tie and Hear items
// that work on the selected notes. G: a range of notes in music mode; R:
// the insertion point is a rest.
void note_items(Wanted &w, const MenuInputs &in)
{
    const bool G = in.B && in.M && in.GN, L = in.L, QI = in.Q && in.I;
    const Node ip = in.I ? insertion_point : NIL;
    const bool R = ip && xrest(ip);

    auto &n = w[NOTE_MENU];
    n[note_item::PREVIOUS] = key_permissions.left = QI && note_beside(ip, false);
    n[note_item::NEXT] = key_permissions.right = QI && note_beside(ip, true);
    n[note_item::SHOW_ACCIDENTAL] = (G || (QI && !R)) && !L;
    n[note_item::DEFAULT_ACCIDENTALS] = (G || (in.B && !in.GN && !in.GA && !in.D)) && !L;
    n[note_item::SPECIAL_ACCIDENTALS] = (G || in.Q) && !L;
    n[note_item::TRANSPOSE] = (G || (QI && in.N)) && !L;
    n[note_item::TABLATURE_STRING] = n[note_item::TABLATURE_THUMB] =
        (G || (QI && in.N && !R && on_tablature_staff(ip))) && !L;
    n[note_item::HIDE_TUPLET] = G || (QI && xtupl(ip) != 1);
    n[note_item::HIDE_REST] = n[note_item::DONT_COMBINE_REST] = (G || (QI && R)) && !L;
    n[note_item::INTERNAL_FIELDS] = QI && !L;
    // Higher, Lower and Default move to the next higher string, the next
    // lower one and back to the default one.
    const int16_t directions[] = {1, -1, 0};
    for (int16_t item = tabstring_item::HIGHER; item <= tabstring_item::DEFAULT; ++item) {
        int16_t delta = 0;
        w[TABSTRING_MENU][item] = n[note_item::TABLATURE_STRING] &&
                                   (in.GN || (ip && can_move_to_tab_string(ip, directions[item - 1], &delta)));
    }

    auto &s = w[STEM_MENU];
    for (int16_t item : {stem_item::UP, stem_item::DOWN, stem_item::CONTINUE_BEAM, stem_item::END_BEAM,
                         stem_item::CONTINUE_SUBBEAM, stem_item::END_SUBBEAM, stem_item::DEFAULT_BEAMING,
                         stem_item::TREMOLO_BEAM})
        s[item] = (G || QI) && !L;
    s[stem_item::NO_STEM] = s[stem_item::BETWEEN_STAVES] = G || (QI && !R && !L);
    s[stem_item::SLASHED] = (G || (QI && !R && xgrace(ip))) && !L;
    s[stem_item::BEAMING_RULE] = QI && in.N && !L;
    s[stem_item::SWING_EIGHTH_BEAM] = (G || (in.B && !in.GN && ip && is_eighth(ip))) && !L;
    if (in.shift)
        set_text(STEM_MENU, stem_item::SWING_EIGHTH_BEAM, "S&wing All Eighths");
    s[stem_item::MODIFY_SLUR] = G || (QI && xslur(ip) && !L);
    s[stem_item::MODIFY_TIE] = G || (QI && xtie(ip) && !L);
    enable_all(w, SLUR_MENU, s[stem_item::MODIFY_SLUR]);
    enable_all(w, TIE_MENU, s[stem_item::MODIFY_TIE]);

    auto &h = w[HEAR_MENU];
    h[hear_item::MODIFY_PLAYBACK] = h[hear_item::RECOMPUTE_PLAYBACK] = h[hear_item::OCTAVE_HIGHER] =
        h[hear_item::OCTAVE_LOWER] = G || (QI && !R && !L);
    enable_all(w, MODIFY_MENU, (G || (QI && !R)) && !L);
}

void text_items(Wanted &w, const MenuInputs &in)
{
    bool text = !in.S && in.V && in.T;
    enable_all(w, FONT_MENU, text);
    auto &s = w[STYLE_MENU];
    for (int16_t item : {style_item::PLAIN, style_item::BOLD, style_item::ITALIC, style_item::UNDERLINE,
                         style_item::CUE_SIZE_ADJUST, style_item::CENTER_HYPHEN, style_item::EXTEND_UNDERLINE,
                         style_item::CHORD_SYMBOL, style_item::FINGERING})
        s[item] = text;
    s[style_item::ANNOTATION_COLOR] = !in.S && in.V && !in.M;
    s[style_item::LINE_WIDTH] = in.LN;
    s[style_item::DASHED_LINES] = in.LN || in.CV;
    s[style_item::HAIRPIN] = s[style_item::TUPLET_BRACKET] = s[style_item::BRACKET] = in.LN && !in.GA;
    enable_all(w, BRACKET_MENU, in.LN && !in.GA);
}

void set_marks()
{
    if (MenuHandle edit = menu_handles[EDIT_MENU]) {
        CheckItem(edit, edit_item::ANY_ALT_CLICK, allow_any_alt_click != 0);
        CheckItem(edit, edit_item::DURATION_EDITS, duration_edits != 0);
    }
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
    note_items(wanted, in);
    text_items(wanted, in);
    apply(wanted);
    apply_texts();
    set_marks();
    set_note_marks(!in.S && !in.E && !in.D);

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
