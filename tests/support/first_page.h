#pragma once
// What opening a document does with the piece just read: its first page
// formatted and drawn, and its first voice selected. Whatever the reader
// let through reaches the formatter's tables, the drawing and the
// selection here. Header only, so the fuzz targets share it.
#include <cstdint>

#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/params_services.h"

// 1 when the page was formatted.
inline int16_t format_and_draw_first_page()
{
    // The layout records start as in a program just started.
    for (VDATA &vd : voice_data)
        vd = VDATA{};
    for (SDATA &sd : staff_data)
        sd = SDATA{};
    for (Node &start : page_start)
        start = NIL;
    refill_param_table();
    GE_create_head();
    count_pages();
    oldpage = -500;
    const int16_t formatted = format_page(1, 0);
    if (formatted && offscreen_port.image)
        plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    set_selected_voice(voice_count > 0 ? 0 : NO_VOICE);
    return formatted;
}

inline void free_first_page()
{
    free_print_chain_heads();
    GE_free_head();
}
