// The symbol dialogs and the Options and Layout dialogs driven by item
// number: what each stores in its record, what it refuses, and the
// placement radios they share. Previews are kept as PNG files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/header.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "shell/symbol_dialogs.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/program_fonts.h"
#include "support/test_frame.h"
#include "toolbox/dialog_window.h"
#include "toolbox/events.h"

namespace {

// These item numbers recur across the dialogs tested here. Items that belong to one dialog are
// written as plain numbers, so the same number, such as 12, means something different from test to
// test.
enum : int16_t { OK = 1, CANCEL = 2, DELETE = 3, BEFORE = 4, AT_END = 5, THIS_STAFF = 6, ALL_STAVES = 7 };

// A missing item, or one that is not a button, reads as off rather than failing. An EXPECT_FALSE
// on this is therefore also met when the item does not exist.
bool is_on(int16_t item)
{
    auto *b = qobject_cast<QAbstractButton *>(DialogDriver::item(item));
    return b && b->isChecked();
}
// As with is_on, a missing item reads as false, so "not enabled" covers both greyed and absent.
bool is_enabled(int16_t item)
{
    QWidget *w = DialogDriver::item(item);
    return w && w->isEnabled();
}

// The front dialog as the user sees it, kept for a look.
void keep_picture(const char *name)
{
    // A dialog must be open, so this is called from inside a driver step. The ASSERT leaves only
    // this function when it fails, and the step that called it carries on.
    QWidget *w = DialogDriver::front();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->grab().save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath(QString(name) + ".png")));
}

// Each test queues its clicks and typing on a DialogDriver before it calls the dialog function,
// which returns only when the dialog has closed: 1 after OK or Delete, 0 after Cancel. The values
// are then read from the record and from the variables passed by address. A pending() of 0 proves
// that no queued step was left over, for instance because the dialog closed too early.
class SymbolDialogs : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        refill_param_table();
        // Two voices, so that the staff choice is offered.
        piece.voice("Flute").note(3);
        piece.voice("Oboe", 1).note(3);
        node = NIL;
    }
    void TearDown() override
    {
        // The record is given back before the base fixture is torn down, while the pool it came
        // from is still in use. Tests that made no record leave node at NIL and skip this.
        if (node)
            destroyOrlan(node);
        PoolTest::TearDown();
    }
    // Only the latest record is remembered for TearDown, so a test should call this once and reuse
    // the result.
    Node make(int kind) { return node = newOrlan(kind, 0); }
    // Looks through the messages collected so far, not just the last one. A test that expects the
    // same message twice has to clear the reports in between.
    bool reported(const std::string &text) const { return reports.contains(text); }

    PieceBuilder piece;
    Node node = NIL;
    int16_t all = 0, here = 0, follow = 0, connect = 0;
};

