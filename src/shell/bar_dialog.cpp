// Dialog 29854: a bar line's style (fourteen pictures), its connection to
// the next staff, its bar numbering and its playback instruction.
#include <cctype>
#include <string>

#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

// Item numbers in the dialog. The fourteen styles (8 to 21), the connection radios (22 to 24) and
// the ending radios (32 to 34) must each stay consecutive, because the code passes them to
// choose_radio and chosen_radio as ranges and tests clicks with range comparisons.
enum : int16_t {
    BAR_DIALOG = 29854,
    FIRST_STYLE = 8,
    SPECIAL_STYLE = 20,
    INVISIBLE_STYLE = 21,
    ON_STAFF = 22,
    TO_NEXT_STAFF = 23,
    BETWEEN_STAVES = 24,
    COPY_CONNECTIONS = 25,
    COPY_STYLE = 26,
    NUMBER_NEXT_SYSTEM = 27,
    DONT_COUNT = 28,
    RESTART = 29,
    RESTART_NUMBER = 30,
    HEAR_SPECIAL = 31,
    FIRST_ENDING = 32,
    SECOND_ENDING = 33,
    GO_TO = 34,
    GO_TO_BAR = 35,
    TIME_THROUGH = 37,
};

// What each style picture stands for.
struct Style {
    // Besides 0 for a single line, draw_style makes the left line thick for 3 and the right line
    // thick for 2.
    int16_t type;       // xdouble
    bool first, second; // repeat dots left and right
    // Stored as xwings; it thickens one line of a type 1 bar, or adds a thick middle line when
    // both sides have dots.
    bool heavy;
};
// Indexed by item number minus FIRST_STYLE, and it must agree with the numbers style_item returns.
// Item 17 is entry 9, a heavy double with left dots, and style_item turns those same fields back
// into 17. The last two entries are the special and invisible bars, which are told apart by their
// own flags, not by this table.
constexpr Style styles[] = {
    {0, false, false, false}, {1, false, false, false}, {1, true, false, false}, {1, false, true, false},
    {1, true, true, false},   {3, false, false, false}, {2, false, false, false}, {3, true, false, false},
    {2, false, true, false},  {1, true, false, true},   {1, false, true, true},   {1, true, true, true},
    {0, false, false, false}, {0, false, false, false},
};
constexpr int16_t PICTURE_W = 44, PICTURE_H = 48, BUTTON_W = 20;

using K = ItemKind;
// Lays the buttons out seven to a row, leaving PICTURE_W free to the right of each for draw_style.
// Columns are 68 apart and rows 54: n = 8 is column 1 of row 1, at x 82 and y 64. The seventh
// picture ends at 14 + 6 * 68 + 20 + 44 = 486, which is the dialog's full width, so a wider
// picture needs a wider dialog.
#define STYLE_BUTTON(n)                                                                                               \
    {FIRST_STYLE + n, K::radio_button, {int16_t(14 + (n % 7) * (PICTURE_W + BUTTON_W + 4)),                         \
                                        int16_t(10 + (n / 7) * (PICTURE_H + 6)), BUTTON_W, PICTURE_H}, "", item_plain}
