// The rulers and a guide line on a real X server: the program started on
// the example piece turns its rulers on, a click in the top ruler sets a
// vertical guide and one in the left ruler a horizontal guide; the screen
// then shows the ruler ticks and both lines across the music. The picture
// is kept as rulers_x11.png.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>


#include "model/view_state.h"
#include "shell/rulers.h"
#include "shell/shell_services.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

QString global_point(int32_t h, int32_t v)
{
    const QPoint at = MusicWindow->hwnd->mapToGlobal(QPoint(h, v));
    return QString("%1 %2").arg(at.x()).arg(at.y());
}

// A click in a ruler with the pointer there, as a user makes it: the guide
// follows the pointer while the button is held.
void click_ruler(QPoint local)
{
    QCursor::setPos(MusicWindow->hwnd->mapToGlobal(local));
    click_at(MusicWindow->hwnd, local);
}

} // namespace

VORN_CHILD_SCRIPT(rulers_child)
{
    prepare_child_program("vorn-rulers-script-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_RULERS_SCRIPT")));
    // Each step waits for what the one before brought about.
    s->step([] {
        if (!program_shown())
            return false;
        show_rulers(1, 1);
        return true;
    });
    s->step([] {
        if (!program_shown() || !rulers_drawable())
            return false;
        click_ruler(QPoint(200, 6));
        return true;
    });
    s->step([] {
        if (guide_x == -1)
            return false;
        click_ruler(QPoint(6, 150));
        return true;
    });
    s->step([=] {
        if (guide_y == -1 || !program_shown())
            return false;
        s->note("drawn_guides", QString("%1 %2").arg(drawn_guides.x).arg(drawn_guides.y));
        s->note("guide_x", QString::number(guide_x));
        s->note("guide_y", QString::number(guide_y));
        s->note("vertical_top", global_point(200, music_rect().top));
        s->note("horizontal_left", global_point(music_rect().left, 150));
        s->note("music_size", QString("%1 %2").arg(music_rect().right - music_rect().left)
                                  .arg(music_rect().bottom - music_rect().top));
        s->note("ruler_origin", global_point(0, 0));
        s->note("page_left", QString::number(page_origin.h));
        s->note("step", QString::number(90.0 / view_scale, 'g', 17));
        s->grab("rulers.png");
        return true;
    });
    s->run_on_example();
}

TEST(RulersScript, RulersAndGuidesOnTheScreen)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("rulers_child", "VORN_TEST_RULERS_SCRIPT", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_file(work.filePath("rulers.png"), "rulers_x11.png");
    QImage shot(work.filePath("rulers.png"));
    ASSERT_FALSE(shot.isNull());
    shot = shot.convertToFormat(QImage::Format_RGB32);
    auto results = read_child_results(work.filePath("results"));
    EXPECT_NE(results["guide_x"].toInt(), -1);
    EXPECT_NE(results["guide_y"].toInt(), -1);
    EXPECT_EQ(results["drawn_guides"], "200 150") << "the guides stand where the rulers were clicked";

    auto point = [&](const char *key) {
        const QStringList n = results[key].split(' ');
        return n.size() == 2 ? QPoint(n[0].toInt(), n[1].toInt()) : QPoint(-1, -1);
    };
    auto dark = [&](int x, int y) { return shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 128; };
    const QStringList size = results["music_size"].split(' ');
    ASSERT_EQ(size.size(), 2);
    const int width = size[0].toInt(), height = size[1].toInt();
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);

    // Each guide, a gray (dotted) line, runs across the music: about a
    // third of its pixels dark.
    const QPoint top = point("vertical_top"), left = point("horizontal_left");
    int down = 0, across = 0;
    for (int y = 0; y < height; ++y)
        down += dark(top.x(), top.y() + y);
    for (int x = 0; x < width; ++x)
        across += dark(left.x() + x, left.y());
    EXPECT_GT(down * 4, height) << down << " of " << height;
    EXPECT_GT(across * 4, width) << across << " of " << width;

    // The top ruler's row 11 shows a tick every eighth of an inch.
    const QPoint origin = point("ruler_origin");
    const double step = results["step"].toDouble();
    const int page_left = results["page_left"].toInt();
    ASSERT_GT(step, 1.0);
    for (int i = 0; i < 10; ++i) {
        const int x = page_left + int(i * step);
        if (x >= RULER_WIDTH && x < RULER_WIDTH + width) {
            EXPECT_TRUE(dark(origin.x() + x, origin.y() + 11)) << "tick " << i;
        }
    }
}
