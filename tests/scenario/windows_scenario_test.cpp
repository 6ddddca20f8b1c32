// The program's windows on a desktop with a window manager, driven as a
// user drives them: owned windows stay above the frame, tool windows open
// on the screen, and a resize by the window manager reaches the program.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "desktop.h"

namespace {

bool has(const std::vector<std::string> &list, const char *name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Text drawn on a dialog's face: dark pixels on a light ground (an
// undrawn window is all black or all face).
bool shows_text(const QImage &image)
{
    int dark = 0, light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            dark += grey < 96;
            light += grey > 160;
        }
    return dark > 50 && light > image.width() * image.height() / 2;
}

// What the window asks of the window manager (_MOTIF_WM_HINTS: flags,
// functions, decorations): a dialog asks for neither a minimise nor a
// maximise function or button. Without hints it gets the defaults, both.
bool asks_for_minimise_or_maximise(const std::vector<unsigned long> &hints)
{
    constexpr unsigned long functions_given = 1, decorations_given = 2, all = 1;
    constexpr unsigned long minimise_function = 8, maximise_function = 16, minimise_button = 32, maximise_button = 64;
    if (hints.size() < 3 || !(hints[0] & functions_given) || !(hints[0] & decorations_given))
        return true;
    return (hints[1] & (all | minimise_function | maximise_function)) ||
           (hints[2] & (all | minimise_button | maximise_button));
}

// The share of pure white pixels along a line of a picture: the page's
// ground is white, a scroll bar is not.
double white_share(const QImage &image, QPoint from, QPoint step, int count)
{
    int white = 0, seen = 0;
    for (QPoint p = from; seen < count && image.rect().contains(p); p += step, ++seen)
        white += (image.pixel(p) & 0xFFFFFF) == 0xFFFFFF;
    return seen ? double(white) / seen : 1.0;
}

// A window's content once it has stopped changing: two screenshots in a
// row that differ in no more than `slack` pixels (a blinking caret).
QImage settled_content(Desktop &desktop, Window w, const char *artifact, int slack)
{
    QImage last, now;
    desktop.wait_until([&] {
        last = now;
        now = desktop.screenshot(w, artifact, false);
        return !last.isNull() && last.size() == now.size() && differing_pixels(now, last, now.rect()) <= slack;
    });
    return now;
}

class Scenario : public ::testing::Test {
protected:
    void start(const QStringList &args)
    {
        desktop = std::make_unique<Desktop>(args);
        ASSERT_TRUE(desktop->ok()) << desktop->errors().toStdString();
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->frame() && desktop->viewable(desktop->frame()); }))
            << "the frame never showed\n"
            << desktop->errors().toStdString();
    }
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << desktop->errors().toStdString();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop->errors().toStdString(); }

    // Starts on the example and answers the start-up alert; the frame then
    // has the keys.
    void start_past_alert()
    {
        start({example_piece()});
        Window alert = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
        ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
        ASSERT_TRUE(desktop->keys("Return"));
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == desktop->frame(); })) << errors();
    }

    // Clicks the frame's document area, as a user does who wants to get on.
    void click_frame()
    {
        const Window frame = desktop->frame();
        ASSERT_TRUE(desktop->click(frame, 60, 400)) << errors();
    }

    std::unique_ptr<Desktop> desktop;
};

// Modal windows owned by the frame: the alert every start on a machine
// without MIDI input shows, and a dialog from the menus. Each stays above
// the frame and keeps the keys when the frame is clicked.
struct OwnedCase {
    const char *what;
    const char *open_keys; // after the start-up alert is answered; none: the alert itself
    const char *title;
};
const OwnedCase owned_cases[] = {
    {"start-up alert", "", "Vorn"},
    {"Options dialog", "alt+e o", "Options"},
};

TEST_F(Scenario, OwnedWindowsStayAboveTheFrame)
{
    for (const OwnedCase &c : owned_cases) {
        SCOPED_TRACE(c.what);
        start({example_piece()});
        Window window = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (window = desktop->window_titled("Vorn")) != 0; })) << errors();
        if (*c.open_keys) {
            ASSERT_TRUE(desktop->wait_for_keys(window)) << errors();
            ASSERT_TRUE(desktop->keys("Return"));
            window = 0;
            // The keys go to the frame once it has them back.
            ASSERT_TRUE(desktop->wait_until(
                [&] { return !desktop->window_titled("Vorn") && desktop->active() == desktop->frame(); }))
                << errors();
            // A menu opened while the program is still busy with the start may
            // miss the item's key: a user then tries again.
            for (int attempt = 0; attempt < 3 && !window; ++attempt) {
                window = 0;
                ASSERT_TRUE(desktop->keys("Escape " + QString(c.open_keys)));
                desktop->wait_until([&] { return (window = desktop->window_titled(c.title)) != 0; }, 30000);
            }
            ASSERT_TRUE(window) << c.what << " did not open\n" << errors();
        }
        const Window frame = desktop->frame();
        // A dialog becomes modal as its loop starts, shown anew.
        ASSERT_TRUE(desktop->wait_until([&] {
            window = desktop->window_titled(c.title);
            return window && has(desktop->atoms(window, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL");
        })) << "not modal";
        EXPECT_EQ(desktop->transient_for(window), frame) << "not owned by the frame";
        EXPECT_FALSE(asks_for_minimise_or_maximise(desktop->values(window, "_MOTIF_WM_HINTS")));
        EXPECT_TRUE(desktop->wait_until([&] { return shows_text(desktop->screenshot(window, "scenario_owned")); }))
            << "the window shows no text";
        click_frame();
        EXPECT_TRUE(desktop->wait_until([&] { return desktop->above(window, frame) && desktop->active() == window; },
                                        30000))
            << "after a click on the frame the " << c.what << " is behind it or has lost the keys";
        desktop.reset();
    }
}

