// The Parameters dialog: the value of one engraving parameter in force at a
// note, shown and stored back as a PARAM change before the note in this
// voice or in every voice, for one notation context, all but the score, or
// all.
#include "shell/parameters_dialog.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/alerts.h"
#include "model/chords.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/parameters_dialog.h"
#include "shell/list_boxes.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialog_window.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

namespace {

// The radio buttons of a group must keep consecutive numbers, because choose_radio is given only
// the first and last of the group: ONLY_IN to ALL_CONTEXTS also takes in NOT_IN.
enum : int16_t {
    SAVE_CHANGE = 1,
    QUIT = 2,
    NORMAL_SIZE = 4,
    CUE_SIZE = 5,
    VALUE = 7,
    CHARACTER_LABEL = 8,
    CHARACTER = 9,
    PREVIEW = 10,
    X_OFFSET = 12,
    Y_OFFSET = 13,
    HEADINGS = 14,
    THIS_VOICE = 15,
    ALL_VOICES = 16,
    ONLY_IN = 17,
    NOT_IN = 18,
    ALL_CONTEXTS = 19,
    PARAMETERS = 20,
    FONT = 21,
};

// The menus' state while the dialog runs (only Font and Style stay on).
constexpr int16_t PARAMETERS_MODE = 'n';
// The longest text accepted for a string parameter, checked before the text is copied into the
// value.
constexpr int16_t MAX_STRING_CHARS = 7;

// Choices kept from one opening to the next.
struct Kept {
    // The two scopes and the size hold dialog item numbers, so they can be handed to choose_radio
    // as they are.
    int16_t context_scope = ALL_CONTEXTS;
    int16_t voice_scope = ALL_VOICES;
    int16_t size = NORMAL_SIZE;
    // Rows count from 0. The parameter row counts within the chosen heading, so it goes back to 0
    // whenever the heading changes.
    int16_t heading_row = 0;
    int16_t parameter_row = 0;
    // Whether the last opening listed changes only. The next opening compares it with its own mode
    // to decide whether the kept rows still mean anything.
    bool changes_only = false;
};
Kept kept;

// What belongs to the dialog now running. parameters_dialog fills it, disposes of the lists and
// the dialog, and then empties it, so the handles here are valid only between those steps.
struct Open {
    DialogPtr dialog = nullptr;
    Node note = NIL;
    ListHandle headings = nullptr;
    ListHandle parameters = nullptr;
};
Open open;

// The note's size flags, cleared while the dialog runs so that lookups at
// the note read the record the size radio chooses; put back however the
// dialog ends.
struct SizeFlagsSaved {
    // The flags are read in the initialisers, before the body clears them.
    explicit SizeFlagsSaved(Node n) : note(n), cue(xcue(n)), grace(xgrace(n))
    {
        set_xcue(note, 0);
        set_xgrace(note, 0);
    }
    ~SizeFlagsSaved()
    {
        set_xcue(note, cue);
        set_xgrace(note, grace);
    }
    // A copy would put the flags back a second time when it was destroyed, so copying is ruled
    // out.
    SizeFlagsSaved(const SizeFlagsSaved &) = delete;
    SizeFlagsSaved &operator=(const SizeFlagsSaved &) = delete;
    Node note;
    uint32_t cue, grace;
};

// The text template lends the shown character its font while the dialog
// runs (and the Font and Style commands change it there); the user's text
// settings come back however the dialog ends, so that the next text is not
// typed in a parameter's font.
struct TextTemplateSaved {
    TextTemplateSaved() : node(template_text_anno)
    {
        // Without a text template nothing is saved, and the destructor then restores nothing.
        if (node)
            std::memcpy(bytes, rec(node), sizeof bytes);
    }
    ~TextTemplateSaved()
    {
        // The bytes go back only if the same node is still the template; a template replaced
        // meanwhile is not overwritten with the old one's record.
        if (node && node == template_text_anno)
            std::memcpy(rec(node), bytes, sizeof bytes);
    }
    TextTemplateSaved(const TextTemplateSaved &) = delete;
    TextTemplateSaved &operator=(const TextTemplateSaved &) = delete;
    Node node;
    uint8_t bytes[sizeof(TEMPOrlan::rec)] = {};
};

Handle item_handle(int16_t item) { return get_item_handle(open.dialog, item); }

void set_text(int16_t item, const char *text) { SetIText(item_handle(item), text); }

void set_real(int16_t item, double value) { set_float_item(open.dialog, item, value); }

// Returns the index of the parameter in the kept row, or 0 when the heading has none. A first call
// with -1 gives the count, and the row is clamped to it: row 5 under a heading with 3 parameters
// becomes 2.
int16_t chosen_parameter()
{
    const int16_t at = find_parameter_heading(kept.heading_row);
    int16_t position = at;
    const int16_t count = find_parameter_edit(-1, &position);
    if (count <= 0)
        return 0;
    kept.parameter_row = std::clamp<int16_t>(kept.parameter_row, 0, int16_t(count - 1));
    // The search moves position along, so it must start from the heading again for the second
    // call.
    position = at;
    return find_parameter_edit(kept.parameter_row, &position);
}

// Rebuilds the list from the kept rows, so callers set those first. The old list is disposed of
// here, which makes repeated calls possible.
void make_parameter_list()
{
    if (open.parameters)
        list_dispose(open.parameters);
    Rect r;
    GetDItem(open.dialog, PARAMETERS, nullptr, nullptr, &r);
    open.parameters = list_create(LIST_PARAMS, &r, 0, kept.parameter_row, kept.heading_row);
}

// Draws what the Character field holds now, in the text template's font, so unsaved typing and
// font changes show at once. The port, and the plain font settings the dialog uses, are put back
// afterwards.
void draw_preview(DialogPtr d)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    Rect box;
    GetDItem(d, PREVIEW, nullptr, nullptr, &box);
    EraseRect(&box);
    char text[64] = {};
    GetIText(get_item_handle(d, CHARACTER), text, sizeof text);
    const Node t = template_text_anno;
    TextFont2(OrlanToMacFont(xtextfont(t)), uint8_t(xcharset(t)));
    // A size below 1 in the template is drawn as 1.
    TextSize(int16_t(std::max(1, int(xtextsize(t)))));
    TextFace(int16_t(xtextface(t)));
    // The text starts a third of the way across and two thirds down: in a box 90 wide and 60 high,
    // at 30, 40 from its corner.
    MoveTo(int16_t(box.left + (box.right - box.left) / 3), int16_t(box.top + 2 * (box.bottom - box.top) / 3));
    DrawString(text);
    TextFont(0);
    TextSize(12);
    TextFace(0);
    SetPort(saved);
}

