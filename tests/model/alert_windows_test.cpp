// The alerts as the user meets them: windows built from their templates,
// answered by clicking or with the keyboard, under the cursor the program
// shows while they wait.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/report_error.h"
#include "support/dialog_driver.h"
#include "support/test_frame.h"
#include "toolbox/dialog_window.h"
#include "toolbox/globals.h"

namespace {

// Takes out the report sink and the alert hook for the length of a test, so that reports and
// questions open real windows for the driver to answer, and puts back whatever was installed
// before.
class AlertWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        saved_sink_ = report_error_sink;
        saved_hook_ = alert_hook;
        report_error_sink = nullptr;
        alert_hook = nullptr;
    }
    void TearDown() override
    {
        report_error_sink = saved_sink_;
        alert_hook = saved_hook_;
        // The unfinished-page flag and the cursor are globals that the tests change, so they are
        // reset here for the next test.
        PARTIALLY_FORMATTED = 0;
        set_cursor(ARROW_CURSOR);
    }

private:
    ReportSink saved_sink_;
    AlertHook saved_hook_;
};

TEST_F(AlertWindowsTest, QuestionsAnswerWithTheirCodes)
{
    // ask runs the alert and answer queues the input for it. text_item is the item that holds the
    // question: 3 in the windows with two buttons, 4 in the one with three. In really_alert the
    // second argument decides the title, "Alert" for 1 and none for 0.
    struct Case {
        const char *name;
        std::function<int16_t()> ask;
        std::function<void(DialogDriver &)> answer;
        int16_t text_item;
        const char *title;
        int16_t result;
    } cases[] = {
        {"really, Cancel", [] { return really_alert("Replace it?", 1); }, [](DialogDriver &d) { d.click(2); }, 3,
         "Alert", 0},
        {"really, Continue", [] { return really_alert("Replace it?", 0); }, [](DialogDriver &d) { d.click(1); }, 3,
         "", 1},
        {"yes/no, Return", [] { return yesno_alert("Replace it?", 1); },
         [](DialogDriver &d) { d.key(Qt::Key_Return, "\r"); }, 3, "", 1},
        {"yes/no, No", [] { return yesno_alert("Replace it?", 0); }, [](DialogDriver &d) { d.click(2); }, 3, "", 0},
        {"yes/no/cancel, No", [] { return yesnocan_alert("Replace it?"); }, [](DialogDriver &d) { d.click(3); }, 4,
         "", NO_ANSWER},
        {"yes/no/cancel, Yes", [] { return yesnocan_alert("Replace it?"); }, [](DialogDriver &d) { d.click(1); },
         4, "", YES_ANSWER},
        {"yes/no/cancel, Escape", [] { return yesnocan_alert("Replace it?"); },
         [](DialogDriver &d) { d.key(Qt::Key_Escape); }, 4, "", CANCEL_ANSWER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a cursor other than the arrow, so that both the change to the arrow and the
        // return from it can be seen.
        set_cursor(TEXT_CURSOR);
        std::string text, title;
        int16_t cursor = 0;
        DialogDriver driver;
        // The texts and the cursor have to be read while the window is up, so this step is queued
        // ahead of the answer that closes it. The locals it fills are checked only after ask has
        // returned.
        driver.then([&] {
            text = DialogDriver::text(c.text_item);
            title = DialogDriver::front()->windowTitle().toStdString();
            cursor = current_cursor;
        });
        // Queued before ask is called, because the alert does not return until it is answered.
        c.answer(driver);
        EXPECT_EQ(c.ask(), c.result);
        EXPECT_EQ(text, "Replace it?");
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(cursor, ARROW_CURSOR) << "asked under the arrow";
        EXPECT_EQ(current_cursor, TEXT_CURSOR) << "the cursor in force comes back";
    }
}

TEST_F(AlertWindowsTest, AReportWaitsUnderTheFormattingCursorWhileAPageIsUnfinished)
{
    // 300 characters, long enough to need both parameter texts. The distinct start, which replaces
    // five letters by five, makes pieces joined in the wrong order compare unequal.
    std::string message(300, 'm');
    message.replace(0, 5, "Voice");
    // The same report is shown with no page pending and with one pending; the flag alone decides
    // between the arrow and the formatting cursor.
    for (int16_t pending : {0, 1}) {
        PARTIALLY_FORMATTED = pending;
        set_cursor(TEXT_CURSOR);
        std::string text;
        int16_t cursor = 0;
        DialogDriver driver;
        driver.then([&] {
            text = DialogDriver::text(1);
            cursor = current_cursor;
        });
        driver.key(Qt::Key_Return, "\r");
        report_error(2, "%s", message.c_str());
        EXPECT_EQ(text, message) << "both parameter texts, whole";
        EXPECT_EQ(cursor, pending ? FORMAT_CURSOR : ARROW_CURSOR);
        EXPECT_EQ(current_cursor, TEXT_CURSOR);
    }
}

// Texts of several lines and paragraphs, each in the window that shows it:
// every line shows inside the text's box, within the window, and no button
// or field lies over the text.
TEST_F(AlertWindowsTest, EveryLineOfALongTextShows)
{
    const std::string two_paragraphs =
        "To create a line or hairpin across page turns or systems:  First, select the starting note, and draw the "
        "beginning of the line or hairpin; make sure it has Resizes set.  Then select the ending note (same part "
        "and voice) and use Extend Line To Here.\n\nTo extend an existing line or hairpin, select it using "
        "Alt-click (make sure it has Resizes set), then select the ending note and use Extend Line To Here.";
    const char *prompt = "Specify the number of half steps to transpose.  Type a negative number to transpose down, "
                         "a positive number to transpose up.";
    int32_t amount = 0;
    // The answers are of no interest here, so show drops the result. text_item names the item
    // whose text and box are examined.
    const struct Case {
        const char *name;
        std::function<void()> show;
        int16_t text_item;
        std::string text;
    } cases[] = {
        {"message", [&] { report_error(2, "%s", two_paragraphs.c_str()); }, 1, two_paragraphs},
        {"really", [&] { really_alert(two_paragraphs.c_str(), 1); }, 3, two_paragraphs},
        {"yes/no/cancel", [&] { yesnocan_alert(two_paragraphs.c_str()); }, 4, two_paragraphs},
        {"yes/no, buttons at the right", [&] { yesno_alert(two_paragraphs.c_str(), 1); }, 3, two_paragraphs},
        {"number prompt", [&] { number_dialog(prompt, 12, -48, 48, &amount); }, 3, prompt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown;
        std::vector<std::string> clipped;
        std::vector<int16_t> covering;
        DialogDriver driver;
        driver.then([&] {
            shown = DialogDriver::text(c.text_item);
            clipped = DialogDriver::clipped_texts();
            // Geometry is taken while the window is open. Both rectangles must share a parent's
            // coordinates for intersects to mean anything, which holds for items placed directly
            // in the window.
            const QRect text = DialogDriver::item(c.text_item)->geometry();
            // Covers items 1 to 4. An item number the window does not have gives a null widget and
            // is skipped, and so is the text itself, which would intersect its own box.
            for (int16_t item = 1; item <= 4; ++item)
                if (QWidget *w = DialogDriver::item(item); w && item != c.text_item && w->geometry().intersects(text))
                    covering.push_back(item);
        });
        // Escape ends all five windows, including the plain message and the number prompt, so a
        // single key serves every case. It comes after the reading step for the same reason as
        // above.
        driver.key(Qt::Key_Escape);
        c.show();
        EXPECT_EQ(shown, c.text);
        EXPECT_TRUE(clipped.empty()) << "cut off: " << (clipped.empty() ? "" : clipped.front());
        EXPECT_TRUE(covering.empty()) << "item " << (covering.empty() ? 0 : covering.front()) << " lies over the text";
    }
}

} // namespace
