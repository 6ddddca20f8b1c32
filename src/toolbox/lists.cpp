// List Manager over the dialogs' list boxes.
#include "toolbox/lists.h"

#include "toolbox/code_page.h"
#include "toolbox/dialog_window.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/memory.h"

#include <QListWidget>

#include <algorithm>

namespace {

// The box is looked up anew on every call from the port and item number kept in the record. Null
// comes back for a null list, a port without a dialog window, or an item that is no list box.
QListWidget *list_box(ListHandle list)
{
    if (!list || !*list)
        return nullptr;
    DialogWindow *window = dialog_window_of((*list)->port);
    return window ? qobject_cast<QListWidget *>(window->item((*list)->dItemNum)) : nullptr;
}

// Marks the box for as long as the object lives, so every early return clears the mark too. Scopes
// on one box must not nest: the inner one's end would clear the outer one's mark.
class ProgramSelection {
public:
    explicit ProgramSelection(QWidget *w) : widget(w) { widget->setProperty("vornSetByProgram", true); }
    ~ProgramSelection() { widget->setProperty("vornSetByProgram", false); }

private:
    QWidget *widget;
};

}  // namespace

ListHandle LNew(const Rect *rView, const Rect *dataBounds, Point cellSize, int16_t, WindowPtr, Boolean, Boolean,
                Boolean, Boolean)
{
    auto list = reinterpret_cast<ListHandle>(NewHandle(sizeof(ListRec)));
    if (!list)
        return nullptr;
    ListRec &r = **list;
    r = ListRec{};
    // The window argument is not read; both fields must be set before list_box below can find the
    // box.
    r.port = G->qd.thePort;
    r.dItemNum = G->lastDItem;
    if (rView)
        r.rView = *rView;
    if (dataBounds)
        r.dataBounds = *dataBounds;
    r.cellSize = cellSize;
    // The rows the box shows from its top row.
    int32_t shown = cellSize.v > 0 ? (r.rView.bottom - r.rView.top) / cellSize.v : 0;
    // A partly shown row is not counted: a box 100 high with cells 16 high gives 6.
    r.visible = Rect{0, 0, 1, shown};
    QListWidget *box = list_box(list);
    r.selFlags = box && box->selectionMode() == QAbstractItemView::MultiSelection ? 0 : lOnlyOne;
    return list;
}

void LDispose(ListHandle list)
{
    if (!list)
        return;
    // The box is emptied while the record still exists, since list_box reads it; the handle is
    // freed even when no box is found.
    if (QListWidget *box = list_box(list)) {
        ProgramSelection quiet(box);
        box->clear();
    }
    DisposeHandle(reinterpret_cast<Handle>(list));
}

void LSetCell(const char *data, int16_t, Cell cell, ListHandle list)
{
    QListWidget *box = list_box(list);
    if (!box || cell.v < 0)
        return;
    ProgramSelection quiet(box);
    QString text = code_page_text(data ? data : "", -1);
    if (cell.v < box->count()) {
        box->item(cell.v)->setText(text);
        return;
    }
    // Rows are added in order; a row beyond the end goes at the end.
    box->addItem(text);
}

void LSetSelect(Boolean setIt, Cell cell, ListHandle list)
{
    QListWidget *box = list_box(list);
    if (!box || cell.v < 0 || cell.v >= box->count())
        return;
    ProgramSelection quiet(box);
    // setIt plays no part in a one-only list.
    if ((*list)->selFlags & lOnlyOne) {
        box->setCurrentRow(cell.v);
        box->item(cell.v)->setSelected(true);
        return;
    }
    box->item(cell.v)->setSelected(setIt != 0);
}

Boolean LGetSelect(Boolean next, Cell *cell, ListHandle list)
{
    QListWidget *box = list_box(list);
    if (!box || !cell)
        return false;
    if (!next)
        return cell->v >= 0 && cell->v < box->count() && box->item(cell->v)->isSelected();
    bool onlyOne = (*list)->selFlags & lOnlyOne;
    // The search includes the starting row, so a caller steps cell.v past each hit: with rows 2
    // and 5 chosen, starting at 0 gives 2, at 3 gives 5, at 6 false with cell unchanged.
    for (int row = onlyOne ? 0 : std::max(0, int(cell->v)); row < box->count(); ++row) {
        if (box->item(row)->isSelected()) {
            cell->v = row;
            return true;
        }
    }
    return false;
}

void LScroll(int16_t, int16_t dRows, ListHandle list)
{
    QListWidget *box = list_box(list);
    if (!box || dRows == 0)
        return;
    int rows = box->count();
    // With 20 rows, top 18 moved by 5 stops at 19. The inner max keeps the upper bound from
    // falling below 0 in an empty list.
    int top = std::clamp(int((*list)->visible.top) + dRows, 0, std::max(0, rows - 1));
    int shown = std::max<int>(1, (*list)->visible.bottom - (*list)->visible.top);
    (*list)->visible.top = top;
    (*list)->visible.bottom = top + shown;
    // An empty list leaves top at 0 with no row there to scroll to.
    if (top < rows)
        box->scrollToItem(box->item(top), QAbstractItemView::PositionAtTop);
}

void LUpdate(void *, ListHandle list)
{
    if (QListWidget *box = list_box(list))
        box->viewport()->update();
}
