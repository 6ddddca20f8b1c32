// The program under a virtual X server, driven by scripted input on the
// example piece: a click on a note makes it the insertion point and the
// screen shows its head inverted; a Shift-click makes a range of it and a
// second note, both boxed; the vertical scroll bar moves the page by its
// arrow and page steps and stops at its end. A child run of this test
// program starts as `vorn examples/example.vrn` would, scripts the input,
// grabs the screen after each step and writes what it saw; the parent
// compares the pictures. The pictures are kept as music_window_*.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>

#include <map>
#include <string>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/shell_services.h"
#include "toolbox/globals.h"

#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/widgets.h"

// The insertion point's blink: 0 while it is drawn inverted.
extern int16_t flash_state;

namespace {

QScrollBar *vertical_bar()
{
    auto *window = dynamic_cast<PortWindow *>(MusicWindow->hwnd);
    return window ? window->vScroll() : nullptr;
}

// Of the pixels in the box: how many changed between the pictures, and how
// many dark ones turned light.
struct Change {
    int changed = 0, darkened_before = 0, lightened = 0, area = 0;
};
Change change_in(const QImage &before, const QImage &after, const QRect &box)
{
    Change c;
    const QRect area = box.intersected(before.rect()).intersected(after.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            ++c.area;
            const int was = qGray(before.pixel(x, y)), now = qGray(after.pixel(x, y));
            c.changed += was != now;
            if (was < 128) {
                ++c.darkened_before;
                c.lightened += now >= 128;
            }
        }
    return c;
}

} // namespace

VORN_CHILD_SCRIPT(music_window_child)
{
    prepare_child_program("vorn-music-script-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_MUSIC_SCRIPT")));
    // The document opens with its first note as the insertion point; the
    // script clicks the next one.
    s->step([] {
        if (!(program_shown() && placed_note(1) && placed_note(3)))
            return false;
        // The insertion point stays inverted for two seconds at a time.
        QGuiApplication::styleHints()->setCursorFlashTime(4000);
        return true;
    }, 5);
    s->step([=] {
        s->grab("before.png");
        s->note("a", rect_text(screen_box(placed_note(1))));
        s->note("b", rect_text(screen_box(placed_note(3))));
        click_on(placed_note(1));
        return true;
    });
    // Until the click has made it blink, and it shows inverted.
    s->step([] { return flashing_node == placed_note(1) && flash_state == 0; }, 2);
    s->step([=] {
        s->grab("clicked.png");
        s->note("insertion", insertion_point == placed_note(1) ? "a" : "other");
        click_on(placed_note(3), Qt::ShiftModifier);
        return true;
    }, 6);
    s->step([=] {
        const Node a = placed_note(1), b = placed_note(3);
        s->grab("range.png");
        s->note("selected", QString("%1 %2 %3").arg(int(xselected(a))).arg(int(xselected(b))).arg(group_selected));
        // A window smaller than the page, so that there is room to scroll;
        // page steps repeat at the blink pace, now 200 ms.
        size_music_window(360, 300);
        QGuiApplication::styleHints()->setCursorFlashTime(400);
        return true;
    }, 3);
    s->step([=] {
        s->note("origin0", QString::number(page_origin.v));
        vertical_bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    }, 2);
    s->step([=] {
        s->note("origin1", QString::number(page_origin.v));
        vertical_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    }, 3);
    for (int i = 0; i < 20; ++i)
        s->step([=] {
            if (i == 0)
                s->note("origin2", QString::number(page_origin.v));
            vertical_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        }, 3);
    s->step([=] {
        s->note("origin_end", QString::number(page_origin.v));
        s->note("value_end", QString::number(vertical_bar()->value()));
        s->note("max", QString::number(vertical_bar()->maximum()));
        s->grab("scrolled.png");
        return true;
    });
    s->run_on_example();
}

TEST(MusicWindowScript, ClickShiftClickAndScrollBars)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("music_window_child", "VORN_TEST_MUSIC_SCRIPT", work.path(), &errors), 0) << errors.toStdString();

    keep_child_files(work.path(), "music_window_", {"before.png", "clicked.png", "range.png", "scrolled.png"});
    keep_child_file(work.filePath("results"), "music_window_results.txt");
    std::map<std::string, QImage> shots;
    for (const char *name : {"before", "clicked", "range", "scrolled"}) {
        QImage shot(work.filePath(QString(name) + ".png"));
        ASSERT_FALSE(shot.isNull()) << name;
        shots[name] = shot.convertToFormat(QImage::Format_RGB32);
    }
    auto results = read_child_results(work.filePath("results"));
    const QRect a = rect_from_text(results["a"]), b = rect_from_text(results["b"]);
    ASSERT_FALSE(a.isEmpty()) << results["a"].toStdString();
    ASSERT_FALSE(b.isEmpty()) << results["b"].toStdString();

    // The clicked note is the insertion point, its head drawn inverted.
    EXPECT_EQ(results["insertion"], "a");
    Change head = change_in(shots["before"], shots["clicked"], a);
    ASSERT_GT(head.darkened_before, 0) << "no ink in the note's box";
    EXPECT_GT(head.lightened * 2, head.darkened_before) << head.lightened << " of " << head.darkened_before;

    // Shift-click: both notes selected as a range and boxed.
    EXPECT_EQ(results["selected"], "1 1 1");
    for (const QRect &box : {a, b}) {
        Change boxed = change_in(shots["before"], shots["range"], box);
        EXPECT_GT(boxed.changed * 4, boxed.area) << boxed.changed << " of " << boxed.area;
    }

    // The scroll bar: an arrow step of 16 pixels, a page step of 80, and
    // page steps stop where the bar ends.
    const int o0 = results["origin0"].toInt(), o1 = results["origin1"].toInt(), o2 = results["origin2"].toInt();
    const int max = results["max"].toInt();
    ASSERT_GT(max, 96) << "the window leaves no room to scroll";
    EXPECT_EQ(o0 - o1, 16);
    EXPECT_EQ(o1 - o2, 80);
    EXPECT_EQ(results["value_end"].toInt(), max);
    EXPECT_EQ(o0 - results["origin_end"].toInt(), max);
}
