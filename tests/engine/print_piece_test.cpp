// Printing and page setup through the real path: contexts made current,
// pages formatted and plotted into a PDF (or, for a selection, an EPS file),
// the dialogs answered by hooks, and the output checked by rendering it
// with Ghostscript.
#include "engine/print_piece.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/engine_services.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "engine/screen_map.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "params/param_table.h"
#include "support/alert_answers.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialog_window.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"

namespace {

// The known drawing of every page: five staff lines, and above them a
// mark whose distance from the staff's start tells the page number.
constexpr int STAFF_X0 = 720, STAFF_X1 = 5040, STAFF_Y = 3000, LINE_STEP = 80;

// Called as each page is formatted, with its number.
std::function<void(int)> on_page_formatted;

int16_t marking_pass()
{
    if (system_on_page != 1)
        return 1;
    if (on_page_formatted)
        on_page_formatted(format_page_number);
    for (int k = 0; k < 5; ++k) {
        const int16_t y = int16_t(STAFF_Y + LINE_STEP * k);
        GEline(0, STAFF_X0, y, 0, 0, STAFF_X1, y, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, NIL);
    }
    const int16_t x = int16_t(STAFF_X0 + 360 * format_page_number);
    GEline(0, x, 3600, 0, 0, x, 4000, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, NIL);
    return 1;
}

struct DialogScript {
    int shown = 0;
    std::string pdf;        // print to this file
    int from = 0, to = 0;   // a page range, when from > 0
    bool selection = false; // make the Selection choice
    int16_t scale = 0;      // a new scale, when nonzero
};
DialogScript script;
std::string eps_answer;

bool scripted_print_dialog(PrintDialogRequest &r)
{
    ++script.shown;
    r.printer->setOutputFormat(QPrinter::PdfFormat);
    r.printer->setOutputFileName(QString::fromStdString(script.pdf));
    if (script.from > 0) {
        r.printer->setPrintRange(QPrinter::PageRange);
        r.printer->setFromTo(script.from, script.to);
    }
    r.selection = script.selection && r.offer_selection;
    if (script.scale)
        r.scale = script.scale;
    return true;
}

bool scripted_eps_file(const SFDialogRequest &request, char *path, size_t size)
{
    EXPECT_STREQ(request.title, "Print to what file?");
    std::snprintf(path, size, "%s", eps_answer.c_str());
    return true;
}

// Every page of a PDF or EPS file, rendered at 72 dots per inch.
std::vector<QImage> render(const std::string &file, bool eps = false)
{
    QTemporaryDir dir;
    QStringList args{"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r72"};
    if (eps)
        args << "-dEPSCrop";
    args << "-sOutputFile=" + dir.path() + "/p%03d.png" << QString::fromStdString(file);
    QProcess gs;
    gs.start("gs", args);
    EXPECT_TRUE(gs.waitForFinished(600000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();
    std::vector<QImage> pages;
    for (const QString &name : QDir(dir.path()).entryList({"p*.png"}, QDir::Files, QDir::Name))
        pages.emplace_back(dir.path() + "/" + name);
    return pages;
}

bool dark(const QImage &page, int x, int y)
{
    return qGray(page.pixel(x, y)) < 128;
}

// Rows with a long dark run (staff lines), merged into one per line.
std::vector<int> line_rows(const QImage &page, int min_run)
{
    std::vector<int> rows;
    int merged = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0, best = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = dark(page, x, y) ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= min_run && (rows.empty() || rows.back() < y - 1 - merged))
            rows.push_back(y), merged = 0;
        else if (best >= min_run)
            ++merged; // the same line's next row
    }
    return rows;
}

// The page number a rendered page shows: the mark's distance from the
// staff's left end, 36 pixels a page at full size.
int page_shown(const QImage &page)
{
    const std::vector<int> rows = line_rows(page, 300);
    if (rows.size() != 5)
        return -rows.size();
    int x0 = 0;
    while (x0 < page.width() && !dark(page, x0, rows.back()))
        ++x0;
    const int mark_row = rows.front() - 50; // 3820 units up, in the mark
    for (int x = x0; x < page.width(); ++x)
        if (dark(page, x, mark_row))
            return (x - x0 + 18) / 36;
    return 0;
}

class PrintPieceTest : public PoolTest {
protected:
    void SetUp() override
    {
        // The progress dialog needs the frame.
        ASSERT_TRUE(start_frame_without_views());
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        GE_create_head();
        foreground_color = {0, 0, 0};
        ASSERT_EQ(set_up_offscreen_grafport(10, 85, 110), 1);
        SetPort(&offscreen_port);
        oldpage = -500;
        current_page = 1;
        insertion_point = NIL;
        PARTIALLY_FORMATTED = 0;
        enable_interrupt();
        saved_pass = format_pass_chain[1].run;
        format_pass_chain[1].run = marking_pass;
        // The page shows only the known drawing.
        for (int i = 0; i < format_pass_count; ++i)
            if (std::strcmp(format_pass_chain[i].name, "system drawing") == 0)
                drawing = &format_pass_chain[i];
        ASSERT_TRUE(drawing);
        saved_drawing = drawing->run;
        drawing->run = nullptr;
        saved_runner = print_dialog_runner;
        print_dialog_runner = scripted_print_dialog;
        saved_files = sf_dialog_runner;
        sf_dialog_runner = scripted_eps_file;
        script = DialogScript{};
        script.pdf = dir.filePath("out.pdf").toStdString();
        eps_answer = dir.filePath("sel.eps").toStdString();
        G->selectionRect = {0, 0, 0, 0};
    }
    void TearDown() override
    {
        format_pass_chain[1].run = saved_pass;
        on_page_formatted = nullptr;
        if (drawing)
            drawing->run = saved_drawing;
        print_dialog_runner = saved_runner;
        sf_dialog_runner = saved_files;
        G->selectionRect = {0, 0, 0, 0};
        marked_rect = {0, 0, 0, 0};
        // A document name would head the debug dumps of later tests.
        document_spec.name[0] = 0;
        free_print_chain_heads();
        GE_free_head();
        SetPort(nullptr);
        offscreen_dispose();
        PoolTest::TearDown();
    }
    // One voice with the given number of pages, page 1 formatted.
    void build_pages(int pages)
    {
        VoiceBuilder &v = piece.voice("Part");
        v.note(3);
        for (int p = 1; p < pages; ++p)
            v.page().note(3);
        count_pages();
        ASSERT_EQ(page_count, pages);
        ASSERT_EQ(format_page(1, 0), 1);
    }
    void two_contexts()
    {
        context_count = 2;
        std::memcpy(options_struct[2], options_struct[1], OPTIONS_SIZE);
    }
    static std::vector<int> pages_shown(const std::vector<QImage> &pages)
    {
        std::vector<int> shown;
        for (const QImage &p : pages)
            shown.push_back(page_shown(p));
        return shown;
    }