void template_font(int16_t font, uint8_t charset, int16_t size, uint8_t style)
{
    const Node t = template_text_anno;
    set_xtextfont(t, font);
    set_xcharset(t, charset);
    // The size is kept in a signed byte, so it is clamped first; 200 becomes 127 instead of
    // wrapping to a negative size.
    set_xtextsize(t, int8_t(std::clamp<int16_t>(size, 1, 127)));
    set_xtextface(t, style);
}

// Loads the fields from the value in force at the note and lends its font to the text template.
// Anything typed but not saved is replaced, so call it only when the chosen parameter, the size or
// the stored value may have changed.
void set_param_display(Node note)
{
    const int16_t pindex = chosen_parameter();
    const uint16_t type = pindex > 0 ? param_array[pindex].type : uint16_t(PARAM_UNDEFINED);
    // A parameter that is not a pair has no separate cue value, so the size falls back to normal
    // and the Cue radio is disabled.
    if (!param_type_is_pair(type)) {
        kept.size = NORMAL_SIZE;
        choose_radio(open.dialog, NORMAL_SIZE, CUE_SIZE, NORMAL_SIZE);
    }
    enable_item(open.dialog, CUE_SIZE, param_type_is_pair(type));
    // This must come before the lookups below, which read the note's cue flag to pick the normal
    // or the cue value.
    set_xcue(note, kept.size == CUE_SIZE);
    set_text(CHARACTER_LABEL, "Character");
    switch (type) {
    case PARAM_CHAR:
    case PARAM_CHAR_PAIR: {
        const ParamChar c = param_font_only(pindex) ? xval(pindex, note, nullptr)->c : xval_char(pindex, note, nullptr);
        const char ch[2] = {char(c.ch), 0};
        set_text(VALUE, "");
        set_text(CHARACTER, ch);
        template_font(c.font, c.charset, c.size, c.style);
        // Offsets are stored in tenths: 25 shows as 2.5, and saving multiplies by 10 again.
        set_real(X_OFFSET, c.x / 10.0);
        set_real(Y_OFFSET, c.y / 10.0);
        break;
    }
    case PARAM_STRING:
    case PARAM_STRING_PAIR: {
        const ParamString &s = xval(pindex, note, nullptr)->s;
        // One byte longer than the stored text, so that a text filling its whole field still ends
        // in a zero.
        char text[sizeof s.text + 1] = {};
        std::memcpy(text, s.text, sizeof s.text);
        set_text(CHARACTER_LABEL, "          Text");
        set_text(VALUE, "");
        set_text(X_OFFSET, "");
        set_text(Y_OFFSET, "");
        set_text(CHARACTER, text);
        // A string parameter carries a font but no size or style, so it is previewed at 12 points,
        // plain.
        template_font(s.font, 0, 12, 0);
        break;
    }
    case PARAM_INT:
    case PARAM_INT_PAIR:
    case PARAM_COORD:
    case PARAM_COORD_PAIR:
    case PARAM_FLOAT:
    case PARAM_FLOAT_PAIR:
        // Integers show as stored, coordinates are divided by 10 from tenths, and floats show
        // unscaled. read_param_edit_fields has to mirror these conversions.
        if (type == PARAM_INT || type == PARAM_INT_PAIR)
            set_long_item(open.dialog, VALUE, xval(pindex, note, nullptr)->i);
        else if (type == PARAM_COORD || type == PARAM_COORD_PAIR)
            set_real(VALUE, xval_int(pindex, note, nullptr) / 10.0);
        else
            set_real(VALUE, xval_float(pindex, note));
        set_text(CHARACTER, "");
        set_text(X_OFFSET, "");
        set_text(Y_OFFSET, "");
        break;
    default:
        report_error(4, "Illegal parameter type for set_param_display: %hd pindex %hd param_cell: %hd, %hd",
                     int16_t(type), pindex, int16_t(0), kept.parameter_row);
        break;
    }
    draw_preview(open.dialog);
}