// The piano window: a tool window of the frame, named, fully on the screen
// and above the frame also after the frame is clicked.
TEST_F(Scenario, PianoWindowStaysAboveTheFrameOnTheScreen)
{
    start({example_piece()});
    Window alert = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
    ASSERT_TRUE(desktop->keys("Return"));
    Window piano = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; }))
        << "no window titled Piano\n"
        << errors();
    const Window frame = desktop->frame();
    EXPECT_EQ(desktop->transient_for(piano), frame) << "not owned by the frame";
    EXPECT_TRUE(desktop->screen_rect().contains(desktop->outer_rect(piano)));
    click_frame();
    EXPECT_TRUE(desktop->wait_until([&] { return desktop->active() == frame; }, 30000));
    EXPECT_TRUE(desktop->above(piano, frame)) << "the frame buried the piano window";
    EXPECT_TRUE(desktop->screen_rect().contains(desktop->outer_rect(piano)));
}

// A resize by the window manager reaches the music window. With the
// document window maximized in the frame, the page view takes the frame's
// new size: the scroll bars stand at its new edges, and a step of the
// vertical bar moves all the page in view, up to the bar (no band keeps the
// old picture). Grown back, it shows what it showed before. (The selected
// note blinks: a few pixels may differ.)
TEST_F(Scenario, FrameResizeReachesThePageViewAndItsScrollBars)
{
    ASSERT_NO_FATAL_FAILURE(start_past_alert());
    const Window frame = desktop->frame();
    // A double click on the document window's title bar (below the menu bar)
    // maximizes it; the frame's title then names it. On a busy machine the
    // two clicks may come too far apart: a user then tries again.
    auto maximized = [&] { return desktop->title(frame).contains("["); };
    for (int attempt = 0; attempt < 3 && !maximized(); ++attempt) {
        ASSERT_TRUE(desktop->click(frame, 300, 31, 2));
        desktop->wait_until(maximized, 15000);
    }
    ASSERT_TRUE(maximized()) << "the document window was not maximized\n" << errors();
    constexpr int blink = 300, menu_bar = 40, step = 16;
    auto settled = [&](const char *artifact) { return settled_content(*desktop, frame, artifact, blink); };
    const QImage reference = settled("scenario_resize_before");
    const QSize full = reference.size();

    // The staff comes to lie just above the horizontal scroll bar.
    ASSERT_TRUE(desktop->resize(frame, 420, 150));
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->outer_rect(frame).height() < 200; }));
    const QImage small = settled("scenario_resize_small");
    const int w = small.width(), h = small.height();
    // The scroll bars' width: the white corner box where they meet.
    int bar = 0;
    while (bar < h / 2 && (small.pixel(w - 3, h - 1 - bar) & 0xFFFFFF) == 0xFFFFFF)
        ++bar;
    ASSERT_GT(bar, 6) << "no corner box at the bottom right";
    EXPECT_LT(white_share(small, {w - bar / 2, menu_bar}, {0, 1}, h - menu_bar - bar), 0.2)
        << "no vertical scroll bar at the right edge";
    EXPECT_LT(white_share(small, {10, h - bar / 2}, {1, 0}, w - 10 - bar), 0.2)
        << "no horizontal scroll bar at the bottom";
    EXPECT_LT(differing_pixels(small, reference, QRect(0, menu_bar, w - bar, h - menu_bar - bar)), blink);

    ASSERT_TRUE(desktop->click(frame, w - bar / 2, h - bar - bar / 2));  // the down arrow
    EXPECT_TRUE(desktop->wait_until(
        [&] {
            QImage now = desktop->screenshot(frame, "scenario_resize_scrolled", false);
            return differing_pixels(now, small, QRect(0, menu_bar, w - bar, h - menu_bar - bar - step), step) < blink;
        },
        60000))
        << "a step down did not move the whole view by the step";

    ASSERT_TRUE(desktop->resize(frame, full.width(), full.height()));
    EXPECT_TRUE(desktop->wait_until(
        [&] {
            QImage now = desktop->screenshot(frame, "scenario_resize_back", false);
            return now.size() == full &&
                   differing_pixels(now, reference, QRect(0, menu_bar, full.width(), full.height())) < blink;
        },
        60000))
        << "grown back, the page view differs from before";
}

