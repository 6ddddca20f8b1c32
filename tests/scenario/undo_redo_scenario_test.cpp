// Undo and Redo as a user meets them, on a desktop of their own with real
// keys: notes typed into a new piece, five commands taken back with quick
// Ctrl+Z presses and brought again with Edit > Redo. After each step the
// second system shows the measures the piece holds, counted from its bar
// lines on the screen (empty measures side by side show as one rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "desktop.h"

namespace {

// The staves of a picture, top to bottom: five long dark rows at one
// spacing each.
std::vector<std::pair<int, int>> staves(const QImage &page)
{
    std::vector<std::pair<int, int>> found;
    std::vector<int> rows = long_dark_rows(page);
    for (std::pair<int, int> staff = first_staff(rows); staff.second > 0; staff = first_staff(rows)) {
        found.push_back(staff);
        std::erase_if(rows, [&](int r) { return r <= staff.second; });
    }
    return found;
}

// A column dark from the staff's top line to its bottom one.
bool spans_staff(const QImage &page, int x, std::pair<int, int> staff)
{
    for (int y = staff.first; y <= staff.second; ++y)
        if (qGray(page.pixel(x, y)) >= 128)
            return false;
    return true;
}

// The measures of a staff: the columns dark from its top line to its
// bottom one (bar lines; stems and beams never span a whole staff), from
// where its lines start (a window edge left of it may be dark too), less
// the line that opens the system.
int measures_shown(const QImage &page, std::pair<int, int> staff)
{
    auto line_from = [&](int x) {
        for (int i = x; i < x + 30; ++i)
            if (i >= page.width() || qGray(page.pixel(i, staff.first)) >= 128)
                return false;
        return true;
    };
    int left = 0;
    while (left < page.width() && !line_from(left))
        ++left;
    int lines = 0, last = -10;
    for (int x = left; x < page.width(); ++x) {
        const bool dark = spans_staff(page, x, staff);
        if (dark && x - last > 3)
            ++lines;
        if (dark)
            last = x;
    }
    return lines - 1;
}

class UndoRedoScenario : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }
    // The measures the second system shows, -1 without a second system.
    int second_system(const QString &artifact) const
    {
        const QImage page = desktop->screenshot(desktop->frame(), artifact, false);
        const auto found = staves(page);
        return found.size() < 2 ? -1 : measures_shown(page, found[1]);
    }
    bool wait_for_window(const QString &title, Window *w)
    {
        return desktop->wait_until([&] { return (*w = desktop->window_titled(title)) != 0; }) &&
               desktop->wait_for_keys(*w);
    }

    std::unique_ptr<Desktop> desktop;
};

TEST_F(UndoRedoScenario, EachRedoShowsTheMeasuresOfTheSecondSystem)
{
    desktop = std::make_unique<Desktop>(QStringList{example_piece()});
    ASSERT_TRUE(desktop->ok()) << errors();
    ASSERT_TRUE(desktop->pass_start_alert()) << errors();
    const Window frame = desktop->frame();

    // File > New in place of the example: eight measures on one staff.
    Window question = 0, dialog = 0, message = 0;
    for (int attempt = 0; attempt < 3 && !question; ++attempt) {
        ASSERT_TRUE(desktop->keys("Escape alt+f n")) << errors();
        desktop->wait_until([&] { return (question = desktop->window_titled("Vorn")) != 0; }, 30000);
    }
    ASSERT_TRUE(question && desktop->wait_for_keys(question) && desktop->keys("Return")) << errors();
    ASSERT_TRUE(wait_for_window("New Piece", &dialog)) << errors();
    ASSERT_TRUE(desktop->type("8")) << errors();
    ASSERT_TRUE(desktop->click(dialog, 24, 173)) << errors(); // Single Staff
    ASSERT_TRUE(desktop->keys("Return")) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();

    // The first measure's rest: two thirds of the way to its bar line.
    QImage start;
    std::vector<std::pair<int, int>> found;
    int bar = 0;
    ASSERT_TRUE(desktop->wait_until([&] {
        start = desktop->screenshot(frame, "scenario_undo_redo_start", false);
        found = staves(start);
        if (found.size() < 2)
            return false;
        for (int x = start.width() / 2; x > 0 && !bar; --x)
            if (spans_staff(start, x, found[0]))
                bar = x;
        return bar > 0;
    })) << "no two systems on the screen\n"
        << errors();
    ASSERT_TRUE(desktop->click(frame, bar * 2 / 3, (found[0].first + found[0].second) / 2)) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();

    // The first note played where nothing can be heard brings the message
    // that says so.
    ASSERT_TRUE(desktop->keys("3 a")) << errors();
    ASSERT_TRUE(wait_for_window("Vorn", &message) && desktop->keys("Return")) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(message); })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    const char *const typed[] = {"s d f", "2 g 3", nullptr, "equal f", "9 d d minus j i", "0 a s d f 0",
                                 "4 7 g h j 7 3 k 2 l", "2 a 3 s", "1", nullptr, "g"};
    int chord = 0;
    for (const char *keys : typed)
        ASSERT_TRUE(keys ? desktop->keys(keys) : desktop->hold(chord++ ? "a d g" : "h k", 0.3)) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return second_system("scenario_undo_redo_typed") == 4; }))
        << "the typed notes do not fill four measures on the second system\n"
        << errors();

    // Undone: measure 5 loses its half note, 6 to 8 stand empty as one rest.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(desktop->keys("ctrl+z")) << errors();
    EXPECT_TRUE(desktop->wait_until([&] { return second_system("scenario_undo_redo_undone") == 2; }, 30000))
        << errors();
    // Each Redo: measure 5 whole again; 6 (its dotted half, then its
    // quarter); the chord of 7 ends the rest; the note of 8.
    const int measures[] = {2, 3, 3, 4, 4};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(desktop->wait_for_keys(frame) && desktop->keys("alt+e r")) << errors();
        const QString artifact = QString("scenario_undo_redo_redo%1").arg(i + 1);
        EXPECT_TRUE(desktop->wait_until([&] { return second_system(artifact) == measures[i]; }, 30000))
            << "redo " << i + 1 << ": the second system does not show " << measures[i] << " measures\n"
            << errors();
    }
}

} // namespace
