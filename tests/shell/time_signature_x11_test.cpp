// A new user under a virtual X server selects the first note of the example
// piece, chooses Symbol > Time Signature, types 3 over 4 and sees the
// signature drawn on the page: a child run of this test program does it
// through the menu bar and the real dialog, and reports what the page's
// element list holds for the new signature. The screen is kept as
// time_signature.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QStyleHints>
#include <QTemporaryDir>

#include <cstdio>

#include "engine/ge_list.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/menu_bar.h"
#include "shell/menu_items.h"
#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "support/xvfb_script.h"
#include "toolbox/globals.h"

namespace {

AlertAnswer continue_alert(const AlertView &alert)
{
    std::fprintf(stderr, "alert: %s\n", alert.text.c_str());
    return {alert.default_item, false};
}

Node first_placed_note(int voice)
{
    for (Node n = piece_start[voice]; n; n = next(n))
        if (raw_kind(n) == NOTE && is_placed_note(n))
            return n;
    return NIL;
}

// The page's characters drawn with the time signature's digit 3.
int digit_three_elements()
{
    const ParamChar three = xval_char(int16_t(PARAM_TIME_SIG_DIGIT_0 + 3), NIL, nullptr);
    int count = 0;
    for (Node e = GE_head ? next(GE_head) : NIL; e; e = next(e))
        if (raw_kind(e) == GE_CHAR && gcharnum(e) == three.ch)
            ++count;
    return count;
}

} // namespace

VORN_CHILD_SCRIPT(time_signature_child)
{
    prepare_child_program("vorn-time-signature-test-");
    alert_hook = continue_alert;
    auto *s = new ScriptSteps(QString::fromUtf8(qgetenv("VORN_TEST_TIME_SIGNATURE")));
    auto *threes_before = new int(0);
    auto *note = new Node(NIL);
    s->step([=] {
        *note = first_placed_note(0);
        if (!program_shown() || !*note)
            return false;
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        *threes_before = digit_three_elements();
        click_on(*note);
        return true;
    }, 3);
    s->step([=] { return insertion_point == *note; });
    s->choose(SYMBOL_MENU, symbol_item::TIME_SIGNATURE, [=] {
        s->note("item", item_enabled(SYMBOL_MENU, symbol_item::TIME_SIGNATURE) ? "enabled" : "greyed");
        // The dialog as the user fills it.
        auto *driver = new DialogDriver;
        driver->type(8, "3").type(9, "4").click(1);
        s->mark_reformat();
    });
    s->step([=] {
        if (!s->reformatted() || menu_of(SYMBOL_MENU)->isVisible())
            return false;
        s->grab("time_signature.png");
        Node ts = findprev_until(TIMESIG, *note, 0, 0);
        s->note("signature", QString("%1 %2").arg(ts ? xbpm(ts) : 0).arg(ts ? xbeat(ts) : 0));
        s->note("new_threes", QString::number(digit_three_elements() - *threes_before));
        return true;
    }, 5);
    s->run_on_example();
}

TEST(TimeSignatureX11, ANewUserPutsThreeFourBeforeTheFirstNoteAndSeesIt)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("time_signature_child", "VORN_TEST_TIME_SIGNATURE", work.path(), &errors), 0)
        << errors.toStdString();
    keep_child_files(work.path(), "", {"time_signature.png"});
    ASSERT_FALSE(QImage(work.filePath("time_signature.png")).isNull());
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["item"], "enabled") << "Symbol > Time Signature";
    EXPECT_EQ(results["signature"], "3 4") << errors.toStdString();
    EXPECT_GT(results["new_threes"].toInt(), 0) << "no digit 3 came onto the page";
}
