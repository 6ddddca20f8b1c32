// The music window as a view of its offscreen page: made or sized for the
// page, and redrawn by copying the page (never by plotting it again).
#include "shell/views.h"

#include "engine/screen_map.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "toolbox/widgets.h"
#include "toolbox/windows.h"

#include <QApplication>
#include <QMdiArea>
#include <QStyle>

#include <algorithm>

namespace {

// Each further window opens this many pixels lower (new_piece_window's
// cascade), so it has that much less room.
constexpr int CASCADE_STEP = 22;
// Room when there is no frame to measure (programs without the frame).
constexpr int32_t FALLBACK_WIDTH = 800, FALLBACK_HEIGHT = 600;

void available_area(int32_t *width, int32_t *height)
{
    music_window_room(width, height);
    *height -= CASCADE_STEP * std::max(count_views() - 1, 0);
}

// The size that shows the whole page and its scroll bars when there is room.
void fitted_size(int16_t *width, int16_t *height)
{
    int32_t bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int32_t room_w, room_h;
    available_area(&room_w, &room_h);
    *width = int16_t(std::clamp<int32_t>(page_pixels.width + bar - 1, 80, std::max(room_w - 2, 80)));
    *height = int16_t(std::clamp<int32_t>(page_pixels.height + bar, 80, std::max(room_h - 2, 80)));
}

} // namespace

bool music_window_room(int32_t *width, int32_t *height)
{
    *width = FALLBACK_WIDTH;
    *height = FALLBACK_HEIGHT;
    bool measured = false;
    if (FrameWindow *frame = frame_window()) {
        QSize room = frame->mdi()->viewport()->size();
        if (room.width() > 0 && room.height() > 0) {
            *width = room.width();
            *height = room.height();
            measured = true;
        }
    }
    // The title bar and borders take their share of the area.
    if (MusicWindow) {
        *width -= MusicWindow->portOffset.right - MusicWindow->portOffset.left;
        *height -= MusicWindow->portOffset.bottom - MusicWindow->portOffset.top;
    }
    return measured;
}

void size_music_window(int16_t width, int16_t height)
{
    // A document read outside any view (a check of the file) gets no window.
    if (!MusicWindow && current_view_index < 0)
        return;
    if (MusicWindow && music_window_held())
        return;
    const bool fit = width == 0;
    if (fit)
        fitted_size(&width, &height);
    if (!MusicWindow) {
        new_piece_window(width, height);
        // Its frame is known only now: fitted again, it fits the area.
        if (fit && MusicWindow) {
            fitted_size(&width, &height);
            SizeWindow(MusicWindow, width, height, true);
        }
    } else {
        SizeWindow(MusicWindow, width, height, true);
    }
    Rect limits;
    music_window_max_size(&limits);
    // The music rectangle of the new size is the window's clip from now on:
    // the one of the old size would keep a grown window's new part blank
    // (the update's own clip ends with the update).
    draw_MusicWindow_controls(MusicWindow);
    setup_scroll_bars();
    update_music_window();
}

void update_music_window()
{
    if (!MusicWindow)
        return;
    track_ruler_marks(nullptr);
    BeginUpdate(MusicWindow);
    offscreen_to_window();
    draw_rulers(1);
    draw_MusicWindow_controls(MusicWindow);
    EndUpdate(MusicWindow);
}
