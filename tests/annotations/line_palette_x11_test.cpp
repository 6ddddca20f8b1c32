// A new user's first line annotation under a virtual X server: the program
// starts on the example piece, the script clicks the palette's "L" icon,
// Ctrl-drags on the page to the right of a note (rising, so that a hairpin
// of it opens), Alt-clicks the placed line to select it, chooses Style >
// Hairpin and waits for the reformat. The child writes the hairpin's
// element lines and a screenshot; the parent keeps them as line_palette_*
// and checks the line and its two hairpin legs.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/editing_services.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"

#include "support/ge_dump.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

constexpr int DRAG_PIXELS = 80, RISE_PIXELS = 12;

Node first_placed_note()
{
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n))
        if (kind(n) == NOTE && is_placed_note(n) && !xrest(n))
            return n;
    return NIL;
}

QString hairpins()
{
    QString text;
    for (const std::string &line : ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1}))
        text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace

VORN_CHILD_SCRIPT(line_palette_child)
{
    prepare_child_program("vorn-line-palette-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_LINE_PALETTE")));
    auto *start = new QPoint, *end = new QPoint;
    // The timer runs on inside the drag, whose loop keeps the events going.
    s->step([] { return program_shown() && palette_dialog() && first_placed_note(); }, 5);
    s->step([] {
        // The "L" icon of the palette.
        auto *palette = dialog_window_of(palette_dialog());
        QWidget *icon = palette ? palette->item(PAL_LINE_MODE) : nullptr;
        if (!icon)
            std::_Exit(6);
        click_at(icon, QPoint(4, 4));
        return true;
    }, 3);
    s->step([=] {
        s->note("mode", QString::number(MODE));
        Node d = ntdata_of(first_placed_note());
        *start = window_point(xscrhdx(d) + 200, xscrhdy(d) + 600);
        *end = *start + QPoint(DRAG_PIXELS, -RISE_PIXELS);
        return true;
    });
    s->drag(start, end, Qt::ControlModifier);
    s->step([=] {
        s->note("placed", previous_anno && kind(previous_anno) == LINE ? "1" : "0");
        if (!previous_anno || kind(previous_anno) != LINE)
            s->finish();
        s->note("length", QString::number(xendx(previous_anno)));
        s->note("rise", QString::number(xendy(previous_anno)));
        s->note("scale", QString::number(screen_scale));
        // An Alt-click on the line's start selects it.
        click_at(MusicWindow->hwnd, *start, Qt::AltModifier);
        return true;
    }, 3);
    s->step([=] {
        s->note("selected", current_anno && current_anno == previous_anno ? "1" : "0");
        s->mark_reformat();
        return true;
    });
    s->choose(STYLE_MENU, style_item::HAIRPIN);
    s->step([=] {
        if (!s->reformatted())
            return false;
        s->note("metaline", QString::number(xmetaline(previous_anno)));
        s->grab("screen.png");
        s->save("hairpins", hairpins());
        return true;
    });
    s->run_on_example();
}

TEST(LinePaletteScript, ANewUserDrawsAHairpin)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("line_palette_child", "VORN_TEST_LINE_PALETTE", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "line_palette_", {"screen.png", "hairpins", "results"});
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["mode"], "2") << "the L icon chooses line annotations";
    ASSERT_EQ(results["placed"], "1") << "the Ctrl-drag placed a line";
    EXPECT_EQ(results["length"].toInt(), DRAG_PIXELS * results["scale"].toInt());
    EXPECT_EQ(results["rise"].toInt(), RISE_PIXELS * results["scale"].toInt());
    EXPECT_EQ(results["selected"], "1") << "the Alt-click selected the line";
    EXPECT_EQ(results["metaline"], "1") << "the line became a hairpin";
    // The reformatted page draws it as two legs meeting at its lower end.
    QFile dump(work.filePath("hairpins"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    const QStringList legs = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(legs.size(), 2) << text.toStdString();
    int x1[2], y1[2], x2[2], y2[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(std::sscanf(legs[i].toUtf8().constData(), "line p%*d o%*s ps%*d/%*d x%d y%d x2 %d y2 %d", &x1[i], &y1[i],
                              &x2[i], &y2[i]),
                  4)
            << legs[i].toStdString();
        EXPECT_TRUE(legs[i].startsWith(QString("line p%1 ").arg(59 + i))) << legs[i].toStdString();
    }
    EXPECT_EQ(x2[0] - x1[0], results["length"].toInt());
    EXPECT_EQ(x1[0], x1[1]);
    EXPECT_EQ(y1[0], y1[1]) << "the legs meet at the start, below the end";
    EXPECT_EQ(y2[0] - y1[0], results["rise"].toInt());
    EXPECT_EQ(y1[1] - y2[1], results["rise"].toInt());
    EXPECT_FALSE(QImage(work.filePath("screen.png")).isNull());
}
