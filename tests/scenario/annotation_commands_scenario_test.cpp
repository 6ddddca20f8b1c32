// Commands on a selected annotation, as a user gives them: a text typed at
// a note of the example piece (or a line dragged out in line mode), picked
// with an Alt+click, then one palette setting or one Font, Style or Edit
// command applied to it. Each row reads the page from the screen before and
// after, and fails on any internal or fatal report (the program prints it
// and ends).
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "desktop.h"

namespace {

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

QPoint palette_point(const char *name)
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
// contexts and the score's page never shows it.
enum class Subject { TEXT, LYRIC, LINE, SLANTED_LINE, TEXT_NOT_IN_SCORE };
// What the page shows after the command, around the annotation: it
// changed, or the command only had to pass without a report (a setting the
// annotation already had, or one whose effect lies elsewhere), or it is as
// it was before the command (a change and its undoing, or a setting that
// keeps the annotation where it was seen), or is so below the annotation's
// line (a column hung there and taken back).
enum class Shows { CHANGE, ANYTHING, MESSAGE, SAME, SAME_BELOW };

struct Row {
    const char *name;
    Subject on;
    // A palette item to click, keys that choose menu items, or both (the
    // page is then read after the click, the keys give the command); then
    // what is typed into each dialog the command opens, Return after each.
    const char *palette;
    const char *keys;
    std::vector<const char *> typed;
    Shows shows;
    // Steps some faults need: the command given in a notation context of
    // its own, or the annotation picked again after it.
    bool in_new_context = false;
    bool pick_again = false;
    // A setting given to a selected annotation stays in the template of the
    // next one; where it would leave the next row's annotation unseen
    // (hidden, white, not in the score), that row starts a fresh program
    // (Revert reads the piece, not the templates).
    bool leaves_unseen = false;
    // A box clicked in the dialog the keys open, before its Return (when
    // the click did not close it).
    QPoint dialog_click = {};
    // Keys given after the dialog; the page is then read against its look
    // before them.
    const char *keys_after = nullptr;
    // After the command, a plain click on another note of the measure (in
    // text mode a new, empty text opens there), then Edit > Paste chosen
    // from the open menu.
    bool paste_at_another_note = false;
};

// The rows, in groups that one start of the program serves (the piece
// reverted between rows); a command on the text and on the line where it
// applies to both.
struct Group {
    const char *name;
    std::vector<Row> rows;
};

const std::vector<Group> &groups()
{
    static const std::vector<Group> all = {
        {"TextPalette",
         {
             {"TextCentered", Subject::TEXT, "Centered", nullptr, {}, Shows::CHANGE},
             {"TextBoxed", Subject::TEXT, "Boxed", nullptr, {}, Shows::CHANGE},
             {"TextLeaveSpace", Subject::TEXT, "Leave Space", nullptr, {}, Shows::ANYTHING},
             {"TextHidden", Subject::TEXT, "Hidden", nullptr, {}, Shows::CHANGE, false, false, true},
             {"TextHorizontalLock", Subject::TEXT, "Horizontal Lock", nullptr, {}, Shows::ANYTHING},
             {"TextVerticalLock", Subject::TEXT, "Vertical Lock", nullptr, {}, Shows::ANYTHING},
             {"TextDrawInWhite", Subject::TEXT, "Draw in White", nullptr, {}, Shows::CHANGE, false, false, true},
             {"TextAllNotationContexts", Subject::TEXT, "All Notation Contexts", nullptr, {}, Shows::SAME},
             {"TextOnlyInScore", Subject::TEXT, "Only in", nullptr, {}, Shows::SAME},
             {"TextNotInScore", Subject::TEXT, "Not in", nullptr, {}, Shows::CHANGE, false, false, true},
             // Symbol > Hidden Text..., "Other Hidden Text Annotations"
             // under "Show on screen": the hidden text comes back at once.
             {"TextHiddenThenShownOnScreen", Subject::TEXT, "Hidden", "alt+m h", {}, Shows::CHANGE, false, false,
              true, {30, 191}},
         }},
        {"TextStyle",
         {
             {"TextFontSize24", Subject::TEXT, nullptr, "alt+o Down Down Down Down Down Return", {}, Shows::CHANGE},
             {"TextBold", Subject::TEXT, nullptr, "alt+l b", {}, Shows::CHANGE},
             {"TextItalic", Subject::TEXT, nullptr, "alt+l i", {}, Shows::CHANGE},
             {"TextUnderline", Subject::TEXT, nullptr, "alt+l u", {}, Shows::CHANGE},
             {"TextPlainAfterBold", Subject::TEXT, nullptr, "alt+l b alt+l p", {}, Shows::ANYTHING},
             {"TextChordSymbol", Subject::TEXT, nullptr, "alt+l y", {}, Shows::ANYTHING},
             {"TextFingeringThenPickedAgain", Subject::TEXT, nullptr, "alt+l f", {}, Shows::CHANGE, false, true},
         }},
        {"TextDuplicate",
         {
             {"TextDuplicateAtEachSystem", Subject::TEXT, nullptr, "alt+e d s", {}, Shows::ANYTHING},
             {"TextDuplicateOnEachPage", Subject::TEXT, nullptr, "alt+e d p", {}, Shows::ANYTHING},
             {"TextDuplicateInEveryContext", Subject::TEXT, nullptr, "alt+e d c", {}, Shows::ANYTHING},
             {"TextDuplicateInEveryContextOutsideTheScore", Subject::TEXT, nullptr, "alt+e d c", {}, Shows::MESSAGE,
              true},
             // Paste Annotation while the new text at the other note is
             // still empty: greyed, or the copy pasted there.
             {"TextCopiedThenPastedIntoANewText", Subject::TEXT, nullptr, "ctrl+c", {}, Shows::ANYTHING, false, false,
              false, {}, nullptr, true},
             {"TextNotInScoreBeforeTyping", Subject::TEXT_NOT_IN_SCORE, nullptr, nullptr, {}, Shows::ANYTHING, false,
              false, true},
         }},
        {"LinePalette",
         {
             {"LineThick", Subject::LINE, "Thick", nullptr, {}, Shows::CHANGE},
             {"LineThin", Subject::LINE, "Thin", nullptr, {}, Shows::CHANGE},
             {"LineResizes", Subject::LINE, "Resizes", nullptr, {}, Shows::ANYTHING},
             {"LineHorizontalLock", Subject::LINE, "Horizontal Lock", nullptr, {}, Shows::ANYTHING},
             {"LineDrawInWhite", Subject::LINE, "Draw in White", nullptr, {}, Shows::CHANGE, false, false, true},
             {"LineNotInScore", Subject::LINE, "Not in", nullptr, {}, Shows::CHANGE, false, false, true},
         }},
        {"LineStyle",
         {
             {"LineWidth", Subject::LINE, nullptr, "alt+l l", {"4"}, Shows::CHANGE},
             {"LineDashed", Subject::LINE, nullptr, "alt+l d", {"6", "4"}, Shows::CHANGE},
             {"LineHairpin", Subject::SLANTED_LINE, nullptr, "alt+l a", {}, Shows::CHANGE},
             {"LineTupletBracket", Subject::LINE, nullptr, "alt+l t", {}, Shows::CHANGE},
             {"LineDuplicateAtEachSystem", Subject::LINE, nullptr, "alt+e d s", {}, Shows::ANYTHING},
         }},
        // A change and its undoing by hand leave the lyric as it was: at 24
        // point and back at 12 it has its hyphen; red, then Fingering twice
        // (a column and back, in the fingering's font), it leaves no red
        // column. The colour stays in the template: the row is the group's
        // last.
        {"LyricChangedAndBack",
         {
             {"LyricSize24Then12", Subject::LYRIC, nullptr,
              "alt+o Down Down Down Down Down Return alt+o Down Return", {}, Shows::SAME},
             {"LyricRedFingeringTwice", Subject::LYRIC, nullptr, "alt+l c", {}, Shows::SAME_BELOW, false, false,
              true,
              {89, 78}, "alt+l f alt+l f"},
         }},
    };
    return all;
}

void PrintTo(const Group &group, std::ostream *out) { *out << group.name; }

// Pixels that differ from both of two pictures of one state (taken in
// the two phases of the flashing insertion point): what changed, blinks
// aside. Their bounding box within the area, and their count.
QRect changed_box(const QImage &a, const QImage &b, const QImage &now, const QRect &area, int *count = nullptr)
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

// The first and the last syllable of a lyric in its box: the runs of
// columns before its first gap and after its last one (a gap: three
// columns with no grey in the box), a little taller than the box.
std::pair<QRect, QRect> syllables(const QImage &shown, const QRect &box)
{
    const auto blank = [&](int x) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (qGray(shown.pixel(x, y)) < 224)
                return false;
        return true;
    };
    int first_end = box.right(), last_start = box.left();
    for (int x = box.left(), gap = 0; x <= box.right(); ++x) {
        gap = blank(x) ? gap + 1 : 0;
        if (gap == 3 && first_end == box.right())
            first_end = x - 3;
        if (gap >= 3)
            last_start = x + 1;
    }
    return {QRect(QPoint(box.left(), box.top() - 2), QPoint(first_end, box.bottom() + 2)),
            QRect(QPoint(last_start, box.top() - 2), QPoint(box.right(), box.bottom() + 2))};
}

