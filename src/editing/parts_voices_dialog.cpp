// The Parts and Voices dialog: at the insertion point's time, which voices
// print on which staff, in which order, with how many lines, what size and
// type, and which stem directions. The rows are edited in a separate
// VOICES list; OK writes them into the voices as PRINT nodes.
#include "editing/editing_services.h"
#include "editing/parts_voices.h"

#include "model/alerts.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/list_boxes.h"
#include "shell/shell_services.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int16_t PARTS_VOICES_DIALOG = 28114;

// PV_NORMAL to PV_PIANO_LH must stay consecutive, because choose_radio is given the two ends of
// that run. From 28 on, stem radios come in pairs, Up on the even number and Down on the odd one
// after it.
enum : int16_t {
    PV_OK = 1, PV_CANCEL, PV_PROMPT, PV_LIST, PV_NEW_PART, PV_DELETE_PART, PV_RENAME, PV_START_VOICE,
    PV_STOP_VOICE, PV_SAME, PV_TOGETHER, PV_SEPARATE, PV_MOVE, PV_DONT_PRINT, PV_LINES_LABEL, PV_LINES,
    PV_SIZE_LABEL, PV_POINTS_LABEL, PV_SIZE, PV_TYPE_LABEL, PV_TYPE_FRAME, PV_NORMAL, PV_TAB, PV_STEM_TAB,
    PV_PIANO_RH, PV_PIANO_LH, PV_UNIFORM, PV_FIRST_STEM = 28, PV_LAST_STEM = 37, PV_FIRST_VOICE_LABEL = 38,
    PV_LAST_VOICE_LABEL = 42, PV_REMAINDER = 43
};
// A row can hold more voices than there are pairs. Voices from the sixth on get no radios here,
// and take_row_fields leaves their stem bits as they were.
constexpr int STEM_PAIRS = 5;

