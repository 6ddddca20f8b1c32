// Frame placement: a saved place is the frame's outer top-left and content
// size, fitted to the screen it opens on, so that a place kept on a larger
// screen or at a smaller scale never opens with its title bar or edges out
// of reach.
#include "toolbox/frame_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The smallest frame still showing its menu bar and some of its documents.
constexpr int MIN_WIDTH = 200, MIN_HEIGHT = 150;

// The window system's frame around the content, as far as it is known.
QMargins known_decoration(const QWidget *frame)
{
    QRect outer = frame->frameGeometry(), inner = frame->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Before the first show nothing is known of the window system's frame, so
// room is left for a title bar of the style's height.
QMargins expected_decoration(const QWidget *frame)
{
    QMargins known = known_decoration(frame);
    if (!known.isNull())
        return known;
    return QMargins(0, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 0, 0);
}

QRect available_for(QRect saved)
{
    QScreen *screen = nullptr;
    if (saved.width() > 0 && saved.height() > 0)
        screen = QGuiApplication::screenAt(saved.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QRect fit_frame_rect(QRect saved, QMargins decoration, QRect available)
{
    if (saved.width() <= 0 || saved.height() <= 0) {
        // The first start: nearly the whole area, a little in from its corner.
        constexpr int dialog_frame = 3;
        const int x = 3 * dialog_frame, y = 2 * dialog_frame;
        saved = QRect(available.left() + x, available.top() + y, available.width() - 2 * x,
                      available.height() - 11 * y);
    }
    const int room_w = available.width() - decoration.left() - decoration.right();
    const int room_h = available.height() - decoration.top() - decoration.bottom();
    const int w = std::max(std::min(saved.width(), room_w), std::min(MIN_WIDTH, room_w));
    const int h = std::max(std::min(saved.height(), room_h), std::min(MIN_HEIGHT, room_h));
    const int outer_w = w + decoration.left() + decoration.right();
    const int outer_h = h + decoration.top() + decoration.bottom();
    const int x = std::max(available.left(), std::min(saved.x(), available.left() + available.width() - outer_w));
    const int y = std::max(available.top(), std::min(saved.y(), available.top() + available.height() - outer_h));
    return QRect(x, y, w, h);
}

void place_frame(QWidget *frame, QRect saved, bool maximized)
{
    QRect place = fit_frame_rect(saved, expected_decoration(frame), available_for(saved));
    // A top-level window's position is its outer corner, its size that of
    // its content.
    frame->move(place.topLeft());
    frame->resize(place.size());
    if (maximized)
        frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
}

void keep_on_screen(QWidget *window, const QWidget *decorated_like)
{
    // Before its first show the window's own frame is unknown; the window
    // manager's frame of the other window stands in (none without one).
    QMargins decoration = known_decoration(window);
    if (decoration.isNull() && decorated_like)
        decoration = known_decoration(decorated_like);
    const QRect place(window->pos(), window->size());
    window->move(fit_frame_rect(place, decoration, available_for(place)).topLeft());
}

QRect kept_frame_rect(const QWidget *frame)
{
    const QMargins decoration = known_decoration(frame);
    QRect normal = frame->isMaximized() || frame->isFullScreen() ? frame->normalGeometry() : frame->geometry();
    if (!normal.isValid())
        normal = frame->geometry();
    return QRect(normal.topLeft() - QPoint(decoration.left(), decoration.top()), normal.size());
}
