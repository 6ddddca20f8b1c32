// The music window shows the page as plotting draws it: the program under a
// virtual X server on the example piece, the screen grabbed right after
// opening, after a click selects a note and after Enlarge, each grab
// compared with the page's element list plotted afresh into a page of its
// own. Printing keeps the window's size and picture while the dialog is
// open and shows the page that was shown before once it is done. The
// insertion point does not blink here, so that it looks as plotted. The
// pictures are kept as screen_page_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"
#include "toolbox/printing.h"
#include "toolbox/widgets.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

extern int16_t flash_state;

namespace {

// The page's element list plotted into a fresh page at the view's scale.
QImage fresh_page()
{
    QImage image(page_pixels.width, page_pixels.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    GrafPort port{};
    init_port_record(&port, nullptr, &image, 'R');
    port.portRect = {0, 0, page_pixels.width, page_pixels.height};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&port);
    plot_GE_list(0, 0, page_pixels.width, page_pixels.height, PLOT_SCREEN);
    SetPort(saved);
    return image;
}

// The part of the page the window shows, in screen coordinates (without
// the scroll bars).
QRect shown_part()
{
    auto *w = dynamic_cast<PortWindow *>(MusicWindow->hwnd);
    const QPoint corner = w->mapToGlobal(QPoint(page_origin.h, page_origin.v));
    const int right = w->width() - (w->vScroll() ? w->vScroll()->width() : 0);
    const int bottom = w->height() - (w->hScroll() ? w->hScroll()->height() : 0);
    // Only what the document area lets be seen of the window.
    const QRect visible = w->visibleRegion().boundingRect().intersected(QRect(0, 0, right, bottom));
    const QRect window(w->mapToGlobal(visible.topLeft()), visible.size());
    return QRect(corner, QSize(page_pixels.width, page_pixels.height)).intersected(window);
}

// The screen as the X server has it now (nothing repainted first, as a
// user would see it), the page plotted afresh and where the page lies.
void grab_with_page(ScriptSteps *s, const std::string &name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(s->out + "/" + name.c_str() + ".png");
    fresh_page().save(s->out + "/" + name.c_str() + "_page.png");
    const QPoint corner = MusicWindow->hwnd->mapToGlobal(QPoint(page_origin.h, page_origin.v));
    s->note((name + "_corner").c_str(), QString("%1 %2").arg(corner.x()).arg(corner.y()));
    s->note((name + "_window").c_str(), rect_text(MusicWindow->hwnd->geometry()));
    s->note((name + "_page").c_str(), QString("%1 of %2 at %3").arg(current_page).arg(page_count).arg(screen_scale));
    s->note((name + "_shown").c_str(), rect_text(shown_part()));
    // Tool windows (the palette) may lie over the page.
    QStringList covers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != G->hwndFrame)
            covers << rect_text(w->frameGeometry());
    s->note((name + "_covers").c_str(), covers.join(','));
}

struct Shot {
    QImage screen, page;
    QPoint corner;
    QRect shown;
    std::vector<QRect> covers;
};

Shot read_shot(const QString &out, std::map<std::string, QString> &results, const std::string &name)
{
    Shot s;
    s.screen = QImage(out + "/" + name.c_str() + ".png").convertToFormat(QImage::Format_RGB32);
    s.page = QImage(out + "/" + name.c_str() + "_page.png").convertToFormat(QImage::Format_RGB32);
    const QStringList corner = results[name + "_corner"].split(' ');
    if (corner.size() == 2)
        s.corner = QPoint(corner[0].toInt(), corner[1].toInt());
    s.shown = rect_from_text(results[name + "_shown"]);
    for (const QString &r : results[name + "_covers"].split(',', Qt::SkipEmptyParts))
        s.covers.push_back(rect_from_text(r));
    return s;
}

