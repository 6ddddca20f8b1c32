// The first format of a document: the page saved with it, formatted without
// interruption so that the window never shows a half-formatted first page.
#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "shell/shell_services.h"

void first_format()
{
    update_music_window();
    first_format_flag = 1;
    insertion_point = NIL;
    group_selected = 0;
    count_pages();
    current_page = saved_page >= 1 && saved_page <= page_count ? saved_page : int16_t(1);
    oldpage = -500;
    display_win_title(1, " (preparing piece)");
    if (!format_page(current_page, 0))
        report_error(4, "format_page() interrupted on first format");
    display_win_title(1, nullptr);
    first_format_flag = 0;
}