    QTemporaryDir dir;
    PieceBuilder piece;
    int16_t (*saved_pass)() = nullptr;
    FormatPass *drawing = nullptr;
    int16_t (*saved_drawing)() = nullptr;
    PrintDialogRunner saved_runner = nullptr;
    SFDialogRunner saved_files = nullptr;
};

struct AdviceCase {
    int16_t width, height, paper_w, paper_h, advised;
};

TEST_F(PrintPieceTest, ScalingAdviceFitsTheLongerSideToTheLongerSide)
{
    const AdviceCase cases[] = {
        {80, 105, 104, 79, 98},  // letter: min(99, 98)
        {80, 105, 110, 78, 97},  // A4: min(104, 97)
        {80, 105, 79, 104, 98},  // paper given short side first
        {105, 80, 104, 79, 98},  // a landscape page fits the same way
        {78, 103, 104, 79, 100}, // 101 is advised as 100
        {75, 99, 104, 79, 105},  // 105 stays
        {85, 110, 104, 79, 92},
        // A square page makes the advice the paper's own size: the edges of
        // the range advised as 100, 99..104, and the first outside it.
        {100, 100, 98, 98, 98},
        {100, 100, 99, 99, 100},
        {100, 100, 104, 104, 100},
        {100, 100, 105, 105, 105},
    };
    for (const AdviceCase &c : cases) {
        set_option_word(current_context, OPT_PAGE_WIDTH, c.width);
        set_option_word(current_context, OPT_PAGE_HEIGHT, c.height);
        EXPECT_EQ(scaling_advice(c.paper_w, c.paper_h), c.advised) << c.width << "x" << c.height;
    }
}

TEST_F(PrintPieceTest, PageSetupAdvisesAScalingAndStoresTheSetupInTheChosenContexts)
{
    struct Case {
        int16_t width, height;
        const char *message;
    } cases[] = {
        {80, 105, "Try a scaling of 98 percent (for 8.5\" by 11\" paper) or 97 percent (for A4 paper), and "
                  "portrait page orientation."},
        {103, 78, "Try a scaling of 100 percent (for 8.5\" by 11\" paper or A4 paper), and landscape page "
                  "orientation."},
    };
    two_contexts();
    for (const Case &c : cases) {
        set_option_word(current_context, OPT_PAGE_WIDTH, c.width);
        set_option_word(current_context, OPT_PAGE_HEIGHT, c.height);
        script.scale = 150;
        ScriptedAlerts alerts;
        alerts.answer(1);
        const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 0, 1};
        page_setup(chosen);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_NE(alerts.shown[0].text.find(c.message), std::string::npos) << alerts.shown[0].text;
        EXPECT_EQ(print_record[2].prXInfo.iBandH, 150);
        EXPECT_EQ(print_record[1].prXInfo.iBandH, 100); // not chosen
    }
}