class AnnotationCommands : public ::testing::TestWithParam<Group> {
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
    // box on the screen.
    bool make_subject(Subject on, QRect *box, int tenth = 1)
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
            if (!choose_mode("L") || !desktop->drag(frame, from - offset, to - offset, "ctrl") || !choose_mode("M"))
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
    // at its box's top left corner.
    bool pick(const QRect &box, Subject on)
    {
        const QImage before = palette_shot();
        const QPoint start(box.left() + 2, on == Subject::SLANTED_LINE ? box.top() + 2 : box.center().y());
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

    void run(const Row &row);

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

// One row on the piece as it was read: the annotation made, picked, the
// command given and the page read back.
void AnnotationCommands::run(const Row &row)
{
    if (row.in_new_context) {
        ASSERT_NO_FATAL_FAILURE(open_new_context());
        auto shown = settled("context");
        staff = first_staff(long_dark_rows(shown.first));
        ASSERT_GT(staff.second, 0) << "no staff in the new context";
    }
    QRect box;
    ASSERT_TRUE(make_subject(row.on, &box)) << "the annotation did not appear\n" << errors();
    if (row.on != Subject::TEXT_NOT_IN_SCORE) {
        ASSERT_TRUE(pick(box, row.on)) << "the Alt+click did not pick the annotation\n" << errors();
    }
    auto [a, b] = settled("picked");

    if (row.palette) {
        ASSERT_TRUE(click_palette(row.palette)) << errors();
    }
    if (row.palette && row.keys) {
        const auto set = settled("palette_set");
        a = set.first;
        b = set.second;
    }
    if (row.keys) {
        ASSERT_TRUE(desktop->keys(row.keys)) << errors();
    }
    if (!row.dialog_click.isNull()) {
        Window dialog = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = dialog_window()) != 0; })) << "no dialog\n" << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        ASSERT_TRUE(desktop->click(dialog, row.dialog_click.x(), row.dialog_click.y())) << errors();
        if (!desktop->wait_until([&] { return !desktop->viewable(dialog); }, 2000)) {
            ASSERT_TRUE(desktop->keys("Return"));
        }
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
    }
    if (row.keys_after) {
        const auto set = settled("dialog_set");
        a = set.first;
        b = set.second;
        ASSERT_TRUE(desktop->keys(row.keys_after)) << errors();
    }
    for (const char *typed : row.typed) {
        Window dialog = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = dialog_window()) != 0; })) << "no dialog\n" << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        ASSERT_TRUE(desktop->keys("ctrl+a"));
        ASSERT_TRUE(desktop->type(typed));
        ASSERT_TRUE(desktop->keys("Return"));
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
    }
    // The questions the Duplicate commands ask of unusual settings are
    // answered Yes; a row that expects a message gets it.
    bool message = false;
    while (desktop->answer_alert(4000))
        message = true;
    if (row.shows == Shows::MESSAGE) {
        EXPECT_TRUE(message) << "no message for a command that cannot be done here";
    }
    if (row.paste_at_another_note) {
        ASSERT_NO_FATAL_FAILURE(paste_at_another_note(box));
    }
    if (row.pick_again) {
        ASSERT_TRUE(click_page(QPoint(box.left() + 2, box.center().y()), "alt")) << errors();
    }

    QRect around = box.adjusted(-60, -60, 60, 60);
    const bool same = row.shows == Shows::SAME || row.shows == Shows::SAME_BELOW;
    if (row.shows == Shows::SAME_BELOW)
        around.setTop(box.bottom() + 3);
    bool changed = false;
    // A page read as before the command may differ in the odd pixel where
    // a drawing was erased and drawn again, but keeps its ink: a hyphen's
    // few pixels count.
    const int unchanged = same ? 6 : 15;
    int count = 0;
    desktop->wait_until(
        [&] {
            changed_box(a, b, desktop->screenshot(frame, name("after")), around, &count);
            changed = count > unchanged;
            return changed && row.shows == Shows::CHANGE;
        },
        row.shows == Shows::CHANGE ? 30000 : 3000);
    const auto after = settled("after");
    if (row.shows == Shows::CHANGE) {
        EXPECT_TRUE(changed) << "the page did not change around the annotation";
    }
    if (same) {
        changed_box(a, b, after.first, around, &count);
        EXPECT_LE(count, unchanged) << "the page around the annotation is not as it was (see the artifact "
                                    << name("after").toStdString() << ")";
        // Below the staff, where no insertion point flashes.
        QRect below = around;
        below.setTop(std::max(around.top(), staff.second + (staff.second - staff.first) / 2));
        const int ink_before = dark_inside(a, below), ink_after = dark_inside(after.first, below);
        EXPECT_LE(std::abs(ink_after - ink_before), 1)
            << "ink around the annotation went from " << ink_before << " to " << ink_after;
        // A lyric's syllables, each to the pixel: a syllable drawn again
        // where its neighbour was erased keeps every edge of its letters.
        if (row.on == Subject::LYRIC && row.shows == Shows::SAME) {
            const std::pair<QRect, QRect> halves = syllables(a, box);
            const QRect each[] = {halves.first, halves.second};
            for (const QRect &syllable : each) {
                changed_box(a, b, after.first, syllable, &count);
                EXPECT_EQ(count, 0) << "the syllable at x " << syllable.left() << " to " << syllable.right()
                                    << " lost or gained pixels (see the artifact " << name("after").toStdString()
                                    << ")";
            }
        }
    }
    EXPECT_FALSE(desktop->internal_report_seen()) << errors();
    EXPECT_TRUE(desktop->ok()) << "the program ended\n" << errors();
}

