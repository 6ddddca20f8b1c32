// The document window of a view: its creation and its title.
#include "shell/views.h"

#include "documents/header.h"
#include "documents/piece_lifecycle.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/page_queries.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "shell/shell_services.h"
#include "toolbox/widgets.h"
#include "toolbox/windows.h"

#include <QMdiArea>

#include <cstdio>
#include <cstring>

namespace {

// Each further window opens this many pixels lower than the one before.
constexpr int CASCADE_STEP = 22;

} // namespace

void new_piece_window(int16_t width, int16_t height)
{
    QPoint origin(0, 0);
    if (FrameWindow *frame = frame_window())
        origin = frame->mdi()->viewport()->mapToGlobal(QPoint(0, 0));
    int others = count_views() - 1;
    int32_t left = origin.x();
    int32_t top = origin.y() + CASCADE_STEP * (others > 0 ? others : 0) + 1;
    Rect bounds = {left, top, left + width, top + height};
    MusicWindow = NewWindow(nullptr, &bounds, UNTITLED_NAME, true, 0, reinterpret_cast<WindowPtr>(-1), true, 0);
    if (!MusicWindow)
        return;
    // The cascade counts from the window's title bar, which is only known
    // now: placed by its content, the first windows' title bars would all be
    // pushed to the top of the document area and lie on one another.
    const int32_t title_left = -MusicWindow->portOffset.left, title_top = -MusicWindow->portOffset.top;
    __MoveWindow(MusicWindow, int16_t(title_left), int16_t(title_top + CASCADE_STEP * (others > 0 ? others : 0)),
                 false);
    // The window is painted from the offscreen page; a blank repaint queued
    // by its creation would only flash.
    BeginUpdate(MusicWindow);
    EndUpdate(MusicWindow);
}

void erase_music_window()
{
    if (!MusicWindow)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    EraseRect(&MusicWindow->portRect);
    SetPort(saved);
}

std::string win_title(int16_t how, const char *extra)
{
    if (how == 3)
        return extra ? extra : "";
    if (!document_spec.name[0])
        return "Vorn";
    std::string title = file_name_part(document_spec.name);
    title += ", ";
    if (context_count > 1 && current_context >= 1 && current_context <= MAX_CONTEXTS) {
        const char *name = ncontext_name[current_context];
        title.append(name, strnlen(name, CONTEXT_NAME_SIZE));
        title += ", ";
    }
    if (how != 2) {
        char words[48];
        std::snprintf(words, sizeof words, "page %hd of %hd; ", current_page, page_count);
        title += words;
        if (selected_voice >= 0 && selected_voice < MAX_VOICES && !group_selected && voice_count >= 2) {
            title += voice_label(selected_voice);
            title += "  ";
        }
    }
    if (extra) {
        title += extra;
        title += "  ";
    }
    title.resize(title.size() - 2); // the last separator
    return title;
}

void display_win_title(int16_t how, const char *extra)
{
    if (!MusicWindow) {
        // A document read outside any view (a check of the file) has no
        // window to name; a current view without one is a fault.
        if (current_view_index >= 0)
            report_error(4, "NIL call to display_win_title()");
        return;
    }
    SetWTitle(MusicWindow, win_title(how, extra).c_str());
}