TEST_F(PrintPieceTest, PrintRangeIsClampedToThePages)
{
    struct Case {
        int16_t first, last, pages, want_first, want_last;
    } cases[] = {{1, 9999, 6, 1, 6}, {0, 3, 6, 1, 3}, {-5, 2, 6, 1, 2}, {4, 4, 6, 4, 4}, {2, 9999, 1, 2, 1}};
    for (const Case &c : cases) {
        int16_t first = c.first, last = c.last;
        clamp_print_range(&first, &last, c.pages);
        EXPECT_EQ(first, c.want_first);
        EXPECT_EQ(last, c.want_last);
    }
}

TEST_F(PrintPieceTest, TwoContextsGoIntoOnePdfEachWithItsOwnPageSetup)
{
    build_pages(2);
    two_contexts();
    print_record[2].prStl.wDev = int16_t(print_record[2].prStl.wDev & ~2); // landscape
    const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1, 1};
    print_chosen_contexts(1, chosen, 0);

    // The orientation differs, so the dialog is asked again for context 2.
    EXPECT_EQ(script.shown, 2);
    const std::vector<QImage> pages = render(script.pdf);
    ASSERT_EQ(pages.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool portrait = i < 2;
        EXPECT_EQ(pages[i].width() < pages[i].height(), portrait);
        EXPECT_EQ(pages[i].size(), portrait ? QSize(612, 792) : QSize(792, 612));
    }
    EXPECT_EQ(pages_shown(pages), (std::vector<int>{1, 2, 1, 2}));
    // The staff lines are where the page puts them: 8 pixels apart.
    const std::vector<int> rows = line_rows(pages[0], 300);
    ASSERT_EQ(rows.size(), 5u);
    for (int k = 1; k < 5; ++k)
        EXPECT_NEAR(rows[k] - rows[k - 1], LINE_STEP / 10, 1);
    EXPECT_EQ(current_context, 2); // the last printed context stays current
}