// The fields take eighths and the record holds ticks, 8192 to an eighth, so the typed "2" becomes
// 16384. The subbeam value 51 is refused and the dialog stays open with the other fields intact,
// which is why only item 14 is typed again before the second OK.
TEST_F(SymbolDialogs, BeamingRuleStoresEighthsAsTicksAndRefusesOutOfRange)
{
    Node rule = make(BEAMING);
    DialogDriver d;
    d.then([] {
         EXPECT_TRUE(is_on(ALL_STAVES));
         EXPECT_TRUE(is_on(BEFORE));
         EXPECT_FALSE(is_enabled(DELETE)); // nothing there to delete
     })
        .type(9, "2").type(10, "2").type(11, "0").type(12, "0").type(14, "51").click(OK)
        .then([&] { EXPECT_TRUE(reported("subbeam value")); })
        .type(14, "0").click(OK);
    EXPECT_EQ(beaming_rule_dialog(rule, &all, &here, 0, 0), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ((std::vector<int32_t>{xbvalue(rule, 0), xbvalue(rule, 1), xbvalue(rule, 2), xbvalue(rule, 3),
                                    xsbvalue(rule)}),
              (std::vector<int32_t>{16384, 16384, 0, 0, 0}));
    EXPECT_EQ(all, 1);
    EXPECT_EQ(here, 1);

    // Delete, offered where a rule stands, asks for the rule's removal.
    DialogDriver again;
    again.click(DELETE);
    // The last two arguments tell the dialog whether such a symbol already stands before the note
    // and at the end. The 1 here is what enables Delete. Delete does not destroy the record; it
    // returns 1 with a value of -1 that the caller must act on.
    EXPECT_EQ(beaming_rule_dialog(rule, &all, &here, 1, 0), 1);
    EXPECT_EQ(xsbvalue(rule), -1);
}

TEST_F(SymbolDialogs, ClefChoosesByPictureAndDeleteAsksForRemoval)
{
    Node clef = make(CLEF);
    int16_t remainder = 0;
    {
        DialogDriver d;
        d.then([] {
             EXPECT_TRUE(is_on(9)); // the treble clef of a new record
             EXPECT_TRUE(is_on(THIS_STAFF));
             keep_picture("clef_dialog");
             EXPECT_THAT(DialogDriver::clipped_texts(), ::testing::IsEmpty());
             // The last column's pictures lie beside their buttons.
             QWidget *last = DialogDriver::item(20);
             EXPECT_LE(last->geometry().right() + 60, DialogDriver::front()->width());
         })
            .click(12).click(8).click(22).click(OK); // the fourth picture is clef code 4
        // The driver lives in its own block so that it is gone before the next one is set up for
        // the following opening.
        EXPECT_EQ(clef_dialog(clef, &all, &here, &remainder, 0, 0), 1);
        EXPECT_EQ(d.pending(), 0u);
    }
    EXPECT_EQ(xclef(clef), 4u);
    EXPECT_EQ(xhideclef(clef), 1u);
    EXPECT_EQ(remainder, 1);
    {
        DialogDriver d;
        d.then([] { EXPECT_TRUE(is_on(12)); }).click(CANCEL);
        // Opening the record again must show picture 12, which proves that the stored code 4 is
        // mapped back to its button. Cancel returns 0.
        EXPECT_EQ(clef_dialog(clef, &all, &here, &remainder, 1, 0), 0);
    }
    DialogDriver d;
    d.click(DELETE);
    EXPECT_EQ(clef_dialog(clef, &all, &here, &remainder, 1, 0), 1);
    // The field reads back as unsigned, so the removal mark shows as -1 only after the cast to
    // int8_t.
    EXPECT_EQ(int8_t(xclef(clef)), -1);
}

TEST_F(SymbolDialogs, BarLineStylesMapToTheirFieldsAndBack)
{
    // One row per style button, with the values the record must hold after OK. The columns follow
    // the order of the fields compared below: xdouble, xleftdots, xrightdots, xwings, xchant and
    // xinvisbar. No two rows have the same values, otherwise the record could not be turned back
    // into a single button.
    struct Case {
        int16_t item;
        int type, left, right, heavy, special, invisible;
    };
    const Case cases[] = {
        {8, 0, 0, 0, 0, 0, 0},  {9, 1, 0, 0, 0, 0, 0},  {10, 1, 1, 0, 0, 0, 0}, {11, 1, 0, 1, 0, 0, 0},
        {12, 1, 1, 1, 0, 0, 0}, {13, 3, 0, 0, 0, 0, 0}, {14, 2, 0, 0, 0, 0, 0}, {15, 3, 1, 0, 0, 0, 0},
        {16, 2, 0, 1, 0, 0, 0}, {17, 1, 1, 0, 1, 0, 0}, {18, 1, 0, 1, 1, 0, 0}, {19, 1, 1, 1, 1, 0, 0},
        {20, 0, 0, 0, 0, 1, 0}, {21, 0, 0, 0, 0, 0, 1},
    };
    // The same record serves all the cases, so each choice must also clear what the previous one
    // set. Item 19 leaves both dots and the heavy flag on, for example, and item 20 must then
    // store nothing but the special flag.
    Node bar = make(BAR);
    for (const Case &c : cases) {
        int16_t copy = 0;
        {
            DialogDriver d;
            d.click(c.item).click(OK);
            ASSERT_EQ(bar_dialog(bar, &connect, &all, &here, &copy, 0, 0), 1) << c.item;
        }
        EXPECT_EQ((std::vector<int>{int(xdouble(bar)), xleftdots(bar), xrightdots(bar), int(xwings(bar)),
                                    int(xchant(bar)), int(xinvisbar(bar))}),
                  (std::vector<int>{c.type, c.left, c.right, c.heavy, c.special, c.invisible}))
            << "item " << c.item;
        // Opened again, the record shows the same picture.
        DialogDriver d;
        d.then([&] { EXPECT_TRUE(is_on(c.item)) << c.item; }).click(CANCEL);
        bar_dialog(bar, &connect, &all, &here, &copy, 0, 0);
    }
}

TEST_F(SymbolDialogs, BarLineConnectionsNumberingAndTimeThrough)
{
    Node bar = make(BAR);
    int16_t copy = 0;
    // The dialog reads this flag as well as writing it: 0 here, with xnotstaff also 0, is what
    // makes it open on item 23.
    connect = 0;
    {
        DialogDriver d;
        d.then([] {
             EXPECT_TRUE(is_on(23)); // neither the caller's flag nor between staves
             EXPECT_TRUE(is_on(ALL_STAVES));
             keep_picture("bar_dialog");
         })
            .click(24).click(21)
            .then([] {
                // The invisible style draws on the staff only.
                EXPECT_TRUE(is_on(22));
                EXPECT_FALSE(is_on(23));
                EXPECT_FALSE(is_on(24));
            })
            .click(25).click(27).click(31).click(34).type(35, "12").type(37, "4th").click(OK)
            .then([&] { EXPECT_TRUE(reported("You must type 1st, 2nd, or 3rd for the Time Through")); })
            .type(37, "2nd").click(OK);
        // The connection radios are stored in two places, the caller's flag and the record's
        // xnotstaff. Staff only gives 1 and 0, item 23 stands for 0 and 0, and item 24 gives 0 and
        // 1, as the second opening below shows.
        EXPECT_EQ(bar_dialog(bar, &connect, &all, &here, &copy, 0, 0), 1);
        EXPECT_EQ(d.pending(), 0u);
    }
    EXPECT_EQ(connect, 1);
    EXPECT_EQ(xnotstaff(bar), 0);
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(xhiden(bar), 1u); // the box was on and is now off
    EXPECT_EQ(xgoto_type(bar), 4);
    EXPECT_EQ(xgoto_bar(bar), 12);

    DialogDriver d;
    d.click(24).click(26).click(31).click(OK); // playback instruction off again
    // This run starts from what the first one stored. Item 31 was switched on there, so the same
    // click now switches it off and xgoto_type falls back to 0.
    EXPECT_EQ(bar_dialog(bar, &connect, &all, &here, &copy, 0, 0), 1);
    EXPECT_EQ(connect, 0);
    EXPECT_EQ(xnotstaff(bar), 1);
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(xgoto_type(bar), 0);
}

// Item 12, the brace, is clicked once and stays on through the refusal, so the second attempt
// changes only the staff choice, the bracket and item 11. The bracket codes map to the radios both
// ways: the incoming 2 shows as item 10, and item 8 stores 1.
TEST_F(SymbolDialogs, BracketRefusesABraceForAllStaves)
{
    int16_t bracket = 2, brace = 0;
    DialogDriver d;
    d.then([] { EXPECT_TRUE(is_on(10)); }) // no bracket for this staff
        .click(12).click(ALL_STAVES).click(OK)
        .then([&] {
            EXPECT_TRUE(reported("Do not select All Staves when you use Draw Brace Between This Staff and Next."));
        })
        .click(THIS_STAFF).click(8).click(11).click(OK);
    EXPECT_EQ(bracket_dialog(&bracket, &brace, &all, &follow), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(bracket, 1);
    EXPECT_EQ(brace, 1);
    EXPECT_EQ(all, 0);
    EXPECT_EQ(follow, 1);
}

// The kind and the numbers follow each other: item 11 fills in 2 and 2, and typing a number
// switches the kind back to item 10. That is why the record ends as 7/8 with xtimetype 0 although
// item 11 was chosen on the way.
TEST_F(SymbolDialogs, TimeSignatureNumbersKindsAndRanges)
{
    Node ts = make(TIMESIG);
    DialogDriver d;
    d.then([] {
         EXPECT_EQ(DialogDriver::text(8), "4"); // a new record starts as 4/4
         EXPECT_EQ(DialogDriver::text(9), "4");
     })
        .click(11)
        .then([] {
            EXPECT_EQ(DialogDriver::text(8), "2");
            EXPECT_EQ(DialogDriver::text(9), "2");
        })
        .type(8, "7")
        .then([] {
            EXPECT_TRUE(is_on(10)); // typed numbers are Normal again
            keep_picture("tsig_dialog");
        })
        .type(9, "0").click(OK)
        .then([&] { EXPECT_TRUE(reported("denominator")); })
        .type(9, "8").click(14).click(OK);
    EXPECT_EQ(tsig_dialog(ts, &all, &here, 0, 0), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(xbpm(ts), 7);
    EXPECT_EQ(xbeat(ts), 8);
    EXPECT_EQ(xtimetype(ts), 0u);
    EXPECT_EQ(xno_cwr(ts), 1u);

    DialogDriver del;
    del.click(DELETE);
    EXPECT_EQ(tsig_dialog(ts, &all, &here, 1, 0), 1);
    EXPECT_EQ(xbpm(ts), -1);
}

// The preview engraves the signature as the page does, on a staff of
// normal size: the numerator stands on the middle line and fills the two
// spaces above it, the denominator stands on the lowest line; cut and
// common time are centred on the middle line. The ink is read from the
// rows between the lines, the staff from the box's right end.
TEST_F(SymbolDialogs, TimeSignaturePreviewStandsTheNumbersOnTheMiddleAndLowestLines)
{
    // This test measures drawn glyphs instead of stored fields, so the program's fonts have to be
    // in place before the dialog draws.
    load_program_fonts();
    look_up_platform_fonts();
    const QRect preview(240, 30, 100, 80);
    std::vector<std::pair<const char *, QImage>> shown;
    // Builds a driver step that cuts the preview box out of the open dialog. The step runs later,
    // inside tsig_dialog, so it holds shown by reference and its own copies of the box and the
    // name.
    auto grab = [&](const char *name) {
        return [&shown, preview, name] { shown.emplace_back(name, DialogDriver::front()->grab().toImage().copy(preview)); };
    };
    Node ts = make(TIMESIG);
    DialogDriver d;
    d.then(grab("4/4")).type(8, "12").type(9, "16").then(grab("12/16"));
    d.click(11).then(grab("cut time")).click(12).then(grab("common time")).click(CANCEL);
    EXPECT_EQ(tsig_dialog(ts, &all, &here, 0, 0), 0);
    ASSERT_EQ(shown.size(), 4u);
    for (const auto &[name, picture] : shown) {
        SCOPED_TRACE(name);
        auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 100; };
        // The staff lines are the dark rows in a column 8 pixels from the right edge, where the
        // numbers do not reach.
        std::vector<int> lines;
        for (int y = 0; y < picture.height(); ++y)
            if (dark(picture.width() - 8, y))
                lines.push_back(y);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1] - lines[0], 5) << "a staff of normal size";
        // The first and last rows off the lines with ink, above and below
        // the middle line.
        int top[2] = {picture.height(), picture.height()}, bottom[2] = {-1, -1};
        // Rows on a staff line are skipped because they are dark whatever the glyph does. With
        // lines at 30, 35, 40, 45 and 50, a numerator that fills its two spaces has ink from row
        // 31 to 39 and a denominator from 41 to 49, each within the one pixel allowed below. A
        // half without ink keeps its starting values and fails those checks.
        for (int y = 0; y < picture.height(); ++y) {
            if (std::find(lines.begin(), lines.end(), y) != lines.end())
                continue;
            for (int x = 0; x < picture.width(); ++x)
                if (dark(x, y)) {
                    const int half = y > lines[2];
                    top[half] = std::min(top[half], y), bottom[half] = std::max(bottom[half], y);
                }
        }
        // Cut and common time are one glyph across the middle line, so the midpoint of its whole
        // height is compared. The first letter tells them from the numeric names, which begin with
        // a digit.
        if (name[0] == 'c') {
            EXPECT_NEAR((top[0] + bottom[1]) / 2.0, lines[2], 1.0) << top[0] << ".." << bottom[1];
            continue;
        }
        EXPECT_NEAR(top[0], lines[0], 1.0) << "numerator";
        EXPECT_NEAR(bottom[0], lines[2] - 1, 1.0) << "numerator";
        EXPECT_NEAR(top[1], lines[2] + 1, 1.0) << "denominator";
        EXPECT_NEAR(bottom[1], lines[4] - 1, 1.0) << "denominator";
    }
}

