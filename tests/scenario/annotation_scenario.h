#pragma once
// A fresh program on the example piece for scenarios on annotations: the
// page and its first staff read from the screen, the palette clicked,
// annotations made at a note (a text typed, a line dragged out) and picked
// with an Alt+click, pictures of the page in both phases of the flashing
// insertion point, and Revert between rows.
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop.h"

// The palette's items, in the coordinates of its window (their boxes'
// centres).
struct PaletteSpot {
    const char *name;
    QPoint at;
};
constexpr PaletteSpot palette_spots[] = {
    {"M", {9, 8}},
    {"T", {9, 23}},
    {"L", {9, 38}},
    {"C", {9, 53}},
    {"Centered", {209, 11}},
    {"Boxed", {281, 11}},
    {"Leave Space", {362, 11}},
    {"Hidden", {448, 11}},
    {"Thin", {46, 11}},
    {"Regular", {110, 11}},
    {"Thick", {177, 11}},
    {"Resizes", {250, 11}},
    {"Horizontal Lock", {83, 30}},
    {"Vertical Lock", {204, 30}},
    {"Draw in White", {319, 30}},
    {"All Notation Contexts", {93, 49}},
    {"Only in", {232, 49}},
    {"Not in", {360, 49}},
};

// Edit > Paste in the open Edit menu, in a picture of the frame.
constexpr QPoint paste_item(110, 139);

inline QPoint palette_point(const char *name)
{
    for (const PaletteSpot &s : palette_spots)
        if (QString(s.name) == name)
            return s.at;
    ADD_FAILURE() << "no palette item " << name;
    return {};
}

// A line is dragged level, or on a slant where a command needs one (a
// hairpin opens from a leg: a level line makes one with no opening). A
// lyric is two syllables, "Dol-" and "ce" at the next note. A text may be
// given "Not in Score" before it is typed: it then belongs to the other
// contexts and the score's page never shows it. A curve is dragged out
// as a level line is, in curve mode.
enum class Subject { TEXT, LYRIC, LINE, SLANTED_LINE, TEXT_NOT_IN_SCORE, CURVE };