// An enlarged page keeps its top-left corner at the printable area's, so
// that the paper cuts off its right end and never the starts of systems; a
// page narrower than the printable area is centred across it.
TEST_F(PrintPieceTest, TheScaledPageKeepsTheSystemStartsOnTheSheet)
{
    build_pages(1);
    // The printable area, in points (pixels of a rendering at 72 dpi).
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    probe.setPageSize(QPageSize(QPageSize::Letter));
    const QMarginsF margins = probe.pageLayout().margins(QPageLayout::Point);
    const double printable = 612 - margins.left() - margins.right();
    const double page = page_pixels.width * screen_scale * 72.0 / 720, staff = STAFF_X0 * 72.0 / 720;
    const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1};
    for (const int16_t scale : {50, 100, 150}) {
        SCOPED_TRACE(scale);
        const double k = scale / 100.0;
        const double expected = margins.left() + std::max(0.0, (printable - k * page) / 2) + k * staff;
        print_record[1].prXInfo.iBandH = scale;
        print_chosen_contexts(1, chosen, 0);
        const std::vector<QImage> pages = render(script.pdf);
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<int> rows = line_rows(pages[0], 100);
        ASSERT_EQ(rows.size(), 5u) << "the staff lies off the sheet";
        int x = 0;
        while (x < pages[0].width() && !dark(pages[0], x, rows.back()))
            ++x;
        EXPECT_NEAR(x, expected, 2) << "where the staff starts";
    }
}

TEST_F(PrintPieceTest, ContextsThatAgreeShareOneDialogAndItsPageRange)
{
    build_pages(4);
    two_contexts();
    script.from = 2;
    script.to = 3;
    const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1, 1};
    print_chosen_contexts(1, chosen, 0);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(pages_shown(render(script.pdf)), (std::vector<int>{2, 3, 2, 3}));
}

TEST_F(PrintPieceTest, SkipEveryOtherPagePrintsTheOddPages)
{
    build_pages(6);
    const QImage *page_image = offscreen_port.image;
    const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1};
    print_chosen_contexts(1, chosen, 1);
    EXPECT_EQ(pages_shown(render(script.pdf)), (std::vector<int>{1, 3, 5}));
    // One context at full size: the offscreen page was not made anew.
    EXPECT_EQ(offscreen_port.image, page_image);
}

TEST_F(PrintPieceTest, PrintingWithoutADialogOpensTheDefaultOutput)
{
    build_pages(3);
    std::snprintf(document_spec.name, sizeof document_spec.name, "%s",
                  dir.filePath("piece.vorn").toLocal8Bit().constData());
    print_piece(-1);
    EXPECT_EQ(script.shown, 0);
    // No printer is installed here: the document's PDF takes every page.
    EXPECT_EQ(pages_shown(render(dir.filePath("piece.pdf").toStdString())), (std::vector<int>{1, 2, 3}));
}

TEST_F(PrintPieceTest, ASelectionPrintedToAFileBecomesAnEpsWithPreview)
{
    build_pages(1);
    // 100 x 60 pixels around the staff (page units, y upward).
    marked_rect = {700, 2900, 1700, 3500};
    script.selection = true;
    ScriptedAlerts alerts;
    alerts.answer(1); // Yes, a preview
    print_piece(0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("Should a TIFF preview be included in your EPS file?"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(script.pdf))); // the PDF choice was only the "to file"

    QFile eps(QString::fromStdString(eps_answer));
    ASSERT_TRUE(eps.open(QIODevice::ReadOnly));
    const QByteArray bytes = eps.readAll();
    ASSERT_GT(bytes.size(), 32);
    EXPECT_EQ(bytes.left(4), QByteArray("\xC5\xD0\xD3\xC6", 4));
    auto u32 = [&](int at) {
        uint32_t v;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    const uint32_t ps_length = u32(8), tiff_start = u32(20), tiff_length = u32(24);
    EXPECT_EQ(u32(4), 32u);
    EXPECT_EQ(tiff_start, 32 + ps_length);
    EXPECT_EQ(tiff_start + tiff_length, uint32_t(bytes.size()));
    const QByteArray ps = bytes.mid(32, int(ps_length));
    EXPECT_TRUE(ps.startsWith("%!"));
    EXPECT_TRUE(ps.contains("\n%%BoundingBox: 0 0 100 60\n")) << ps.left(400).toStdString();
    EXPECT_EQ(tiff_length, 202u + 13 * 60); // 13 bytes a row of 100 pixels

    // An independent reader opens the preview.
    const QString tiff_path = dir.filePath("preview.tif");
    QFile tiff(tiff_path);
    ASSERT_TRUE(tiff.open(QIODevice::WriteOnly));
    tiff.write(bytes.mid(int(tiff_start)));
    tiff.close();
    QProcess info;
    info.start("tiffinfo", {tiff_path});
    ASSERT_TRUE(info.waitForFinished(600000));
    const QString listed = info.readAllStandardOutput();
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(listed.contains("Image Width: 100 Image Length: 60")) << listed.toStdString();

    // Ghostscript shows the staff inside the box: five lines 8 pixels apart.
    const std::vector<QImage> shown = render(eps_answer, true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].size(), QSize(100, 60));
    const std::vector<int> rows = line_rows(shown[0], 90);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NEAR(rows[4] - rows[0], 32, 1);
}

