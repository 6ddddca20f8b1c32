#pragma once
// A pool, the parameter table, the program's fonts, an offscreen page of
// 8.5 by 11 inches at scale 10 and an empty element list, per test.
#include "support/pool_fixture.h"

#include <QImage>

#include "engine/ge_list.h"
#include "engine/screen_map.h"

class PlotTest : public PoolTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Ink (not white) at the pixel of the offscreen page.
    static bool ink(int x, int y);
    static QImage &page() { return *offscreen_port.image; }
    // Rows of the offscreen page with any ink in columns [x0, x1).
    static std::vector<int> inked_rows(int x0, int x1);
    // Columns with ink in row y.
    static std::vector<int> inked_columns(int y);
    // A line element of class ganno and draw mode, appended to the list.
    static Node line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width = 10, int16_t colour = 0,
                     int16_t code = 0, int16_t drawmode = GE_NORMAL);
    // Plots the whole list into the offscreen page (erased first).
    static void plot_page();
};

// The artifact folder of the test run.
std::string test_output_path(const char *file);

// A plot test that formats whole pages: a new piece's header, no layout
// records, page 1 of 1 about to be formatted from the start, and no
// interrupts while it is.
class FormattedPageTest : public PlotTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
