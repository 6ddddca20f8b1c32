/*
 * Drives the reporting functions with scripted answers and checks what they would have shown and
 * returned. A test queues item numbers on a ScriptedAlerts object, calls a reporter, and then
 * reads the recorded alerts from its shown list, so answers have to be queued before the call that
 * uses them. The fixture swaps choose_dump_proc for a counter and puts the old procedure back
 * afterwards. Cases expected to end the program run inside EXPECT_EXIT, in a child process with a
 * script of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/alerts.h"
#include "model/report_error.h"
#include "model/report_repeats.h"
#include "support/alert_answers.h"
#include "toolbox/events.h"

namespace {

// Reset in SetUp, so a count read in a test comes from that test's own reports.
int dump_menu_opened = 0;
void count_dump_menu() { ++dump_menu_opened; }

class ReportErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In this style the child process runs the test again from its start up to the EXPECT_EXIT
        // statement, so code standing before it is executed in the child as well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        dump_menu_opened = 0;
        // Saved before the counter replaces it; the other order would make TearDown restore the
        // counter itself.
        saved_dump_ = choose_dump_proc;
        choose_dump_proc = count_dump_menu;
    }
    void TearDown() override { choose_dump_proc = saved_dump_; }

private:
    void (*saved_dump_)() = nullptr;
    // The reporter's own tests raise every report on purpose and read each
    // alert it shows.
    InternalReportsExpected provoked_;
};

TEST_F(ReportErrorTest, EachLevelShowsItsAlert)
{
    // The buttons are indexed by item number, so entry 0 stays empty and Continue at index 2 is
    // item 2. An empty entry 1 means that item 1 is no button. Levels 0 and 7 expect the same
    // alert as level 4, so these out-of-range levels are treated as logic errors. Levels 1 and 3
    // are left out because they end the program.
    const struct {
        int16_t level;
        int16_t alert;
        AlertIcon icon;
        const char *title;
        std::vector<std::string> buttons;
        int16_t continue_item;
    } cases[] = {
        {2, MESSAGE_ALERT, INFORMATION_ICON, "Alert", {"", "", "Continue"}, 2},
        {4, LOGIC_ERROR_ALERT, QUESTION_ICON, "Alert", {"", "Quit Vorn, No Save", "Continue"}, 2},
        {0, LOGIC_ERROR_ALERT, QUESTION_ICON, "Alert", {"", "Quit Vorn, No Save", "Continue"}, 2},
        {7, LOGIC_ERROR_ALERT, QUESTION_ICON, "Alert", {"", "Quit Vorn, No Save", "Continue"}, 2},
    };
    for (const auto &c : cases) {
        ScriptedAlerts alerts;
        alerts.answer(c.continue_item);
        report_error(c.level, "voice %d has %s", 3, "no end");
        // An ASSERT, since shown[0] is read next and must exist.
        ASSERT_EQ(alerts.shown.size(), 1u) << c.level;
        const ShownAlert &a = alerts.shown[0];
        EXPECT_EQ(a.id, c.alert);
        EXPECT_EQ(a.icon, c.icon);
        EXPECT_EQ(a.title, c.title);
        EXPECT_EQ(a.text, "voice 3 has no end");
        EXPECT_EQ(a.buttons, c.buttons);
    }
    // A logic error's default button is Continue, never the quit.
    ScriptedAlerts alerts;
    alerts.answer(2);
    report_error(4, "x");
    EXPECT_EQ(alerts.shown[0].default_item, 2);
}

// A pass run again and again shows each of its reports once; outside such
// a pass the same report is shown again.
TEST_F(ReportErrorTest, APassRunAgainShowsEachReportOnce)
{
    // Three answers for seven calls: two are used up by the first pass and the third by the report
    // after the loop.
    ScriptedAlerts alerts;
    alerts.answer(2).answer(2).answer(2);
    for (int pass = 0; pass < 3; ++pass) {
        // Built and destroyed in each turn of the loop, so the memory of what was shown has to
        // outlast a single object. Passes 2 and 3 add nothing, which leaves 2 alerts from 6 calls.
        const RepeatedReportsShownOnce once;
        report_error(2, "first message of the pass");
        report_error(2, "second message of the pass");
    }
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].text, "second message of the pass");
    report_error(2, "first message of the pass");
    EXPECT_EQ(alerts.shown.size(), 3u);
}

TEST_F(ReportErrorTest, QuitButtonEndsTheProgramOnlyWhereThereIsOne)
{
    // Answer 1 is the Quit button of the level 4 alert. The script is created inside the block so
    // that it belongs to the child that exits.
    EXPECT_EXIT(
        {
            ScriptedAlerts alerts;
            alerts.answer(1);
            report_error(4, "broken list");
        },
        ::testing::ExitedWithCode(1), ""); // a quit without saving is no normal end
    EXPECT_EXIT(
        {
            ScriptedAlerts alerts;
            alerts.answer(1);
            report_error(1, "no memory");
        },
        ::testing::ExitedWithCode(1), "");
    // A fatal alert that cannot be shown still ends the program.
    EXPECT_EXIT(
        {
            ScriptedAlerts alerts;
            alerts.answer(ScriptedAlerts::NOT_DRAWN);
            report_error(3, "no memory");
        },
        ::testing::ExitedWithCode(1), "");

    // Item 1 of the message alert is its text, not a Quit button: an answer
    // of 1 (a stray Enter, a sink's default) must not end the program.
    ScriptedAlerts alerts;
    alerts.answer(1);
    report_error(2, "You cannot add any more voices; %hd is the maximum!", int16_t(64));
    // Getting here is the check: had the answer 1 ended the program, the test process would have
    // gone with it.
    SUCCEED();
}

TEST_F(ReportErrorTest, ShiftOpensTheDumpMenuInsteadOfQuitting)
{
    ScriptedAlerts alerts;
    // The second argument stands for Shift being held. Item 1 and item 2 both lead to the dump
    // menu, so the two level 4 reports count 2 and the program goes on.
    alerts.answer(1, true).answer(2, true);
    report_error(4, "first");
    report_error(4, "second");
    EXPECT_EQ(dump_menu_opened, 2);
    // At level 1 Shift does not save the program: it still exits with code 1.
    EXPECT_EXIT(
        {
            ScriptedAlerts fatal;
            fatal.answer(1, true);
            report_error(1, "fatal");
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(ReportErrorTest, LongMessageSplitsIntoTwoParameterTexts)
{
    ScriptedAlerts alerts;
    alerts.answer(2);
    // 300 characters: the first 255 fill parameter text 0 and the other 45 go to text 1. The
    // alert's own text must read as the two joined again.
    const std::string message = std::string(255, 'a') + std::string(45, 'b');
    report_error(2, "%s", message.c_str());
    EXPECT_EQ(std::string(alert_param_text(0)), std::string(255, 'a'));
    EXPECT_EQ(std::string(alert_param_text(1)), std::string(45, 'b'));
    EXPECT_EQ(alerts.shown[0].text, message);

    // Lengths 254 and 255 both fit into text 0. Text 1 still held 45 letters from the report
    // above, so its being empty shows that set_alert_text also clears the texts it does not need.
    set_alert_text(std::string(254, 'c').c_str());
    EXPECT_EQ(std::string(alert_param_text(0)).size(), 254u);
    EXPECT_STREQ(alert_param_text(1), "");
    set_alert_text(std::string(255, 'c').c_str());
    EXPECT_EQ(std::string(alert_param_text(0)).size(), 255u);
    EXPECT_STREQ(alert_param_text(1), "");
    EXPECT_STREQ(alert_param_text(2), "");
    EXPECT_STREQ(alert_param_text(3), "");
}

TEST_F(ReportErrorTest, FormattingEdgesNeverOverrun)
{
    ScriptedAlerts alerts;
    alerts.answer(2).answer(2);
    // A message that formats to nothing is replaced by one that quotes the format string
    // unexpanded, so the alert is never blank.
    report_error(4, "%s", "");
    EXPECT_EQ(alerts.shown[0].text, "REPORT_ERROR 0: %s");
    // 2000 characters are cut to 511.
    const std::string huge(2000, 'z');
    report_error(4, "%s", huge.c_str());
    EXPECT_EQ(alerts.shown[1].text, std::string(511, 'z'));
}

TEST_F(ReportErrorTest, SinkTakesReportsWithoutAlerts)
{
    // Static, so that the lambda can use it without a capture; a lambda with captures does not
    // convert to a plain function pointer.
    static std::string seen;
    ReportSink saved = report_error_sink;
    report_error_sink = [](int16_t level, const char *message) {
        seen = std::to_string(level) + ":" + message;
        return 1;
    };
    report_error(2, "hello %d", 5); // item 1 at level 2 does not quit
    // Put back before the check, or reports made later would still go to this lambda.
    report_error_sink = saved;
    EXPECT_EQ(seen, "2:hello 5");
}

TEST_F(ReportErrorTest, ReportOserr)
{
    ScriptedAlerts alerts;
    // Zero means no error: the result is 1 and no alert appears, which is why no answer is queued
    // yet. A nonzero code shows the message alert and gives 0.
    EXPECT_EQ(report_oserr(0), 1);
    EXPECT_TRUE(alerts.shown.empty());
    alerts.answer(2);
    EXPECT_EQ(report_oserr(-36), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].id, MESSAGE_ALERT);
    EXPECT_EQ(alerts.shown[0].text, "Error in program.  OsErr = -36");
}

TEST_F(ReportErrorTest, QuestionAlertsAnswerWithFixedCodes)
{
    struct Case {
        const char *name;
        int16_t (*ask)(const char *);
        int16_t alert;
        std::vector<std::string> buttons;
        // Counted from 0 for item 1, unlike buttons, where item 1 is at index 1. Hence the item -
        // 1 in the loop below.
        std::vector<int16_t> results; // by item 1..n
        // Returned when the alert is not drawn or answers with an unknown item. In each row it
        // equals the result of item 2, the Cancel or No choice.
        int16_t fallback;
        const char *not_drawn;
        const char *unknown;
    };
    // The lambdas pin the second argument of really_alert and yesno_alert, so that both variants
    // of each fit the one-parameter ask pointer.
    const Case cases[] = {
        {"really titled", [](const char *m) { return really_alert(m, 1); }, REALLY_TITLED_ALERT,
         {"", "Continue", "Cancel"}, {1, 0}, 0, "really_alert not drawn", "Unknown alert_result in really_alert."},
        {"really untitled", [](const char *m) { return really_alert(m, 0); }, REALLY_UNTITLED_ALERT,
         {"", "Continue", "Cancel"}, {1, 0}, 0, "really_alert not drawn", "Unknown alert_result in really_alert."},
        {"yesno form", [](const char *m) { return yesno_alert(m, 1); }, YESNO_FORM_ALERT,
         {"", "Yes", "No"}, {1, 0}, 0, "yesno_alert not drawn", "Unknown alert_result in yesno_alert"},
        {"yesno", [](const char *m) { return yesno_alert(m, 0); }, YESNO_ALERT,
         {"", "Yes", "No"}, {1, 0}, 0, "yesno_alert not drawn", "Unknown alert_result in yesno_alert"},
        {"yesnocan", yesnocan_alert, YESNOCAN_ALERT,
         {"", "Yes", "Cancel", "No"}, {86, 88, 87}, 88, "yesnocan_alert not drawn", "Unknown alert_result in yesnocan_alert"},
    };
    for (const Case &c : cases) {
        ScriptedAlerts alerts;
        for (size_t item = 1; item <= c.results.size(); ++item) {
            alerts.answer(int16_t(item));
            EXPECT_EQ(c.ask("Save changes?"), c.results[item - 1]) << c.name << " item " << item;
        }
        ASSERT_FALSE(alerts.shown.empty());
        EXPECT_EQ(alerts.shown[0].id, c.alert) << c.name;
        EXPECT_EQ(alerts.shown[0].text, "Save changes?");
        EXPECT_EQ(alerts.shown[0].buttons, c.buttons) << c.name;

        // Emptied so that the indexes below start at 0. Each failing call records two alerts, the
        // question and then a logic error report answered with 2: questions at 0 and 2, reports at
        // 1 and 3.
        alerts.shown.clear();
        alerts.answer(ScriptedAlerts::NOT_DRAWN).answer(2);
        EXPECT_EQ(c.ask("q"), c.fallback) << c.name;
        // No row has more than three buttons, so 9 is unknown to all of them.
        alerts.answer(9).answer(2);
        EXPECT_EQ(c.ask("q"), c.fallback) << c.name;
        ASSERT_EQ(alerts.shown.size(), 4u) << c.name;
        EXPECT_EQ(alerts.shown[1].text, c.not_drawn);
        EXPECT_EQ(alerts.shown[1].id, LOGIC_ERROR_ALERT);
        EXPECT_EQ(alerts.shown[3].text, c.unknown);
    }
}

TEST_F(ReportErrorTest, AboutAlertShowsTheVersion)
{
    ScriptedAlerts alerts;
    alerts.answer(1);
    about_vorn_alert();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].id, ABOUT_ALERT);
    EXPECT_EQ(alerts.shown[0].title, "About Vorn");
    EXPECT_STREQ(alert_param_text(0), "7.25");
    EXPECT_STREQ(alert_param_text(1), "");
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the text free.
    EXPECT_EQ(alerts.shown[0].text.rfind("Vorn 7.25\n", 0), 0u);
    // There is no Help menu to send the user to.
    EXPECT_STREQ(alert_param_text(2), "How to use Vorn, questions and reports: see \"Using Vorn\" in the README file that comes with Vorn.");
}

TEST_F(ReportErrorTest, AlertFilterAnswersReturnEnterAndEscape)
{
    // Rows that are not handled expect item 0, the value set before the call, so the filter must
    // leave the item alone when it declines an event. Key-up and mouse events with message 13 are
    // declined, as only key-down counts. For 0x0D0D the low byte 0x0D is 13, which is Return.
    const struct { int16_t what; uintptr_t message; bool handled; int16_t item; } cases[] = {
        {keyDown, 13, true, 1}, {keyDown, 3, true, 1}, {keyDown, 27, true, 2},
        {keyDown, 0x0D0D, true, 1}, // virtual key in the high byte, character in the low
        {keyDown, 'a', false, 0}, {keyUp, 13, false, 0}, {mouseDown, 13, false, 0},
    };
    for (const auto &c : cases) {
        EventRecord e{};
        e.what = c.what;
        e.message = c.message;
        int16_t item = 0;
        EXPECT_EQ(alert_filter(nullptr, &e, &item), c.handled) << c.message;
        EXPECT_EQ(item, c.item);
    }
}

} // namespace