DialogWindow *progress_window()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<DialogWindow *>(w); d && d->isVisible() && d->source().id == PRINT_PROGRESS_DIALOG)
            return d;
    return nullptr;
}

// The progress window's Cancel, clicked or answered by Escape while the
// first page is printed, stops the job there: no further page, no partial
// file where one was asked for, no message, and the frame usable again.
TEST_F(PrintPieceTest, StoppingInTheProgressWindowEndsTheJobAndLeavesNoFile)
{
    enum class Stop { click, escape };
    struct Case {
        const char *name;
        Stop how;
        bool selection;
    } cases[] = {
        {"Cancel clicked", Stop::click, false},
        {"Escape pressed", Stop::escape, false},
        {"Cancel while a selection becomes an EPS file", Stop::click, true},
    };
    build_pages(3);
    const QByteArray earlier_eps = "%!PS earlier file\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(script.pdf));
        QFile eps(QString::fromStdString(eps_answer));
        ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
        eps.write(earlier_eps);
        eps.close();
        script.selection = c.selection;
        marked_rect = c.selection ? Rect{700, 2900, 1700, 3500} : Rect{0, 0, 0, 0};
        PARTIALLY_FORMATTED = 1; // every printed page is formatted afresh
        std::vector<int> formatted;
        bool window_shown = false;
        on_page_formatted = [&](int page) {
            formatted.push_back(page);
            DialogWindow *window = progress_window();
            window_shown = window_shown || window;
            if (!window || formatted.size() > 1)
                return;
            // What the user does arrives while the page prints.
            if (c.how == Stop::click)
                QMetaObject::invokeMethod(static_cast<QAbstractButton *>(window->item(2)), "click",
                                          Qt::QueuedConnection);
            else
                QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        ScriptedAlerts alerts;
        if (c.selection)
            alerts.answer(1); // a preview, please
        const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1};
        print_chosen_contexts(1, chosen, 0);

        EXPECT_TRUE(window_shown);
        EXPECT_EQ(formatted, std::vector<int>{1});
        EXPECT_EQ(alerts.shown.size(), c.selection ? 1u : 0u); // nothing reported
        EXPECT_EQ(alerts.unanswered(), 0u);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(script.pdf)));
        ASSERT_TRUE(eps.open(QIODevice::ReadOnly));
        EXPECT_EQ(eps.readAll(), earlier_eps);
        eps.close();
        EXPECT_EQ(progress_window(), nullptr);
        EXPECT_TRUE(G->hwndFrame->isEnabled());
    }

    // The stopped job is closed: the next one prints every page.
    on_page_formatted = nullptr;
    script.selection = false;
    marked_rect = {0, 0, 0, 0};
    const uint8_t chosen[MAX_CONTEXTS + 1] = {0, 1};
    print_chosen_contexts(1, chosen, 0);
    EXPECT_EQ(pages_shown(render(script.pdf)), (std::vector<int>{1, 2, 3}));
}

} // namespace