// The PARAM node the fields describe, or NIL after an alert.
Node read_param_edit_fields(Node note)
{
    // Works the opposite way to set_param_display: the numbers and text come from the fields, but
    // the font, size and style come from the text template, where the Font and Style commands
    // leave them.
    const int16_t pindex = chosen_parameter();
    if (pindex <= 0)
        return NIL;
    const uint16_t type = param_array[pindex].type;
    ParamValue value{};
    const Node t = template_text_anno;
    char text[64] = {};
    GetIText(item_handle(CHARACTER), text, sizeof text);
    bool ok = true;
    switch (type) {
    case PARAM_CHAR:
    case PARAM_CHAR_PAIR: {
        const double x = get_float_item(open.dialog, X_OFFSET, "x offset", -3200, 3200, &ok);
        // Tested before the second offset is read, because that call reuses ok.
        if (!ok)
            return NIL;
        const double y = get_float_item(open.dialog, Y_OFFSET, "y offset", -3200, 3200, &ok);
        if (!ok)
            return NIL;
        if (std::strlen(text) != 1) {
            report_error(2, "You must specify one character.");
            return NIL;
        }
        // Offsets are rounded to tenths, so 2.34 is stored as 23 and shows as 2.3 next time. The
        // limit of 3200 gives at most 32000, which fits in 16 bits.
        value.c = ParamChar{int16_t(xtextfont(t)), uint8_t(xcharset(t)), uint8_t(xtextsize(t)),
                            uint8_t(xtextface(t)), uint8_t(text[0]), int16_t(round_to_int(10 * x)),
                            int16_t(round_to_int(10 * y))};
        break;
    }
    case PARAM_STRING:
    case PARAM_STRING_PAIR:
        if (text[0] == ' ') {
            report_error(2, "You cannot use a space at the start of your text!");
            return NIL;
        }
        if (std::strlen(text) > size_t(MAX_STRING_CHARS)) {
            report_error(2, "You can use at most %hd characters!", MAX_STRING_CHARS);
            return NIL;
        }
        value.s.font = int16_t(xtextfont(t));
        std::memcpy(value.s.text, text, std::strlen(text));
        break;
    case PARAM_INT:
    case PARAM_INT_PAIR:
        value.i = int16_t(get_long_item(open.dialog, VALUE, "value", -32000, 32000, &ok));
        break;
    case PARAM_COORD:
    case PARAM_COORD_PAIR:
        value.i = int16_t(round_to_int(10 * get_float_item(open.dialog, VALUE, "value", -3200, 3200, &ok)));
        break;
    case PARAM_FLOAT:
    case PARAM_FLOAT_PAIR:
        param_put_float(value, float(get_float_item(open.dialog, VALUE, "value", -3200, 3200, &ok)));
        break;
    default: return NIL;
    }
    if (!ok)
        return NIL;
    // The context code of the change: the current context's number for "only in", -1 for "not in",
    // and 0 for all contexts.
    const int16_t context = kept.context_scope == ONLY_IN ? current_context : kept.context_scope == NOT_IN ? -1 : 0;
    // The result is dropped on purpose: the lookup leaves the staff size in xval_staff_size, which
    // is read a few lines below. Another lookup in between could change it.
    xval(pindex, note, nullptr); // the staff size at the note
    const Node param = newOrlan(PARAM, context);
    set_xparam_index(param, pindex);
    set_xparam_small(param, xcue(note));
    set_xparam_stsize(param, int16_t(xval_staff_size));
    std::memcpy(xparam_value_bytes(param), value.bytes, sizeof value.bytes);
    // The new node belongs to the caller, which has to destroy it.
    return param;
}

