// A new user's first line annotation under a virtual X server: the program
// starts on the example piece, the script clicks the palette's "L" icon,
// Ctrl-drags on the page to the right of a note (rising, so that a hairpin
// of it opens), Alt-clicks the placed line to select it, chooses Style >
// Hairpin and waits for the reformat. The child writes the hairpin's
// element lines and a screenshot; the parent keeps them as line_palette_*
// and checks the line and its two hairpin legs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/ge_list.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "toolbox/dialog_window.h"
#include "toolbox/dialogs.h"
#include "toolbox/globals.h"

#include "support/ge_dump.h"
#include "support/xvfb_child.h"

namespace {

constexpr int DRAG_PIXELS = 80, RISE_PIXELS = 12;

Node first_placed_note()
{
    for (Node n = page_start[0] ? next(page_start[0]) : NIL; n; n = next(n))
        if (kind(n) == NOTE && is_placed_note(n) && !xrest(n))
            return n;
    return NIL;
}

void post_button(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButtons held, Qt::KeyboardModifiers mods)
{
    QCoreApplication::postEvent(w, new QMouseEvent(type, local, w->mapToGlobal(local), Qt::LeftButton, held, mods));
}

QString hairpins()
{
    QString text;
    for (const std::string &line : ge_dump_codes({GP_HAIRPIN_FIRST, GP_HAIRPIN_FIRST + 1}))
        text += QString::fromStdString(line) + "\n";
    return text;
}

} // namespace

VORN_CHILD_SCRIPT(line_palette_child)
{
    const QString out = QString::fromUtf8(qgetenv("VORN_TEST_LINE_PALETTE"));
    prepare_child_program("vorn-line-palette-test-");
    auto *results = new QString;
    auto *watch = new QTimer;
    auto *ticks = new int(0), *stage = new int(0), *wait = new int(0);
    auto *start = new QPoint;
    auto *passes = new uint64_t(0);
    auto note = [results](const char *key, const QString &value) { *results += QString(key) + " " + value + "\n"; };
    auto save = [out](const char *name, const QString &text) {
        QFile f(out + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    };
    auto formatted = [passes] { return !PARTIALLY_FORMATTED && event_loop_passes >= *passes + 3; };
    // The timer runs on inside the drag, whose loop keeps the events going.
    QObject::connect(watch, &QTimer::timeout, [=] {
        if (++*ticks > 600) {
            std::fprintf(stderr, "the script stalled at stage %d\n", *stage);
            std::_Exit(5);
        }
        if (*wait > 0) {
            --*wait;
            return;
        }
        switch ((*stage)++) {
        case 0:
            if (!(MusicWindow && voice_count > 0 && palette_dialog() && first_placed_note() && formatted())) {
                --*stage;
                return;
            }
            *wait = 5;
            return;
        case 1: {
            // The "L" icon of the palette.
            auto *palette = dialog_window_of(palette_dialog());
            QWidget *icon = palette ? palette->item(PAL_LINE_MODE) : nullptr;
            if (!icon)
                std::_Exit(6);
            post_button(icon, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton, Qt::NoModifier);
            post_button(icon, QEvent::MouseButtonRelease, QPoint(4, 4), Qt::NoButton, Qt::NoModifier);
            *wait = 3;
            return;
        }
        case 2: {
            note("mode", QString::number(MODE));
            Node d = ntdata_of(first_placed_note());
            int32_t h, v;
            page_to_window(xscrhdx(d) + 200, xscrhdy(d) + 600, &h, &v);
            *start = QPoint(h, v);
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start));
            *wait = 2;
            return;
        }
        case 3:
            post_button(MusicWindow->hwnd, QEvent::MouseButtonPress, *start, Qt::LeftButton, Qt::ControlModifier);
            *wait = 2;
            return;
        case 4:
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start + QPoint(DRAG_PIXELS / 2, 0)));
            *wait = 2;
            return;
        case 5:
            QCursor::setPos(MusicWindow->hwnd->mapToGlobal(*start + QPoint(DRAG_PIXELS, -RISE_PIXELS)));
            *wait = 2;
            return;
        case 6:
            post_button(MusicWindow->hwnd, QEvent::MouseButtonRelease, *start + QPoint(DRAG_PIXELS, -RISE_PIXELS),
                        Qt::NoButton, Qt::ControlModifier);
            *wait = 3;
            return;
        case 7:
            note("placed", previous_anno && kind(previous_anno) == LINE ? "1" : "0");
            if (!previous_anno || kind(previous_anno) != LINE) {
                save("results", *results);
                std::_Exit(0);
            }
            note("length", QString::number(xendx(previous_anno)));
            note("rise", QString::number(xendy(previous_anno)));
            note("scale", QString::number(screen_scale));
            // An Alt-click on the line's start selects it.
            post_button(MusicWindow->hwnd, QEvent::MouseButtonPress, *start, Qt::LeftButton, Qt::AltModifier);
            post_button(MusicWindow->hwnd, QEvent::MouseButtonRelease, *start, Qt::NoButton, Qt::AltModifier);
            *wait = 3;
            return;
        case 8:
            note("selected", current_anno && current_anno == previous_anno ? "1" : "0");
            do_menu_item(STYLE_MENU, style_item::HAIRPIN, LOOP_MODE);
            note("metaline", QString::number(xmetaline(previous_anno)));
            *passes = event_loop_passes;
            *wait = 3;
            return;
        default:
            if (!formatted()) {
                --*stage;
                return;
            }
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + "/screen.png");
            save("hairpins", hairpins());
            save("results", *results);
            std::_Exit(0);
        }
    });
    watch->start(100);
    run_example_program();
}