using K = ItemKind;
// The stem radios and voice labels are written as plain numbers 28 to 42 and must agree with the
// PV_FIRST_ and PV_LAST_ ranges, since the code reaches them by arithmetic: pair i is 28 + 2i and
// 29 + 2i, its label 38 + i.
constexpr DialogItemTemplate parts_voices_items[] = {
    {PV_PROMPT, K::static_text, {14, 10, 530, 20}, "At this Point in the Piece, Arrange Parts and Voices as Follows:",
     item_plain},
    {PV_LIST, K::list_box, {14, 34, 330, 198}, "", item_plain},
    {PV_NEW_PART, K::push_button, {356, 34, 92, 24}, "&New Part...", item_plain},
    {PV_DELETE_PART, K::push_button, {454, 34, 92, 24}, "&Delete Part", item_plain},
    {PV_RENAME, K::push_button, {356, 64, 92, 24}, "&Rename...", item_plain},
    {PV_START_VOICE, K::push_button, {454, 64, 92, 24}, "St&art Voice", item_plain},
    {PV_STOP_VOICE, K::push_button, {356, 94, 92, 24}, "St&op Voice...", item_plain},
    {PV_SAME, K::push_button, {454, 94, 92, 24}, "Sa&me...", item_plain},
    {PV_TOGETHER, K::push_button, {356, 124, 92, 24}, "&Together", item_plain},
    {PV_SEPARATE, K::push_button, {454, 124, 92, 24}, "&Separate", item_plain},
    {PV_MOVE, K::push_button, {356, 154, 92, 24}, "Mo&ve...", item_plain},
    {PV_DONT_PRINT, K::check_box, {14, 240, 160, 22}, "Don't Print", item_plain},
    {PV_LINES_LABEL, K::static_text, {14, 270, 90, 20}, "Staff lines:", item_plain},
    {PV_LINES, K::edit_text, {106, 268, 40, 24}, "", item_plain},
    {PV_SIZE_LABEL, K::static_text, {166, 270, 80, 20}, "Staff size:", item_plain},
    {PV_SIZE, K::edit_text, {248, 268, 48, 24}, "", item_plain},
    {PV_POINTS_LABEL, K::static_text, {300, 270, 60, 20}, "points", item_plain},
    {PV_TYPE_LABEL, K::static_text, {14, 304, 86, 20}, "Staff type:", item_plain},
    {PV_TYPE_FRAME, K::group_box, {100, 296, 446, 34}, "", item_plain},
    {PV_NORMAL, K::radio_button, {108, 302, 80, 22}, "Normal", item_plain},
    {PV_TAB, K::radio_button, {190, 302, 60, 22}, "Tab", item_plain},
    {PV_STEM_TAB, K::radio_button, {252, 302, 90, 22}, "Stem Tab", item_plain},
    {PV_PIANO_RH, K::radio_button, {344, 302, 110, 22}, "Piano Tab RH", item_plain},
    {PV_PIANO_LH, K::radio_button, {456, 302, 50, 22}, "LH", item_plain},
    {PV_UNIFORM, K::check_box, {14, 338, 220, 22}, "Uniform Stem Directions:", item_plain},
    {28, K::radio_button, {14, 386, 48, 22}, "Up", item_plain},
    {29, K::radio_button, {62, 386, 56, 22}, "Down", item_plain},
    {30, K::radio_button, {122, 386, 48, 22}, "Up", item_plain},
    {31, K::radio_button, {170, 386, 56, 22}, "Down", item_plain},
    {32, K::radio_button, {230, 386, 48, 22}, "Up", item_plain},
    {33, K::radio_button, {278, 386, 56, 22}, "Down", item_plain},
    {34, K::radio_button, {338, 386, 48, 22}, "Up", item_plain},
    {35, K::radio_button, {386, 386, 56, 22}, "Down", item_plain},
    {36, K::radio_button, {446, 386, 48, 22}, "Up", item_plain},
    {37, K::radio_button, {494, 386, 56, 22}, "Down", item_plain},
    {38, K::static_text, {14, 364, 104, 18}, "", item_plain},
    {39, K::static_text, {122, 364, 104, 18}, "", item_plain},
    {40, K::static_text, {230, 364, 104, 18}, "", item_plain},
    {41, K::static_text, {338, 364, 104, 18}, "", item_plain},
    {42, K::static_text, {446, 364, 104, 18}, "", item_plain},
    {PV_REMAINDER, K::check_box, {14, 418, 320, 40}, "Use This Arrangement  for \nthe Remainder of the Piece",
     item_plain},
    {PV_CANCEL, K::push_button, {376, 446, 80, 26}, "Cancel", item_plain},
    {PV_OK, K::push_button, {466, 446, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate parts_voices_dialogs[] = {
    {PARTS_VOICES_DIALOG, "Parts and Voices", 560, 484, PV_OK, PV_CANCEL, parts_voices_items},
};

// Staff types as the PRINT's two bits hold them.
enum : uint32_t { TYPE_NORMAL = 0, TYPE_STEM_TAB = 1, TYPE_TAB = 2, TYPE_PIANO_TAB = 3 };
// Both piano hands share TYPE_PIANO_TAB, so the line count is what tells them apart: 8 lines reads
// back as the left hand. That is why take_row_fields insists on exactly 7 or 8 for them.
constexpr int PIANO_RH_LINES = 7, PIANO_LH_LINES = 8, MOST_TAB_LINES = 7;

// The radio's staff type and the defaults choosing it sets.
struct StaffType {
    int16_t item;
    uint32_t type;
    // Size is in tenths of a point, the unit of the row record: 50 is shown as 5.0.
    int lines, size_tenths;
};
constexpr StaffType staff_types[] = {
    {PV_NORMAL, TYPE_NORMAL, 5, 50},
    {PV_TAB, TYPE_TAB, 6, 100},
    {PV_STEM_TAB, TYPE_STEM_TAB, 6, 100},
    {PV_PIANO_RH, TYPE_PIANO_TAB, PIANO_RH_LINES, 50},
    {PV_PIANO_LH, TYPE_PIANO_TAB, PIANO_LH_LINES, 50},
};

// State of one run of the dialog. rows is the head of the separate list and must be updated
// whenever the first row changes; current is one of its rows, or NIL. The list belongs to the
// dialog and is destroyed on the way out.
struct Dialog {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    Node rows = NIL, current = NIL;
    // The chosen staff type radio, kept here because take_row_fields reads the type from this
    // field and not from the controls.
    int16_t type_item = PV_NORMAL;
    // Set once voices have been deleted or added in the piece itself, not just in the rows. From
    // then on Cancel and Same are off, and OK also forgets the undo.
    int16_t deleted = 0, created = 0;
    bool at_system_start = false, voice_starts_here = false;
};

int row_count(Node rows)
{
    int n = 0;
    for (Node r = rows; r; r = next(r))
        ++n;
    return n;
}

// Counts the rows ahead of row. A row that is not in the list gives the row count, one past the
// last valid index.
int row_index(Node rows, Node row)
{
    int i = 0;
    for (Node r = rows; r && r != row; r = next(r))
        ++i;
    return i;
}

// NIL when index is past the last row; zero or a negative index gives the first row.
Node row_at(Node rows, int index)
{
    Node r = rows;
    while (r && index-- > 0)
        r = next(r);
    return r;
}

// Piano tab with any line count other than 8 is shown as the right hand.
int16_t radio_of_row(Node row)
{
    switch (xvtype(row)) {
    case TYPE_TAB: return PV_TAB;
    case TYPE_STEM_TAB: return PV_STEM_TAB;
    case TYPE_PIANO_TAB: return xvlines(row) == uint32_t(PIANO_LH_LINES) ? PV_PIANO_LH : PV_PIANO_RH;
    default: return PV_NORMAL;
    }
}

// Tells whether Stop Voice has a candidate, since a voice can leave the row only if another of its
// part stays. In an entry the voice number sits above the two low bits and bit 0 means stems up:
// entry 13 is voice 3 with stems up.
bool two_of_a_part(Node row)
{
    const int count = std::min<int>(xvcount(row), xventry_count);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (same_part(int16_t(xventry(row, i) >> 2), int16_t(xventry(row, j) >> 2)))
                return true;
    return false;
}

// Works from the row record and the dialog's flags, not from the controls, so a change has to be
// in the record before this is called.
void enable_items(Dialog &d)
{
    DialogPtr dlg = d.dialog;
    Node row = d.current;
    const bool score = current_context == 1;
    const bool changed = d.created || d.deleted;
    const int count = row ? std::min<int>(xvcount(row), xventry_count) : 0;
    enable_item(dlg, PV_TOGETHER, row && next(row));
    enable_item(dlg, PV_SEPARATE, count >= 2);
    enable_item(dlg, PV_MOVE, row_count(d.rows) >= 2);
    // A new part may take two staves, each with a new voice, so at least two voice numbers must
    // still be free.
    enable_item(dlg, PV_NEW_PART, score && voice_count < MAX_VOICES - 1);
    enable_item(dlg, PV_DELETE_PART, score && row);
    enable_item(dlg, PV_RENAME, score && row);
    enable_item(dlg, PV_START_VOICE, row && count < xventry_count && can_start_voice(row));
    enable_item(dlg, PV_STOP_VOICE, row && two_of_a_part(row));
    // Same is refused once voices were added or deleted, and also where the system and the voice
    // both begin at this point.
    enable_item(dlg, PV_SAME, !changed && (!d.at_system_start || !d.voice_starts_here));
    enable_item(dlg, PV_CANCEL, !changed);
    const bool prints = row && xvprint(row);
    for (int16_t item : {PV_LINES_LABEL, PV_LINES, PV_SIZE_LABEL, PV_POINTS_LABEL, PV_SIZE, PV_TYPE_LABEL,
                         PV_TYPE_FRAME, PV_NORMAL, PV_TAB, PV_STEM_TAB, PV_PIANO_RH, PV_PIANO_LH, PV_UNIFORM})
        enable_item(dlg, item, prints);
    for (int i = 0; i < STEM_PAIRS; ++i) {
        const bool shown = i < count;
        // A stem pair is live when the row prints, has uniform stems and holds a voice for that
        // pair.
        const bool on = prints && row && xvuniform(row) && shown;
        enable_item(dlg, int16_t(PV_FIRST_STEM + 2 * i), on);
        enable_item(dlg, int16_t(PV_FIRST_STEM + 2 * i + 1), on);
    }
}

void show_row(Dialog &d)
{
    Node row = d.current;
    // Without a current row the fields keep their contents and just the enabling is brought up to
    // date.
    if (!row)
        return enable_items(d);
    DialogPtr dlg = d.dialog;
    set_long_item(dlg, PV_LINES, int32_t(xvlines(row)));
    set_float_item(dlg, PV_SIZE, xvsize(row) / 10.0);
    d.type_item = radio_of_row(row);
    choose_radio(dlg, PV_NORMAL, PV_PIANO_LH, d.type_item);
    set_control(dlg, PV_DONT_PRINT, xvprint(row) ? 0 : 1);
    set_control(dlg, PV_UNIFORM, int16_t(xvuniform(row)));
    const int count = std::min<int>(xvcount(row), xventry_count);
    for (int i = 0; i < STEM_PAIRS; ++i) {
        const int16_t up = int16_t(PV_FIRST_STEM + 2 * i);
        // Up comes straight from bit 0 and Down is its complement, but a pair without a voice
        // shows neither radio on.
        const bool up_on = i < count && (xventry(row, i) & 1);
        set_control(dlg, up, up_on ? 1 : 0);
        set_control(dlg, int16_t(up + 1), i < count && !up_on ? 1 : 0);
        // The labels say whose stems the radios set, once there is a choice.
        const int16_t label = int16_t(PV_FIRST_VOICE_LABEL + i);
        SetIText(get_item_handle(dlg, label), i < count ? voice_label(int16_t(xventry(row, i) >> 2)) : "");
        show_item(dlg, label, count >= 2 && i < count);
    }
    enable_items(d);
}

// Run after each change to the rows: it drops empty rows, makes the list box anew and refills the
// fields through show_row. Refilling overwrites what was typed, so edits that should survive must
// go through take_row_fields first.
void rebuild_list(Dialog &d)
{
    // Rows left without voices (their voices deleted) are dropped.
    for (Node r = d.rows; r;) {
        // The successor is fetched before r can be removed, as its links cannot be relied on
        // afterwards.
        Node after = next(r);
        if (xvcount(r) == 0) {
            // The selection falls back to the row before, or to the one after when the first row
            // goes. If that one is empty too, its own turn in the loop moves the selection on
            // again.
            if (r == d.current)
                d.current = back(r) ? back(r) : after;
            // The head has to move on before the record is removed, or rows would point at a
            // removed record.
            if (r == d.rows)
                d.rows = after;
            removevc(r);
        }
        r = after;
    }
    if (d.list)
        list_dispose(d.list);
    Rect r{};
    get_item_rect(d.dialog, PV_LIST, &r);
    d.list = list_create(LIST_STAFF_ROWS, &r, 0, int16_t(row_index(d.rows, d.current)), 0, d.rows);
    // The row index goes in the second member of Cell, the v that row_clicked reads back.
    if (d.list && d.current)
        LSetSelect(true, Cell{0, row_index(d.rows, d.current)}, d.list);
    show_row(d);
}

// The current row's fields, checked and kept in its record; false (after a
// level-2 alert) keeps the row current.
bool take_row_fields(Dialog &d)
{
    Node row = d.current;
    // A row that does not print has its fields disabled, so nothing is checked or stored and the
    // caller may go on.
    if (!row || !xvprint(row))
        return true;
    DialogPtr dlg = d.dialog;
    int32_t lines = get_long_item(dlg, PV_LINES, "staff lines", 0, 12);
    if (lines == NO_VALUE)
        return false;
    double size = get_float_item(dlg, PV_SIZE, "staff size", 2, 12);
    if (size == NO_FLOAT_VALUE)
        return false;
    // All checks come before the first write to the record, so a refused entry leaves the row
    // wholly unchanged.
    if ((d.type_item == PV_PIANO_RH && lines != PIANO_RH_LINES) ||
        (d.type_item == PV_PIANO_LH && lines != PIANO_LH_LINES)) {
        report_error(2, "For right hand piano tab you must have %hd staff lines, for left hand you must have %hd!",
                     int16_t(PIANO_RH_LINES), int16_t(PIANO_LH_LINES));
        return false;
    }
    if ((d.type_item == PV_TAB || d.type_item == PV_STEM_TAB) && (lines < 1 || lines > MOST_TAB_LINES)) {
        report_error(2, "For tablature you must have between 1 and %hd staff lines!", int16_t(MOST_TAB_LINES));
        return false;
    }
    set_xvlines(row, uint32_t(lines));
    // Rounded to the nearest tenth: 7.25 gives 72.5 and is stored as 73. The 2 to 12 range keeps
    // the result between 20 and 120.
    set_xvsize(row, int16_t(std::lround(size * 10)));
    // Both piano radios store the same type; the line count stored above keeps the hand.
    for (const StaffType &t : staff_types)
        if (t.item == d.type_item)
            set_xvtype(row, t.type);
    set_xvuniform(row, control_value(dlg, PV_UNIFORM) ? 1u : 0u);
    const int count = std::min<int>(xvcount(row), STEM_PAIRS);
    for (int i = 0; i < count; ++i) {
        // Clears bit 0 alone, so the voice number and the other low bit survive. Entry 13 becomes
        // 12 when Up is off and stays 13 when it is on. Down need not be read, being the opposite
        // of Up.
        uint32_t e = xventry(row, i) & ~1u;
        set_xventry(row, i, uint8_t(e | (control_value(dlg, int16_t(PV_FIRST_STEM + 2 * i)) ? 1u : 0u)));
    }
    return true;
}

// Changes the dialog items, not the row: the record gets the type, lines and size when
// take_row_fields next succeeds. Choosing Tab, for example, puts 6 lines and size 10.0 in the
// fields, replacing what was typed.
void choose_staff_type(Dialog &d, int16_t item)
{
    for (const StaffType &t : staff_types)
        if (t.item == item) {
            d.type_item = item;
            choose_radio(d.dialog, PV_NORMAL, PV_PIANO_LH, item);
            set_long_item(d.dialog, PV_LINES, t.lines);
            set_float_item(d.dialog, PV_SIZE, t.size_tenths / 10.0);
        }
}

void row_clicked(Dialog &d)
{
    Cell clicked{0, 0};
    // The search starts at cell 0, 0 and returns the first selected cell in clicked.
    bool any = d.list && LGetSelect(true, &clicked, d.list);
    Node row = any ? row_at(d.rows, int(clicked.v)) : NIL;
    // The fields still belong to the old row here, so they are taken into it before current
    // changes. When they are refused, current stays put.
    if (row && row != d.current && take_row_fields(d))
        d.current = row;
    // Marks the current row again, which matters when the click was refused or no row was
    // selected.
    if (d.list && d.current)
        LSetSelect(true, Cell{0, row_index(d.rows, d.current)}, d.list);
    show_row(d);
}

bool any_row_prints(Node rows)
{
    for (Node r = rows; r; r = next(r))
        if (xvprint(r))
            return true;
    return false;
}

// Each voice of each row gets its PRINT, and each active voice on no row
// one that does not print.
void write_arrangement(const Dialog &d, int16_t remainder)
{
    // Looked up at OK and not when the dialog opens, because voices may have been added or deleted
    // in between.
    voice_nodes_at_arrangement();
    Node nodes[MAX_VOICES];
    const int16_t count = std::min<int16_t>(voice_count, MAX_VOICES);
    // The loops below work from this copy, so they do not depend on time_nodes staying unchanged
    // while PRINTs are written.
    std::copy(time_nodes, time_nodes + count, nodes);
    std::vector<bool> written(size_t(std::max<int16_t>(count, 0)));
    for (Node row = d.rows; row; row = next(row))
        for (int i = 0; i < std::min<int>(xvcount(row), xventry_count); ++i) {
            int16_t v = int16_t(xventry(row, i) >> 2);
            // When a voice stands on more than one row, the first row in list order decides; later
            // ones are passed over. A voice without a node at this time gets no PRINT.
            if (v < count && !written[size_t(v)] && nodes[v]) {
                write_voice_print(v, nodes[v], row, d.rows, remainder);
                written[size_t(v)] = true;
            }
        }
    for (int16_t v = 0; v < count; ++v)
        if (!written[size_t(v)] && nodes[v] && !voice_inactive(v))
            write_voice_print(v, nodes[v], NIL, d.rows, remainder);
    if (d.created || d.deleted)
        forget_undo(1);
}

// True when no NOTE lies before node in its voice; nodes of other kinds ahead of it do not count.
bool voice_begins_at(Node node)
{
    for (Node p = back(node); p; p = back(p))
        if (kind(p) == NOTE)
            return false;
    return true;
}

// The page formatted anew with the voices in the rows' order, and the note
// nearest the remembered place selected again.
void show_new_arrangement(Node rows, bool placed, int32_t x, int32_t y)
{
    // Flashing, insertion point and selected voice are cleared before reorder_voices, since a
    // voice number kept from before may mean another voice once the order changes.
    if (flashing_node)
        stop_flashing(flashing_node);
    insertion_point = NIL;
    set_selected_voice(NO_VOICE);
    reorder_voices(rows);
    erase_music_window();
    display_win_title(1, " (working)");
    reformat_page(current_page, 0);
    display_win_title(1, nullptr);
    if (placed)
        select_nearest_note(x, y, 0, 1);
}

} // namespace

// Builds the rows for the insertion point's time, lets the user edit them until OK, Cancel or Same
// ends the loop, then writes and redraws. Row edits touch the separate list alone, while the part
// and voice commands change the piece at once, which is why Cancel is closed after them.
void parts_and_voices_dialog()
{
    if (!insertion_point) {
        report_error(4, "Bad call on Parts and Voices... dialog (NIL insertion_point)");
        return;
    }
    add_dialog_templates(parts_voices_dialogs);
    start_undo_group(0);
    Dialog d;
    const Node at = insertion_point;
    // The place is kept as coordinates because the node may be freed when voices are deleted;
    // afterwards the nearest note is selected instead. Without a placed note nothing is selected
    // again.
    const bool placed = is_placed_note(at);
    const int32_t x = placed ? xscrhdx(ntdata_of(at)) : 0, y = placed ? xscrhdy(ntdata_of(at)) : 0;
    d.at_system_start = find_time_in_system(at) <= TIME_TOLERANCE;
    d.voice_starts_here = voice_begins_at(at);
    // This also remembers the time that voice_nodes_at_arrangement uses when OK writes the result.
    d.rows = build_staff_rows(at, &d.current);

    save_cursor();
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    d.dialog = GetNewDialog(PARTS_VOICES_DIALOG, nullptr, nullptr);
    if (!d.dialog) {
        // No dialog means the loop is never reached, so the rows are released and the cursor
        // restored here.
        destroy_Orlan_list(d.rows);
        restore_cursor();
        return;
    }
    rebuild_list(d);
    DrawDialog(d.dialog);

    int16_t result = 0;
    // A break inside the switch leaves just the switch, so the dialog stays open until a case sets
    // result.
    while (!result) {
        set_cursor(ARROW_CURSOR);
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        const int16_t voices_before = voice_count;
        switch (item) {
        case PV_OK:
            if (!take_row_fields(d))
                break;
            // Tested after take_row_fields, so a refused field is reported first and this alert
            // comes up only for valid fields.
            if (!any_row_prints(d.rows)) {
                report_error(2, "You have Don't Print selected for all of the parts!");
                break;
            }
            result = PV_OK;
            break;
        case PV_CANCEL:
            // Checked here as well as by disabling the button, because added or deleted voices are
            // already in the piece.
            if (!d.created && !d.deleted)
                result = PV_CANCEL;
            break;
        case PV_LIST: row_clicked(d); break;
        case PV_NEW_PART:
            if (!d.at_system_start) {
                report_error(2, "You need to be at the beginning of a system to create a new part.");
                break;
            }
            if (!take_row_fields(d))
                break;
            if (create_new_part(d.current)) {
                d.created = 1;
                // The new staves were inserted directly after the current row, so next is the
                // first of them.
                d.current = next(d.current);
                set_control(d.dialog, PV_REMAINDER, 1);
            }
            rebuild_list(d);
            break;
        case PV_DELETE_PART:
            delete_part(d.current, &d.deleted);
            rebuild_list(d);
            break;
        case PV_RENAME:
            rename_part(d.current);
            rebuild_list(d);
            break;
        case PV_START_VOICE:
            // Starting an existing voice also returns 1, but it changes only the rows. A higher
            // voice_count than before the command shows that a voice was really added.
            if (start_additional_voice(d.current) && voice_count > voices_before)
                d.created = 1;
            rebuild_list(d);
            break;
        case PV_STOP_VOICE:
            end_voice(d.current, &d.deleted);
            rebuild_list(d);
            break;
        case PV_SAME:
            if (yesno_alert("Do you want to use the same arrangement of parts and voices as you have preceding this "
                            "point in the piece?",
                            0)) {
                // Same works on the PRINTs in the voices directly. Its result skips
                // write_arrangement, so the rows are not written over it, but the page is still
                // formatted anew.
                use_preceding_arrangement();
                result = PV_SAME;
            }
            break;
        case PV_TOGETHER:
            if (take_row_fields(d))
                join_next_row(d.current);
            rebuild_list(d);
            break;
        case PV_SEPARATE:
            if (take_row_fields(d))
                separate_row(d.current);
            rebuild_list(d);
            break;
        case PV_MOVE: {
            // Positions are 1-based for the user: index 0 is offered as 1.
            int32_t position = row_index(d.rows, d.current) + 1;
            if (number_dialog("Move staff to which position in the list?", position, 1, row_count(d.rows),
                              &position) == NUMBER_OK)
                d.rows = move_row(d.rows, d.current, int16_t(position));
            rebuild_list(d);
            break;
        }
        case PV_DONT_PRINT:
            // The record is flipped first and the check box follows from it, through show_row.
            set_xvprint(d.current, xvprint(d.current) ? 0u : 1u);
            rebuild_list(d);
            break;
        case PV_UNIFORM:
            set_control(d.dialog, PV_UNIFORM, control_value(d.dialog, PV_UNIFORM) ? 0 : 1);
            // Stored at once, because enable_items reads the record to decide whether the stem
            // radios are live.
            set_xvuniform(d.current, uint32_t(control_value(d.dialog, PV_UNIFORM)));
            enable_items(d);
            break;
        case PV_REMAINDER: set_control(d.dialog, PV_REMAINDER, control_value(d.dialog, PV_REMAINDER) ? 0 : 1); break;
        case PV_LINES:
        // Typing needs no action here; the text is read when take_row_fields runs.
        case PV_SIZE: break;
        case PV_NORMAL:
        case PV_TAB:
        case PV_STEM_TAB:
        case PV_PIANO_RH:
        case PV_PIANO_LH: choose_staff_type(d, item); break;
        default:
            if (item >= PV_FIRST_STEM && item <= PV_LAST_STEM) {
                // Finds the Up radio of the clicked pair, so that just these two exclude each
                // other: item 31 is 3 past 28, an odd offset, so up is 30 and the pair 30 and 31.
                const int16_t up = int16_t(item - (item - PV_FIRST_STEM) % 2);
                choose_radio(d.dialog, up, int16_t(up + 1), item);
                break;
            }
            report_error(4, "Unexpected item returned from Parts and Voices... dialog.");
            break;
        }
    }

    // Read before DisposeDialog, since the control goes with the dialog.
    const int16_t remainder = control_value(d.dialog, PV_REMAINDER);
    if (d.list)
        list_dispose(d.list);
    DisposeDialog(d.dialog);
    SetPort(saved_port);
    restore_cursor();
    if (result == PV_OK)
        write_arrangement(d, remainder);
    // Runs for Same as well as OK. It takes its voice order from the rows, so they are destroyed
    // after it.
    if (result != PV_CANCEL)
        show_new_arrangement(d.rows, placed, x, y);
    destroy_Orlan_list(d.rows);
}
