// Dialog 27239, File > Layout...: page size, margins, the minimum line
// width and the display scale of the chosen notation contexts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "documents/header.h"
#include "engine/print_piece.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"

namespace {

// Lets the user edit one scratch copy of the current context's page settings and, on OK, writes
// the result to each context ticked beforehand. The field table drives both directions:
// layout_dialog fills the edit items from the working record, and read_fields checks them and puts
// them back. Because the typed values go to the working record first, Cancel leaves the real
// contexts as they were. After OK the words are copied to the contexts, then page setup, the
// offscreen size and the rulers follow, in that order.
enum : int16_t {
    LAYOUT_DIALOG = 27239,
    LAYOUT_OK = 1,
    LAYOUT_CANCEL = 2,
    LEFT = 5,
    LEFT_FIRST = 7,
    RIGHT = 9,
    RIGHT_LAST = 11,
    ABOVE = 13,
    ABOVE_FIRST = 15,
    BELOW = 17,
    BELOW_FIRST = 19,
    PAGE_X = 21,
    PAGE_Y = 23,
    RULERS = 24,
    ENLARGE = 26,
    NORMAL_SCALE = 27,
    REDUCE = 28,
    MIN_LINE_WIDTH = 30,
};

// Each radio with its display scale.
constexpr struct {
    // The number runs against the size: Enlarge stores 5 and Reduce 17, with 10 as the normal
    // view.
    int16_t item, scale;
} scales[] = {{ENLARGE, 5}, {NORMAL_SCALE, 10}, {REDUCE, 17}};

using K = ItemKind;
// Each rectangle is left, top, width, height: the OK button at 456 with width 80 ends at 536,
// inside the 552 wide dialog. The unnamed numbers are labels that fill the gaps in the enum above.
// "^1" is replaced by the memory usage text given to ParamText.
constexpr DialogItemTemplate layout_items[] = {
    {3, K::static_text, {14, 10, 300, 20}, "^1", item_plain},
    {4, K::static_text, {14, 40, 220, 20}, "Points to Left of Staff", item_plain},
    {LEFT, K::edit_text, {240, 38, 70, 22}, "", item_plain},
    {6, K::static_text, {320, 40, 140, 20}, "For Start of Piece", item_plain},
    {LEFT_FIRST, K::edit_text, {466, 38, 70, 22}, "", item_plain},
    {8, K::static_text, {14, 68, 220, 20}, "Points to Right of Staff", item_plain},
    {RIGHT, K::edit_text, {240, 66, 70, 22}, "", item_plain},
    {10, K::static_text, {320, 68, 140, 20}, "For End of Piece", item_plain},
    {RIGHT_LAST, K::edit_text, {466, 66, 70, 22}, "", item_plain},
    {12, K::static_text, {14, 96, 220, 20}, "Points Above Top Staff", item_plain},
    {ABOVE, K::edit_text, {240, 94, 70, 22}, "", item_plain},
    {14, K::static_text, {320, 96, 140, 20}, "For First Page", item_plain},
    {ABOVE_FIRST, K::edit_text, {466, 94, 70, 22}, "", item_plain},
    {16, K::static_text, {14, 124, 220, 20}, "Points Below Bottom Staff", item_plain},
    {BELOW, K::edit_text, {240, 122, 70, 22}, "", item_plain},
    {18, K::static_text, {320, 124, 140, 20}, "For First Page", item_plain},
    {BELOW_FIRST, K::edit_text, {466, 122, 70, 22}, "", item_plain},
    {20, K::static_text, {14, 152, 220, 20}, "Page Size (inches)", item_plain},
    {PAGE_X, K::edit_text, {240, 150, 70, 22}, "", item_plain},
    {22, K::static_text, {320, 152, 40, 20}, "by", item_plain},
    {PAGE_Y, K::edit_text, {366, 150, 70, 22}, "", item_plain},
    {29, K::static_text, {14, 180, 280, 20}, "Minimum Default Line Width (points)", item_plain},
    {MIN_LINE_WIDTH, K::edit_text, {300, 178, 70, 22}, "", item_plain},
    {RULERS, K::check_box, {14, 210, 200, 22}, "Show Rulers", item_plain},
    {25, K::static_text, {14, 240, 120, 20}, "Display:", item_plain},
    {ENLARGE, K::radio_button, {140, 238, 110, 22}, "Enlarge", item_plain},
    {NORMAL_SCALE, K::radio_button, {256, 238, 110, 22}, "Normal", item_plain},
    {REDUCE, K::radio_button, {372, 238, 110, 22}, "Reduce", item_plain},
    {LAYOUT_CANCEL, K::push_button, {366, 276, 80, 26}, "Cancel", item_plain},
    {LAYOUT_OK, K::push_button, {456, 276, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate layout_dialogs[] = {
    {LAYOUT_DIALOG, "Layout", 552, 316, LAYOUT_OK, LAYOUT_CANCEL, layout_items}};

constexpr int WORKING = 0; // the working record: context 0, which no context uses

// The fields in the order OK reads them, each with its word and range.
// A range's top is the page's extent in points less the margin the
// field's limit names (read before it).
enum Extent : uint8_t { FIXED, PAGE_H, PAGE_W };
// Limits are in the unit the user types, while the stored word holds tenths of it. A less_a or
// less_b of -1 means nothing to subtract, since 0 is itself a valid word offset.
struct Field {
    int16_t item;
    const char *name;
    int word;
    double min, max; // max for FIXED; otherwise subtracted from the extent
    Extent extent;
    int less_a = -1, less_b = -1; // words subtracted (the larger of the two)
};
// The order matters: page sizes come before all margins, top before bottom and left before right,
// because a later limit reads words that earlier rows have just stored. Moving RIGHT above LEFT
// would check it against the old left margin.
constexpr Field fields[] = {
    {PAGE_X, "Page size in X", OPT_PAGE_WIDTH, 3, 40, FIXED},
    {PAGE_Y, "Page size in Y", OPT_PAGE_HEIGHT, 3, 40, FIXED},
    {ABOVE, "Points above top staff", OPT_TOP_SPACE, 1, 30, PAGE_H},
    {ABOVE_FIRST, "Points above top staff on first page", OPT_TOP_SPACE_FIRST, 1, 30, PAGE_H},
    {BELOW, "Points below bottom staff", OPT_BOTTOM_SPACE, 1, 30, PAGE_H, OPT_TOP_SPACE},
    {BELOW_FIRST, "Points below bottom staff on first page", OPT_BOTTOM_SPACE_FIRST, 1, 30, PAGE_H,
     OPT_TOP_SPACE_FIRST},
    {LEFT, "Points to left of staff lines", OPT_LEFT_MARGIN, 1, 20, PAGE_W},
    {LEFT_FIRST, "Points to left of first staff lines", OPT_LEFT_MARGIN_FIRST, 1, 20, PAGE_W},
    {RIGHT, "Points to right of staff lines", OPT_RIGHT_MARGIN, 1, 20, PAGE_W, OPT_LEFT_MARGIN, OPT_LEFT_MARGIN_FIRST},
    {RIGHT_LAST, "Points to right of last staff lines", OPT_RIGHT_MARGIN_LAST, 1, 20, PAGE_W, OPT_LEFT_MARGIN,
     OPT_LEFT_MARGIN_FIRST},
    {MIN_LINE_WIDTH, "Minimum default line width", OPT_MIN_LINE_WIDTH, 0, 1.4, FIXED},
};

// The fields as typed, into the working record; false at the first bad
// one (after its message). Margins are checked against the page size just
// typed: the size at opening would let a smaller page keep margins that
// leave no room for the staff.
bool read_fields(DialogPtr d)
{
    // A failure part way leaves the earlier fields already stored in the working record. That does
    // no harm, as the next OK reads every field again from the top.
    for (const Field &f : fields) {
        double max = f.max;
        if (f.extent != FIXED) {
            // Page words are tenths of an inch; 72 points an inch.
            int page = option_word(WORKING, f.extent == PAGE_H ? OPT_PAGE_HEIGHT : OPT_PAGE_WIDTH);
            // With a left margin of 36 and a first left margin of 54 points, the right margins
            // must leave room for the larger, so used is 54.
            double used = 0;
            if (f.less_a >= 0)
                used = option_word(WORKING, f.less_a) / 10.0;
            if (f.less_b >= 0)
                used = std::max(used, option_word(WORKING, f.less_b) / 10.0);
            // A page 8.5 inches wide is stored as 85, and 85 * 7.2 gives 612 points. Less the 20
            // of the RIGHT row and a used of 54, the right margin may be at most 538.
            max = page * 7.2 - f.max - used;
        }
        bool valid = false;
        double v = get_float_item(d, f.item, f.name, f.min, max, &valid);
        if (!valid)
            return false;
        // Values are kept to one decimal: 8.27 becomes 82.7, is stored as 83 and shows as 8.3 next
        // time. Halves round away from zero, so 0.25 is stored as 3.
        set_option_word(WORKING, f.word, int16_t(std::lround(v * 10)));
    }
    return true;
}

} // namespace

int16_t layout_dialog()
{
    // Indexed by context number from 1, hence the extra element; entry 0 stays unused.
    uint8_t chosen[MAX_CONTEXTS + 1] = {};
    if (!choose_contexts_dialog("Change Layout for Which Contexts?", nullptr, chosen))
        return 0;
    add_dialog_templates(layout_dialogs);
    ArrowWhileOpen arrow;
    int64_t total = 0;
    char usage[64];
    std::snprintf(usage, sizeof usage, "Memory usage is %hd%%", memory_usage_percent(&total));
    // The second argument fills "^1"; it has to be set before the dialog is drawn.
    ParamText("", usage, "", "");
    DialogPtr d = GetNewDialog(LAYOUT_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    // Words are addressed by byte offset, so the step is 2. The whole record is copied, including
    // words this dialog doesn't show, but OK hands on just those listed in taken.
    for (int w = 0; w < OPTIONS_SIZE; w += 2)
        set_option_word(WORKING, w, option_word(current_context, w));
    for (const Field &f : fields)
        set_float_item(d, f.item, option_word(WORKING, f.word) / 10.0);
    set_control(d, RULERS, rulers_setting());
    const int16_t old_scale = screen_scale;
    // A screen scale that matches no radio is shown as Normal, and OK then sets it to 10.
    int16_t on = NORMAL_SCALE;
    for (const auto &s : scales)
        if (s.scale == old_scale)
            on = s.item;
    choose_radio(d, ENLARGE, REDUCE, on);
    // Taken before the loop, because read_fields overwrites these words in the working record and
    // the resize test below needs the opening values.
    const int16_t old_width = option_word(WORKING, OPT_PAGE_WIDTH), old_height = option_word(WORKING, OPT_PAGE_HEIGHT);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        // Item 0 ends the dialog just as Cancel does.
        if (item == LAYOUT_CANCEL || item == 0)
            break;
        if (item == RULERS) {
            toggle_control(d, item);
            continue;
        }
        // Relies on the three radios having consecutive numbers, 26 to 28.
        if (item >= ENLARGE && item <= REDUCE) {
            choose_radio(d, ENLARGE, REDUCE, item);
            continue;
        }
        if (item != LAYOUT_OK) {
            report_error(4, "Unexpected item returned from layout dialog");
            continue;
        }
        // A rejected field keeps the dialog open with the other entries as typed, so the user can
        // correct it and press OK again.
        if (!read_fields(d))
            continue;
        result = 1;
        break;
    }
    if (!result) {
        DisposeDialog(d);
        return 0;
    }
    // The check box and radios must be read before DisposeDialog, since their controls belong to
    // the dialog.
    const int16_t rulers = control_value(d, RULERS);
    int16_t scale = 10;
    for (const auto &s : scales)
        if (control_value(d, s.item))
            scale = s.scale;
    DisposeDialog(d);
    set_option_word(WORKING, OPT_DISPLAY_SCALE, scale);
    // The words OK hands to the contexts. A new field in the table above has to be added here as
    // well, or its value stays in the working record.
    constexpr int taken[] = {OPT_PAGE_WIDTH,   OPT_PAGE_HEIGHT,       OPT_DISPLAY_SCALE,  OPT_MIN_LINE_WIDTH,
                             OPT_LEFT_MARGIN,  OPT_LEFT_MARGIN_FIRST, OPT_RIGHT_MARGIN,   OPT_RIGHT_MARGIN_LAST,
                             OPT_TOP_SPACE,    OPT_TOP_SPACE_FIRST,   OPT_BOTTOM_SPACE,   OPT_BOTTOM_SPACE_FIRST};
    for (int c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c)
        if (chosen[c])
            for (int w : taken)
                set_option_word(c, w, option_word(WORKING, w));
    const int16_t width = option_word(WORKING, OPT_PAGE_WIDTH), height = option_word(WORKING, OPT_PAGE_HEIGHT);
    // Compared in tenths of an inch, so a change too small to alter the stored word doesn't count
    // as a resize.
    const bool resized = width != old_width || height != old_height;
    if (resized)
        page_setup(chosen);
    // A new scale alone also needs the offscreen image resized, though it doesn't need page_setup.
    // Width and height are passed in tenths of an inch.
    if (resized || scale != old_scale) {
        if (!offscreen_changesize(scale, width, height))
            report_error(4, "Memory logic error in layout_dialog()");
    }
    // Done on every OK, outside the resize test, as the check box may be the one thing that
    // changed.
    show_rulers(rulers, 1);
    return 1;
}
