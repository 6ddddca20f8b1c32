/*
 * Gives each plotting test a fresh offscreen page to draw on, an element list to fill and helpers
 * that read the drawn pixels back. A test appends elements, plots the list and then asks for ink
 * by pixel, row or column. Each fixture sets up its base first and undoes its own part before the
 * base is taken down.
 */
#include "plot_fixture.h"

#include "documents/header.h"
#include "engine/plot.h"
#include "model/changed_flags.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/program_fonts.h"

void PlotTest::SetUp()
{
    PoolTest::SetUp();
    load_program_fonts();
    look_up_platform_fonts();
    param_table_init(ParamTableInputs{});
    foreground_color = {0, 0, 0};
    // A window test before may have left the page shown inside a window.
    page_origin = {0, 0};
    ASSERT_EQ(set_up_offscreen_grafport(10, 85, 110), 1);
    SetPort(&offscreen_port);
    GE_create_head();
}

void PlotTest::TearDown()
{
    GE_free_head();
    // The current port is let go first, so that it does not point at the offscreen port once that
    // is disposed.
    SetPort(nullptr);
    offscreen_dispose();
    PoolTest::TearDown();
}

bool PlotTest::ink(int x, int y)
{
    // The mask drops alpha, and even the palest grey counts as ink: 0xFEFEFE already differs from
    // white.
    return (page().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

std::vector<int> PlotTest::inked_rows(int x0, int x1)
{
    std::vector<int> rows;
    for (int y = 0; y < page().height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (ink(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

std::vector<int> PlotTest::inked_columns(int y)
{
    std::vector<int> cols;
    for (int x = 0; x < page().width(); ++x)
        if (ink(x, y))
            cols.push_back(x);
    return cols;
}

Node PlotTest::line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, int16_t colour, int16_t code,
                    int16_t drawmode)
{
    // The zeros between the width and the colour leave the line solid and without a clip box.
    return GEline(drawmode, x1, y1, 0, 0, x2, y2, 0, 0, width, 0, 0, 0, 0, 0, 0, colour, code, NIL);
}

void PlotTest::plot_page()
{
    page().fill(Qt::white);
    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
}

std::string test_output_path(const char *file)
{
    return qEnvironmentVariable("VORN_TEST_OUTPUT").toStdString() + "/" + file;
}

void FormattedPageTest::SetUp()
{
    PlotTest::SetUp();
    header_defaults();
    clear_layout_records();
    oldpage = -500;
    page_count = 1;
    current_page = 1;
    insertion_point = NIL;
    PARTIALLY_FORMATTED = 0;
    disable_interrupt();
}

void FormattedPageTest::TearDown()
{
    enable_interrupt();
    // Done while the base fixture, and with it the pool, is still up.
    free_print_chain_heads();
    PlotTest::TearDown();
}
