// The piano window as a user meets it, on a desktop of its own with real
// clicks and keys: Edit > Enable Duration Edits shows at once which value
// buttons can be used, a double click on the tuplet button opens the
// tuplet dialog, and File > Import MIDI... leaves the buttons usable.
// What the window shows is read from the screen.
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

// File > Import MIDI... at the note blinking at start, a file chosen and
// the import's settings taken as they are: once the notes are in and an
// insertion point blinks after them, the piano window shows its buttons
// usable again, with no further key or click.
TEST_F(PianoWindowScenario, ImportMidiLeavesTheButtonsUsable)
{
    ASSERT_TRUE(wait_for_button(tuplet_box, true, "scenario_piano_window_before_import", 120000))
        << "the tuplet button is not usable\n"
        << errors();
    const QString file = desktop->home() + "/imported.mid";
    ASSERT_TRUE(QFile::copy(source_file("fuzz/corpus/midi_reader_fuzz/exported-example.mid"), file));
    const QImage before = desktop->screenshot(frame, "scenario_piano_window_page_before_import", false);
    ASSERT_TRUE(desktop->wait_for_keys(frame)) << errors();
    ASSERT_TRUE(desktop->keys("alt+f m")) << errors();
    Window chooser = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (chooser = dialog_of(*desktop)) != 0; })) << errors();
    ASSERT_TRUE(desktop->wait_for_keys(chooser)) << errors();
    ASSERT_TRUE(desktop->type(file));
    // Return until the import's own dialog shows: the first may only close
    // the name's completion list.
    Window settings = 0;
    for (int step = 0; step < 4 && !settings; ++step) {
        ASSERT_TRUE(desktop->keys("Return"));
        desktop->wait_until([&] { return (settings = desktop->window_titled("Import MIDI")) != 0; }, 10000);
    }
    ASSERT_TRUE(settings) << "no Import MIDI dialog\n" << errors();
    ASSERT_TRUE(desktop->wait_for_keys(settings)) << errors();
    ASSERT_TRUE(desktop->keys("Return"));
    ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(settings); })) << errors();
    ASSERT_TRUE(desktop->wait_until([&] {
        return differing_pixels(before, desktop->screenshot(frame, "scenario_piano_window_page_after_import", false),
                                before.rect()) > 200;
    })) << "the imported notes do not show\n"
        << errors();
    EXPECT_TRUE(wait_for_button(tuplet_box, true, "scenario_piano_window_after_import"))
        << "the piano window shows empty boxes after the import\n"
        << errors();
}

// A later start, from the settings an earlier one wrote, with no piece to
// open: nothing has drawn a page yet when the piano window is drawn, and
// its labels must not paint over the keys and boxes around them. Every
// black key, the rest strip under the keys and the top edge of every
// button's box show.
TEST(PianoWindowLaterStart, TheWindowIsDrawnWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile settings(folder.filePath("later.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Windows]\nframe_pos=9 6 1262 958\nframe_maximized=0\npiano_pos=0 0\nversion=7.25\n");
    settings.close();
    Desktop desktop(QStringList{settings.fileName()});
    ASSERT_TRUE(desktop.ok()) << desktop.errors().toStdString();
    ASSERT_TRUE(desktop.pass_start_alert()) << desktop.errors().toStdString();
    Window piano = 0;
    ASSERT_TRUE(desktop.wait_until([&] { return (piano = desktop.window_titled("Piano")) != 0; }))
        << desktop.errors().toStdString();
    auto dark = [](const QImage &image, int x, int y) { return image.valid(x, y) && qGray(image.pixel(x, y)) < 100; };
    std::string missing;
    auto whole = [&](const QImage &image) {
        missing.clear();
        // Black keys: semitones 1, 3, 6, 8 and 10 of each octave that shows.
        for (int octave = 1; octave <= 8; ++octave)
            for (int offset : {6, 17, 33, 43, 53}) {
                const int x = -90 + 63 * octave + offset + 2;
                if (x >= 18 && x < 487 && !dark(image, x, 6))
                    missing += " black key at x " + std::to_string(x);
            }
        // The rest strip's dark-gray pattern, in every stretch of 4 pixels
        // but the octave mark's white bar (under middle C's octave).
        const int mark = -90 + 63 * 5 + 16;
        for (int x = 18; x < 484; x += 4)
            if ((x + 3 < mark || x > mark + 7) && !dark(image, x, 28) && !dark(image, x + 1, 28) && !dark(image, x + 2, 28) && !dark(image, x + 3, 28) &&
                !dark(image, x, 29) && !dark(image, x + 1, 29) && !dark(image, x + 2, 29) && !dark(image, x + 3, 29))
                missing += " rest strip at x " + std::to_string(x);
        for (int column = 0; column < 25; ++column)
            if (!dark(image, 18 + 20 * column + 10, 31))
                missing += " box of column " + std::to_string(column);
        return missing.empty();
    };
    desktop.wait_until([&] { return whole(desktop.screenshot(piano, "scenario_piano_window_later_start", false)); },
                       10000);
    EXPECT_TRUE(missing.empty()) << "missing:" << missing;
    EXPECT_FALSE(desktop.internal_report_seen()) << desktop.errors().toStdString();
}

} // namespace
