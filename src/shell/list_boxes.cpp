// The list boxes of the settings dialogs: each type takes its rows from the
// piece (its parts, its notation contexts) and chooses the row that stands
// for the current state, scrolled into the middle when it lies below the
// first screenful.
#include "shell/list_boxes.h"

#include "model/part_names.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "toolbox/globals.h"
#include "toolbox/quickdra.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t SCROLL_BAR_WIDTH = 16;

std::vector<std::string> row_texts(int16_t type)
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
        for (int16_t c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c)
            rows.emplace_back(ncontext_name[c], strnlen(ncontext_name[c], CONTEXT_NAME_SIZE));
        break;
    default:
        break;
    }
    return rows;
}

} // namespace

int16_t list_parts(int16_t *first_voices, int16_t capacity, bool for_context)
{
    int16_t count = 0;
    for (int16_t v = 0; v < voice_count && v < MAX_VOICES && count < capacity; ++v) {
        if (!piece_start[v] || voice_number_in_part(v) != 0)
            continue;
        if (for_context && !findnext_until(PRINT, piece_start[v], 0, 0))
            continue;
        first_voices[count++] = v;
    }
    return count;
}

ListHandle list_create(int16_t type, const Rect *rect, int16_t flags, int16_t staff_row)
{
    (void)staff_row;
    if (type < LIST_ALL_PARTS || type > LIST_PARTS_IN_CONTEXT) {
        report_error(4, "Unrecognized list_type in list_create");
        return nullptr;
    }
    std::vector<std::string> rows = row_texts(type);
    Rect view = *rect;
    view.right -= SCROLL_BAR_WIDTH;
    view.bottom = view.top + (view.bottom - view.top) / LIST_CELL_HEIGHT * LIST_CELL_HEIGHT;
    Rect bounds{0, 0, 1, int32_t(rows.size())};
    Point cell{view.right - view.left, LIST_CELL_HEIGHT};
    ListHandle list = LNew(&view, &bounds, cell, 0, G->qd.thePort, true, false, false, true);
    if (!list)
        return nullptr;
    (*list)->selFlags = flags ? 20 : lOnlyOne;
    for (size_t i = 0; i < rows.size(); ++i)
        LSetCell(rows[i].c_str(), int16_t(rows[i].size()), Cell{0, int32_t(i)}, list);
    int32_t chosen = type == LIST_NOTATION_CONTEXTS ? current_context - 1 : 0;
    if (chosen < 0 || chosen >= int32_t(rows.size()))
        return list;
    LSetSelect(true, Cell{0, chosen}, list);
    int32_t shown = (*list)->visible.bottom - (*list)->visible.top;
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
    QPoint local = port->hwnd->mapFromGlobal(QPoint(event->where.h, event->where.v));
    Point p{local.x(), local.y()};
    Rect r = (*list)->rView;
    r.right += SCROLL_BAR_WIDTH;
    --r.top;
    ++r.bottom;
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

void list_update(ListHandle list) { LUpdate(nullptr, list); }

void list_dispose(ListHandle list) { LDispose(list); }
