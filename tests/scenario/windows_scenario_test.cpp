// The program's windows on a desktop with a window manager, driven as a
// user drives them: owned windows stay above the frame, tool windows open
// on the screen, and a resize by the window manager reaches the program.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop.h"

namespace {

QString example_piece() { return qEnvironmentVariable("VORN_SOURCE_DIR") + "/examples/example.vrn"; }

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
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->window_titled("Vorn") != 0; })) << errors();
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

} // namespace
