#pragma once
// List Manager: a list is a list box of a dialog; its rows are cell.v.
#include "toolbox/quickdra.h"

using Cell = Point;

enum : uint8_t { lOnlyOne = 128 };

struct ListRec {
    Rect rView;
    GrafPtr port;  // the dialog the list box belongs to
    Point indent;
    Point cellSize;
    Rect visible;
    Handle vScroll, hScroll;
    uint8_t selFlags;  // lOnlyOne: one row at a time
    Boolean lActive;
    uint8_t lReserved;
    uint8_t listFlags;
    int32_t clikTime;
    Point clikLoc;
    Point mouseLoc;
    void *lClikLoop;
    Cell lastClick;
    int32_t refCon;
    Handle listDefProc;
    Handle userHandle;
    Rect dataBounds;
    Handle cells;
    int16_t maxIndex;
    int16_t dItemNum;  // the list box's item number
};
using ListPtr = ListRec *;
using ListHandle = ListRec **;

// The list of the item last given to GetDItem, in the current port. A list
// box that lets the user choose several rows makes a list without lOnlyOne.
ListHandle LNew(const Rect *rView, const Rect *dataBounds, Point cellSize, int16_t proc, WindowPtr window,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert);
// Empties the list box and frees the list.
void LDispose(ListHandle list);
// Row cell.v becomes the text data (len is not read).
void LSetCell(const char *data, int16_t len, Cell cell, ListHandle list);
// A one-only list chooses row cell.v; others add or drop it from the choice.
void LSetSelect(Boolean setIt, Cell cell, ListHandle list);
// next: the first chosen row from cell.v on (a one-only list: its chosen
// row) into cell.v, false when none. Without next: whether row cell.v is chosen.
Boolean LGetSelect(Boolean next, Cell *cell, ListHandle list);
// Scrolls the list by dRows rows (negative: up); visible follows.
void LScroll(int16_t dCols, int16_t dRows, ListHandle list);
// Redraws the list box.
void LUpdate(void *visRgn, ListHandle list);