int failures()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        count += result->GetTestPartResult(i).failed();
    return count;
}

// Mouse gestures on texts, each on the piece as it was read, one start of
// the program for all.
class AnnotationGestures : public AnnotationCommands {
public:
    // Waits until the area differs from both pictures of a state in more
    // pixels than a blink changes.
    bool changes(const std::pair<QImage, QImage> &from, const QRect &area, const char *step, int timeout_ms = 30000)
    {
        return desktop->wait_until(
            [&] {
                int count = 0;
                changed_box(from.first, from.second, desktop->screenshot(frame, name(step)), area, &count);
                return count > 15;
            },
            timeout_ms);
    }
    // Text A picked with Alt+click, then text B Shift+Alt+clicked: Style >
    // Bold changes both, A being in the group too.
    void group_of_two()
    {
        QRect first, second;
        ASSERT_TRUE(make_subject(Subject::TEXT, &first, 1)) << "the first text did not appear\n" << errors();
        ASSERT_TRUE(make_subject(Subject::TEXT, &second, 4)) << "the second text did not appear\n" << errors();
        ASSERT_FALSE(first.intersects(second));
        ASSERT_TRUE(pick(first, Subject::TEXT)) << "the Alt+click did not pick the first text\n" << errors();
        const auto picked = settled("picked");
        // The group takes the first text's handles away, whatever it does
        // with the text.
        ASSERT_TRUE(click_page(QPoint(second.left() + 2, second.center().y()), "shift+alt")) << errors();
        ASSERT_TRUE(changes(picked, first.adjusted(-10, -10, 10, 10), "grouped"))
            << "the Shift+Alt+click did not start a group\n" << errors();
        const auto grouped = settled("grouped");
        ASSERT_TRUE(desktop->keys("alt+l b")) << errors();
        EXPECT_TRUE(changes(grouped, second, "bold")) << "Bold did not reach the text Shift+Alt+clicked\n" << errors();
        EXPECT_TRUE(changes(grouped, first, "bold", 5000)) << "Bold did not reach the text picked before\n" << errors();
        // Back to notes: the group ends.
        ASSERT_TRUE(choose_mode("M")) << errors();
    }
    // An Alt+drag from a text's start 20 pixels down: the text lands 20
    // pixels lower. What changed on the page is its old place and its new
    // one together.
    void drag_down()
    {
        constexpr int drop = 20;
        QRect box;
        ASSERT_TRUE(make_subject(Subject::TEXT, &box)) << "the text did not appear\n" << errors();
        const auto before = settled("drag_before");
        const QPoint from(box.left() + 2, box.center().y());
        ASSERT_TRUE(desktop->drag(frame, from - offset, from + QPoint(0, drop) - offset, "alt")) << errors();
        // Back to notes: the moved text without its handles.
        ASSERT_TRUE(choose_mode("M")) << errors();
        QRect moved;
        desktop->wait_until(
            [&] {
                moved = changed_box(before.first, before.second, desktop->screenshot(frame, name("dragged")),
                                    page_area());
                return moved.height() > box.height();
            },
            30000);
        settled("dragged");
        EXPECT_NEAR(moved.top(), box.top(), 3) << "the text went up";
        EXPECT_NEAR(moved.bottom(), box.bottom() + drop, 3) << "the text did not move as far as the mouse";
        EXPECT_NEAR(moved.left(), box.left(), 3);
    }
    // In a maximised window the Color dialog lies over the page. A colour
    // double-clicked closes it on the first click; the second, at the same
    // spot, belongs to the dialog too and must not reach the page under it
    // (there it opened a new text): the picked text keeps its selection,
    // and Style > Bold reaches it.
    void colour_double_clicked_over_a_maximised_page()
    {
        auto maximised = [&] { return desktop->title(frame).contains("["); };
        for (int attempt = 0; attempt < 3 && !maximised(); ++attempt) {
            ASSERT_TRUE(desktop->click(frame, 300, 31, 2)) << errors();
            desktop->wait_until(maximised, 15000);
        }
        ASSERT_TRUE(maximised()) << "the document window was not maximised\n" << errors();
        // The page lies elsewhere now: the staff is looked for anew.
        pristine = QImage();
        ASSERT_NO_FATAL_FAILURE(find_page());
        QRect box;
        ASSERT_TRUE(make_subject(Subject::TEXT, &box)) << "the text did not appear\n" << errors();
        ASSERT_TRUE(pick(box, Subject::TEXT)) << "the Alt+click did not pick the text\n" << errors();
        settled("picked");
        ASSERT_TRUE(desktop->keys("alt+l c")) << errors();
        Window dialog = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Color")) != 0; }))
            << "no Color dialog\n" << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
        ASSERT_TRUE(desktop->click(dialog, 89, 78, 2)) << errors();
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
        const auto coloured = settled("coloured");
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop->keys("alt+l b")) << errors();
        EXPECT_TRUE(changes(coloured, box, "bold")) << "Bold did not reach the text picked before the colour\n"
                                                     << errors();
        ASSERT_TRUE(choose_mode("M")) << errors();
    }
};

