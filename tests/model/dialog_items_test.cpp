// Reading and writing dialog fields: the range messages and the no-value
// result that keeps a dialog open, the number dialogs as a user answers
// them, and the placement of items.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <string>

#include "model/dialog_items.h"
#include "support/dialog_driver.h"
#include "support/pool_fixture.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"

namespace {

// Fixture for tests that open real dialogs from their templates. gtest builds a new one for each
// test, so the captured reports do not carry over from one test to the next.
class DialogItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test touches a dialog
        // without the frame.
        ASSERT_TRUE(start_test_frame());
        events_started = true;
    }
    void TearDown() override
    {
        // Disposes whatever dialogs a test left open, so tests need no clean-up of their own. The
        // loop ends only because DisposeDialog takes the record away from find_dialog_record.
        while (GrafPtr d = find_dialog_record())
            DisposeDialog(d);
        // No event loop runs between tests. Qt holds back deleteLater until one does, so the
        // pending deletions are delivered here by hand, for any receiver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DialogPtr open(int16_t id)
    {
        // The function returns a value, so it can use EXPECT but not ASSERT. A missing template is
        // recorded as a failure and the null pointer still goes back to the test.
        DialogPtr d = GetNewDialog(id, nullptr, nullptr);
        EXPECT_NE(d, nullptr);
        return d;
    }
    // Puts the text straight into the item, without key events or a running dialog loop.
    static void enter(DialogPtr d, int16_t item, const char *text) { SetIText(get_item_handle(d, item), text); }
    // Gives an empty string when nothing was reported, so a comparison fails with a readable
    // mismatch instead of calling back() on an empty vector.
    std::string last_report() const { return reports.reports.empty() ? "" : reports.reports.back().message; }
    ReportCapture reports;
};

