// The tuplet dialog and Piano Window Keys, answered as a user would, and
// the computer keys they give places to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "piano_fixture.h"
#include "shell/prefs.h"
#include "support/dialog_driver.h"
#include "toolbox/globals.h"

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

// Characters typed, each followed by a click in the piano window, give the
// key that types the character that place, as the key events name it ('x'
// is the key 'X', ';' the key 186); the key then clicks there, and again
// after the settings file is written and read back. Every letter, either
// case, and punctuation is taken, the alphabet's ends too. More than one
// character is refused.
TEST_F(PianoWindowTest, PianoWindowKeys)
{
    struct Case {
        const char *typed;
        char key;       // the key code its key events carry
        int16_t x, y;   // the place clicked
        int16_t played; // the key it then holds, 0 for the quarter-note button
    };
    const Case cases[] = {
        {"x", 'X', 247, 45, 0},
        {"v", 'V', 245, 20, 64},
        {";", char(186), 228, 20, 60},
        {"a", 'A', 237, 20, 62},
        {"z", 'Z', 254, 20, 65},
        {"K", 'K', 263, 20, 67},
        {",", char(188), 272, 20, 69},
    };
    const Prefs before = prefs;
    for (const Case &c : cases)
        prefs.piano_keys[uint8_t(c.key)] = {0, 0};
    // The click reaches the program as its current event.
    const bool started = events_started;
    events_started = true;
    {
        DialogDriver driver;
        driver.type(4, "ab").then([] { click_piano(228, 20); });
        for (const Case &c : cases)
            driver.type(4, c.typed).then([c] { click_piano(c.x, c.y); });
        driver.click(1);
        piano_window_keys_dialog();
    }
    events_started = started;
    EXPECT_TRUE(reports.contains("Please type one letter, number, or punctuation."));

    // The keys as the user presses them, a note blinking: the button runs,
    // a key is held and entered when let go.
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    insertion_point = flashing_node = v.notes[0];
    auto press_all = [&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            set_xlgval(template_note, 4);
            set_xdots(template_note, 0);
            entered.clear();
            EventRecord down = key_event(keyDown, c.key);
            EXPECT_EQ(piano_key_down(&down), 1);
            EventRecord up = key_event(keyUp, c.key);
            piano_key_up(&up);
            if (c.played) {
                ASSERT_EQ(entered.size(), 1u);
                EXPECT_EQ(entered[0], std::vector<int16_t>{c.played});
            } else {
                EXPECT_TRUE(entered.empty());
                EXPECT_EQ(xlgval(template_note), 3u) << "the quarter-note button";
            }
        }
    };
    press_all();

    // Written at the end of a session and read at the next start.
    QTemporaryDir dir;
    char saved_path[sizeof G->iniPath];
    std::memcpy(saved_path, G->iniPath, sizeof saved_path);
    const int32_t in = G->midiInDevice, out = G->midiOutDevice;
    std::snprintf(G->iniPath, sizeof G->iniPath, "%s", (dir.path() + "/keys.ini").toUtf8().constData());
    EXPECT_EQ(write_prefs(), 1);
    default_prefs();
    EXPECT_EQ(prefs.piano_keys[uint8_t('X')].h, 0);
    EXPECT_EQ(read_prefs(), 1);
    std::memcpy(G->iniPath, saved_path, sizeof saved_path);
    G->midiInDevice = in;
    G->midiOutDevice = out;
    for (const Case &c : cases) {
        EXPECT_EQ(prefs.piano_keys[uint8_t(c.key)].h, c.x) << c.typed;
        EXPECT_EQ(prefs.piano_keys[uint8_t(c.key)].v, c.y) << c.typed;
    }
    press_all();

    // Ctrl and Alt keys are commands; a point on nothing does nothing (no
    // drag without a mouse button).
    EventRecord ctrl = key_event(keyDown, 'V', cmdKey);
    EXPECT_EQ(piano_key_down(&ctrl), 0);
    prefs.piano_keys[uint8_t('Q')] = {10, 5};
    EventRecord q = key_event(keyDown, 'Q');
    EXPECT_EQ(piano_key_down(&q), 0);
    EXPECT_EQ(piano.held_count, 0);
    prefs = before;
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