// The piano window's own drawing does not follow the page's display scale:
// after Enlarge (File > Layout...) it keeps its place, its size and its
// look. Switching to the annotation palette and back redraws it.
TEST_F(Scenario, PianoWindowKeepsItsLookWhenThePageIsEnlarged)
{
    ASSERT_NO_FATAL_FAILURE(start_past_alert());
    Window piano = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; })) << errors();
    auto redraw = [&] {
        ASSERT_TRUE(desktop->click(piano, 8, 23));  // T: the annotation palette
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano).contains("Annotation"); })) << errors();
        ASSERT_TRUE(desktop->click(piano, 8, 8));  // M: the piano again
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano).contains("Piano"); })) << errors();
    };
    // The Layout dialog at the display scale it has (Normal), then Enlarge.
    auto layout = [&](bool enlarge) {
        Window dialog = 0;
        ASSERT_TRUE(desktop->keys("alt+f l"));
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Layout")) != 0; }))
            << errors();
        if (enlarge) {
            ASSERT_TRUE(desktop->click(dialog, 150, 249));
        }
        ASSERT_TRUE(desktop->click(dialog, 496, 289));  // OK
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Layout"); })) << errors();
        redraw();
    };
    layout(false);
    const QImage before = settled_content(*desktop, piano, "scenario_piano_normal", 0);
    const QRect place = desktop->outer_rect(piano);
    layout(true);
    // The keys with the rest, the mark buttons and the accidentals; the
    // buttons in between (note values, Add, tuplet) are drawn empty or not
    // as the selection allows, which a format may change. Until the format
    // after Enlarge has ended and the insertion point blinks again, the mark
    // buttons show the note's own marks (its slur): on a busy machine that
    // may last a while, so the look is awaited before it is compared.
    const QRect areas[] = {QRect(0, 0, 503, 26), QRect(0, 31, 137, 29), QRect(356, 31, 101, 29)};
    QImage after;
    desktop->wait_until([&] {
        after = settled_content(*desktop, piano, "scenario_piano_enlarged", 0);
        return std::all_of(std::begin(areas), std::end(areas),
                           [&](const QRect &area) { return differing_pixels(before, after, area) == 0; });
    }, 60000);
    EXPECT_EQ(desktop->outer_rect(piano), place);
    for (const QRect &area : areas)
        EXPECT_EQ(differing_pixels(before, after, area), 0) << "the piano window's symbols changed size";
}

// Printing to a file that is there already asks first, in a question that
// stands above the print dialog and the frame and has the keys; answered
// No, the file is left as it was.
TEST_F(Scenario, PrintingOverAFileAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(start_past_alert());
    const Window frame = desktop->frame();
    Window dialog = 0;
    auto open_print_dialog = [&] {
        dialog = 0;
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop->keys("alt+f p"));
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Print")) != 0; }))
            << "no print dialog\n"
            << errors();
        ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    };
    const QDir home(desktop->home());
    open_print_dialog();
    ASSERT_TRUE(desktop->keys("Return"));
    // The file is there from the job's start; it is whole once it ends.
    auto whole_pdf = [&] {
        const QStringList files = home.entryList({"*.pdf"}, QDir::Files);
        QFile file(files.isEmpty() ? QString() : home.filePath(files.first()));
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
    };
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Print") && whole_pdf(); }))
        << "printing to the offered file made none\n"
        << errors();
    const QFileInfo printed(home.filePath(home.entryList({"*.pdf"}, QDir::Files).first()));
    const QDateTime written = printed.lastModified();

    open_print_dialog();
    ASSERT_TRUE(desktop->keys("Return"));
    Window question = 0;
    ASSERT_TRUE(desktop->wait_until([&] {
        question = desktop->window_titled("Print");
        return question && question != dialog;
    })) << "printing over " << printed.fileName().toStdString() << " did not ask";
    EXPECT_TRUE(desktop->above(question, dialog) && desktop->above(question, frame));
    EXPECT_TRUE(desktop->wait_for_keys(question));
    EXPECT_TRUE(desktop->wait_until([&] { return shows_text(desktop->screenshot(question, "scenario_overwrite")); }));
    ASSERT_TRUE(desktop->keys("Escape"));
    EXPECT_TRUE(desktop->wait_until([&] { return desktop->window_titled("Print") == dialog; }))
        << "answered No, the print dialog should stay";
    ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    ASSERT_TRUE(desktop->keys("Escape"));
    EXPECT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Print"); }));
    EXPECT_EQ(QFileInfo(printed.filePath()).lastModified(), written) << "the file was written over";
}

} // namespace