// Pixels of the shown part where the screen's ink differs from the page's.
int ink_differences(const Shot &s)
{
    int differ = 0;
    for (int y = s.shown.top(); y <= s.shown.bottom(); ++y)
        for (int x = s.shown.left(); x <= s.shown.right(); ++x) {
            const QPoint at(x - s.corner.x(), y - s.corner.y());
            if (!s.screen.rect().contains(x, y) || !s.page.rect().contains(at) ||
                std::any_of(s.covers.begin(), s.covers.end(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            differ += (qGray(s.screen.pixel(x, y)) < 128) != (qGray(s.page.pixel(at)) < 128);
        }
    return differ;
}

// Screens that must show the page as plotted: fewer differing pixels than
// this (a pen's rounding at a glyph's edge) pass.
constexpr int INK_TOLERANCE = 12;

void keep_shots(const QString &out, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        keep_child_files(out, "screen_page_",
                         {(std::string(name) + ".png").c_str(), (std::string(name) + "_page.png").c_str()});
    keep_child_file(out + "/results", "screen_page_results.txt");
}

// Warnings of Qt's painting that tell of a stale or lost picture.
void expect_no_paint_warnings(const QString &errors)
{
    EXPECT_FALSE(errors.contains("Recursive repaint")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("engine == 0")) << errors.toStdString();
}

// The first step of both scripts: the insertion point is drawn as plotted
// (the caret does not blink) once the program shows the piece.
void shown_without_blinking(ScriptSteps *s)
{
    s->step([] {
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        if (!(program_shown() && placed_note(0)))
            return false;
        if (flashing_node && flash_state == 0)
            show_as_flashed(flashing_node, 1);
        return true;
    }, 5);
}

// Layout: Display Enlarge, and the steps go on once the page is shown so.
void enlarge(ScriptSteps *s)
{
    s->step([] {
        auto *driver = new DialogDriver;
        driver->click(26).click(1); // Enlarge, OK
        return true;
    });
    s->choose(FILE_MENU, file_item::LAYOUT);
    s->step([] { return screen_scale == 5 && program_shown(); }, 8);
}

} // namespace

VORN_CHILD_SCRIPT(screen_page_child)
{
    prepare_child_program("vorn-screen-page-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_SCREEN_PAGE")));
    shown_without_blinking(s);
    s->step([=] {
        grab_with_page(s, "opened");
        click_on(placed_note(2));
        return true;
    }, 5);
    s->step([=] {
        grab_with_page(s, "selected");
        s->note("selected", insertion_point == placed_note(2) ? "yes" : "no");
        return true;
    });
    enlarge(s);
    s->step([=] {
        grab_with_page(s, "enlarged");
        return true;
    });
    s->run_on_example();
}

TEST(ScreenPage, WindowShowsThePlottedPage)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("screen_page_child", "VORN_TEST_SCREEN_PAGE", work.path(), &errors), 0)
        << errors.toStdString();
    keep_shots(work.path(), {"opened", "selected", "enlarged"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["selected"].toStdString(), "yes");
    for (const char *name : {"opened", "selected", "enlarged"}) {
        const Shot shot = read_shot(work.path(), results, name);
        ASSERT_FALSE(shot.screen.isNull() || shot.page.isNull() || shot.shown.isEmpty()) << name;
        EXPECT_LT(ink_differences(shot), INK_TOLERANCE) << name;
    }
    expect_no_paint_warnings(errors);
}

namespace {

ScriptSteps *print_script = nullptr;
bool printed = false;

// The print dialog as the user sees it: the window behind it is grabbed,
// and the pages go to a PDF file of the script's folder.
bool print_to_file(PrintDialogRequest &request)
{
    QCoreApplication::processEvents();
    grab_with_page(print_script, "dialog");
    request.printer->setOutputFormat(QPrinter::PdfFormat);
    request.printer->setOutputFileName(print_script->out + "/printed.pdf");
    printed = true;
    return true;
}

} // namespace

VORN_CHILD_SCRIPT(screen_page_print_child)
{
    prepare_child_program("vorn-screen-page-print-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_SCREEN_PAGE")));
    print_script = s;
    shown_without_blinking(s);
    // Printing plots at 100 %: the view is enlarged first.
    enlarge(s);
    s->step([=] {
        grab_with_page(s, "before");
        print_dialog_runner = print_to_file;
        return true;
    });
    s->choose(FILE_MENU, file_item::PRINT);
    s->step([=] { return printed && program_shown(); }, 8);
    s->step([=] {
        grab_with_page(s, "printed");
        return true;
    });
    s->run_on_example();
}

TEST(ScreenPage, PrintingKeepsTheWindowAndItsPage)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("screen_page_print_child", "VORN_TEST_SCREEN_PAGE", work.path(), &errors), 0)
        << errors.toStdString();
    keep_shots(work.path(), {"before", "dialog", "printed"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_TRUE(QFileInfo(work.filePath("printed.pdf")).size() > 0);
    // While the dialog is open the window keeps its size and its picture.
    EXPECT_EQ(results["dialog_window"].toStdString(), results["before_window"].toStdString());
    const Shot before = read_shot(work.path(), results, "before"), dialog = read_shot(work.path(), results, "dialog");
    ASSERT_FALSE(before.screen.isNull() || dialog.screen.isNull() || before.shown.isEmpty());
    EXPECT_LT(changed_pixels(before.screen, dialog.screen, before.shown), INK_TOLERANCE);
    // Afterwards the page shown before is shown again, as plotted.
    EXPECT_EQ(results["printed_page"].toStdString(), results["before_page"].toStdString());
    EXPECT_EQ(results["printed_window"].toStdString(), results["before_window"].toStdString());
    const Shot after = read_shot(work.path(), results, "printed");
    ASSERT_FALSE(after.screen.isNull() || after.page.isNull() || after.shown.isEmpty());
    EXPECT_LT(ink_differences(after), INK_TOLERANCE);
    expect_no_paint_warnings(errors);
}
