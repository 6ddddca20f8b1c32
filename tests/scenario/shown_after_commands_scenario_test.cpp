// Commands that change the notes or the text being typed show it on the
// page at once, as a user who clicks and looks expects: the piano window's
// mark and accidental buttons on a dragged selection, and the Edit menu on
// text selected while it is typed. Real clicks and keys on a desktop of its own; the
// page and the menus are read from the screen.
#include <QThread>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "example_scenario.h"

namespace {

class ShownAfterCommandsScenario : public ExampleScenario {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ExampleScenario::SetUp());
        ASSERT_TRUE(desktop->wait_until([&] { return menus_enabled(desktop->screenshot(frame, "scenario_shown_start")); }))
            << "the menus stay grey\n"
            << errors();
    }
    QImage shot(const char *artifact) const { return desktop->screenshot(frame, artifact, false); }
    // The notes of the first measure selected by a drag; the page around
    // them, where their marks and accidentals show.
    void drag_across_first_measure(QRect *notes)
    {
        FirstMeasure m;
        std::string why;
        ASSERT_TRUE(select_first_measure(*desktop, frame, piano, m, why)) << why << "\n" << errors();
        const int space = m.space();
        *notes = QRect(QPoint(m.note - 2 * space, m.staff.first - 6 * space),
                       QPoint(m.bar - space, m.staff.second + 6 * space));
    }
    // Waits until the area of the page differs from the picture in more
    // pixels than a blink changes.
    bool changes(const QImage &from, const QRect &area, const char *artifact, int blink = 20)
    {
        return desktop->wait_until([&] { return differing_pixels(from, shot(artifact), area) > blink; }, 20000);
    }
    // Clicks a piano-window button and checks that the area shows it at
    // once; before becomes the picture after the click.
    void click_shows(QPoint button, const QRect &area, QImage *before, const char *artifact, const std::string &what)
    {
        ASSERT_TRUE(desktop->click(piano, button.x(), button.y())) << errors();
        EXPECT_TRUE(changes(*before, area, artifact)) << "the page does not show the " << what << "\n" << errors();
        *before = shot(artifact);
    }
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

TEST_F(ShownAfterCommandsScenario, MarkButtonsShowOnTheDraggedNotesAtOnce)
{
    QRect notes;
    ASSERT_NO_FATAL_FAILURE(drag_across_first_measure(&notes));
    QImage before = shot("scenario_shown_selected");
    for (const MarkCase &c : mark_cases) {
        SCOPED_TRACE(c.mark);
        ASSERT_NO_FATAL_FAILURE(click_shows(c.button, notes, &before, "scenario_shown_marked", std::string(c.mark) + " marks"));
    }
}

// The piano window's accidental buttons on the same dragged notes: a press
// respells them on the page at once; the same button pressed again only
// takes the choice back for the next note, so the notes keep their spelling
// and no internal report comes.
const MarkCase accidental_cases[] = {
    {"flat", {387, 46}},
    {"sharp", {427, 46}},
};

TEST_F(ShownAfterCommandsScenario, AccidentalButtonsPressedTwiceOnTheDraggedNotes)
{
    QRect notes;
    ASSERT_NO_FATAL_FAILURE(drag_across_first_measure(&notes));
    QImage before = shot("scenario_shown_selected");
    for (const MarkCase &c : accidental_cases) {
        SCOPED_TRACE(c.mark);
        ASSERT_NO_FATAL_FAILURE(click_shows(c.button, notes, &before, "scenario_shown_respelled", std::string(c.mark) + "s"));
        ASSERT_TRUE(desktop->click(piano, c.button.x(), c.button.y())) << errors();
        EXPECT_FALSE(desktop->wait_until([&] { return desktop->internal_report_seen(); }, 3000)) << errors();
        EXPECT_LE(differing_pixels(before, shot("scenario_shown_pressed_again"), notes), 20)
            << "the " << c.mark << "s changed on the second press";
    }
}

// Pixels of an area that pass a test.
int pixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &test)
{
    const QRect r = area.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += test(image.pixel(x, y));
    return count;
}
// Text, a selection's highlight, the caret.
bool inked(QRgb p) { return qGray(p) < 200; }
// The highlight of a selection, or of a menu's item.
bool highlight(QRgb p) { return qBlue(p) - qRed(p) > 80; }