// Two kinds of refusal have different wording. Text that is not exactly one number ("12 13", "",
// "12abc") is answered with "one integer", while a single number out of range ("99") is answered
// with "an integer". Hex fields follow the same split: "80000000" is out of range, but "-5" is not
// one hex value.
TEST_F(DialogItemsTest, IntegerAndHexFieldsAcceptExactlyOneValueInRange)
{
    DialogPtr d = open(NUMBER_DIALOG);
    struct Case {
        const char *text;
        bool hex;
        int32_t min, max;
        // Goes into the message after "Illegal". With null the field is still refused, but
        // silently.
        const char *name;
        int32_t result;
        // Needed beside the result, because -30303 in the range -40000 to 0 is a proper entry and
        // yet equals NO_VALUE.
        bool valid;
        const char *message;  // null: no message
    } cases[] = {
        {" 7 ", false, 1, 50, "number", 7, true, nullptr},
        {"12 13", false, 1, 50, "number", NO_VALUE, false, "Illegal number; please use one integer between 1 and 50."},
        {"99", false, 1, 50, "number", NO_VALUE, false, "Illegal number; please use an integer between 1 and 50."},
        {"", false, 1, 50, "number", NO_VALUE, false, "Illegal number; please use one integer between 1 and 50."},
        {"12abc", false, 1, 50, "number", NO_VALUE, false, "Illegal number; please use one integer between 1 and 50."},
        {"99999999999", false, 1, 50, "number", NO_VALUE, false, "Illegal number; please use an integer between 1 and 50."},
        {"-30303", false, -40000, 0, "number", -30303, true, nullptr},
        {"99", false, 1, 50, nullptr, NO_VALUE, false, nullptr},
        {"7FFFFFFF", true, 0, 0x7FFFFFFF, "length", 0x7FFFFFFF, true, nullptr},
        {"0x1f", true, 0, 0x7FFFFFFF, "length", 31, true, nullptr},
        {"80000000", true, 0, 0x7FFFFFFF, "length", NO_VALUE, false,
         "Illegal length; please use a hex value between 0 and 7fffffff."},
        {"1 2", true, 0, 0x7FFFFFFF, "length", NO_VALUE, false,
         "Illegal length; please use one hex value between 0 and 7fffffff."},
        {"-5", true, 0, 0x7FFFFFFF, "length", NO_VALUE, false,
         "Illegal length; please use one hex value between 0 and 7fffffff."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Makes the count of one below refer to this row alone.
        reports.reports.clear();
        enter(d, NUMBER_FIELD, c.text);
        // Starts false, so a row with a good entry passes only if the getter sets it.
        bool valid = false;
        int32_t got = c.hex ? get_hex_item(d, NUMBER_FIELD, c.name, c.min, c.max, &valid)
                            : get_long_item(d, NUMBER_FIELD, c.name, c.min, c.max, &valid);
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(valid, c.valid);
        if (c.message) {
            // Fatal, because the next lines index the first report.
            ASSERT_EQ(reports.reports.size(), 1u);
            EXPECT_EQ(reports.reports[0].level, 2);
            EXPECT_EQ(reports.reports[0].message, c.message);
        } else {
            EXPECT_TRUE(reports.reports.empty());
        }
    }
}

TEST_F(DialogItemsTest, RealFieldsAndTheirShortestForm)
{
    DialogPtr d = open(NUMBER_DIALOG);
    // Qt gives the keys only to widgets in a visible window, so the dialog is drawn before the
    // focus checks.
    DrawDialog(d);
    struct Read {
        const char *text;
        // Exact comparison works here because 2.5 has an exact binary form. Unlike the integer
        // fields, malformed text and a number out of range share one message.
        double result;
    } reads[] = {{"2.5", 2.5}, {"abc", NO_FLOAT_VALUE}, {"61", NO_FLOAT_VALUE}, {"1 2", NO_FLOAT_VALUE}};
    for (const Read &r : reads) {
        reports.reports.clear();
        enter(d, NUMBER_FIELD, r.text);
        // OK clicked: the button has the keys as the field is read.
        DialogDriver::item(NUMBER_OK)->setFocus();
        // The valid flag may be null; the result alone then tells a refusal, as NO_FLOAT_VALUE.
        EXPECT_EQ(get_float_item(d, NUMBER_FIELD, "in time of", 0.25, 60, nullptr), r.result) << r.text;
        if (r.result == NO_FLOAT_VALUE) {
            EXPECT_EQ(last_report(), "Illegal in time of; please use a number between 0.25 and 60.") << r.text;
            EXPECT_TRUE(DialogDriver::has_keys(NUMBER_FIELD)) << "refused " << r.text;
        } else {
            EXPECT_TRUE(DialogDriver::has_keys(NUMBER_OK)) << "a valid field leaves the keys where they are";
        }
    }

    // Trailing zeros and a bare decimal point are dropped. A tiny negative value becomes "0" with
    // no minus sign.
    struct Form {
        double value;
        const char *text;
    } forms[] = {{0, "0"}, {2.5, "2.5"}, {1.25, "1.25"}, {3, "3"}, {100, "100"}, {-1.5, "-1.5"}, {-0.0001, "0"}};
    for (const Form &f : forms) {
        char text[16];
        format_float(f.value, text, sizeof text);
        EXPECT_STREQ(text, f.text) << f.value;
    }
    // Three bytes hold two characters and the terminator, so "1.25" is cut after the point and not
    // rounded.
    char small[3];
    format_float(1.25, small, sizeof small);
    EXPECT_STREQ(small, "1.") << "cut to the caller's buffer";

    set_float_item(d, NUMBER_FIELD, 2.5);
    // Item 3 is not the number field, which must still read 2.5 after this call.
    set_long_item(d, 3, -12);
    char shown[16];
    GetIText(get_item_handle(d, NUMBER_FIELD), shown, sizeof shown);
    EXPECT_STREQ(shown, "2.5");
    // Hex is written in lower case without a prefix, although reading accepts "0x".
    set_hex_item(d, NUMBER_FIELD, 0x7fff0000);
    GetIText(get_item_handle(d, NUMBER_FIELD), shown, sizeof shown);
    EXPECT_STREQ(shown, "7fff0000");
}

TEST_F(DialogItemsTest, NumberDialogStaysOpenUntilTheEntryIsValid)
{
    // Copied out while the dialog is up, because its items are gone once number_dialog returns.
    std::string prompt, initial;
    // The steps are queued before number_dialog is called, since that call does not return until
    // the dialog is answered.
    DialogDriver driver;
    driver
        .then([&] {
            prompt = DialogDriver::text(NUMBER_PROMPT);
            initial = DialogDriver::text(NUMBER_FIELD);
        })
        .type(NUMBER_FIELD, "12 13")
        .click(NUMBER_OK)
        .type(NUMBER_FIELD, "99")
        .click(NUMBER_OK)
        .type(NUMBER_FIELD, "7")
        .click(NUMBER_OK);
    int32_t value = 0;
    // The dialog starts from the 5 passed in, not from the value variable. Two OK clicks are
    // refused and leave it open; the third, with 7, ends it with result 1.
    EXPECT_EQ(number_dialog("How many measures?", 5, 1, 50, &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(prompt, "How many measures?");
    EXPECT_EQ(initial, "5");
    // One report for each refused OK, and none for the entry that was accepted.
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].message, "Illegal number; please use one integer between 1 and 50.");
    EXPECT_EQ(reports.reports[1].message, "Illegal number; please use an integer between 1 and 50.");
    EXPECT_EQ(find_dialog_record(), nullptr) << "the dialog is gone";
}

TEST_F(DialogItemsTest, NumberDialogsCancelAndTheNoValueNumberItself)
{
    // Cancel must leave this untouched.
    int32_t value = 3;
    {
        // Each dialog gets a driver in its own scope, so one script has ended before the next is
        // queued.
        DialogDriver driver;
        driver.click(NUMBER_CANCEL);
        EXPECT_EQ(number_dialog("Transpose by", 3, -24, 24, &value), 0);
        EXPECT_EQ(value, 3);
    }
    {
        // An entry in range that equals the no-value result is a value.
        DialogDriver driver;
        driver.type(NUMBER_FIELD, "-30303").click(NUMBER_OK);
        EXPECT_EQ(number_dialog("Offset", 0, -40000, 0, &value), 1);
        EXPECT_EQ(value, -30303);
        EXPECT_TRUE(reports.reports.empty());
    }
    double real = 0;
    std::string initial;
    {
        DialogDriver driver;
        // The newline is typed as Return, which answers OK without a click.
        driver.then([&] { initial = DialogDriver::text(NUMBER_FIELD); }).type(NUMBER_FIELD, "1.25\n");
        EXPECT_EQ(float_number_dialog("Scale", 2.5, 0, 10, &real), 1) << "Return answers OK";
        EXPECT_EQ(real, 1.25);
        EXPECT_EQ(initial, "2.5");
    }
    {
        DialogDriver driver;
        // Escape counts as Cancel and gives 0.
        driver.key(Qt::Key_Escape);
        EXPECT_EQ(float_number_dialog("Scale", 2.5, 0, 10, &real), 0);
    }
}

TEST_F(DialogItemsTest, ButtonsAreReadByKind)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    DialogPtr d = open(INTERNAL_FIELDS_DIALOG);
    // The handle of a button item is its control, hence the cast.
    SetCtlValue(reinterpret_cast<ControlHandle>(get_item_handle(d, 28)), 1);
    EXPECT_EQ(get_check_box(d, 28), 1);
    SetCtlValue(reinterpret_cast<ControlHandle>(get_item_handle(d, 4)), 1);
    EXPECT_EQ(get_radio_button(d, 4), 1);
    // Item 3 is a radio button in this template. Reading it as a check box gives its state, off,
    // and makes no report.
    EXPECT_EQ(get_check_box(d, 3), 0) << "a radio button passes for a check box";
    EXPECT_TRUE(reports.reports.empty());
    // Item 6 is an edit field, so both readers complain. Their results are ignored, as the reports
    // are what is tested.
    get_check_box(d, 6);
    get_radio_button(d, 6);
    ASSERT_EQ(reports.reports.size(), 2u);
    // A wrong item kind is reported at level 4, where a bad entry by the user gets level 2.
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_EQ(reports.reports[0].message, "Expected item number 6 to be a check box");
    EXPECT_EQ(reports.reports[1].message, "Expected item number 6 to be a radio button");
}

