// The piano window as a user meets it, on a desktop of its own with real
// clicks and keys: Edit > Enable Duration Edits shows at once which value
// buttons can be used, and a double click on the tuplet button opens the
// tuplet dialog. What the window shows is read from the screen.
#include "example_scenario.h"

namespace {

// Places in the piano window: the tuplet button (the lower half of the
// eighth column).
const QRect tuplet_box(158, 46, 20, 15);
const QPoint tuplet_button(168, 53);

class PianoWindowScenario : public ExampleScenario {
protected:
    QImage piano_shown(const QString &artifact) const { return desktop->screenshot(piano, artifact, false); }
    // Waits until the button's box shows a label (or stays an empty box).
    bool wait_for_button(const QRect &box, bool usable, const QString &artifact, int timeout_ms = 30000)
    {
        return desktop->wait_until([&] { return (dark_inside(piano_shown(artifact), box) > 4) == usable; },
                                   timeout_ms);
    }
};

// The notes of the first measure dragged across: the value buttons are
// empty boxes; Edit > Enable Duration Edits draws them usable at once, and
// choosing it again empties them again.
TEST_F(PianoWindowScenario, EnableDurationEditsRedrawsTheValueButtonsAtOnce)
{
    FirstMeasure m;
    std::string why;
    ASSERT_TRUE(select_first_measure(*desktop, frame, piano, m, why)) << why << "\n" << errors();

    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "turned on" : "turned off");
        ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
        ASSERT_TRUE(desktop->keys("alt+e e")) << errors();
        EXPECT_TRUE(wait_for_button(quarter_box, on, on ? "scenario_piano_window_edits_on"
                                                        : "scenario_piano_window_edits_off"))
            << "the piano window does not show the value buttons " << (on ? "usable" : "unusable") << "\n"
            << errors();
    }
}

// At start a note blinks and the tuplet button shows its count; a double
// click on the button opens the tuplet dialog.
TEST_F(PianoWindowScenario, ADoubleClickOnTheTupletButtonOpensTheTupletDialog)
{
    ASSERT_TRUE(wait_for_button(tuplet_box, true, "scenario_piano_window_start", 120000))
        << "the tuplet button is not usable\n"
        << errors();
    Window dialog = 0;
    ASSERT_TRUE(desktop->click(piano, tuplet_button.x(), tuplet_button.y(), 2)) << errors();
    EXPECT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("Tuplet")) != 0; }, 30000))
        << "no tuplet dialog\n"
        << errors();
    if (!dialog)
        return;
    desktop->screenshot(dialog, "scenario_piano_window_tuplet");
    ASSERT_TRUE(desktop->wait_for_keys(dialog)) << errors();
    ASSERT_TRUE(desktop->keys("Escape"));
    EXPECT_TRUE(desktop->wait_until([&] { return !desktop->window_titled("Tuplet"); }, 30000)) << errors();
}

} // namespace