// Each number of a time signature runs from 1 to 99: the edges are kept,
// one past them is refused with its message and the dialog stays open.
TEST_F(SymbolDialogs, TimeSignatureNumbersAtTheEdgesOfTheirRange)
{
    const struct {
        const char *top, *bottom;
        const char *refused; // the field named, or null
    } cases[] = {
        {"99", "99", nullptr}, {"1", "1", nullptr},           {"100", "4", "numerator"},
        {"0", "4", "numerator"}, {"4", "100", "denominator"}, {"4", "0", "denominator"},
    };
    Node ts = make(TIMESIG);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "/" << c.bottom);
        // Cases share their messages, such as 100/4 and 0/4, so an old report would satisfy the
        // check for the next case if it were kept.
        reports.reports.clear();
        DialogDriver d;
        d.type(8, c.top).type(9, c.bottom).click(OK);
        // Only a refused case gets further steps. An accepted one closes at the first OK, and
        // steps queued after that would remain pending.
        if (c.refused)
            d.then([&] {
                 EXPECT_TRUE(reported(std::string("Illegal ") + c.refused +
                                      "; please use an integer between 1 and 99."));
             })
                .type(8, "3")
                .type(9, "8")
                .click(OK);
        EXPECT_EQ(tsig_dialog(ts, &all, &here, 0, 0), 1);
        EXPECT_EQ(d.pending(), 0u);
        EXPECT_EQ(xbpm(ts), c.refused ? 3 : std::atoi(c.top));
        EXPECT_EQ(xbeat(ts), c.refused ? 8 : std::atoi(c.bottom));
    }
}