TEST_F(DialogItemsTest, HidingShowingAndMovingItems)
{
    DialogPtr d = open(PARAMETERS_DIALOG);
    Rect shown, r;
    get_item_rect(d, 21, &shown);
    // Hiding moves the item down by 500. If the second call moved it again, the top would be off
    // by 1000.
    show_item(d, 21, false);
    show_item(d, 21, false);
    get_item_rect(d, 21, &r);
    EXPECT_EQ(r.top, shown.top + 500) << "hidden twice, moved once";
    EXPECT_EQ(r.left, shown.left);
    // Showing an item that is already shown must not move it up by another 500.
    show_item(d, 21, true);
    show_item(d, 21, true);
    get_item_rect(d, 21, &r);
    EXPECT_EQ(r.top, shown.top);

    // The arguments are left, then top. The size stays as it was.
    move_item(d, 21, 30, 40);
    get_item_rect(d, 21, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, shown.right - shown.left);
    EXPECT_EQ(r.bottom - r.top, shown.bottom - shown.top);

    int16_t type;
    Handle h;
    enable_item(d, 7, false);
    GetDItem(d, 7, &type, &h, &r);
    // Disabling adds 128 to the item type: 16 becomes 144, and enabling takes it back to 16.
    EXPECT_EQ(type, 144);
    enable_item(d, 7, true);
    GetDItem(d, 7, &type, &h, &r);
    EXPECT_EQ(type, 16);
}

