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

#include "annotation_scenario.h"

namespace {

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

class AnnotationCommands : public AnnotationScenario, public ::testing::WithParamInterface<Group> {
protected:
    void run(const Row &row);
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

// Mouse gestures on texts, each on the piece as it was read, one start of
// the program for all.
class AnnotationGestures : public AnnotationScenario {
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
