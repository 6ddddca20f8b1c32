#pragma once
// Window Manager.
#include "toolbox/quickdra.h"

// Part codes of __FindWindow.
enum { inDesk = 0, inMenuBar = 1, inContent = 3, inDrag = 4, inGrow = 5, inGoAway = 6 };

void InitWindows();
WindowPtr NewWindow(void *wStorage, const Rect *bounds, MacString title, Boolean visible, int16_t procID,
                    WindowPtr behind, Boolean goAwayFlag, int32_t refCon);
void DisposeWindow(WindowPtr window);
void __ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void ShowHide(WindowPtr window, Boolean show);
void SetWTitle(WindowPtr window, MacString title);
void __MoveWindow(WindowPtr window, int16_t h, int16_t v, Boolean front);
void SizeWindow(WindowPtr window, int16_t w, int16_t h, Boolean update);
void DragWindow(WindowPtr window, Point pt, const Rect *bounds);
// The frame window in screen coordinates (the window system's border
// included), the height of its menu bar and the width of that border; all
// zero without a frame.
void frame_bounds(Rect *frame, int16_t *menu_bar_height, int16_t *border);
Point GrowWindow(WindowPtr window, Point pt, const Rect *sizeRect);
int16_t __FindWindow(Point pt, WindowPtr *window);
WindowPtr FrontWindow();
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);
