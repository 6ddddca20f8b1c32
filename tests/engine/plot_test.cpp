// Plotting the element list: dashed-line phases, which element classes each
// medium shows, colours and erasing, clip boxes, continued texts, the
// printer's mapping and the clipboard picture.
#include "plot_fixture.h"

#include "engine/engine_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "params/font_codes.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"
#include "toolbox/port_paint.h"

#include <QByteArray>
#include <QPainter>
#include <QRegularExpression>

#include <cstring>
#include <set>

namespace {

// The box around every pixel that is not white.
QRect ink_box(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Starts of the ink runs of a row.
std::vector<int> run_starts(const std::vector<int> &cols)
{
    std::vector<int> starts;
    for (size_t i = 0; i < cols.size(); ++i)
        if (i == 0 || cols[i] != cols[i - 1] + 1)
            starts.push_back(cols[i]);
    return starts;
}

TEST_F(PlotTest, DashedLinePatternRunsOnAcrossSegments)
{
    // dash 4, gap 2: dashes of 40 units every 60 units.
    EXPECT_EQ(plot_line(0, 3000, 300, 3000, 10, 4, 2, 0.0, 0), 0.0 + (1.0 - 1.0) / 0.2);
    EXPECT_EQ(run_starts(inked_columns(page_py(3010))), (std::vector<int>{0, 6, 12, 18, 24}));

    const double phase = plot_line(0, 4000, 2500, 4000, 10, 4, 2, 0.0, 0);
    EXPECT_NEAR(phase, 2.0 / 3, 1e-9); // the last dash began 40 units before the end
    plot_line(2500, 4000, 5000, 4000, 10, 4, 2, phase, 0);
    plot_line(0, 5000, 5000, 5000, 10, 4, 2, 0.0, 0);
    const std::vector<int> joined = inked_columns(page_py(4010)), whole = inked_columns(page_py(5010));
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(run_starts(whole).size(), 84u);
    // Starting the second segment afresh breaks the pattern.
    plot_line(0, 6000, 2500, 6000, 10, 4, 2, 0.0, 0);
    plot_line(2500, 6000, 5000, 6000, 10, 4, 2, 0.0, 0);
    EXPECT_NE(inked_columns(page_py(6010)), whole);
    // A zero-length dashed line draws nothing and restarts the pattern.
    EXPECT_EQ(plot_line(100, 100, 100, 100, 10, 4, 2, 0.5, 0), 0.0);
}

// One line per case, each on its own row.
struct ClassCase {
    const char *what;
    int16_t code;   // purpose code: 1..3 set the class
    bool removed, screen_twin, print_twin;
    bool on_screen, on_paper;
};
const ClassCase class_cases[] = {
    {"music", 0, false, false, false, true, true},
    {"annotation", 1, false, false, false, true, true},
    {"screen only", 2, false, false, false, true, false},
    {"printing only", 3, false, false, false, false, true},
    {"removed", 0, true, false, false, false, false},
    {"screen version", 0, false, true, false, true, false},
    {"its print twin", 0, false, false, true, false, true},
    {"purpose code", 45, false, false, false, true, true},
};

// A print port as the printing code opens one: a painter on the device.
struct PaperPort {
    QImage paper;
    QPainter painter;
    GrafPort port;
    explicit PaperPort(int width_px) : paper(width_px, 792, QImage::Format_RGB32)
    {
        paper.fill(Qt::white);
        paper.setDotsPerMeterX(2835); // 72 dots per inch: ten page units a dot
        paper.setDotsPerMeterY(2835);
        painter.begin(&paper);
        std::memset(static_cast<void *>(&port), 0, sizeof port);
        init_port_record(&port, nullptr, nullptr, 'R');
        port.painter = &painter;
        port.portRect = {0, 0, width_px, 792};
    }
    ~PaperPort() { dispose_port_objects(&port); }
    void plot(Rect r)
    {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(&port);
        plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_PRINTER);
        SetPort(saved);
        painter.end();
    }
    // Plots as the print job's port, where ink in one colour is gathered.
    void plot_as_print_port(Rect r)
    {
        GrafPtr const kept = print_port;
        print_port = &port;
        plot(r);
        print_port = kept;
    }
    bool ink(int x, int y) const { return (paper.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
};

TEST_F(PlotTest, EachMediumShowsItsClassesOfElements)
{
    int row = 0;
    for (const ClassCase &c : class_cases) {
        Node e = line(1000, int16_t(1000 + 500 * row), 2000, int16_t(1000 + 500 * row), 10, 0, c.code);
        set_gremove(e, c.removed);
        set_gscreen(e, c.screen_twin);
        ++row;
    }
    plot_page();
    PaperPort paper(612);
    paper.plot({0, 0, page_pixels.width, page_pixels.height});
    row = 0;
    for (const ClassCase &c : class_cases) {
        SCOPED_TRACE(c.what);
        const int y = 1000 + 500 * row++;
        EXPECT_EQ(ink(150, page_py(y + 10)), c.on_screen);
        EXPECT_EQ(paper.ink(150, 792 - y / 10), c.on_paper);
        EXPECT_EQ(ink(150, page_py(y + 10)) || paper.ink(150, 792 - y / 10), !c.removed);
    }
    // The scale is back after printing.
    EXPECT_EQ(screen_scale, 10);
    EXPECT_EQ(screen_scale_half, 5);
    EXPECT_EQ(page_pixels.height, 792);
}

TEST_F(PlotTest, ColoursAndErasingByMedium)
{
    line(1000, 1000, 2000, 1000, 10, 3);                  // colour 3
    line(1000, 2000, 2000, 2000, 60);                     // a black band ...
    line(1000, 2000, 2000, 2000, 20, 0, 0, BICMODE);      // ... partly erased
    line(1000, 3000, 2000, 3000, 60);
    line(1000, 3000, 2000, 3000, 20, 0, 2, BICMODE);      // screen-only erase box
    plot_page();
    const RGBColor blue = prefs_color(3);
    EXPECT_EQ(page().pixel(150, page_py(1010)), qRgb(blue.red, blue.green, blue.blue));
    // Bit-clear on screen: the band keeps ink only where the erasing line was not.
    EXPECT_FALSE(ink(150, page_py(2010) - 1));
    EXPECT_TRUE(ink(150, page_py(2010) - 4));
    // The erase box spans from the line up to its width above it.
    Rect box;
    page_rect_to_screen(&box, 1000, 3000, 2000, 3020);
    EXPECT_FALSE(ink(150, box.top));
    EXPECT_FALSE(ink(150, box.bottom - 1));
    EXPECT_TRUE(ink(150, page_py(3010) - 4));

    // On paper the erasing line is white ink; the screen-only box is not printed.
    PaperPort paper(612);
    paper.plot({0, 0, page_pixels.width, page_pixels.height});
    EXPECT_EQ(paper.paper.pixel(150, 792 - 100), qRgb(blue.red, blue.green, blue.blue));
    EXPECT_FALSE(paper.ink(150, 792 - 201));
    EXPECT_TRUE(paper.ink(150, 792 - 204));
    EXPECT_TRUE(paper.ink(150, 792 - 301));
}

// Printed strokes in one ink wait to go out together: an erasing line
// drawn after them still covers them, and a stroke after that lies above
// it (columns 100 to 200 are the band, 134 to 154 the last stroke).
TEST_F(PlotTest, GatheredPrintedStrokesStayUnderWhatCoversThem)
{
    line(1000, 2000, 2000, 2000, 60);                // a black band ...
    line(1000, 2000, 2000, 2000, 20, 0, 0, BICMODE); // ... partly erased ...
    line(1400, 2000, 1600, 2000, 20);                // ... then drawn over again
    PaperPort paper(612);
    paper.plot_as_print_port({0, 0, page_pixels.width, page_pixels.height});
    EXPECT_FALSE(paper.ink(120, 792 - 201));
    EXPECT_TRUE(paper.ink(120, 792 - 204));
    EXPECT_TRUE(paper.ink(145, 792 - 201));
}

// Printed level strokes on one line (ledger lines of neighbouring notes)
// that overlap or touch go out as one: the paper shows what each drawn alone
// shows. Lines at y 2000 in units of ten to a dot: 1000..2000 overlapped by
// 1800..2800, touched by 2800..3600, holding 1200..1500; 4000..4500 apart;
// 5200 back to 4400, beginning before 4000..4500's end and ending after it.
TEST_F(PlotTest, OverlappingLevelStrokesOnPaperCoverWhatEachCovers)
{
    const int16_t strokes[][2] = {{1000, 2000}, {1800, 2800}, {2800, 3600}, {1200, 1500}, {4000, 4500}, {5200, 4400}};
    for (const auto &s : strokes)
        line(s[0], 2000, s[1], 2000, 20);
    line(1000, 2500, 2000, 2500, 20); // another line, between the two drawn on the first
    line(1500, 2500, 2500, 2500, 20);
    const Rect page{0, 0, page_pixels.width, page_pixels.height};
    PaperPort alone(624), gathered(624);
    alone.plot(page);
    gathered.plot_as_print_port(page);
    EXPECT_EQ(gathered.paper, alone.paper);
    const int row = 792 - 200 - 1;
    EXPECT_TRUE(gathered.ink(101, row));
    EXPECT_TRUE(gathered.ink(359, row));
    EXPECT_FALSE(gathered.ink(380, row)) << "the gap between 3600 and 4000";
    EXPECT_TRUE(gathered.ink(519, row));
    EXPECT_FALSE(gathered.ink(525, row));
    EXPECT_TRUE(gathered.ink(249, 792 - 250 - 1));
}

// On paper a clipped solid line is its stroke cut to the clip box. Two
// beams of 100 units, their coordinates the lower edge, cut to x 2000..4000
// (columns 200..400 at ten units a dot): beam A rises from y 3000 at x 1000
// to 3400 at 5000, beam B is drawn backwards 40 units higher, so at column
// 300 (x 3000) A covers y 3200..3300 and B 3240..3340, rows 792 - y / 10:
// 458..472 together, overlapping in 462..468. Gathered into one shape or
// drawn alone, the overlap stays inked and nothing passes the box's sides.
TEST_F(PlotTest, ClippedLinesOnPaperAreCutToTheirBox)
{
    GEline(0, 1000, 3000, 0, 0, 5000, 3400, 0, 0, 100, 0, 0, 2000, 1000, 4000, 6000, 0, 0, NIL);
    GEline(0, 5000, 3440, 0, 0, 1000, 3040, 0, 0, 100, 0, 0, 2000, 1000, 4000, 6000, 0, 0, NIL);
    for (const bool gathered : {true, false}) {
        SCOPED_TRACE(gathered ? "gathered on the print port" : "drawn alone");
        PaperPort paper(624); // as wide as the page: not shifted to centre it
        const Rect page{0, 0, page_pixels.width, page_pixels.height};
        gathered ? paper.plot_as_print_port(page) : paper.plot(page);
        for (int row = 459; row <= 471; ++row)
            EXPECT_TRUE(paper.ink(300, row)) << row;
        EXPECT_FALSE(paper.ink(300, 456));
        EXPECT_FALSE(paper.ink(300, 474));
        // x 2010: A's lower edge at 3100.5, B's upper at 3241.5 (rows 482, 468).
        EXPECT_TRUE(paper.ink(201, 475));
        EXPECT_FALSE(paper.ink(198, 475));
        // x 3990: A's lower edge at 3299, B's upper at 3439 (rows 462, 448).
        EXPECT_TRUE(paper.ink(398, 455));
        EXPECT_FALSE(paper.ink(402, 455));
    }
}

TEST_F(PlotTest, LinesStayInsideTheirClipBoxAndThePlotRect)
{
    // A line whose clip box lies left of the plot rectangle: its visibility
    // box meets the rectangle, its clip box does not.
    GEline(0, 1000, 1000, 0, 0, 5000, 1000, 0, 0, 10, 0, 0, 900, 900, 1500, 1100, 0, 0, NIL);
    // A line clipped to its middle part.
    GEline(0, 1000, 2000, 0, 0, 5000, 2000, 0, 0, 10, 0, 0, 2000, 1900, 3000, 2100, 0, 0, NIL);
    page().fill(Qt::white);
    plot_GE_list(200, 0, 624, 792, PLOT_SCREEN);
    EXPECT_TRUE(inked_columns(page_py(1010)).empty());
    const std::vector<int> cols = inked_columns(page_py(2010));
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols.front(), 200);
    EXPECT_LE(cols.back(), 300);
    EXPECT_GE(cols.back(), 298);
}

TEST_F(PlotTest, ContinuedTextGoesOnWhereTheFirstEnded)
{
    const int16_t times = platform_fonts.times;
    ASSERT_NE(times, 0);
    GEstring(0, 1000, 4000, 0, 0, 0, times, 1, 14, 0, 0, "Allegro ", 0, 1, NIL);
    GEstring(0, GE_CONTINUE, GE_CONTINUE, 0, 0, 0, times, 1, 14, 0, 0, "moderato", 0, 1, NIL);
    // The plot rectangle holds both texts, but not the continuation's own
    // position (-1111, -1111).
    const Rect r{90, 360, 300, 410};
    page().fill(Qt::white);
    plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_SCREEN);
    const QRect continued = ink_box(page());

    GEinit(0);
    GEstring(0, 1000, 4000, 0, 0, 0, times, 1, 14, 0, 0, "Allegro moderato", 0, 1, NIL);
    page().fill(Qt::white);
    plot_GE_list(r.left, r.top, r.right, r.bottom, PLOT_SCREEN);
    const QRect whole = ink_box(page());
    ASSERT_TRUE(whole.isValid());
    EXPECT_GT(whole.width(), 80);
    // Each piece advances by whole pixels, the single text by fractions.
    EXPECT_NEAR(continued.left(), whole.left(), 1);
    EXPECT_NEAR(continued.right(), whole.right(), 3);
    EXPECT_EQ(continued.top(), whole.top());
    EXPECT_EQ(continued.bottom(), whole.bottom());
}

TEST_F(PlotTest, TextOutsideThePlotRectIsSkippedAndUnknownKindsReported)
{
    GEstring(0, 1000, 4000, 0, 0, 0, platform_fonts.times, 1, 14, 0, 0, "far away", 0, 1, NIL);
    Node stray = newOrlan(NOTE, 0);
    set_next(GE_tail, stray);
    set_back(stray, GE_tail);
    GE_tail = stray;
    EXPECT_FALSE(check_GE_visible_in_rect(next(GE_head), Rect{0, 0, 50, 50}));
    EXPECT_TRUE(check_GE_visible_in_rect(next(next(GE_head)), Rect{90, 360, 300, 410}));
    page().fill(Qt::white);
    plot_GE_list(0, 0, 50, 50, PLOT_SCREEN);
    EXPECT_TRUE(inked_rows(0, 624).empty());
    EXPECT_TRUE(reports.contains("plot: Unrecognized Graphics Element kind 101"));
    EXPECT_FALSE(check_GE_visible_in_rect(stray, Rect{0, 0, 624, 792}));
    EXPECT_TRUE(reports.contains("Unrecognized Graphics Element kind 101 in check_GE_visible_in_rect"));
}

TEST_F(PlotTest, PrinterCentresThePageOrPutsTheRectangleAtTheOrigin)
{
    line(0, 5000, 1000, 5000);
    {
        PaperPort wide(712); // 100 dots wider than the page
        wide.plot({0, 0, page_pixels.width, page_pixels.height});
        const std::vector<int> cols = [&] {
            std::vector<int> c;
            for (int x = 0; x < 712; ++x)
                if (wide.ink(x, 292))
                    c.push_back(x);
            return c;
        }();
        ASSERT_FALSE(cols.empty());
        // (7120 - 6240) / 2: the page is as wide as the offscreen page.
        EXPECT_EQ(cols.front(), 44);
        EXPECT_EQ(cols.back(), 143);
    }
    {
        PaperPort part(612);
        part.plot({10, 100, 300, 400}); // pixels of the page: corner to the origin
        EXPECT_TRUE(part.ink(0, 292 - 100));
        EXPECT_TRUE(part.ink(89, 292 - 100));
        EXPECT_FALSE(part.ink(90, 292 - 100));
    }
}

TEST_F(PlotTest, CurvesSolidThickAndDashed)
{
    GEcurve(0, 1000, 5000, 0, 1500, 5600, 0, 2500, 5600, 0, 3000, 5000, 0, 0, 0, 0, 0, 4, NIL);
    GEcurve(0, 1000, 4000, 0, 1500, 4600, 0, 2500, 4600, 0, 3000, 4000, 0, 1, 0, 0, 0, 5, NIL);
    GEcurve(0, 1000, 3000, 0, 1500, 3600, 0, 2500, 3600, 0, 3000, 3000, 0, 0, 3, 3, 0, 5, NIL);
    plot_page();
    // The middle of each curve bulges 450 units up.
    auto column_ink = [](int x, int y_top, int y_bottom) {
        int n = 0;
        for (int y = y_top; y <= y_bottom; ++y)
            n += ink(x, y);
        return n;
    };
    const int thin = column_ink(200, page_py(5500), page_py(5400));
    const int thick = column_ink(200, page_py(4600), page_py(4300));
    EXPECT_GE(thin, 1);
    EXPECT_GT(thick, thin);
    // The dashed curve has gaps along its length.
    int inked = 0;
    for (int x = 100; x <= 300; ++x)
        inked += column_ink(x, page_py(3600), page_py(2950)) > 0;
    EXPECT_GT(inked, 60);
    EXPECT_LT(inked, 190);
    // The same curve drawn without paths stays about where the path puts it.
    QImage with_paths = page().copy();
    plot_without_paths = true;
    plot_page();
    plot_without_paths = false;
    int differing = 0;
    for (int y = 0; y < 792; ++y)
        for (int x = 0; x < 624; ++x)
            differing += with_paths.pixel(x, y) != page().pixel(x, y);
    EXPECT_LT(differing, 600);
    EXPECT_GT(column_ink(200, page_py(4600), page_py(4300)), 0);
}

TEST_F(PlotTest, PictureIsSvgInPageUnitsAndPng)
{
    line(1000, 5000, 3000, 5000);
    GEstring(0, 1000, 5200, 0, 0, 0, platform_fonts.times, 1, 14, 0, 0, "Lento", 0, 1, NIL);
    plot_page();
    QByteArray svg, png;
    ASSERT_TRUE(plot_picture({50, 200, 350, 320}, &svg, &png));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("viewBox=\"500 2000 3000 1200\""));
    // The text itself, at its place and size in page units, and the line.
    const QRegularExpression text(R"(<text[^>]* x="1000" y="2720"[^>]* font-size="140"[^>]*>Lento</text>)");
    EXPECT_TRUE(text.match(QString::fromUtf8(svg)).hasMatch()) << svg.constData();
    EXPECT_TRUE(svg.contains(R"(d="M1000,2920 L3000,2920")")) << svg.constData();
    QImage shown = QImage::fromData(png, "PNG");
    ASSERT_EQ(shown.size(), QSize(300, 120));
    // The line as plotted for paper, where the screen's one-pixel drop of
    // lines is not made: within a pixel of the page's line.
    ASSERT_EQ(qGray(page().pixel(150, page_py(5010))), 0);
    int line_ink = 0;
    for (int dy = -1; dy <= 1; ++dy)
        line_ink += qGray(shown.pixel(100, page_py(5010) - 200 + dy)) < 128;
    EXPECT_GE(line_ink, 1);
    EXPECT_EQ(qGray(shown.pixel(100, page_py(5010) - 200 - 30)), 255) << "the ground is white";
    EXPECT_EQ(screen_scale, 10);
    EXPECT_EQ(G->bDirectText, 0);
}

} // namespace