// The rightmost column of an area holding ink; left of it when none does.
int rightmost(const QImage &image, const QRect &area)
{
    for (int x = area.right(); x >= area.left(); --x)
        if (pixels(image, QRect(x, area.top(), 1, area.height()), inked) > 0)
            return x;
    return area.left() - 1;
}

// An item of an open menu that can be chosen: black text, or the
// highlight only such an item takes; a greyed item has neither.
bool item_usable(const QImage &image, const QRect &item)
{
    return pixels(image, item, [](QRgb p) { return qGray(p) < 80 || highlight(p); }) > 20;
}

// Where the Edit menu and its Clear submenu show their items, in the
// frame's picture.
struct MenuItemPlace {
    const char *item;
    const char *keys;  // opening the menu that holds the item
    QRect text;
};
const MenuItemPlace text_items[] = {
    {"Cut", "alt+e", {66, 69, 60, 13}},
    {"Copy", "alt+e", {66, 91, 60, 13}},
    {"Clear > Text", "alt+e c", {286, 157, 50, 13}},
};

// A text typed for a note and selected with Shift+Left: the Edit menu
// offers Cut, Copy and Clear > Text for it; Ctrl+X takes it off the page,
// Ctrl+V puts it back, and Ctrl+C copies it for a second Ctrl+V.
TEST_F(ShownAfterCommandsScenario, TextSelectedWhileTypedIsCutCopiedAndPasted)
{
    FirstMeasure m;
    ASSERT_TRUE(desktop->wait_until([&] {
        m = first_measure(shot("scenario_shown_page"));
        return m.bar > 0;
    })) << errors();
    const int space = m.space();
    ASSERT_TRUE(desktop->click(frame, m.note + space, m.staff.second + space)) << errors();
    // Below the first note, where its text goes; the caret blinks there
    // (a few pixels), one "Hi" inks some fifty.
    const QRect text_area(m.note - 4 * space, m.staff.second + 2 * space + 2, 24 * space, 6 * space);
    const int empty = pixels(shot("scenario_shown_clicked"), text_area, inked);
    auto text_ink = [&](const char *artifact) { return pixels(shot(artifact), text_area, inked) - empty; };
    const int shown = 30, gone = 20;
    // The piano window's T: text mode, the annotation palette in its place.
    ASSERT_TRUE(desktop->click(piano, 7, 24)) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->window_titled("Annotation") != 0; }, 30000))
        << "no text mode\n"
        << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop->type("Hi"));
    ASSERT_TRUE(desktop->wait_until([&] { return text_ink("scenario_shown_typed") > shown; }, 30000))
        << "the typed text does not show\n"
        << errors();
    ASSERT_TRUE(desktop->keys("shift+Left shift+Left"));
    ASSERT_TRUE(desktop->wait_until(
        [&] { return pixels(shot("scenario_shown_text_selected"), text_area, highlight) > 60; }, 30000))
        << "the selection does not show\n"
        << errors();

    for (const MenuItemPlace &item : text_items) {
        SCOPED_TRACE(item.item);
        ASSERT_TRUE(desktop->keys(item.keys));
        EXPECT_TRUE(desktop->wait_until([&] { return item_usable(shot("scenario_shown_edit_menu"), item.text); },
                                        10000))
            << item.item << " is greyed for the selected text";
        ASSERT_TRUE(desktop->keys(QString(item.keys).contains(' ') ? "Escape Escape" : "Escape"));
    }

    ASSERT_TRUE(desktop->keys("ctrl+x"));
    EXPECT_TRUE(desktop->wait_until([&] { return text_ink("scenario_shown_cut") < gone; }, 20000))
        << "Ctrl+X left the selected text on the page";
    ASSERT_TRUE(desktop->keys("ctrl+v"));
    EXPECT_TRUE(desktop->wait_until([&] { return text_ink("scenario_shown_pasted") > shown; }, 20000))
        << "Ctrl+V did not put the text back";
    // The text once more, then a second copy of it after it: the text
    // reaches further right.
    const int right = rightmost(shot("scenario_shown_pasted"), text_area);
    ASSERT_TRUE(desktop->keys("shift+Left shift+Left ctrl+c End ctrl+v"));
    EXPECT_TRUE(desktop->wait_until(
        [&] { return rightmost(shot("scenario_shown_copied"), text_area) > right + space; }, 20000))
        << "Ctrl+C and Ctrl+V did not add a copy of the text";
}

