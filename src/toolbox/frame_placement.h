#pragma once
// Where the frame window opens and what is kept of its place for the next
// start. A kept place is the frame's outer top-left (the window system's
// title bar included, so that it lands on screen) and the size of its
// content; maximized is kept apart, with the place it returns to.
#include <QMargins>
#include <QRect>

class QWidget;

// The show command that opens the frame maximized (the other values open it
// as placed).
enum { SHOW_MAXIMIZED = 3 };

// The saved place brought inside the available area: no larger than the
// area less the window system's frame, moved in until every edge is on it.
// A place without width or height gives the default place on that area.
QRect fit_frame_rect(QRect saved, QMargins decoration, QRect available);

// Places a top-level window before it is shown: on the screen the saved
// place lies on (else the primary one), fitted to that screen's available
// area, and maximized when asked.
void place_frame(QWidget *frame, QRect saved, bool maximized);

// Moves a shown or placed top-level window (a tool window) in until the
// whole of it, the window system's frame included, is on the available area.
// Until the window has been shown its frame is taken to be as wide as that
// of decorated_like.
void keep_on_screen(QWidget *window, const QWidget *decorated_like);

// The place to keep for a shown frame: its normal place when maximized.
QRect kept_frame_rect(const QWidget *frame);