TEST(LinePaletteScript, ANewUserDrawsAHairpin)
{
    QTemporaryDir work;
    QString errors;
    ASSERT_EQ(run_child_under_xvfb("line_palette_child", "VORN_TEST_LINE_PALETTE", work.path(), 90000, &errors), 0)
        << errors.toStdString();
    QDir keep(qEnvironmentVariable("VORN_TEST_OUTPUT"));
    keep.mkpath(".");
    for (const char *name : {"screen.png", "hairpins", "results"}) {
        QFile::remove(keep.filePath(QString("line_palette_%1").arg(name)));
        QFile::copy(work.filePath(name), keep.filePath(QString("line_palette_%1").arg(name)));
    }
    auto results = read_child_results(work.filePath("results"));
    EXPECT_EQ(results["mode"], "2") << "the L icon chooses line annotations";
    ASSERT_EQ(results["placed"], "1") << "the Ctrl-drag placed a line";
    EXPECT_EQ(results["length"].toInt(), DRAG_PIXELS * results["scale"].toInt());
    EXPECT_EQ(results["rise"].toInt(), RISE_PIXELS * results["scale"].toInt());
    EXPECT_EQ(results["selected"], "1") << "the Alt-click selected the line";
    EXPECT_EQ(results["metaline"], "1") << "the line became a hairpin";
    // The reformatted page draws it as two legs meeting at its lower end.
    QFile dump(work.filePath("hairpins"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    const QStringList legs = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(legs.size(), 2) << text.toStdString();
    int x1[2], y1[2], x2[2], y2[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(std::sscanf(legs[i].toUtf8().constData(), "line p%*d o%*s ps%*d/%*d x%d y%d x2 %d y2 %d", &x1[i], &y1[i],
                              &x2[i], &y2[i]),
                  4)
            << legs[i].toStdString();
        EXPECT_TRUE(legs[i].startsWith(QString("line p%1 ").arg(59 + i))) << legs[i].toStdString();
    }
    EXPECT_EQ(x2[0] - x1[0], results["length"].toInt());
    EXPECT_EQ(x1[0], x1[1]);
    EXPECT_EQ(y1[0], y1[1]) << "the legs meet at the start, below the end";
    EXPECT_EQ(y2[0] - y1[0], results["rise"].toInt());
    EXPECT_EQ(y1[1] - y2[1], results["rise"].toInt());
    EXPECT_FALSE(QImage(work.filePath("screen.png")).isNull());
}