// Three texts typed at the first notes, grouped with Shift+Alt+click and
// aligned at the right by Edit > Align Annotations...: the group keeps its X
// marks at the texts' new places, so that leaving the group for music mode
// takes ink away from the texts' row rather than leaving marks behind.
TEST_F(ShownAfterCommandsScenario, AlignedGroupKeepsItsMarks)
{
    FirstMeasure m;
    ASSERT_TRUE(desktop->wait_until([&] {
        m = first_measure(shot("scenario_shown_page"));
        return m.bar > 0;
    })) << errors();
    const int space = m.space();
    const QRect row(m.note - 4 * space, m.staff.second + 2 * space + 2, 60 * space, 6 * space);
    ASSERT_TRUE(desktop->click(frame, m.note + space, m.staff.second + space)) << errors();
    const QImage empty = shot("scenario_shown_clicked");
    ASSERT_TRUE(desktop->click(piano, 7, 24)) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->window_titled("Annotation") != 0; }, 30000))
        << "no text mode\n" << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop->type("a") && desktop->keys("Tab") && desktop->type("bb") && desktop->keys("Tab") &&
                desktop->type("c"));
    // Music mode, then the texts found as runs of new ink along the row.
    ASSERT_TRUE(desktop->click(piano, 9, 8)) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano) == "Piano"; }, 30000)) << errors();
    std::vector<QPoint> starts;
    ASSERT_TRUE(desktop->wait_until([&] {
        const QImage typed = shot("scenario_shown_typed");
        starts.clear();
        int gap = space;
        for (int x = row.left(); x <= row.right(); ++x) {
            int top = -1;
            for (int y = row.top(); y <= row.bottom() && top < 0; ++y)
                if (inked(typed.pixel(x, y)) && !inked(empty.pixel(x, y)))
                    top = y;
            if (top >= 0 && gap >= space)
                starts.push_back(QPoint(x + 1, top + 2));
            gap = top >= 0 ? 0 : gap + 1;
        }
        return starts.size() == 3;
    }, 30000)) << starts.size() << " texts found\n" << errors();
    for (const QPoint &at : starts)
        ASSERT_TRUE(desktop->click(frame, at.x(), at.y(), 1, "shift+alt")) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano) != "Piano"; }, 30000)) << errors();
    // Edit > Align Annotations..., Right, OK.
    ASSERT_TRUE(desktop->keys("alt+e a")) << errors();
    Window dialog = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Align Annotations")) != 0; }))
        << errors();
    ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    ASSERT_TRUE(desktop->click(dialog, 40, 143)) << errors();
    ASSERT_TRUE(desktop->keys("Return")) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
    // The texts move right, and the page is formatted again.
    QThread::msleep(3000);
    const QImage aligned = shot("scenario_shown_aligned");
    ASSERT_TRUE(desktop->click(piano, 9, 8)) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano) == "Piano"; }, 30000)) << errors();
    QThread::msleep(2000);
    const QImage ended = shot("scenario_shown_group_ended");
    EXPECT_GT(pixels(aligned, row, inked), pixels(ended, row, inked) + 4)
        << "ending the group left marks that the aligned group did not show (see the artifacts "
           "scenario_shown_aligned and scenario_shown_group_ended)\n"
        << errors();
}