bool is_voice_end(Node node) { return raw_kind(node) == ENDSYST && xendpiece(node); }

// Stores the change at each target; false when the user cancelled.
bool store_change(const std::vector<Node> &targets, Node param, const char *question)
{
    // The question is asked once for all targets, as soon as one of them has a later change to the
    // same parameter.
    const bool later = std::any_of(targets.begin(), targets.end(),
                                   [&](Node n) { return find_later_param_change(n, param) != NIL; });
    // 86 keeps the later changes, 87 removes them and 88 cancels. Starting from 86 means that no
    // later change leads to a plain insertion.
    int16_t answer = 86;
    if (later)
        answer = yesnocan_alert(question);
    if (answer == 88)
        return false;
    // The group opens only after the answer, so cancelling leaves no empty group, and one undo
    // takes back the change in every voice.
    start_undo_group(0);
    for (Node n : targets) {
        check_and_insert_param(n, param);
        if (answer == 87)
            remove_later_param_changes(n, param);
    }
    return true;
}

void save_change(Node note)
{
    // After a refused entry the fields keep what was typed, so the user can correct it.
    const Node param = read_param_edit_fields(note);
    if (!param)
        return;
    if (kept.voice_scope == ALL_VOICES) {
        nodes_at_system(system_number(note, 0), 0);
        // The nearest node, so that a voice that has ended shows its end.
        nodes_at_time(find_time_in_system(note), 1, 0);
        std::vector<Node> targets;
        // All targets are gathered before anything is stored. A voice that has already ended
        // therefore stops the command with no voice changed; a voice without a node here is passed
        // over.
        for (int16_t v = 0; v < voice_count && v < MAX_VOICES; ++v) {
            const Node at = time_nodes[v];
            if (!at)
                continue;
            if (is_voice_end(at)) {
                report_error(2, "This parameter change cannot be stored here because \r'%s' has no notes beyond "
                                "this point!",
                             voice_label(v));
                destroyOrlan(param);
                return;
            }
            targets.push_back(at);
        }
        store_change(targets, param,
                     "This Parameter is changed again later in this piece; do you want to retain the later changes?");
    } else {
        store_change({note}, param,
                     "This Parameter is changed again later in this voice; do you want to retain the later changes?");
    }
    // The node is destroyed whether the change was stored or cancelled. The fields are then loaded
    // from the piece, so after a cancel they show the value still in force.
    destroyOrlan(param);
    make_parameter_list();
    set_param_display(note);
}