// Delete follows the chosen place, not just the record. The arguments 0 and 1 say that nothing
// stands before the note but something stands at the end, so choosing At End enables it.
TEST_F(SymbolDialogs, PlacementRadiosFollowTheVoicesAndTheChoices)
{
    Node ts = make(TIMESIG);
    DialogDriver d;
    d.then([] {
         EXPECT_FALSE(is_enabled(DELETE)); // nothing before the note
     })
        .click(AT_END)
        .then([] { EXPECT_TRUE(is_enabled(DELETE)); }) // one stands at the end
        .click(THIS_STAFF).click(OK);
    EXPECT_EQ(tsig_dialog(ts, &all, &here, 0, 1), 1);
    EXPECT_EQ(here, 0);
    EXPECT_EQ(all, 0);

    // With one voice the staff choice is not offered.
    voice_count = 1;
    DialogDriver one;
    one.then([] {
           EXPECT_FALSE(is_enabled(ALL_STAVES));
           EXPECT_TRUE(is_on(THIS_STAFF));
       })
        .click(OK);
    EXPECT_EQ(tsig_dialog(ts, &all, &here, 0, 0), 1);
    EXPECT_EQ(all, 0);
}

class ContextDialogs : public SymbolDialogs {
protected:
    void SetUp() override
    {
        SymbolDialogs::SetUp();
        context_count = 1;
        current_context = 1;
        // The whole option block is copied before any word is changed, so TearDown can put back
        // every value whichever ones a test or dialog has altered.
        saved = std::vector<uint8_t>(options_struct[1], options_struct[1] + OPTIONS_SIZE);
        set_option_word(1, OPT_PAGE_WIDTH, 85);
        set_option_word(1, OPT_PAGE_HEIGHT, 110);
        set_option_word(1, OPT_FIRST_PAGE_NUMBER, 1);
        for (int w : {OPT_LEFT_MARGIN, OPT_LEFT_MARGIN_FIRST, OPT_RIGHT_MARGIN, OPT_RIGHT_MARGIN_LAST, OPT_TOP_SPACE,
                      OPT_TOP_SPACE_FIRST, OPT_BOTTOM_SPACE, OPT_BOTTOM_SPACE_FIRST})
            set_option_word(1, w, 360);
        set_option_word(1, OPT_MIN_LINE_WIDTH, 2);
    }
    void TearDown() override
    {
        std::copy(saved.begin(), saved.end(), options_struct[1]);
        // The parameter table is refilled after the options are restored, so that later tests do
        // not look up values left by this one.
        refill_param_table();
        SymbolDialogs::TearDown();
    }
    std::vector<uint8_t> saved;
};

