// A new user under a virtual X server selects the first note of the example
// piece, chooses Symbol > Time Signature, types 3 over 4 and sees the
// signature drawn on the page: a child run of this test program does it
// through the real menu action and dialog, and reports what the page's
// element list holds for the new signature. The screen is kept as
// time_signature.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "engine/ge_list.h"
#include "model/alerts.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_services.h"
#include "shell/menu_items.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "support/dialog_driver.h"
#include "support/xvfb_child.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"
#include "toolbox/startup.h"
#include "toolbox/utility.h"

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

bool page_settled() { return MusicWindow && voice_count > 0 && !PARTIALLY_FORMATTED; }

} // namespace

VORN_CHILD_SCRIPT(time_signature_child)
{
    QByteArray out = qgetenv("VORN_TEST_TIME_SIGNATURE");
    prepare_child_program("vorn-time-signature-test-");
    alert_hook = continue_alert;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *settled = new int(0), *stage = new int(0), *threes_before = new int(0);
    auto *note = new Node(NIL);
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "stuck at stage %d\n", *stage);
            std::_Exit(5);
        }
        if (!page_settled() || event_loop_passes < 3 || ++*settled < 5)
            return;
        *settled = 0;
        if (*stage == 0) {
            *stage = 1;
            *threes_before = digit_three_elements();
            *note = first_placed_note(0);
            if (!*note)
                std::_Exit(7);
            insertion_point = *note;
            // The dialog as the user fills it.
            auto *driver = new DialogDriver;
            driver->type(8, "3").type(9, "4").click(1);
            adjust_menus(LOOP_MODE); // as the event loop does before the user opens a menu
            QAction *item = menu_item_action(menu_handles[SYMBOL_MENU], symbol_item::TIME_SIGNATURE);
            if (!item || !item->isEnabled()) {
                std::fprintf(stderr, "Symbol > Time Signature is %s\n", item ? "greyed" : "missing");
                std::_Exit(8);
            }
            item->trigger();
            return;
        }
        watch->stop();
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QString::fromUtf8(out) + ".png");
        Node ts = findprev_until(TIMESIG, *note, 0, 0);
        QFile result(QString::fromUtf8(out));
        result.open(QIODevice::WriteOnly);
        result.write(QString("%1 %2 %3\n")
                         .arg(ts ? xbpm(ts) : 0)
                         .arg(ts ? xbeat(ts) : 0)
                         .arg(digit_three_elements() - *threes_before)
                         .toUtf8());
        result.close();
        std::_Exit(0);
    });
    watch->start(100);
    run_example_program();
}

TEST(TimeSignatureX11, ANewUserPutsThreeFourBeforeTheFirstNoteAndSeesIt)
{
    QTemporaryDir work;
    QString out = work.filePath("time_signature");
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("time_signature_child", "VORN_TEST_TIME_SIGNATURE", out, 90000, &errors), 0)
        << errors.toStdString();
    QImage shot(out + ".png");
    ASSERT_FALSE(shot.isNull());
    QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).mkpath(".");
    shot.save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath("time_signature.png"));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    QStringList found = QString::fromUtf8(result.readAll()).trimmed().split(' ');
    ASSERT_EQ(found.size(), 3) << errors.toStdString();
    EXPECT_EQ(found[0], "3");
    EXPECT_EQ(found[1], "4");
    EXPECT_GT(found[2].toInt(), 0) << "no digit 3 came onto the page";
}
