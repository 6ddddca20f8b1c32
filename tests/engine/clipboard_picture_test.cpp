// Copy Rectangle: the marked part of the page goes to the system clipboard
// as SVG and PNG; the music clipboard gives way to it, and clearing the
// music clipboard takes our picture off again.
#include "plot_fixture.h"

#include "editing/editing_services.h"
#include "engine/format_page.h"
#include "engine/page_queries.h"
#include "engine/plot.h"
#include "model/fields.h"
#include "engine/screen_map.h"
#include "model/view_state.h"
#include "toolbox/scrap.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstring>
#include <map>
#include "support/internal_reports.h"
#include "support/piece_builder.h"

#include <vector>

namespace {

// The text of each element of an SVG document; empty when it does not parse.
std::map<std::string, std::string> svg_texts(const QByteArray &svg)
{
    std::map<std::string, std::string> texts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const std::string name = xml.name().toString().toStdString();
            if (name == "title" || name == "desc")
                texts[name] = xml.readElementText().toStdString();
        }
    if (xml.hasError())
        return {};
    return texts;
}

class ClipboardPicture : public PlotTest {
protected:
    void TearDown() override
    {
        clear_music_clipboard(0);
        marked_rect = {0, 0, 0, 0};
        document_spec = FSSpec{};
        PlotTest::TearDown();
    }
};

} // namespace

TEST_F(ClipboardPicture, CopyRectanglePutsSvgAndPngOfTheRectangle)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    line(1000, 5000, 3000, 5000);
    line(1500, 4900, 1500, 5100);
    plot_page();
    std::strcpy(document_spec.name, "/tmp/Sonatina.vrn");
    // Copied music gives way to the picture.
    paste_list = newOrlan(NOTE, 0);
    paste_type = MUSIC_PASTE;
    marked_rect = {500, 4800, 3500, 5200}; // page units, y upward
    copy_to_clipboard();
    EXPECT_EQ(paste_type, NO_PASTE);
    EXPECT_FALSE(paste_list);

    const QMimeData *data = clipboard->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/svg+xml") && data->hasFormat("image/png"));
    const auto texts = svg_texts(data->data("image/svg+xml"));
    EXPECT_EQ(texts.at("title"), "Vorn Music Notation Software");
    EXPECT_EQ(texts.at("desc"), "Sonatina.vrn");
    // The PNG is the plotted page's pixels of the same rectangle.
    const Rect pixels{conv(500), page_pixels.height - conv(5200), conv(3500), page_pixels.height - conv(4800)};
    QByteArray svg, png;
    ASSERT_TRUE(plot_picture(pixels, &svg, &png));
    const QImage shown = QImage::fromData(data->data("image/png"), "PNG");
    EXPECT_EQ(shown.size(), QSize(300, 40));
    EXPECT_EQ(shown, QImage::fromData(png, "PNG"));
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(inked, 210); // both lines are in it: 200 and 20 pixels long
    EXPECT_TRUE(reports.reports.empty());

    // Keeping the clipboard while it holds our picture still empties the
    // music clipboard; clearing without keep takes the picture off.
    paste_list = newOrlan(NOTE, 0);
    paste_type = MUSIC_PASTE;
    clear_music_clipboard(1);
    EXPECT_EQ(paste_type, NO_PASTE);
    EXPECT_TRUE(ScrapHoldsOurPicture());
    clear_music_clipboard(0);
    EXPECT_FALSE(ScrapHoldsOurPicture());
}

// The marked rectangle shows inverted on the screen; what goes to the
// clipboard is the page as printed: in every form the rectangle's lines
// are dark ink on a light ground.
TEST_F(ClipboardPicture, EveryFormOfACopiedRectangleIsDarkInkOnALightGround)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    line(1000, 5000, 3000, 5000);
    line(1500, 4900, 1500, 5100);
    plot_page();
    marked_rect = {500, 4800, 3500, 5200};
    invert_page_rect(marked_rect.left, marked_rect.top, marked_rect.right, marked_rect.bottom);
    copy_to_clipboard();
    const QMimeData *data = clipboard->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/svg+xml") && data->hasFormat("image/png"));

    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    QSvgRenderer svg(data->data("image/svg+xml"));
    ASSERT_TRUE(svg.isValid());
    QImage svg_image(png.size(), QImage::Format_RGB32);
    svg_image.fill(Qt::white);
    {
        QPainter painter(&svg_image);
        svg.render(&painter);
    }
    const struct {
        const char *form;
        QImage image;
    } forms[] = {{"PNG", png}, {"SVG", svg_image}};
    for (const auto &f : forms) {
        SCOPED_TRACE(f.form);
        ASSERT_FALSE(f.image.isNull());
        // An SVG renderer smooths a line of one pixel over two rows of grey.
        int light = 0, ink = 0;
        for (int y = 0; y < f.image.height(); ++y)
            for (int x = 0; x < f.image.width(); ++x) {
                const int grey = qGray(f.image.pixel(x, y));
                light += grey > 200;
                ink += grey < 180;
            }
        const int all = f.image.width() * f.image.height();
        EXPECT_GT(light, all * 9 / 10) << "the ground is not light";
        EXPECT_GT(ink, 210) << "the lines are not dark"; // 200 and 20 pixels long
    }
}

