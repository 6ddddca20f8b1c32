// Commands that change the notes or the text being typed show it on the
// page at once, as a user who clicks and looks expects: the piano window's
// mark buttons on a dragged selection, and the Edit menu on text selected
// while it is typed. Real clicks and keys on a desktop of its own; the
// page and the menus are read from the screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "desktop.h"

namespace {

class ShownAfterCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString piece = folder.filePath("shown.vrn");
        ASSERT_TRUE(QFile::copy(example_piece(), piece));
        QFile::setPermissions(piece, QFile::ReadOwner | QFile::WriteOwner);
        desktop = std::make_unique<Desktop>(QStringList{piece});
        ASSERT_TRUE(desktop->ok()) << errors();
        ASSERT_TRUE(desktop->pass_start_alert()) << errors();
        frame = desktop->frame();
        ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; })) << errors();
        ASSERT_TRUE(desktop->wait_until([&] { return menus_enabled(desktop->screenshot(frame, "scenario_shown_start")); }))
            << "the menus stay grey\n"
            << errors();
    }
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }
    QImage shot(const char *artifact) const { return desktop->screenshot(frame, artifact, false); }
    // Waits until the area of the page differs from the picture in more
    // pixels than a blink changes.
    bool changes(const QImage &from, const QRect &area, const char *artifact, int pixels = 20)
    {
        return desktop->wait_until([&] { return differing_pixels(from, shot(artifact), area) > pixels; }, 20000);
    }

    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    Window frame = 0, piano = 0;
};

// The piano window's mark buttons (row L) on the notes of the first
// measure, selected by a drag: each mark shows on the page as soon as its
// button is clicked, with no further click.
struct MarkCase {
    const char *mark;
    QPoint button;  // in the piano window
};
const MarkCase mark_cases[] = {
    {"accent", {47, 38}},
    {"staccato", {67, 38}},
};

TEST_F(ShownAfterCommands, MarkButtonsShowOnTheDraggedNotesAtOnce)
{
    FirstMeasure m;
    std::string why;
    ASSERT_TRUE(select_first_measure(*desktop, frame, piano, m, why)) << why << "\n" << errors();
    const int space = m.space();
    const QRect notes(QPoint(m.note - 2 * space, m.staff.first - 6 * space),
                      QPoint(m.bar - space, m.staff.second + 6 * space));
    QImage before = shot("scenario_shown_selected");
    for (const MarkCase &c : mark_cases) {
        SCOPED_TRACE(c.mark);
        ASSERT_TRUE(desktop->click(piano, c.button.x(), c.button.y())) << errors();
        EXPECT_TRUE(changes(before, notes, "scenario_shown_marked"))
            << "the page does not show the " << c.mark << " marks\n"
            << errors();
        before = shot("scenario_shown_marked");
    }
}

} // namespace
