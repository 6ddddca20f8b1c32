// Commands that change the music or the edited text show the change on the
// page at once, as a user who clicks and looks expects: the piano window's
// mark buttons on a dragged selection, and Cut and Paste of text selected
// while it is typed. Real clicks and keys on a desktop of its own; the
// page is read from the screen.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "desktop.h"

namespace {

QString example_piece() { return qEnvironmentVariable("VORN_SOURCE_DIR") + "/examples/example.vrn"; }

// Pixels of the area that are not the page's white: text, and the
// highlight of a selection in it.
int inked_pixels(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += qGray(image.pixel(x, y)) < 200;
    return count;
}

// The columns dark from the staff's top line to its bottom line: the
// system's left edge and its bar lines, left to right.
std::vector<int> bar_columns(const QImage &image, std::pair<int, int> staff)
{
    std::vector<int> bars;
    for (int x = 0; x < image.width(); ++x) {
        bool dark = true;
        for (int y = staff.first; dark && y <= staff.second; ++y)
            dark = qGray(image.pixel(x, y)) < 128;
        if (dark && (bars.empty() || x > bars.back() + 2))
            bars.push_back(x);
    }
    return bars;
}

class ShownAtOnce : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }

    // A copy of the example open, the start-up alert answered, the page
    // laid out: its first staff and the lines across it found.
    void start_on_example()
    {
        ASSERT_TRUE(folder.isValid());
        const QString piece = folder.filePath("shown.vrn");
        ASSERT_TRUE(QFile::copy(example_piece(), piece));
        QFile::setPermissions(piece, QFile::ReadOwner | QFile::WriteOwner);
        desktop = std::make_unique<Desktop>(QStringList{piece});
        ASSERT_TRUE(desktop->ok()) << errors();
        Window alert = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
        ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
        ASSERT_TRUE(desktop->keys("Return"));
        frame = desktop->frame();
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Vorn") && desktop->active() == frame; }))
            << errors();
        ASSERT_TRUE(desktop->wait_until([&] {
            page = desktop->screenshot(frame, "scenario_shown_start", false);
            staff = first_staff(long_dark_rows(page));
            bars = staff.second > 0 ? bar_columns(page, staff) : std::vector<int>{};
            return bars.size() >= 3 && menus_enabled(page);
        })) << "no staff with bar lines on the screen, or the menus stay grey\n"
            << errors();
        piano = desktop->window_titled("Piano");
        ASSERT_TRUE(piano) << errors();
    }

    // Input the program was too busy to take is given again, as a user
    // does when nothing happens: true once the state came.
    bool until_shown(const std::function<bool()> &give, const std::function<bool()> &shown)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!give())
                return false;
            if (desktop->wait_until(shown, 30000))
                return true;
        }
        return false;
    }

    QImage shot(const char *artifact) const { return desktop->screenshot(frame, artifact, false); }
    QRect measure(int n) const { return QRect(QPoint(bars[size_t(n) - 1], staff.first), QPoint(bars[size_t(n)], staff.second)); }

    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    Window frame = 0, piano = 0;
    QImage page;
    std::pair<int, int> staff;
    std::vector<int> bars;
};

// The piano window's mark buttons (row L) on the notes of measure 1,
// selected by a drag: each mark shows below the notes (their stems are up)
// as soon as its button is clicked.
struct MarkCase {
    const char *mark;
    QPoint button;  // in the piano window
};
const MarkCase mark_cases[] = {
    {"accent", {47, 38}},
    {"staccato", {67, 38}},
};

TEST_F(ShownAtOnce, MarkButtonsShowOnTheDraggedSelection)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    const QRect first = measure(1);
    const QPoint from(first.left() + 5, staff.first - 40), to(first.right() - 4, staff.second + 30);
    const QRect notes = first.adjusted(0, -10, 0, 10);
    ASSERT_TRUE(until_shown([&] { return desktop->drag(frame, from, to, ""); },
                            [&] { return differing_pixels(page, shot("scenario_shown_selected"), notes) > 20; }))
        << "the drag selected nothing\n"
        << errors();
    // Below the staff, where the marks go.
    const QRect below(first.left(), staff.second + 4, first.width(), 36);
    QImage before = shot("scenario_shown_selected");
    for (const MarkCase &c : mark_cases) {
        SCOPED_TRACE(c.mark);
        ASSERT_TRUE(desktop->click(piano, c.button.x(), c.button.y())) << errors();
        EXPECT_TRUE(desktop->wait_until(
            [&] { return differing_pixels(before, shot("scenario_shown_marked"), below) > 20; }, 30000))
            << "the page does not show the " << c.mark << " marks";
        before = shot("scenario_shown_marked");
    }
}

