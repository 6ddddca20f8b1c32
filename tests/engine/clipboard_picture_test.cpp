// Copy Rectangle: the marked part of the page goes to the system clipboard
// as SVG and PNG; the music clipboard gives way to it, and clearing the
// music clipboard takes our picture off again.
#include "plot_fixture.h"

#include "editing/editing_services.h"
#include "engine/plot.h"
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
