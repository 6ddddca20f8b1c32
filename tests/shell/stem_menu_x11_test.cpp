// The program under a virtual X server: a user selects two notes of the
// example piece with the mouse (a click and a Shift-click), opens the Stem
// menu from the menu bar and chooses Stem Down. The selected notes get
// their stems down and the page is drawn again. The screens before and
// after are kept as stem_down_before.png, stem_down_selected.png and
// stem_down_after.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QStyleHints>
#include <QTemporaryDir>

#include <map>
#include <string>

#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/shell_services.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/globals.h"

namespace {

// The nth placed note of voice 0 on the shown page drawn with its stem up.
Node stem_up_note(int nth)
{
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            break;
        if (kind(n) == NOTE && !xrest(n) && is_placed_note(n) && xlgval(n) >= 2 && !xnostem(n) &&
            xstmdir(ntdata_of(n)) == 2 && nth-- == 0)
            return n;
    }
    return NIL;
}

// The part of the screen around a note where its stem is drawn, up or down.
QRect stem_area(Node note) { return screen_box(note).adjusted(-4, -40, 4, 40); }

} // namespace

VORN_CHILD_SCRIPT(stem_down_child)
{
    prepare_child_program("vorn-stem-script-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_STEM_SCRIPT")));
    auto *picked = new Node[2];
    auto area = [](Node n) { return rect_text(stem_area(n)); };
    s->step([=] {
        picked[0] = stem_up_note(0);
        picked[1] = stem_up_note(1);
        if (!(program_shown() && picked[0] && picked[1]))
            return false;
        // No blinking between the pictures.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        return true;
    }, 3);
    s->step([=] {
        picked[0] = stem_up_note(0);
        picked[1] = stem_up_note(1);
        const Node a = picked[0], b = picked[1];
        s->grab("before.png");
        s->note("a", area(a));
        s->note("b", area(b));
        s->note("dir_before", QString("%1 %2").arg(int(xdir(a))).arg(int(xdir(b))));
        click_on(a);
        return true;
    }, 3);
    s->step([=] {
        click_on(picked[1], Qt::ShiftModifier);
        return true;
    }, 3);
    s->step([=] {
        if (!group_selected)
            return false;
        s->grab("selected.png");
        return true;
    });
    s->choose(STEM_MENU, 2, [=] {
        s->note("item", item_label(STEM_MENU, 2));
        s->note("enabled", item_enabled(STEM_MENU, 2) ? "1" : "0");
    });
    // Until the page is formatted again and the menu closed, some 16 s at
    // the most.
    auto *waited = new int(0);
    s->step([=] {
        if ((PARTIALLY_FORMATTED || menu_of(STEM_MENU)->isVisible()) && ++*waited < 165)
            return false;
        s->note("dir_after", QString("%1 %2").arg(int(xdir(picked[0]))).arg(int(xdir(picked[1]))));
        s->note("drawn_after",
                QString("%1 %2").arg(int(xstmdir(ntdata_of(picked[0])))).arg(int(xstmdir(ntdata_of(picked[1])))));
        s->grab("after.png");
        return true;
    });
    s->run_on_example();
}

TEST(StemMenuScript, SelectedNotesGetTheirStemsDown)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("stem_down_child", "VORN_TEST_STEM_SCRIPT", work.path(), &errors), 0)
        << errors.toStdString();

    keep_child_files(work.path(), "stem_down_", {"before.png", "selected.png", "after.png"});
    std::map<std::string, QImage> shots;
    for (const char *name : {"before", "selected", "after"}) {
        QImage shot(work.filePath(QString(name) + ".png"));
        ASSERT_FALSE(shot.isNull()) << name;
        shots[name] = shot.convertToFormat(QImage::Format_RGB32);
    }
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["item"], "Stem Down");
    EXPECT_EQ(results["enabled"], "1");
    EXPECT_EQ(results["dir_after"], "1 1") << "before: " << results["dir_before"].toStdString();
    EXPECT_EQ(results["drawn_after"], "1 1");
    // The stems are drawn anew where they now go; the selection stays.
    int changed = 0;
    for (const char *note : {"a", "b"})
        changed += changed_pixels(shots["selected"], shots["after"], rect_from_text(results[note]));
    EXPECT_GT(changed, 20);
}