// Note > Default Accidentals... draws each key's spelling as a note on a
// staff, one button a key, the next spelling at each click. A head on a
// step below the staff has the ledger line of middle C, whatever its letter
// and accidental: through a C's head, over a B hanging from it, reaching
// clearly past the head on both sides; a head on the staff or just under it
// has none. Every spelling of every button is reached by clicking it, and
// the step is read from the head on the screen.
TEST_F(ShownAfterCommandsScenario, DefaultAccidentalsDrawALedgerLineWhereTheStepNeedsOne)
{
    FirstMeasure m;
    ASSERT_TRUE(desktop->wait_until([&] {
        m = first_measure(shot("scenario_shown_page"));
        return m.bar > 0;
    })) << errors();
    ASSERT_TRUE(desktop->click(frame, m.note + 1, m.staff.second + m.space())) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop->keys("alt+n f")) << errors();
    Window dialog = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Default Accidentals")) != 0; }))
        << "no Default Accidentals dialog\n" << errors();
    ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    // The buttons' columns in the dialog, and the staff before them (the
    // clef's columns), read from its picture.
    constexpr int first_column = 60, column_width = 36, button_top = 32, button_bottom = 92;
    const auto picture = [&] { return desktop->screenshot(dialog, "scenario_shown_default_accidentals", false); };
    int lowest_line = -1;
    ASSERT_TRUE(desktop->wait_until([&] {
        const QImage shown = picture();
        for (int y = button_top; y < button_bottom && y < shown.height(); ++y)
            if (pixels(shown, QRect(14, y, first_column - 14, 1), [](QRgb p) { return qGray(p) < 100; }) >
                first_column - 20)
                lowest_line = y;
        return lowest_line > 0;
    })) << "no staff in the dialog\n" << errors();
    const int ledger_row = lowest_line + 5;
    // The ends of a row's run of pixels darker than a grey through a
    // column, within the button; an empty span when the column is light.
    const auto run = [&](const QImage &image, int left, int x, int y, int grey) {
        const auto dark = [&](int at) { return image.valid(at, y) && qGray(image.pixel(at, y)) < grey; };
        if (!dark(x))
            return std::pair(x, x - 1);
        int from = x, to = x;
        while (from > left + 2 && dark(from - 1))
            --from;
        while (to < left + column_width - 3 && dark(to + 1))
            ++to;
        return std::pair(from, to);
    };
    for (int p = 0; p < 12; ++p) {
        const int left = first_column + p * column_width, middle = left + column_width / 2 + 3;
        const QRect column(left + 3, button_top + 3, column_width - 6, button_bottom - button_top - 6);
        QImage shown = picture();
        for (int spelling = 0; spelling < (p == 8 ? 2 : 3); ++spelling) {
            if (spelling > 0) {
                // A pixel further right each time: a synced move to where
                // the pointer already is waits out its deadline.
                ASSERT_TRUE(desktop->click(dialog, left + column_width / 2 + spelling, (button_top + button_bottom) / 2))
                    << errors();
                const QImage before = shown;
                EXPECT_TRUE(desktop->wait_until(
                    [&] { return differing_pixels(before, shown = picture(), column) > 10; }, 20000))
                    << "pitch class " << p << ": the click showed no other spelling\n" << errors();
            }
            // The head: the longest dark run down its middle, the ledger
            // row aside (a head reads as a head without it); its ends are
            // those of its widest row, its edges' grey included.
            int longest = 0, end = 0, length = 0;
            for (int y = column.top(); y <= column.bottom(); ++y) {
                length = qGray(shown.pixel(middle, y)) < 100 || y == ledger_row ? length + 1 : 0;
                if (length > longest)
                    longest = length, end = y;
            }
            const int step = 2 - int(std::lround((end - (longest - 1) / 2.0 - lowest_line) / 2.5));
            std::pair head(middle, middle - 1);
            for (int y = end - longest + 1; y <= end; ++y) {
                const auto row = run(shown, left, middle, y, 200);
                if (y != ledger_row && row.second - row.first > head.second - head.first)
                    head = row;
            }
            const auto line = run(shown, left, middle, ledger_row, 100);
            SCOPED_TRACE(testing::Message() << "pitch class " << p << ", click " << spelling << ", step " << step
                                            << " (see the artifact scenario_shown_default_accidentals)");
            if (step <= 0) {
                EXPECT_GE(head.first - line.first, 2) << "no ledger line reaching left of the head";
                EXPECT_GE(line.second - head.second, 2) << "no ledger line reaching right of the head";
            } else {
                EXPECT_GT(line.first, line.second) << "a ledger line under a head that needs none";
            }
        }
    }
    ASSERT_TRUE(desktop->keys("Escape")) << errors();
}

} // namespace
