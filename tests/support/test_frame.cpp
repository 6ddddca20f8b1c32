/*
 * Brings up the toolbox and a frame window for tests that need real windows, and opens and closes
 * pieces in it. start_test_frame does its work once and leaves the frame in G for later calls. The
 * open functions pass the name through document_spec to open_view, and for a new piece a
 * DialogDriver supplies the dialog's answers.
 */
#include "support/test_frame.h"

#include "support/dialog_driver.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "editing/measures.h"
#include "model/changed_flags.h"
#include "support/document_bytes.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_enabling.h"
#include "shell/startup.h"
#include "toolbox/menus.h"
#include "shell/views.h"
#include "toolbox/fonts.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/windows.h"

namespace {
int16_t ignore_events(LibGlobals *, int16_t) { return 0; }
} // namespace

bool start_test_frame()
{
    if (G->hwndFrame)
        return true;
    // The process id gives each test program its own instance name, set before LibInit starts the
    // library.
    std::string name = "vorn-frame-test-" + std::to_string(getpid());
    single_instance_set_name(name.c_str());
    char program[] = "test";
    char *argv[] = {program, nullptr};
    if (LibInit(ignore_events, 1, argv) != G)
        return false;
    Rect place{0, 0, 900, 700};
    if (LibShow(&place, nullptr) != 0)
        return false;
    InitGraf(&G->qd);
    InitWindows();
    InitFonts();
    return true;
}

bool start_frame_without_views()
{
    if (!start_test_frame())
        return false;
    clear_view_table();
    indicate_no_current_view();
    return true;
}

void rebuild_test_menus()
{
    menus_reset();
    braille_translator_present = 0;
    build_menus();
    menu_bar_state = -1;
}

void close_all_views_unsaved()
{
    // A view can remain while none is current; it is activated first. The dirty flag is cleared on
    // each round, just before its view closes.
    while (current_view_index >= 0 || most_recent_view() >= 0) {
        if (current_view_index < 0)
            activate_view(most_recent_view());
        OrlanDirty = 0;
        close_view(0);
    }
}

int16_t open_document_window(const DocumentBytes &doc, const char *file, std::string *path)
{
    const std::string written = doc.write(file);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s", written.c_str());
    if (path)
        *path = written;
    return open_view(0);
}

int16_t open_new_piece_window(int32_t ref, const char *measures)
{
    // The New Piece dialog is a window of the frame.
    if (!start_test_frame())
        return 0;
    std::snprintf(document_spec.name, sizeof document_spec.name, "New Piece");
    document_spec.vRefNum = ref;
    // The dialog keeps its last answers: each piece starts from the first
    // offer (one measure of 4/4 on a grand staff).
    measure_request = MeasureRequest{};
    // The answers are queued before open_view, because the dialog runs inside that call. Without a
    // measures text, only OK is clicked and the first offer stands.
    DialogDriver answer;
    enum : int16_t { OK = 1, MEASURES = 9, SINGLE_STAFF = 21 };
    if (measures)
        answer.type(MEASURES, measures).click(SINGLE_STAFF);
    answer.click(OK);
    return open_view(1);
}