TEST_F(ContextDialogs, OptionsRefuseAPageStartOfZeroAndStoreTheSpacingBothWays)
{
    DialogDriver d;
    d.type(23, "0").click(OK)
        .then([&] { EXPECT_TRUE(reported("page number")); })
        .type(23, "3").type(27, "0.3").click(12).click(16).click(29).click(OK);
    // The driver does nothing until the dialog opens, so these are still the old values. The
    // clicks toggle their boxes, and the results are checked as the opposite of what was stored.
    const int16_t tuplets = option_word(1, OPT_PRINT_TUPLET_NUMBERS);
    const int16_t no_start_number = option_word(1, OPT_NO_BAR_NUMBER_AT_START);
    EXPECT_EQ(options_dialog(), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(option_word(1, OPT_FIRST_PAGE_NUMBER), 3);
    // The spacing is kept in two forms: the typed 0.3 is stored as its complement, 1 - 0.3 = 0.7,
    // in the options, and as 0.3 itself in the parameter table.
    EXPECT_NEAR(option_real(1, OPT_REAL_14), 0.7, 1e-6);
    EXPECT_NEAR(xval_float(PARAM_EFFECT_DURATION_NOTE_SPACING, NIL), 0.3, 1e-6);
    EXPECT_EQ(option_word(1, OPT_PRINT_TUPLET_NUMBERS), tuplets ? 0 : 1);
    EXPECT_EQ(option_word(1, OPT_NO_BAR_NUMBER_AT_START), no_start_number ? 0 : 1);
    EXPECT_EQ(option_word(1, OPT_EDIT_GUARD), 1);
}

// The margin check must use the width in the field, not the stored one. On the stored 8.5 inches
// (612 points), margins of 200 and 36 would leave 376 points and pass; on the typed 3 inches they
// exceed the page by 20. The refused values never reach the options, which at the end hold only
// the last accepted entries, with 0.5 inch stored as 5.
TEST_F(ContextDialogs, LayoutChecksSizesAndMarginsAgainstThePageJustTyped)
{
    DialogDriver d;
    d.then([] { EXPECT_EQ(DialogDriver::text(21), "8.5"); })
        .type(21, "2.5").click(OK)
        .then([&] { EXPECT_TRUE(reported("Page size in X")); })
        // A 3-inch page (216 points) leaves no room for 200-point margins.
        .type(21, "3").type(5, "200").click(OK)
        .then([&] { EXPECT_TRUE(reported("Points to left of staff lines")); })
        .type(21, "8.5").type(5, "36").type(30, "0.5").click(OK);
    EXPECT_EQ(layout_dialog(), 1);
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(option_word(1, OPT_PAGE_WIDTH), 85);
    EXPECT_EQ(option_word(1, OPT_LEFT_MARGIN), 360);
    EXPECT_EQ(option_word(1, OPT_MIN_LINE_WIDTH), 5);
}

} // namespace
