// The tuplet dialog and Piano Window Keys, answered as a user would, and
// the computer keys they give places to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "piano_fixture.h"
#include "shell/prefs.h"
#include "support/dialog_driver.h"

namespace {

// A click in the piano window at a window point.
void click_piano(int x, int y)
{
    QWidget *w = PianoWindow->hwnd;
    QPointF local(x, y);
    QMouseEvent down(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

EventRecord key_event(int16_t what, char c, uint16_t modifiers = 0)
{
    EventRecord e{};
    e.what = what;
    e.message = uint8_t(c);
    e.modifiers = modifiers;
    e.when = TickCount();
    return e;
}

} // namespace

// OK stores the pair (in the time of as quarters x 4); a bad field keeps
// the dialog open; Cancel keeps the pair. A double click on the tuplet
// button puts the chosen pair into the template.
TEST_F(PianoWindowTest, TupletDialog)
{
    {
        DialogDriver driver;
        driver.type(4, "1").click(1).type(4, "5").type(6, "1.5").click(1);
        EXPECT_TRUE(tuplet_dialog());
    }
    EXPECT_TRUE(reports.contains("tuplet")) << "a count of 1 is refused";
    EXPECT_EQ(piano.tuplet_count, 5);
    EXPECT_EQ(piano.tuplet_in_time_of, 6);
    {
        DialogDriver driver;
        driver.type(4, "7").click(2);
        EXPECT_FALSE(tuplet_dialog());
    }
    EXPECT_EQ(piano.tuplet_count, 5);

    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    insertion_point = flashing_node = v.notes[0];
    set_xgrace(template_note, 1);
    {
        DialogDriver driver;
        driver.type(4, "6").type(6, "4").click(1);
        piano_button(15, true);
    }
    EXPECT_EQ(xtupl(template_note), 6u);
    EXPECT_EQ(xintimeof(template_note), 16u);
    EXPECT_EQ(xgrace(template_note), 0u) << "a tuplet drops the grace flag";
}

// A character typed, then a click in the piano window, gives the character
// that place; the character then plays the key there. More than one
// character is refused.
TEST_F(PianoWindowTest, PianoWindowKeys)
{
    prefs.piano_keys[uint8_t('a')] = {0, 0};
    // The click reaches the program as its current event.
    const bool started = events_started;
    events_started = true;
    {
        DialogDriver driver;
        driver.type(4, "ab").then([] { click_piano(228, 20); }).type(4, "a").then([] { click_piano(245, 20); });
        driver.click(1);
        piano_window_keys_dialog();
    }
    events_started = started;
    EXPECT_TRUE(reports.contains("Please type one letter, number, or punctuation."));
    EXPECT_EQ(prefs.piano_keys[uint8_t('a')].h, 245);
    EXPECT_EQ(prefs.piano_keys[uint8_t('a')].v, 20);

    EventRecord down = key_event(keyDown, 'a');
    EXPECT_EQ(piano_key_down(&down), 1);
    EXPECT_EQ(piano_key_down(&down), 1) << "a repeat of the held key";
    EXPECT_EQ(piano.held_count, 1);
    EventRecord up = key_event(keyUp, 'a');
    piano_key_up(&up);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], std::vector<int16_t>{64});

    // Ctrl and Alt keys are commands; a point on nothing does nothing (no
    // drag without a mouse button).
    EventRecord ctrl = key_event(keyDown, 'a', cmdKey);
    EXPECT_EQ(piano_key_down(&ctrl), 0);
    prefs.piano_keys[uint8_t('q')] = {10, 5};
    EventRecord q = key_event(keyDown, 'q');
    EXPECT_EQ(piano_key_down(&q), 0);
    EXPECT_EQ(piano.held_count, 0);
    prefs.piano_keys[uint8_t('q')] = {0, 0};
    prefs.piano_keys[uint8_t('a')] = {0, 0};
}

// Two keys held for a chord while the one pressed last repeats: a repeat
// (an autoKey event) is the same key again and adds nothing, also once the
// chord is in; the chord is entered once, when that key is let go.
TEST_F(PianoWindowTest, RepeatsOfHeldKeysEnterNothing)
{
    prefs.piano_keys[uint8_t('h')] = {275, 17};  // A4
    prefs.piano_keys[uint8_t('k')] = {292, 20};  // C5
    for (EventRecord e : {key_event(keyDown, 'h'), key_event(keyDown, 'k'), key_event(autoKey, 'k'),
                          key_event(autoKey, 'k'), key_event(autoKey, 'h')})
        EXPECT_EQ(piano_key_down(&e), 1);
    EXPECT_EQ(piano.held_count, 2);
    EventRecord up = key_event(keyUp, 'k');
    piano_key_up(&up);
    EventRecord late = key_event(autoKey, 'h');
    EXPECT_EQ(piano_key_down(&late), 1);
    EXPECT_EQ(piano.held_count, 0) << "a repeat after the chord was entered";
    up = key_event(keyUp, 'h');
    piano_key_up(&up);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], (std::vector<int16_t>{69, 72}));
    prefs.piano_keys[uint8_t('h')] = {0, 0};
    prefs.piano_keys[uint8_t('k')] = {0, 0};
}
