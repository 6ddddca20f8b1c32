// A user adds a part through Voice > Parts and Voices... under a virtual X
// server: the child run starts on the example piece, puts the insertion
// point at the first note, answers the dialog (New Part..., "Violin", OK,
// OK) and grabs the document window before and after; the parent finds a
// staff more in the window afterwards. The pictures are kept as
// new_part_before.png and new_part_after.png.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

// The staff lines of a window picture: rows where one dark run crosses
// most of its width, each group of touching rows counted once.
int staff_lines(const QImage &window)
{
    int lines = 0;
    bool in_line = false;
    for (int y = 0; y < window.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < window.width(); ++x) {
            run = qGray(window.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        bool dark = longest > window.width() / 3;
        lines += dark && !in_line;
        in_line = dark;
    }
    return lines;
}

// The document window's picture of its page.
void save_window(const QString &path) { MusicWindow->image->convertToFormat(QImage::Format_RGB32).save(path); }

} // namespace

VORN_CHILD_SCRIPT(new_part_child)
{
    prepare_child_program("vorn-new-part-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_NEW_PART")));
    auto *driver = new DialogDriver;
    s->step([] { return program_shown(); }, 5);
    s->step([=] {
        save_window(s->out + "/new_part_before.png");
        Node first = NIL;
        for (Node n = page_start[0]; n && !first; n = next(n))
            if (is_placed_note(n))
                first = n;
        if (!first) {
            std::fprintf(stderr, "no placed note\n");
            std::_Exit(6);
        }
        set_selected_note(first, 0);
        return true;
    });
    s->choose(VOICE_MENU, voice_item::PARTS_AND_VOICES,
              [=] { driver->click(5).type(5, "Violin").click(1).click(1); });
    // The dialog runs its own loop; the steps wait until it is done.
    s->step([=] { return driver->pending() == 0 && program_shown(); }, 5);
    s->step([=] {
        save_window(s->out + "/new_part_after.png");
        s->note("voices", QString::number(voice_count));
        s->note("part", QString::fromStdString(voice_part_name(1)));
        return true;
    });
    s->run_on_example();
}

TEST(NewPartScript, TheNewPartsStaffIsShown)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("new_part_child", "VORN_TEST_NEW_PART", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"new_part_before.png", "new_part_after.png"});
    QImage before(work.filePath("new_part_before.png")), after(work.filePath("new_part_after.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    auto results = read_child_results(work.filePath("results"));
    ASSERT_FALSE(results["voices"].isEmpty());
    ASSERT_FALSE(results["part"].isEmpty());
    const int lines_before = staff_lines(before), lines_after = staff_lines(after);
    EXPECT_GT(lines_before, 0);
    EXPECT_GE(lines_after, lines_before + 5) << "no new staff shown; " << errors.toStdString();
}