// Text typed for a note and selected with Shift+Left: Ctrl+X takes it off
// the page and Ctrl+V puts it back.
TEST_F(ShownAtOnce, TextSelectedWhileTypedIsCutAndPasted)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    const QRect second = measure(2);
    const QPoint note(second.left() + 14, (staff.first + staff.second) / 2);
    const QRect around(note - QPoint(40, 40), QSize(80, 80));
    ASSERT_TRUE(until_shown([&] { return desktop->click(frame, note.x(), note.y()); },
                            [&] { return differing_pixels(page, shot("scenario_shown_clicked"), around) > 20; }))
        << "the click on a note selected nothing\n"
        << errors();
    // The piano window's T: text mode, the annotation palette in its place.
    Window palette = 0;
    ASSERT_TRUE(until_shown([&] { return desktop->click(piano, 7, 24); },
                            [&] { return (palette = desktop->window_titled("Annotation Palette")) != 0; }))
        << "no text mode\n"
        << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    const QRect text_area(second.left() - 30, staff.second + 8, 140, 60);
    // The caret blinks there: a few pixels more or less.
    const int caret = 20;
    const int before = inked_pixels(shot("scenario_shown_text_mode"), text_area);
    ASSERT_TRUE(desktop->type("Hi"));
    ASSERT_TRUE(desktop->wait_until(
        [&] { return inked_pixels(shot("scenario_shown_typed"), text_area) > before + 2 * caret; }, 30000))
        << "the typed text does not show";
    const int typed = inked_pixels(shot("scenario_shown_typed"), text_area);
    ASSERT_TRUE(desktop->keys("shift+Left shift+Left"));
    ASSERT_TRUE(desktop->wait_until(
        [&] { return inked_pixels(shot("scenario_shown_text_selected"), text_area) > typed + 4 * caret; }, 30000))
        << "the selection does not show";
    ASSERT_TRUE(desktop->keys("ctrl+x"));
    EXPECT_TRUE(desktop->wait_until(
        [&] { return inked_pixels(shot("scenario_shown_cut"), text_area) < before + caret; }, 30000))
        << "Ctrl+X left the selected text on the page";
    ASSERT_TRUE(desktop->keys("ctrl+v"));
    EXPECT_TRUE(desktop->wait_until(
        [&] { return inked_pixels(shot("scenario_shown_pasted"), text_area) > before + 2 * caret; }, 30000))
        << "Ctrl+V did not bring the text back";
}


// A window's content once it has stopped changing but for the blinking
// insertion point: two pictures a blink apart that differ in few pixels.
QImage settled(Desktop &desktop, Window w, const char *artifact)
{
    QImage last, now;
    desktop.wait_until([&] {
        last = now;
        now = desktop.screenshot(w, artifact, false);
        return !last.isNull() && last.size() == now.size() && differing_pixels(now, last, now.rect()) <= 400;
    });
    return now;
}

// Music typed into a new piece, five commands undone with Ctrl+Z and done
// again with Edit > Redo: after each Redo the page shows what it showed
// before the matching Undo (in either state of the blink).
TEST_F(ShownAtOnce, RedoShowsTheMusicAsItIs)
{
    desktop = std::make_unique<Desktop>(QStringList{});
    ASSERT_TRUE(desktop->ok()) << errors();
    Window alert = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
    ASSERT_TRUE(desktop->keys("Return"));
    frame = desktop->frame();
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Vorn") && desktop->active() == frame; }))
        << errors();
    Window dialog = 0;
    ASSERT_TRUE(until_shown([&] { return desktop->keys("alt+f n"); },
                            [&] { return (dialog = desktop->window_titled("New Piece")) != 0; }))
        << errors();
    ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    ASSERT_TRUE(desktop->keys("ctrl+a 8"));
    ASSERT_TRUE(desktop->click(dialog, 24, 173));  // Single Staff
    ASSERT_TRUE(desktop->keys("Return"));
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
    ASSERT_TRUE(desktop->wait_until([&] {
        page = shot("scenario_shown_new");
        staff = first_staff(long_dark_rows(page));
        bars = staff.second > 0 ? bar_columns(page, staff) : std::vector<int>{};
        return bars.size() >= 2 && menus_enabled(page);
    })) << "no new piece on the screen\n" << errors();
    // The whole rest of the first measure.
    const QPoint rest((bars[0] + bars[1]) / 2, (staff.first + staff.second) / 2);
    ASSERT_TRUE(until_shown([&] { return desktop->click(frame, rest.x(), rest.y()); }, [&] {
        return differing_pixels(page, shot("scenario_shown_rest"), QRect(rest - QPoint(30, 30), QSize(60, 60))) > 20;
    })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    // The first note is the first sound: the program says once that
    // nothing can be heard.
    ASSERT_TRUE(desktop->keys("3 a"));
    ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
    ASSERT_TRUE(desktop->keys("Return"));
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == frame; })) << errors();
    // Keys one after another, and (a "+" between them) keys held together.
    for (const char *keys : {"s d f 2 g 3", "+h k", "equal f 9 d d minus j i 0 a s d f 0 4 7 g h j 7 3 k 2 l 2 a 3 s 1",
                             "+a d g", "g"}) {
        if (keys[0] == '+')
            ASSERT_TRUE(desktop->hold(keys + 1, 0.4));
        else
            ASSERT_TRUE(desktop->keys(keys));
    }
    std::vector<QImage> before_undo{settled(*desktop, frame, "scenario_shown_typed")};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(desktop->keys("ctrl+z"));
        before_undo.push_back(settled(*desktop, frame, "scenario_shown_undone"));
    }
    ASSERT_TRUE(desktop->keys("ctrl+z"));
    settled(*desktop, frame, "scenario_shown_undone");
    const QRect music(0, staff.first - 60, page.width(), page.height() - staff.first);
    for (int redo = 1; redo <= 5; ++redo) {
        SCOPED_TRACE(redo);
        ASSERT_TRUE(desktop->keys("alt+e r"));
        const QImage &expected = before_undo[size_t(5 - redo)];
        EXPECT_TRUE(desktop->wait_until(
            [&] { return differing_pixels(expected, shot("scenario_shown_redone"), music) < 30; }, 30000))
            << "the page after Redo " << redo << " is not the page before the matching Undo";
    }
}

} // namespace