// What another program copied stays when the music clipboard is cleared,
// and with keep set the paste list stays too.
TEST_F(ClipboardPicture, ClearingLeavesOtherClipboardContents)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    clipboard->setText("words");
    paste_list = newOrlan(NOTE, 0);
    paste_type = MUSIC_PASTE;
    clear_music_clipboard(1);
    EXPECT_EQ(paste_type, MUSIC_PASTE);
    EXPECT_TRUE(paste_list);
    clear_music_clipboard(0);
    EXPECT_EQ(paste_type, NO_PASTE);
    EXPECT_FALSE(paste_list);
    EXPECT_EQ(clipboard->text().toStdString(), "words");
    // Without a marked rectangle there is nothing to copy.
    copy_to_clipboard();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Logic error in copy_to_clipboard (copypaste.c)");
    EXPECT_EQ(reports.reports[0].level, 4);
}

namespace {

class ClipboardPicturePage : public FormattedPageTest {
protected:
    PieceBuilder piece;
};

// Rows of an image's area dark over most of its width: lines across it.
std::vector<int> rows_across(const QImage &image, const QRect &area)
{
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int dark = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 64;
        if (dark > area.width() * 9 / 10)
            rows.push_back(y - area.top());
    }
    return rows;
}

} // namespace

// A rectangle that starts in the middle of a system, over the staff and a
// note with ledger lines above it: the PNG shows the staff lines, the
// ledger lines and the stems in the page's black, as the screen draws them,
// though the lines start left of the rectangle; so does one over the
// system's whole width.
TEST_F(ClipboardPicturePage, ThePngShowsTheRectanglesLinesInBlack)
{
    VoiceBuilder &flute = piece.voice("Flute", 0);
    flute.clef(TREBLE_CLEF).time(4, 4).note(3, 35).note(3, 47).note(3, 39).note(3, 41).bar();
    flute.note(3, 47).note(3, 37).note(3, 39).note(3, 48).bar();
    set_xendpage(flute.end(), 1);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    plot_page();
    // The staff: the rows dark across the middle of the page.
    const std::vector<int> staff = rows_across(page(), QRect(250, 0, 200, page().height()));
    ASSERT_EQ(staff.size(), 5u) << "see the artifact clipboard_page.png";
    const int top = staff.front() - 60, bottom = staff.back() + 30;
    const struct {
        const char *name;
        int left, right;
    } cases[] = {{"from the middle of the system", 250, 450}, {"over the whole width", 0, page().width()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r{c.left, top, c.right, bottom};
        QByteArray svg, png;
        ASSERT_TRUE(plot_picture(r, &svg, &png));
        const QImage shown = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(r.right - r.left, r.bottom - r.top));
        EXPECT_TRUE(shown.save(QString::fromStdString(test_output_path("clipboard_page.png"))));
        std::vector<int> expected;
        for (int y : staff)
            expected.push_back(y - top);
        EXPECT_EQ(rows_across(shown, QRect(QPoint(250 - c.left, 0), QSize(200, shown.height()))), expected)
            << "the staff lines are not black across the rectangle (see the artifact clipboard_page.png)";
        // Every dark pixel of the page's rectangle (lines, ledger lines,
        // stems, heads) is dark in the PNG.
        int dark = 0, missing = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (qGray(page().pixel(x, y)) < 64) {
                    ++dark;
                    missing += qGray(shown.pixel(x - r.left, y - r.top)) >= 64;
                }
        EXPECT_GT(dark, 1000);
        EXPECT_LE(missing, dark / 100) << "of " << dark << " dark pixels of the page";
    }
}