// Pixels that differ from both of two pictures of one state (taken in
// the two phases of the flashing insertion point): what changed, blinks
// aside. Their bounding box within the area, and their count.
inline QRect changed_box(const QImage &a, const QImage &b, const QImage &now, const QRect &area, int *count = nullptr)
{
    QRect box;
    int n = 0;
    const QRect r = area.intersected(a.rect()).intersected(b.rect()).intersected(now.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (now.pixel(x, y) != a.pixel(x, y) && now.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count)
        *count = n;
    return box;
}

class AnnotationScenario : public ::testing::Test {
protected:
    // A fresh program on the example piece.
    void start()
    {
        desktop.reset();
        desktop = std::make_unique<Desktop>(QStringList{example_piece()});
        ASSERT_TRUE(desktop->ok()) << errors();
        // Without MIDI the program greets the start with a message.
        ASSERT_TRUE(desktop->answer_alert()) << "no start message\n" << errors();
        frame = desktop->frame();
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == frame; })) << errors();
        pristine = QImage();
        ASSERT_NO_FATAL_FAILURE(find_page());
        pristine = page_shot;
    }

    // The piece shown and taking commands: its first staff and the
    // staff's ends, the palette (a window of its own, in music mode the
    // piano window).
    void find_page()
    {
        // Revert reads the piece into a window of its own, placed anew,
        // before it closes the old one: the staff is taken where two
        // pictures a second apart agree and, after a Revert, once the page
        // around it shows the piece as it was first read (the old window,
        // still up, shows the row's annotation).
        QImage shot;
        std::pair<int, int> seen;
        staff = {};
        ASSERT_TRUE(desktop->wait_until([&] {
            seen = staff;
            QThread::msleep(1000);
            shot = desktop->screenshot(frame, name("start"));
            staff = first_staff(long_dark_rows(shot));
            if (staff.second == 0 || staff != seen || !menus_enabled(shot))
                return false;
            left = shot.width();
            right = 0;
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, staff.first)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            page_shot = shot.copy(QRect(left, staff.first - 40, right - left, staff.second - staff.first + 160));
            return pristine.isNull() || (pristine.size() == page_shot.size() &&
                                         differing_pixels(pristine, page_shot, pristine.rect()) <= 10);
        })) << "no staff on the screen, the menus stay grey, or the piece did not come back as it was read\n"
            << errors();
        offset = desktop->content_offset(frame);
        ASSERT_TRUE(desktop->wait_until([&] { return (palette = desktop->window_titled("Piano")) != 0; }))
            << "no piano window\n" << errors();
    }

    // The piece as it was read, by File > Revert: every row starts from it.
    void revert()
    {
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        // Revert shares its key with Print Multiple: the key only moves
        // to it, Return chooses it.
        ASSERT_TRUE(desktop->keys("alt+f r Return")) << errors();
        ASSERT_TRUE(desktop->answer_alert()) << "no question before reverting\n" << errors();
        ASSERT_NO_FATAL_FAILURE(find_page());
    }

    std::string errors() const { return desktop ? desktop->errors().toStdString() : std::string(); }
    QString name(const char *step) const { return QString("scenario_annotation_%1_%2").arg(row_name, step); }

    // The topmost window of the program besides the frame and the palette.
    Window dialog_window() const
    {
        std::vector<Window> windows = desktop->stacking();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (*it != frame && *it != palette && desktop->viewable(*it))
                return *it;
        return 0;
    }

    bool click_palette(const char *item)
    {
        const QPoint at = palette_point(item);
        return desktop->click(palette, at.x(), at.y());
    }
    // A mode icon clicked until the palette's title names the mode (the
    // piano window is the annotation palette in the other modes): a click
    // the program was too busy for is given again.
    bool choose_mode(const char *icon)
    {
        const QString title = QString(icon) == "M" ? "Piano" : "Annotation Palette";
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!click_palette(icon))
                return false;
            if (desktop->wait_until([&] { return desktop->title(palette) == title; }, 10000))
                return true;
        }
        return false;
    }
    QImage palette_shot() const { return desktop->screenshot(palette, name("palette"), false); }
    bool click_page(QPoint screen, const QString &held = {}, int count = 1)
    {
        return desktop->click(frame, screen.x() - offset.x(), screen.y() - offset.y(), count, held);
    }

    // Two pictures of the page in the two phases of the flashing insertion
    // point (the same picture twice when nothing flashes).
    std::pair<QImage, QImage> settled(const char *step)
    {
        QImage a, b;
        desktop->wait_until([&] {
            a = desktop->screenshot(frame, name(step));
            return menus_enabled(a);
        });
        b = a;
        desktop->wait_until(
            [&] {
                b = desktop->screenshot(frame, name(step));
                return differing_pixels(a, b, a.rect()) > 0;
            },
            2500);
        return {a, b};
    }

    // Where a new annotation shows: the page under the window's title bar
    // (the menu bar above turns black as a command enables its menus,
    // which is no annotation).
    QRect page_area() const { return QRect(left, staff.first - 60, right - left, staff.second - staff.first + 220); }

    // A text typed at a note of the first measure (or at the note nearest
    // the staff's tenth given), or a line dragged out under the staff; its
    // box on the screen, and the page with the note selected before it.
    bool make_subject(Subject on, QRect *box, int tenth = 1, std::pair<QImage, QImage> *before = nullptr)
    {
        // The note is taken once it shows selected, its insertion point
        // flashing; a click that only brought the piece's window forward is
        // given again.
        const QPoint note(left + (right - left) * tenth / 10, (staff.first + staff.second) / 2);
        const QRect around(note - QPoint(40, 60), QSize(80, 120));
        const QImage shown = desktop->screenshot(frame, name("note"));
        bool taken = false;
        for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
            if (!click_page(note))
                return false;
            taken = desktop->wait_until(
                [&] { return differing_pixels(shown, desktop->screenshot(frame, name("note")), around) > 20; },
                10000);
        }
        if (!taken)
            return false;
        auto [a, b] = settled("note");
        if (before)
            *before = {a, b};
        if (on == Subject::TEXT || on == Subject::TEXT_NOT_IN_SCORE) {
            if (!choose_mode("T") || (on == Subject::TEXT_NOT_IN_SCORE && !click_palette("Not in")) ||
                !desktop->wait_for_keys(frame) || !desktop->type("Dolce") || !choose_mode("M"))
                return false;
        } else if (on == Subject::LYRIC) {
            if (!choose_mode("T") || !desktop->wait_for_keys(frame) || !desktop->type("Dol-") ||
                !desktop->keys("Tab") || !desktop->type("ce") || !choose_mode("M"))
                return false;
        } else {
            const QPoint from(left + (right - left) / 5, staff.second + 50);
            const QPoint to(from + QPoint(150, on == Subject::SLANTED_LINE ? 24 : 0));
            if (!choose_mode(on == Subject::CURVE ? "C" : "L") ||
                !desktop->drag(frame, from - offset, to - offset, "ctrl") || !choose_mode("M"))
                return false;
        }
        const bool unseen = on == Subject::TEXT_NOT_IN_SCORE;
        // A lyric's Tab moves the insertion point to a note on the staff:
        // the syllables are looked for below it.
        QRect area = page_area();
        if (on == Subject::LYRIC)
            area.setTop(staff.second + (staff.second - staff.first) / 2);
        desktop->wait_until([&] {
            *box = changed_box(a, b, desktop->screenshot(frame, name("made")), area);
            return box->width() > 20;
        }, unseen ? 3000 : 30000);
        if (unseen) {
            EXPECT_LE(box->width(), 20) << "a text not in the score shows on the score's page";
            *box = around;
            return true;
        }
        return box->width() > 20;
    }

    // An Alt+click at the annotation's start picks it: the palette shows
    // its settings in place of the piano keyboard. A slanted line starts
    // at its box's top left corner, a curve where its drag began.
    bool pick(const QRect &box, Subject on)
    {
        const QImage before = palette_shot();
        const int y = on == Subject::SLANTED_LINE ? box.top() + 2
                      : on == Subject::CURVE      ? staff.second + 50
                                                  : box.center().y();
        const QPoint start(box.left() + 2, y);
        if (!click_page(start, "alt"))
            return false;
        return desktop->wait_until(
            [&] { return differing_pixels(before, palette_shot(), before.rect()) > 200; }, 30000);
    }

    // A second notation context from Context > Part Extraction..., with the
    // score's parts in it; the window then shows it. Each click waits until
    // the dialog has the keys again: the program's message about the new
    // context takes them for a while.
    void open_new_context()
    {
        ASSERT_TRUE(desktop->keys("alt+c e")) << errors();
        Window dialog = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Notation Contexts")) != 0; }))
            << "no Notation Contexts dialog\n" << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        desktop->screenshot(dialog, name("contexts"), false);
        ASSERT_TRUE(desktop->click(dialog, 360, 225)) << errors();
        ASSERT_TRUE(desktop->answer_alert()) << "no message about the new context\n" << errors();
        // The new context starts with no parts: the piece's one part, the
        // first of the list, is clicked into it. Done then says that its
        // systems are laid out first and asks how, in a dialog of its own:
        // each is answered with its default.
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        ASSERT_TRUE(desktop->click(dialog, 40, 98)) << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        ASSERT_TRUE(desktop->click(dialog, 430, 319)) << errors();
        for (int i = 0; i < 4 && !desktop->wait_until([&] { return !desktop->viewable(dialog); }, 5000); ++i) {
            const Window top = dialog_window();
            if (top && desktop->wait_for_keys(top, 10000))
                desktop->keys("Return");
        }
        desktop->screenshot(dialog, name("contexts"), false);
        ASSERT_FALSE(desktop->viewable(dialog))
            << "the dialog stayed (see the artifact " << name("contexts").toStdString() << ")\n" << errors();
        while (desktop->answer_alert(3000)) {
        }
    }

    // A plain click on the staff right of the annotation takes the note
    // there (in text mode a new text opens at it, empty); then Edit >
    // Paste is clicked in the open menu: a greyed item leaves the menu
    // open for Escape.
    void paste_at_another_note(const QRect &box)
    {
        ASSERT_TRUE(click_page(QPoint(box.right() + (right - left) / 8, (staff.first + staff.second) / 2)))
            << errors();
        settled("another_note");
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop->keys("alt+e")) << errors();
        QThread::msleep(1000);
        const QImage open = desktop->screenshot(frame, name("edit_menu"));
        ASSERT_TRUE(click_page(paste_item)) << errors();
        QThread::msleep(2000);
        const QRect item(paste_item - QPoint(30, 6), QSize(60, 13));
        if (desktop->ok() && differing_pixels(open, desktop->screenshot(frame, name("pasted")), item) < 10)
            desktop->keys("Escape");
    }

    std::unique_ptr<Desktop> desktop;
    // The page around the first staff as the piece was read, and as the
    // last look showed it.
    QImage pristine, page_shot;
    QString row_name;
    Window frame = 0, palette = 0;
    std::pair<int, int> staff;
    int left = 0, right = 0;
    QPoint offset;
};

inline int failures()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        count += result->GetTestPartResult(i).failed();
    return count;
}
