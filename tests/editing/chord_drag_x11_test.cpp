// A new user's Ctrl-drag of a chord under a virtual X server: the program
// starts on the example piece with fresh settings (chord drags relocate
// the music around the chord), the script presses Ctrl and the button on a
// note head, moves the pointer to the right and lets go; after the
// reformat the page shows the chord moved. The child writes the heads'
// element lines before and after and two screenshots; the parent keeps
// them as chord_drag_*.png and chord_drag_heads_*.txt and checks the move.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>


#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/prefs.h"
#include "toolbox/globals.h"

#include "support/ge_dump.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

constexpr int DRAG_PIXELS = 40;

// The first placed note of voice 0 on the shown page that is not the first
// chord of its system: a chord that a zone can pin.
Node draggable_note()
{
    bool first_in_system = true;
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST) {
            if (xendpage(n))
                break;
            first_in_system = true;
        } else if (kind(n) == NOTE && is_placed_note(n)) {
            if (!first_in_system && !xrest(n))
                return n;
            if (xendvcd(n))
                first_in_system = false;
        }
    }
    return NIL;
}

QString heads()
{
    QString text;
    for (const std::string &line : ge_dump_codes({GP_NOTE_HEAD}))
        text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace

VORN_CHILD_SCRIPT(chord_drag_child)
{
    prepare_child_program("vorn-chord-drag-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_CHORD_DRAG")));
    auto *dragged = new Node(NIL);
    auto *start = new QPoint, *end = new QPoint;
    // The timer runs on inside the drag, whose loop keeps the events going.
    s->step([=] {
        *dragged = draggable_note();
        return program_shown() && *dragged;
    }, 5);
    s->step([=] {
        s->grab("before.png");
        s->save("heads_before", heads());
        s->note("kind", QString::number(prefs.chordDragType));
        s->note("x_before", QString::number(xscrhdx(ntdata_of(*dragged))));
        s->note("scale", QString::number(screen_scale));
        Node d = ntdata_of(*dragged);
        *start = window_point(xscrhdx(d) + 40, xscrhdy(d));
        *end = *start + QPoint(DRAG_PIXELS, 0);
        return true;
    });
    s->drag(start, end, Qt::ControlModifier);
    // Until the event loop has reformatted the page.
    s->step([=] {
        if (!s->reformatted())
            return false;
        s->grab("after.png");
        s->save("heads_after", heads());
        s->note("x_after", QString::number(xscrhdx(ntdata_of(*dragged))));
        return true;
    });
    s->run_on_example();
}

TEST(ChordDragScript, ANewUserDragsAChordSideways)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("chord_drag_child", "VORN_TEST_CHORD_DRAG", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "chord_drag_", {"before.png", "after.png", "heads_before", "heads_after", "results"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["kind"], "124") << "a new user's chord drags relocate the music around the chord";
    const int moved = results["x_after"].toInt() - results["x_before"].toInt();
    const int dragged = DRAG_PIXELS * results["scale"].toInt();
    EXPECT_GT(moved, dragged / 2) << moved << " of " << dragged;
    EXPECT_LT(moved, dragged * 3 / 2) << moved << " of " << dragged;
    QFile before(work.filePath("heads_before")), after(work.filePath("heads_after"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(before.readAll(), after.readAll()) << "the page shows the heads moved";
    EXPECT_FALSE(QImage(work.filePath("after.png")).isNull());
}