constexpr DialogItemTemplate bar_items[] = {
    STYLE_BUTTON(0), STYLE_BUTTON(1), STYLE_BUTTON(2),  STYLE_BUTTON(3),  STYLE_BUTTON(4),
    STYLE_BUTTON(5), STYLE_BUTTON(6), STYLE_BUTTON(7),  STYLE_BUTTON(8),  STYLE_BUTTON(9),
    STYLE_BUTTON(10), STYLE_BUTTON(11), STYLE_BUTTON(12), STYLE_BUTTON(13),
    {ON_STAFF, K::radio_button, {14, 124, 420, 22}, "Draw Bar Line On Staff", item_plain},
    {TO_NEXT_STAFF, K::radio_button, {14, 148, 420, 22}, "Draw Bar Line On Staff and to Next Staff", item_plain},
    {BETWEEN_STAVES, K::radio_button, {14, 172, 420, 22}, "Draw Between Staff and Next (Not on Staff)", item_plain},
    {COPY_CONNECTIONS, K::check_box, {14, 200, 420, 22}, "Copy Bar Line Connections to Remainder of Piece", item_plain},
    {COPY_STYLE, K::check_box, {14, 224, 420, 22}, "Copy Bar Line Style to Remainder of Piece", item_plain},
    {NUMBER_NEXT_SYSTEM, K::check_box, {14, 252, 420, 22}, "Print Bar Number at Start of Next System", item_plain},
    {DONT_COUNT, K::check_box, {14, 276, 420, 22}, "Don't Count This Bar in Bar Numbering", item_plain},
    {RESTART, K::check_box, {14, 300, 250, 22}, "Restart Bar Numbering With", item_plain},
    {RESTART_NUMBER, K::edit_text, {270, 300, 70, 22}, "", item_plain},
    {HEAR_SPECIAL, K::check_box, {14, 330, 250, 22}, "Special For Hear Option:", item_plain},
    {FIRST_ENDING, K::radio_button, {34, 354, 120, 22}, "1st Ending", item_plain},
    {SECOND_ENDING, K::radio_button, {160, 354, 120, 22}, "2nd Ending", item_plain},
    {GO_TO, K::radio_button, {34, 378, 100, 22}, "Go To Bar", item_plain},
    {GO_TO_BAR, K::edit_text, {136, 378, 70, 22}, "", item_plain},
    {36, K::static_text, {214, 380, 40, 20}, "on", item_plain},
    {TIME_THROUGH, K::edit_text, {256, 378, 50, 22}, "", item_plain},
    {38, K::static_text, {312, 380, 120, 20}, "Time Through", item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 412, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 436, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {220, 412, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {220, 436, 180, 22}, "All Staves", item_plain},
    {WHERE_DELETE, K::push_button, {14, 472, 80, 26}, "Delete", item_plain},
    {WHERE_CANCEL, K::push_button, {300, 472, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {390, 472, 80, 26}, "OK", item_plain},
};
#undef STYLE_BUTTON
constexpr DialogTemplate bar_dialogs[] = {{BAR_DIALOG, "Bar Line", 486, 512, WHERE_OK, WHERE_CANCEL, bar_items}};

// Inverse of store_style: finds the picture matching the bar's fields. The invisible flag is
// tested before the special one, and both before the line type, since those two styles also store
// type 0 and would otherwise show as a plain bar.
int16_t style_item(Node bar)
{
    if (xinvisbar(bar))
        return INVISIBLE_STYLE;
    if (xchant(bar))
        return SPECIAL_STYLE;
    const bool first = xleftdots(bar) != 0, second = xrightdots(bar) != 0, heavy = xwings(bar) != 0;
    // Dots and wings are looked at only where a picture exists for them: type 0 ignores both, type
    // 3 looks at left dots alone and type 2 at right dots alone.
    switch (xdouble(bar)) {
    case 0:
        return FIRST_STYLE;
    case 3:
        return first ? 15 : 13;
    case 2:
        return second ? 16 : 14;
    default:
        // Both sides must be tested before either one, or a bar with dots on both sides would
        // match the left-dots picture.
        if (first && second)
            return heavy ? 19 : 12;
        if (first)
            return heavy ? 17 : 10;
        if (second)
            return heavy ? 18 : 11;
        return 9;
    }
}

// Writes all six style fields each time, so nothing of the former style survives; going from the
// invisible bar to a plain one clears xinvisbar. The item must lie between FIRST_STYLE and
// INVISIBLE_STYLE, as it indexes the table unchecked.
void store_style(Node bar, int16_t item)
{
    const Style &s = styles[item - FIRST_STYLE];
    set_xdouble(bar, uint32_t(s.type));
    set_xwings(bar, s.heavy ? 1 : 0);
    set_xleftdots(bar, s.first ? 1 : 0);
    set_xrightdots(bar, s.second ? 1 : 0);
    set_xchant(bar, item == SPECIAL_STYLE ? 1 : 0);
    set_xinvisbar(bar, item == INVISIBLE_STYLE ? 1 : 0);
}

// One style on a staff beside its button: its thin and thick lines and
// repeat dots; a short rule for the special bar, nothing for the invisible.
void draw_style(DialogPtr d, int16_t item)
{
    Rect button;
    get_item_rect(d, item, &button);
    Rect picture{button.right, button.top, button.right + PICTURE_W, button.bottom};
    // Clears the former drawing first, so repeated draws don't pile up.
    EraseRect(&picture);
    const int16_t space = 6, top = int16_t(picture.top + (PICTURE_H - 4 * space) / 2), bottom = int16_t(top + 4 * space);
    PenNormal();
    for (int n = 0; n < 5; ++n) {
        MoveTo(int16_t(picture.left + 2), int16_t(top + n * space));
        LineTo(int16_t(picture.right - 3), int16_t(top + n * space));
    }
    if (item == INVISIBLE_STYLE)
        return;
    const int16_t mid = int16_t((picture.left + picture.right) / 2);
    // The special bar's rule is centred on the bottom staff line, reaching one space above and one
    // below it.
    if (item == SPECIAL_STYLE) {
        PenSize(2, 1);
        MoveTo(mid, int16_t(bottom - space));
        LineTo(mid, int16_t(bottom + space));
        PenNormal();
        return;
    }
    const Style &s = styles[item - FIRST_STYLE];
    // A heavy bar with dots on one side has its thick line on the side away from the dots: right
    // dots thicken the first line, left dots the second.
    const bool thick_first = s.type == 3 || (s.heavy && s.second && !s.first);
    const bool thick_second = s.type == 2 || (s.heavy && s.first && !s.second);
    // The pen hangs to the right of its position, so a thick line at x covers x to x + 2. That is
    // why the next line is placed 7 further on after a thick one but only 4 after a thin one.
    auto line = [&](int16_t x, bool thick) {
        PenSize(thick ? 3 : 1, 1);
        MoveTo(x, top);
        LineTo(x, bottom);
    };
    // x marks the leftmost line and right the rightmost, so that the repeat dots below can be set
    // outside both.
    int16_t x = int16_t(mid - 3), right = x;
    if (s.type == 0) {
        line(x, false);
    } else if (s.heavy && s.first && s.second) {
        // Three lines, thin, thick, thin, with 4 clear pixels in each gap. With mid at 100 they
        // stand at 92, 97 and 104; x then moves to 92, putting the left dots at 83 and the right
        // ones at 108.
        line(int16_t(x - 5), false), line(x, true), line(right = int16_t(x + 7), false);
        x = int16_t(x - 5);
    } else {
        line(x, thick_first);
        line(right = int16_t(x + (thick_first ? 7 : 4)), thick_second);
    }
    // The last line may have left a 3-wide pen.
    PenNormal();
    if (s.first)
        preview_char(PARAM_REPEAT_DOTS, int16_t(x - 9), int16_t(top + 2 * space));
    if (s.second)
        preview_char(PARAM_REPEAT_DOTS, int16_t(right + 4), int16_t(top + 2 * space));
}

void draw_styles(DialogPtr d)
{
    // The drawing calls act on the current port, so the dialog's port is made current for the loop
    // and the caller's is put back afterwards.
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    for (int16_t item = FIRST_STYLE; item <= INVISIBLE_STYLE; ++item)
        draw_style(d, item);
    SetPort(saved);
}

// Covers the choices below the Hear check box but not the box itself, which has to stay clickable
// to turn them on again.
void enable_hear(DialogPtr d, bool on)
{
    for (int16_t item : {FIRST_ENDING, SECOND_ENDING, GO_TO, GO_TO_BAR, TIME_THROUGH})
        enable_item(d, item, on);
}

std::string field_text(DialogPtr d, int16_t item)
{
    char text[64] = "";
    // Without a handle the buffer keeps its empty text, which the Time Through check then refuses.
    if (Handle h = get_item_handle(d, item))
        GetIText(h, text, sizeof text);
    return text;
}

} // namespace

// Fills the dialog from bar and hands the run a set of handlers. They capture locals by reference,
// so they are valid only while this function is running. Among them, only the OK and delete
// handlers write to bar. Gives 0 if the dialog can't be made.
int16_t bar_dialog(Node bar, int16_t *connect, int16_t *all_staves, int16_t *here, int16_t *copy,
                   int16_t exists_before, int16_t exists_at_end)
{
    add_dialog_templates(bar_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(BAR_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true;
    choose_radio(d, FIRST_STYLE, INVISIBLE_STYLE, style_item(bar));
    const bool between = xnotstaff(bar) != 0;
    // xnotstaff outranks connect: when it is set the between-staves radio is chosen whatever
    // connect says. Otherwise a nonzero connect means on the staff only, and 0 means on to the
    // next staff.
    choose_radio(d, ON_STAFF, BETWEEN_STAVES,
                 *connect && !between ? ON_STAFF : !between ? TO_NEXT_STAFF : BETWEEN_STAVES);
    set_control(d, COPY_CONNECTIONS, 0);
    set_control(d, COPY_STYLE, 0);
    // The field says hidden while the box says print, so the value is inverted here and again on
    // OK.
    set_control(d, NUMBER_NEXT_SYSTEM, xhiden(bar) ? 0 : 1);
    // Counting and restarting can be changed only in context 1; elsewhere their items are disabled
    // here and their fields left alone on OK.
    const bool score = current_context == 1;
    set_control(d, DONT_COUNT, xunnumbered(bar) ? 1 : 0);
    set_control(d, RESTART, xrestart(bar) ? 1 : 0);
    set_long_item(d, RESTART_NUMBER, xrestart_num(bar));
    if (!score)
        for (int16_t item : {DONT_COUNT, RESTART, RESTART_NUMBER})
            enable_item(d, item, false);
    // 0 is no instruction, 1 and 2 the first and second ending, and 3 to 5 go to a bar on the 1st
    // to 3rd time through; code 4 shows Go To Bar with "2nd".
    const int16_t code = int16_t(xgoto_type(bar));
    set_control(d, HEAR_SPECIAL, code > 0 ? 1 : 0);
    choose_radio(d, FIRST_ENDING, GO_TO, code == 1 ? FIRST_ENDING : code == 2 ? SECOND_ENDING : GO_TO);
    // With code 0 the 1st Ending is preselected though disabled, so ticking the box finds a choice
    // already made.
    if (code < 3)
        choose_radio(d, FIRST_ENDING, GO_TO, code == 2 ? SECOND_ENDING : FIRST_ENDING);
    set_long_item(d, GO_TO_BAR, xgoto_bar(bar));
    static const char *const passes[] = {"1st", "2nd", "3rd"};
    if (Handle h = get_item_handle(d, TIME_THROUGH))
        SetIText(h, passes[code >= 3 && code <= 5 ? code - 3 : 0]);
    enable_hear(d, code > 0);
    setup_where_radios(d, 1, all_staves, here, exists_before, 0);
    return run_symbol_dialog({
        .dialog = d,
        .scope = all_staves,
        .place = here,
        .delete_for_before = exists_before,
        .delete_for_end = exists_at_end,
        .name = "bar",
        .ok =
            [&] {
                // Both numbers start from the stored values, so a field that isn't read keeps what
                // the bar had.
                int32_t restart = xrestart_num(bar), goto_bar = xgoto_bar(bar);
                int16_t hear = 0;
                bool valid = true;
                // The limits of -10000 and 10000 keep the number within the 16 bits it is narrowed
                // to when stored.
                if (score && control_value(d, RESTART))
                    restart = get_long_item(d, RESTART_NUMBER, "bar number", -10000, 10000, &valid);
                if (!valid)
                    return false;
                if (control_value(d, HEAR_SPECIAL)) {
                    int16_t chosen = chosen_radio(d, FIRST_ENDING, GO_TO, FIRST_ENDING);
                    // Go To Bar gets 0 only for the moment; its code follows once the time through
                    // is parsed.
                    hear = chosen == FIRST_ENDING ? 1 : chosen == SECOND_ENDING ? 2 : 0;
                    if (chosen == GO_TO) {
                        goto_bar = get_long_item(d, GO_TO_BAR, "go to bar number", -10000, 10000, &valid);
                        if (!valid)
                            return false;
                        std::string pass = field_text(d, TIME_THROUGH);
                        // Just the first character after leading spaces counts, so "2nd" and " 2"
                        // both give 3 + 1 = 4. An empty or blank field yields a zero character and
                        // fails the range test.
                        size_t at = pass.find_first_not_of(' ');
                        char c = at == std::string::npos ? '\0' : pass[at];
                        if (c < '1' || c > '3') {
                            report_error(2, "You must type 1st, 2nd, or 3rd for the Time Through");
                            return false;
                        }
                        hear = int16_t(3 + (c - '1'));
                    }
                }
                // Every check that can refuse the input comes before this point, so a refused OK
                // leaves bar and the caller's values unchanged.
                store_style(bar, chosen_radio(d, FIRST_STYLE, INVISIBLE_STYLE, FIRST_STYLE));
                // The caller gets connect as 1 for on the staff only, else 0, and copy as a bit
                // mask: 1 for connections, 2 for style, 3 for both.
                const int16_t connection = chosen_radio(d, ON_STAFF, BETWEEN_STAVES, TO_NEXT_STAFF);
                set_xnotstaff(bar, connection == BETWEEN_STAVES ? 1 : 0);
                *connect = connection == ON_STAFF ? 1 : 0;
                *copy = int16_t((control_value(d, COPY_CONNECTIONS) ? 1 : 0) | (control_value(d, COPY_STYLE) ? 2 : 0));
                set_xhiden(bar, control_value(d, NUMBER_NEXT_SYSTEM) ? 0 : 1);
                if (score) {
                    set_xunnumbered(bar, control_value(d, DONT_COUNT) ? 1 : 0);
                    set_xrestart(bar, control_value(d, RESTART) ? 1 : 0);
                    set_xrestart_num(bar, int16_t(restart));
                }
                set_xgoto_type(bar, int8_t(hear));
                // For the endings, or no instruction, the stored bar number stays as it was.
                if (hear >= 3)
                    set_xgoto_bar(bar, int16_t(goto_bar));
                return true;
            },
        .on_delete =
            [&] {
                set_xdouble(bar, uint32_t(0xFF)); // -1 as the signed byte callers read
                return int16_t(1);
            },
        .own_item =
            [&](int16_t item) {
                if (item >= FIRST_STYLE && item <= INVISIBLE_STYLE) {
                    choose_radio(d, FIRST_STYLE, INVISIBLE_STYLE, item);
                    // Choosing the invisible bar also resets the connection to the staff alone;
                    // the user can still pick another one afterwards.
                    if (item == INVISIBLE_STYLE)
                        choose_radio(d, ON_STAFF, BETWEEN_STAVES, ON_STAFF);
                } else if (item >= ON_STAFF && item <= BETWEEN_STAVES) {
                    choose_radio(d, ON_STAFF, BETWEEN_STAVES, item);
                } else if (item >= FIRST_ENDING && item <= GO_TO) {
                    choose_radio(d, FIRST_ENDING, GO_TO, item);
                } else if (item == HEAR_SPECIAL) {
                    toggle_control(d, item);
                    // Read after the toggle, so the group follows the box's new state.
                    enable_hear(d, control_value(d, item) != 0);
                } else if (item == COPY_CONNECTIONS || item == COPY_STYLE || item == NUMBER_NEXT_SYSTEM ||
                           item == DONT_COUNT || item == RESTART) {
                    toggle_control(d, item);
                } else {
                    // Clicks in the text fields count as handled but need no action; anything else
                    // is reported as not this dialog's own.
                    return item == RESTART_NUMBER || item == GO_TO_BAR || item == TIME_THROUGH;
                }
                return true;
            },
        .draw = draw_styles,
    });
}