TEST_F(AnnotationGestures, GroupAndDragFollowTheMouse)
{
    const struct {
        const char *name;
        void (AnnotationGestures::*gesture)();
        // A program of its own: the piece's window where it first opens
        // (a Revert places it anew).
        bool own_start = false;
    } gestures[] = {
        {"ShiftAltClickKeepsThePickedText", &AnnotationGestures::group_of_two},
        {"AltDragMovesTheTextAsFarAsTheMouse", &AnnotationGestures::drag_down},
        {"ColourDoubleClickedOverAMaximisedPageKeepsTheText",
         &AnnotationGestures::colour_double_clicked_over_a_maximised_page, true},
    };
    bool fresh = true;
    for (const auto &g : gestures) {
        SCOPED_TRACE(g.name);
        row_name = g.name;
        if (fresh || g.own_start) {
            ASSERT_NO_FATAL_FAILURE(start());
        } else {
            ASSERT_NO_FATAL_FAILURE(revert());
        }
        const int failed_before = failures();
        (this->*g.gesture)();
        EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        fresh = failures() > failed_before;
    }
}

// A row that failed leaves the program as it may be (ended, or a dialog
// still up): the next row starts a fresh one.
TEST_P(AnnotationCommands, AppliesToTheSelectedAnnotation)
{
    bool fresh = true;
    for (const Row &row : GetParam().rows) {
        SCOPED_TRACE(row.name);
        row_name = row.name;
        if (fresh) {
            ASSERT_NO_FATAL_FAILURE(start());
        } else {
            ASSERT_NO_FATAL_FAILURE(revert());
        }
        const int failed_before = failures();
        run(row);
        fresh = failures() > failed_before || row.leaves_unseen;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AnnotationCommands, ::testing::ValuesIn(groups()),
                         [](const ::testing::TestParamInfo<Group> &info) { return std::string(info.param.name); });

} // namespace
