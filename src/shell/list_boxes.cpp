// The list boxes of the settings dialogs: each type takes its rows from the
// piece (its parts, its notation contexts) and chooses the row that stands
// for the current state, scrolled into the middle when it lies below the
// first screenful.
#include "shell/list_boxes.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "params/parameters_dialog.h"
#include "toolbox/dialog_window.h"
#include "toolbox/globals.h"
#include "toolbox/quickdra.h"

#include <QFont>
#include <QListWidget>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a list box in three steps: collect the row texts for the requested type, create the list
// with one cell per row, then select and scroll to the row that matches the current state. The
// rectangle callers pass includes the scroll bar, so list_create takes this width off the view and
// list_hit adds it back when testing a click. The row order comes from row_texts, and the
// selection arithmetic in list_create depends on it.
constexpr int16_t SCROLL_BAR_WIDTH = 16;

const char *param_description(int16_t number)
{
    // Numbers outside 1 to PARAM_MAX and entries without a description give an empty string, so
    // callers can build a std::string from the result without a null check.
    if (number <= 0 || number > PARAM_MAX || !param_array[number].description)
        return "";
    return param_array[number].description;
}

// Beside a parameter that a PARAM node changes at the insertion point.
constexpr const char *CHANGED_HERE_MARK = " *";

// An unknown type gives no rows. Heading matters just for LIST_PARAMS and staff_rows just for
// LIST_STAFF_ROWS.
std::vector<std::string> row_texts(int16_t type, int16_t heading, Node staff_rows)
{
    std::vector<std::string> rows;
    switch (type) {
    case LIST_ALL_PARTS:
    case LIST_PARTS_IN_CONTEXT: {
        int16_t firsts[MAX_VOICES];
        int16_t count = list_parts(firsts, MAX_VOICES, type == LIST_PARTS_IN_CONTEXT);
        for (int16_t i = 0; i < count; ++i)
            rows.push_back(voice_part_name(firsts[i]));
        break;
    }
    case LIST_NOTATION_CONTEXTS:
        // Contexts count from 1 and rows from 0, so context 3 lands in row 2. The length is
        // bounded because a name may fill its array with no terminating null.
        for (int16_t c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c)
            rows.emplace_back(ncontext_name[c], strnlen(ncontext_name[c], CONTEXT_NAME_SIZE));
        break;
    case LIST_PARAM_HEADINGS:
        // An argument of -1 asks for the number of headings; an index gives that heading's place
        // in param_display_order.
        for (int16_t i = 0, n = find_parameter_heading(-1); i < n; ++i)
            rows.push_back(param_description(param_display_order[find_parameter_heading(i)]));
        break;
    case LIST_PARAMS: {
        const int16_t at = find_parameter_heading(heading);
        int16_t position = at;
        for (int16_t i = 0, n = find_parameter_edit(-1, &position); i < n; ++i) {
            // The call takes position by address and may move it, so each search starts again from
            // the heading.
            position = at;
            bool changed = false;
            int16_t number = find_parameter_edit(i, &position, &changed);
            rows.push_back(std::string(param_description(number)) + (changed ? CHANGED_HERE_MARK : ""));
        }
        break;
    }
    case LIST_STAFF_ROWS:
        for (Node row = staff_rows; row; row = next(row)) {
            char text[400];
            staff_list_row(row, text, sizeof text);
            rows.emplace_back(text);
        }
        break;
    default:
        break;
    }
    return rows;
}

// The list box drawn in the list font at its size.
void use_list_font(ListHandle list)
{
    // Does nothing when the list's port has no dialog window or the item has no widget.
    DialogWindow *window = dialog_window_of((*list)->port);
    QWidget *box = window ? window->item((*list)->dItemNum) : nullptr;
    if (!box)
        return;
    QFont font = box->font();
    font.setPointSize(LIST_FONT_SIZE);
    box->setFont(font);
}

} // namespace

int16_t list_parts(int16_t *first_voices, int16_t capacity, bool for_context)
{
    int16_t count = 0;
    // A voice starts a part when its number within the part is 0. Voices without a piece start are
    // skipped, and the scan stops once capacity entries are written.
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES && count < capacity; ++v) {
        if (!piece_start[v] || voice_number_in_part(v) != 0)
            continue;
        if (for_context && !findnext_until(PRINT, piece_start[v], 0, 0))
            continue;
        first_voices[count++] = v;
    }
    return count;
}

ListHandle list_create(int16_t type, const Rect *rect, int16_t flags, int16_t current_row, int16_t heading,
                       Node staff_rows)
{
    // The range test relies on the list types being numbered without gaps.
    if (type < LIST_ALL_PARTS || type > LIST_STAFF_ROWS) {
        report_error(4, "Unrecognized list_type in list_create");
        return nullptr;
    }
    std::vector<std::string> rows = row_texts(type, heading, staff_rows);
    Rect view = *rect;
    view.right -= SCROLL_BAR_WIDTH;
    // Rounds the height down to whole rows, so no row is cut off: a height of 100 holds 7 rows of
    // 14 and becomes 98.
    view.bottom = view.top + (view.bottom - view.top) / LIST_CELL_HEIGHT * LIST_CELL_HEIGHT;
    Rect bounds{0, 0, 1, int32_t(rows.size())};
    Point cell{view.right - view.left, LIST_CELL_HEIGHT};
    ListHandle list = LNew(&view, &bounds, cell, 0, G->qd.thePort, true, false, false, true);
    if (!list)
        return nullptr;
    use_list_font(list);
    (*list)->selFlags = flags ? 20 : lOnlyOne;
    for (size_t i = 0; i < rows.size(); ++i)
        LSetCell(rows[i].c_str(), int16_t(rows[i].size()), Cell{0, int32_t(i)}, list);
    // Contexts are turned from 1-based to 0-based, types from LIST_PARAM_HEADINGS up use the
    // caller's row, and both part lists start at row 0. This depends on the numeric order of the
    // types.
    int32_t chosen = type == LIST_NOTATION_CONTEXTS ? current_context - 1 : type >= LIST_PARAM_HEADINGS ? current_row : 0;
    // An empty list or a row out of range still returns a usable list, with nothing selected.
    if (chosen < 0 || chosen >= int32_t(rows.size()))
        return list;
    LSetSelect(true, Cell{0, chosen}, list);
    int32_t shown = (*list)->visible.bottom - (*list)->visible.top;
    // With 7 rows shown and row 20 chosen, it scrolls by 20 - 3 = 17, which puts row 20 in the
    // middle of rows 17 to 23.
    if (shown > 0 && chosen >= shown)
        LScroll(0, int16_t(chosen - shown / 2), list);
    return list;
}

int16_t list_hit(const EventRecord *event, ListHandle list)
{
    if (!event || !list || event->what != mouseDown)
        return 0;
    GrafPtr port = (*list)->port;
    if (!port || !port->hwnd)
        return 0;
    // The event holds global coordinates, while rView is local to the port's window.
    QPoint local = port->hwnd->mapFromGlobal(QPoint(event->where.h, event->where.v));
    Point p{local.x(), local.y()};
    Rect r = (*list)->rView;
    r.right += SCROLL_BAR_WIDTH;
    --r.top;
    ++r.bottom;
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

void list_update(ListHandle list)
{
    if (!list)
        return;
    // Sets the font again before each redraw, so the rows keep the list size.
    use_list_font(list);
    LUpdate(nullptr, list);
}

void list_dispose(ListHandle list) { LDispose(list); }