// Each level of the handle is checked before Qt is asked, so a menu that has not been built counts
// as disabled.
bool menu_title_enabled(int16_t menu)
{
    MenuHandle handle = menu >= 1 && menu <= MENU_COUNT ? menu_handles[menu] : nullptr;
    return handle && *handle && (*handle)->hMenu && (*handle)->hMenu->menuAction()->isEnabled();
}

// A menu command chosen while the dialog runs; what the parameter-editing
// state greys is refused, since the note's size flags are not its own now.
void run_menu_command()
{
    const int32_t choice = MenuSelect(G->event.where);
    // The menu number is in the high 16 bits and the item in the low ones: 0x00030005 is item 5 of
    // menu 3. A result of 0 gives menu 0 and is refused below.
    const int16_t menu = int16_t(choice >> 16), item = int16_t(choice & 0xFFFF);
    if (menu < 1 || menu > MENU_COUNT || !menu_title_enabled(menu) || !menu_item_enabled(menu, item))
        return;
    do_menu_item(menu, item, PARAMETERS_MODE);
    // The command may have changed the port, the menus or the template's font, so all three are
    // brought back in line with the dialog.
    SetPort(open.dialog);
    adjust_menus(PARAMETERS_MODE);
    draw_preview(open.dialog);
}

void heading_clicked(Node note)
{
    Cell cell{0, 0};
    // A click on the heading already chosen does nothing, which keeps the parameter row and any
    // typed entries.
    if (!LGetSelect(true, &cell, open.headings) || cell.v == kept.heading_row)
        return;
    kept.heading_row = int16_t(cell.v);
    kept.parameter_row = 0;
    make_parameter_list();
    set_param_display(note);
}

void parameter_clicked(Node note)
{
    Cell cell{0, 0};
    if (!LGetSelect(true, &cell, open.parameters))
        return;
    // There is no test for the same row, so clicking the chosen parameter again reloads its stored
    // value.
    kept.parameter_row = int16_t(cell.v);
    set_param_display(note);
}

// Looks back from the note for a PARAM, passing over other kinds, and stops at the previous note
// or system end, because a change beyond that belongs to an earlier point.
bool note_has_changes(Node note)
{
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        if (k == NOTE || k == ENDSYST)
            return false;
        if (k == PARAM)
            return true;
    }
    return false;
}

void run_dialog(Node note)
{
    // Runs until Quit or item 0. Saving does not close the dialog, so several parameters can be
    // changed in one opening.
    for (bool running = true; running;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        update_dialog(open.dialog, draw_preview, nullptr);
        switch (item) {
        case 0:
        case QUIT: running = false; break;
        case THIS_VOICE:
        case ALL_VOICES:
            kept.voice_scope = item;
            choose_radio(open.dialog, THIS_VOICE, ALL_VOICES, item);
            break;
        case ONLY_IN:
        case NOT_IN:
        case ALL_CONTEXTS:
            kept.context_scope = item;
            choose_radio(open.dialog, ONLY_IN, ALL_CONTEXTS, item);
            break;
        case NORMAL_SIZE:
        case CUE_SIZE:
            kept.size = item;
            choose_radio(open.dialog, NORMAL_SIZE, CUE_SIZE, item);
            // The two sizes can hold different values, so the fields are loaded again.
            set_param_display(note);
            break;
        case FONT:
            fonts_dialog();
            // The dialog window is brought back to the front after the font dialog closes.
            if (DialogWindow *w = dialog_window_of(open.dialog)) {
                w->raise();
                w->activateWindow();
            }
            adjust_menus(PARAMETERS_MODE);
            draw_preview(open.dialog);
            break;
        case HEADINGS: heading_clicked(note); break;
        case PARAMETERS: parameter_clicked(note); break;
        case CHARACTER:
        case PREVIEW: draw_preview(open.dialog); break;
        case SAVE_CHANGE: save_change(note); break;
        case special_menu_item: run_menu_command(); break;
        case special_edit_item:
        case VALUE:
        case X_OFFSET:
        // Nothing is done while these fields are typed in; they are read and checked on saving.
        case Y_OFFSET: break;
        default: report_error(4, "Unexpected item returned from parameters dialog"); break;
        }
    }
}

} // namespace

