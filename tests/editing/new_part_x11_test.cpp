// A user adds a part through Voice > Parts and Voices... under a virtual X
// server: the child run starts on the example piece, puts the insertion
// point at the first note, answers the dialog (New Part..., "Violin", OK,
// OK) and grabs the document window before and after; the parent finds a
// staff more in the window afterwards. The pictures are kept as
// new_part_before.png and new_part_after.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/part_names.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/startup.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"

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

bool page_shown() { return MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED && event_loop_passes > 3; }

} // namespace

VORN_CHILD_SCRIPT(new_part_child)
{
    static QString out = QString::fromUtf8(qgetenv("VORN_TEST_NEW_PART"));
    prepare_child_program("vorn-new-part-test-");
    auto *watch = new QTimer;
    auto *ticks = new int(0), *settled = new int(0), *stage = new int(0);
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "stage %d not reached\n", *stage);
            std::_Exit(5);
        }
        if (!page_shown() || ++*settled < 5)
            return;
        *settled = 0;
        QImage shot = MusicWindow->image->convertToFormat(QImage::Format_RGB32);
        if (*stage == 1) {
            shot.save(out + "/new_part_after.png");
            QFile counts(out + "/counts");
            counts.open(QIODevice::WriteOnly);
            counts.write(QByteArray::number(voice_count) + " " + QByteArray(voice_part_name(1).c_str()) + "\n");
            counts.close();
            std::_Exit(0);
        }
        shot.save(out + "/new_part_before.png");
        Node first = NIL;
        for (Node n = page_start[0]; n && !first; n = next(n))
            if (is_placed_note(n))
                first = n;
        if (!first) {
            std::fprintf(stderr, "no placed note\n");
            std::_Exit(6);
        }
        set_selected_note(first, 0);
        // The dialog runs its own loop; this timer waits until it is done.
        watch->stop();
        static DialogDriver driver;
        driver.click(5).type(5, "Violin").click(1).click(1);
        do_menu_item(VOICE_MENU, voice_item::PARTS_AND_VOICES, 0);
        if (driver.pending()) {
            std::fprintf(stderr, "the dialog closed early\n");
            std::_Exit(7);
        }
        *stage = 1;
        watch->start(100);
    });
    watch->start(100);
    run_example_program();
}

TEST(NewPartScript, TheNewPartsStaffIsShown)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("new_part_child", "VORN_TEST_NEW_PART", work.path(), 90000, &errors), 0)
        << errors.toStdString();
    QImage before(work.filePath("new_part_before.png")), after(work.filePath("new_part_after.png"));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    QDir output(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    output.mkpath(".");
    before.save(output.filePath("new_part_before.png"));
    after.save(output.filePath("new_part_after.png"));
    QFile counts(work.filePath("counts"));
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    QList<QByteArray> words = counts.readAll().trimmed().split(' ');
    ASSERT_EQ(words.size(), 2);
    const int lines_before = staff_lines(before), lines_after = staff_lines(after);
    EXPECT_GT(lines_before, 0);
    EXPECT_GE(lines_after, lines_before + 5) << "no new staff shown; " << errors.toStdString();
}
