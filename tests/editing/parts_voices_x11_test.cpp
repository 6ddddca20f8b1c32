// Voice > Parts and Voices... on a File > New grand staff under a virtual X
// server, as a user meets it: the rest clicked, the dialog answered, and
// the window's picture read after OK.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "toolbox/globals.h"

#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"

namespace {

enum : int16_t { OK = 1, LINES = 16, TAB = 23, REMAINDER = 43 };

Node first_rest(int voice)
{
    for (Node n = page_start[voice]; n; n = next(n))
        if (is_placed_note(n))
            return n;
    return NIL;
}

void save_window(const QString &path) { MusicWindow->image->convertToFormat(QImage::Format_RGB32).save(path); }

} // namespace

namespace {

// The first rest of the upper staff clicked, then the dialog answered from
// the Voice menu; the window's picture kept after each.
void arrange_from_first_rest(ScriptSteps *s, DialogDriver **driver, std::function<void(DialogDriver &)> answer,
                             const char *picture)
{
    auto *target = new Node(NIL);
    s->step([=] {
        *target = first_rest(0);
        if (!*target)
            return false;
        // After the dialog the rest is selected again: a second click on it
        // would be a click on the selection, not a selection.
        if (insertion_point != *target)
            click_on(*target);
        return true;
    }, 3);
    s->step([=] {
        if (insertion_point != *target)
            return false;
        s->mark_reformat();
        return true;
    });
    s->choose(VOICE_MENU, voice_item::PARTS_AND_VOICES, [=] { answer(**driver); });
    s->step([=] { return (*driver)->pending() == 0 && s->reformatted(); }, 5);
    s->step([=] {
        save_window(s->out + "/" + picture + "_window.png");
        s->grab((std::string(picture) + ".png").c_str());
        return true;
    });
}

} // namespace

VORN_CHILD_SCRIPT(parts_voices_child)
{
    prepare_child_program("vorn-parts-voices-test-");
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_PARTS_VOICES")));
    // Made once File > New has its answers: the driver made last answers.
    auto **driver = new DialogDriver *(nullptr);
    s->file_new([](DialogDriver &answers) { answers.type(9, "8").type(14, "4").click(22).click(1); });
    s->step([=] {
        if (!first_rest(0))
            return false;
        save_window(s->out + "/pv_new_window.png");
        s->grab("pv_new.png");
        *driver = new DialogDriver;
        return true;
    }, 3);
    arrange_from_first_rest(s, driver, [](DialogDriver &d) { d.type(LINES, "3").click(REMAINDER).click(OK); },
                            "pv_three");
    arrange_from_first_rest(s, driver, [](DialogDriver &d) { d.click(TAB).click(OK); }, "pv_tab");
    s->run_on_example();
}

namespace {

// A staff of a window picture: its line count and the band of rows it
// takes (its lines with a margin for what stands on them).
struct ShownStaff {
    int lines = 0, top = 0, bottom = 0, left = 0;
};

// Rows where one dark run crosses a third of the width are staff lines;
// lines closer than a staff's gap belong to one staff.
std::vector<ShownStaff> shown_staves(const QImage &window)
{
    std::vector<ShownStaff> staves;
    int last = -100;
    for (int y = 0; y < window.height(); ++y) {
        int run = 0, longest = 0, start = 0;
        for (int x = 0; x < window.width(); ++x) {
            run = qGray(window.pixel(x, y)) < 128 ? run + 1 : 0;
            if (run > longest)
                longest = run, start = x - run + 1;
        }
        if (longest <= window.width() / 3)
            continue;
        if (y - last > 14)
            staves.push_back({0, y, y, start});
        if (y - last > 1)
            ++staves.back().lines;
        staves.back().bottom = y;
        last = y;
    }
    return staves;
}

std::vector<int> line_counts(const std::vector<ShownStaff> &staves)
{
    std::vector<int> counts;
    for (const ShownStaff &s : staves)
        counts.push_back(s.lines);
    return counts;
}

// The picture of a staff with its rests and bar lines: its band with the
// rest's count above it, right of the system's brace (which spans the
// changed staff too).
QImage staff_band(const QImage &window, const ShownStaff &s)
{
    return window.copy(s.left + 2, s.top - 16, window.width() - s.left - 2, s.bottom - s.top + 22)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Three lines for the upper staff from the first rest on, then a Tab staff
// there: the upper staff of each system shows it, and the lower staff of
// each system shows what it showed before, its rest and bar lines.
TEST(PartsVoicesScript, TheUpperStaffOfAGrandStaffChangesAloneOnThePage)
{
    QTemporaryDir work;
    QString errors;
    const int code = run_child_under_xvfb("parts_voices_child", "VORN_TEST_PARTS_VOICES", work.path(), &errors);
    keep_child_files(work.path(), "", {"pv_new.png", "pv_three.png", "pv_tab.png", "stalled.png", "results"});
    ASSERT_EQ(code, 0) << errors.toStdString();
    const QImage before(work.filePath("pv_new_window.png"));
    ASSERT_FALSE(before.isNull());
    const std::vector<ShownStaff> staves_before = shown_staves(before);
    ASSERT_EQ(line_counts(staves_before), (std::vector<int>{5, 5, 5, 5})) << "two systems of a grand staff";
    const struct {
        const char *picture;
        int upper_lines;
    } cases[] = {{"pv_three_window.png", 3}, {"pv_tab_window.png", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const QImage after(work.filePath(c.picture));
        ASSERT_FALSE(after.isNull());
        const std::vector<ShownStaff> staves = shown_staves(after);
        EXPECT_EQ(line_counts(staves), (std::vector<int>{c.upper_lines, 5, c.upper_lines, 5}));
        if (staves.size() != 4)
            continue;
        for (size_t lower : {size_t(1), size_t(3)})
            EXPECT_EQ(staff_band(after, staves[lower]), staff_band(before, staves_before[lower]))
                << "the lower staff of system " << lower / 2 + 1 << " changed";
    }
}