void parameters_dialog(Node note, bool changes_only)
{
    if (!note || raw_kind(note) != NOTE)
        return;
    HiliteMenu(0);
    // The full list and the changes-only list have different rows, so kept rows carry over only
    // between two openings of the full list.
    if (changes_only || kept.changes_only)
        kept.heading_row = kept.parameter_row = 0;
    kept.changes_only = changes_only;
    parameter_changes_only = changes_only;
    if (changes_only && !note_has_changes(note)) {
        report_error(2, "There are no parameter changes at this point in the piece.");
        return;
    }
    ArrowWhileOpen arrow;
    // Both guards are set up before the dialog is created, so the early return below also restores
    // the note's flags and the text template.
    SizeFlagsSaved flags(note);
    TextTemplateSaved text_template;
    open = Open{GetNewDialog(PARAMETERS_DIALOG, nullptr, nullptr), note};
    if (!open.dialog)
        return;
    adjust_menus(PARAMETERS_MODE);
    choose_radio(open.dialog, NORMAL_SIZE, CUE_SIZE, kept.size);
    choose_radio(open.dialog, THIS_VOICE, ALL_VOICES, kept.voice_scope);
    choose_radio(open.dialog, ONLY_IN, ALL_CONTEXTS, kept.context_scope);
    Rect r;
    GetDItem(open.dialog, HEADINGS, nullptr, nullptr, &r);
    // Asking for row -1 returns the number of headings; a kept row beyond the end sends both rows
    // back to the top.
    const int16_t headings = find_parameter_heading(-1);
    if (kept.heading_row >= headings)
        kept.heading_row = kept.parameter_row = 0;
    open.headings = list_create(LIST_PARAM_HEADINGS, &r, 0, kept.heading_row);
    make_parameter_list();
    char title[64];
    const int16_t shown_context = std::clamp<int16_t>(current_context, 1, MAX_CONTEXTS);
    // The precision limits the name to its field size, so a name that fills the field needs no
    // closing zero.
    std::snprintf(title, sizeof title, "Only in %.*s", CONTEXT_NAME_SIZE, ncontext_name[shown_context]);
    set_text(ONLY_IN, title);
    // This title names context 1 whichever context is current, unlike the one above.
    std::snprintf(title, sizeof title, "Not in %.*s", CONTEXT_NAME_SIZE, ncontext_name[1]);
    set_text(NOT_IN, title);
    set_param_display(note);
    DrawDialog(open.dialog);
    draw_preview(open.dialog);
    run_dialog(note);
    // The lists are disposed of before the dialog they were made in.
    list_dispose(open.headings);
    list_dispose(open.parameters);
    DisposeDialog(open.dialog);
    open = Open{};
    adjust_menus(LOOP_MODE);
}

void parameters_command()
{
    const Node note = insertion_point;
    if (!note || raw_kind(note) != NOTE)
        return;
    // Asks for confirmation when the note is not the first of its chord; refusing ends the command
    // before the dialog opens.
    if (voice_chord_first(note) != note &&
        !really_alert("You do not have the first note in the chord selected; are you sure you want a Parameter "
                      "change in the middle of a chord?  (See the manual for more information.)",
                      0))
        return;
    const int32_t time = find_time_in_system(note);
    // Up to 50 time units either side of zero count as the start of the system: 50 passes, 51
    // brings up the question.
    if ((time > 50 || time < -50) &&
        !really_alert("You do not have the first note on the system selected; are you sure you want a Parameter "
                      "change in the middle of a system?  (See the manual for more information.)",
                      0))
        return;
    // The menu's alternate wording selects the changes-only form of the dialog.
    parameters_dialog(note, menu_alternate_text != 0);
}