TEST_F(DialogItemsTest, InvertItemModes)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    DialogPtr d = open(NUMBER_DIALOG);
    DrawDialog(d);
    Rect field;
    get_item_rect(d, NUMBER_FIELD, &field);
    // A reference to the dialog's own image, so later reads see what was drawn in between; the
    // gray check below needs a real copy.
    QImage &pixels = *d->image;
    // A point in the ring that the inset adds around the field.
    QPoint ring(field.left - 2, field.top + 5);
    QRgb before = pixels.pixel(ring);
    invert_item(d, NUMBER_FIELD, 3, INVERT_ITEM);
    // The mask leaves alpha out, as only the colour bits are flipped: ffffff would become 000000.
    EXPECT_EQ(pixels.pixel(ring) & 0xFFFFFF, ~before & 0xFFFFFF);
    invert_item(d, NUMBER_FIELD, 3, INVERT_ITEM);
    EXPECT_EQ(pixels.pixel(ring), before) << "inverting twice restores";

    // Gray: every other pixel inside the rectangle changes.
    QImage saved = pixels.copy();
    invert_item(d, NUMBER_FIELD, 0, GRAY_ITEM);
    int changed = 0, kept = 0;
    // Eight neighbouring pixels on one row. An alternating pattern changes four of them whichever
    // pixel it starts on.
    for (int x = field.left + 2; x < field.left + 10; ++x)
        (pixels.pixel(x, field.top + 5) != saved.pixel(x, field.top + 5) ? changed : kept)++;
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(kept, 4);

    EXPECT_TRUE(reports.reports.empty());
    // 5 is not one of the modes, so the call ends in a report.
    invert_item(d, NUMBER_FIELD, 0, 5);
    EXPECT_EQ(last_report(), "Illegal operation for invert_item()!");
    invert_item(d, NUMBER_FIELD, 0, DIM_ITEM);
    int16_t type;
    Handle h;
    Rect r;
    GetDItem(d, NUMBER_FIELD, &type, &h, &r);
    // Dimming leaves the same type as enable_item with false: 16 + 128.
    EXPECT_EQ(type, 144);
}

TEST_F(DialogItemsTest, UpdateDialogDrawsOnlyWhenTheDialogNeedsIt)
{
    // Static because a lambda passed as a plain function pointer cannot capture a local variable.
    static int drawn;
    // A static keeps its value if the test is repeated in one process, so it is reset here.
    drawn = 0;
    DialogPtr d = open(NUMBER_DIALOG);
    update_dialog(d, [](DialogPtr) { ++drawn; }, "Tempo?");
    EXPECT_EQ(drawn, 0) << "not shown yet";
    DrawDialog(d);
    GrafPtr before;
    GetPort(&before);
    // The first update after drawing calls the drawing function; the second finds nothing to do.
    // That makes one call in total.
    update_dialog(d, [](DialogPtr) { ++drawn; }, "Tempo?");
    update_dialog(d, [](DialogPtr) { ++drawn; }, "Tempo?");
    EXPECT_EQ(drawn, 1);
    GrafPtr after;
    GetPort(&after);
    // Updating may switch ports while it draws, but must put the caller's port back.
    EXPECT_EQ(after, before);
}

} // namespace
