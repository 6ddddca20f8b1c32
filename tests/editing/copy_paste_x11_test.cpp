// A new user copies two measures and pastes them, under a virtual X server:
// on the example piece a rubber-band drag around the second and third
// measures selects their notes, Edit > Copy takes them; File > New makes a
// piece of six empty 4/4 measures, four to a system (the example has no
// room after its measures), a click on the rest of the fifth measure, which
// starts the second system, makes it the insertion point, and Edit > Paste
// enters the copy there. The child
// writes the copied and the pasted measures' notes and grabs the screen
// after the selection and after the paste; the parent keeps the pictures
// as copy_paste_selected.png and copy_paste_pasted.png and checks the
// piece and the page.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWidget>

#include <vector>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

// The notes and rests of voice 0 on the shown page, measure by measure
// (rests inside a multi-measure rest too).
std::vector<std::vector<Node>> measures_of_first_voice()
{
    std::vector<std::vector<Node>> measures(1);
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n)) {
        if (kind(n) == ENDSYST && xendpage(n))
            break;
        if (kind(n) == BAR && !measures.back().empty())
            measures.emplace_back();
        if (kind(n) == NOTE)
            measures.back().push_back(n);
    }
    if (measures.back().empty())
        measures.pop_back();
    return measures;
}

// A measure's notes as "n4:35 r1" (note or rest, value, dots, staff step).
QString notes_of(const std::vector<Node> &measure)
{
    QString s;
    for (Node n : measure)
        s += QString("%1%2%3:%4 ")
                 .arg(xrest(n) ? "r" : "n")
                 .arg(int(xlgval(n)))
                 .arg(QString(int(xdots(n)), '.'))
                 .arg(xrest(n) ? 0 : int(xmod7(n)));
    return s.trimmed();
}

QString measures_text(int first, int count)
{
    const auto measures = measures_of_first_voice();
    QStringList parts;
    for (int m = first; m < first + count && m < int(measures.size()); ++m)
        parts << notes_of(measures[size_t(m)]);
    return parts.join(" | ");
}

} // namespace

VORN_CHILD_SCRIPT(copy_paste_child)
{
    prepare_child_program("vorn-copy-paste-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_COPY_PASTE")));
    auto *from = new QPoint, *to = new QPoint;
    auto *target = new Node(NIL);
    s->step([] {
        if (!program_shown() || measures_of_first_voice().size() < 4)
            return false;
        // No blinking insertion point in the pictures.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        return true;
    }, 5);
    s->step([=] {
        // The band runs from left of the second measure's first head to
        // right of the third measure's last, well above and below the staff.
        const auto measures = measures_of_first_voice();
        QRect heads;
        for (size_t m = 1; m <= 2; ++m)
            for (Node n : measures[m]) {
                Node d = ntdata_of(n);
                heads |= QRect(window_point(xscrhdx(d) + 30, xscrhdy(d) + 30), QSize(1, 1));
            }
        const QRect band = heads.adjusted(-8, -40, 8, 40);
        s->note("copied", measures_text(1, 2));
        *from = band.topLeft();
        *to = band.bottomRight();
        return true;
    });
    s->drag(from, to);
    s->step([=] {
        // Which measures hold selected notes, and how many of theirs are.
        QStringList in;
        int selected = 0, banded = 0;
        const auto measures = measures_of_first_voice();
        for (size_t m = 0; m < measures.size(); ++m)
            for (Node n : measures[m]) {
                selected += xselected(n);
                banded += m == 1 || m == 2;
                if (xselected(n) && !in.contains(QString::number(m)))
                    in << QString::number(m);
            }
        s->note("selected_in", in.join(' '));
        s->note("selected", QString("%1 of %2").arg(selected).arg(banded));
        s->grab("selected.png");
        return true;
    });
    s->choose(EDIT_MENU, edit_item::COPY, [=] { s->note("copy_item", item_label(EDIT_MENU, edit_item::COPY)); });
    // A click on the first note ends the range (File > New is grey while
    // one is selected).
    s->step([=] {
        s->note("paste_type", QString::number(paste_type));
        click_on(placed_note(0));
        return true;
    }, 3);
    s->step([] { return !group_selected; });
    // The New Piece form as a user fills it: six measures of 4/4, four to a
    // system, one staff.
    s->file_new([](DialogDriver &answers) {
        answers.type(9, "6").type(11, "4").type(12, "4").type(14, "4").click(21).click(1);
    });
    s->step([=] {
        const auto measures = measures_of_first_voice();
        if (measures.size() != 6 || !is_placed_note(measures[4].front()))
            return false;
        s->note("before_paste", measures_text(0, 6));
        s->grab("new_piece.png");
        *target = measures[4].front();
        click_on(*target);
        return true;
    }, 3);
    s->step([=] { return insertion_point == *target; });
    s->choose(EDIT_MENU, edit_item::PASTE);
    s->step([=] {
        if (!s->reformatted() || menu_of(EDIT_MENU)->isVisible())
            return false;
        const auto measures = measures_of_first_voice();
        s->note("pasted", measures_text(4, 2));
        s->note("kept", measures_text(0, 4));
        QRect boxes;
        for (size_t m = 4; m < measures.size(); ++m)
            for (Node n : measures[m])
                boxes |= screen_box(n);
        s->note("pasted_box", rect_text(boxes));
        s->grab("pasted.png");
        return true;
    });
    s->run_on_example();
}

TEST(CopyPasteScript, ANewUserCopiesTwoMeasuresAndPastesThem)
{
    QTemporaryDir work;
    QString errors;
    const int code = run_child_under_xvfb("copy_paste_child", "VORN_TEST_COPY_PASTE", work.path(), &errors);
    keep_child_files(work.path(), "copy_paste_",
                     {"selected.png", "new_piece.png", "pasted.png", "stalled.png", "results"});
    ASSERT_EQ(code, 0) << errors.toStdString();
    auto results = read_child_results(work.filePath("results"));
    // The band took the notes of the second and third measures only.
    const QString copied = results["copied"];
    ASSERT_EQ(copied.count('|'), 1) << copied.toStdString();
    EXPECT_EQ(results["selected_in"], "1 2");
    const QStringList selected = results["selected"].split(" of ");
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0], selected[1]) << "every note of the two measures";
    EXPECT_EQ(results["copy_item"], "Copy Music");
    EXPECT_EQ(results["paste_type"], QString::number(MUSIC_PASTE)) << errors.toStdString();
    const QString rests = "r1:0 | r1:0 | r1:0 | r1:0";
    EXPECT_EQ(results["before_paste"], rests + " | r1:0 | r1:0");
    // The new piece's fifth and sixth measures hold the copy; the first
    // four keep their rests.
    EXPECT_EQ(results["pasted"], copied) << errors.toStdString();
    EXPECT_EQ(results["kept"], rests);
    // The page shows the pasted notes: where they stand there is much more
    // ink than the two whole rests left.
    QImage before(work.filePath("new_piece.png")), after(work.filePath("pasted.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // The heads' boxes, with the stems above or below them.
    const QRect box = rect_from_text(results["pasted_box"]).adjusted(-4, -30, 4, 30);
    ASSERT_FALSE(box.isEmpty()) << results["pasted_box"].toStdString();
    const int ink_before = dark_pixels(before.convertToFormat(QImage::Format_RGB32), box);
    const int ink_after = dark_pixels(after.convertToFormat(QImage::Format_RGB32), box);
    EXPECT_GT(ink_after, ink_before + 200) << ink_before << " before, " << ink_after << " after";
}
