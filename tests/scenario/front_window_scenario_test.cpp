// Two pieces in the frame, driven as a user drives them: the piece in front
// keeps the keys across a dialog, a new or imported piece opens in front of
// the one it joins, and the maximise button of a document window gives its
// view the whole document area at once.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "desktop.h"

namespace {

class FrontWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (desktop) {
            EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        }
        desktop.reset();
    }
    std::string errors() const { return desktop->errors().toStdString(); }
    QString frame_title() const { return desktop->title(desktop->frame()); }

    // The example open, the start-up alert answered: the frame has the keys.
    void start_on_example()
    {
        desktop = std::make_unique<Desktop>(QStringList{source_file("examples/example.vrn")});
        ASSERT_TRUE(desktop->ok()) << errors();
        Window alert = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (alert = desktop->window_titled("Vorn")) != 0; })) << errors();
        ASSERT_TRUE(desktop->wait_for_keys(alert)) << errors();
        ASSERT_TRUE(desktop->keys("Return"));
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == desktop->frame(); })) << errors();
    }

    // A double click on the document window's title bar (just below the
    // menu bar) maximises it; the frame's title then names it. On a busy
    // machine the two clicks may come too far apart: a user tries again.
    void maximise_front_window()
    {
        auto maximised = [&] { return frame_title().contains("["); };
        for (int attempt = 0; attempt < 3 && !maximised(); ++attempt) {
            ASSERT_TRUE(desktop->click(desktop->frame(), 300, 31, 2));
            desktop->wait_until(maximised, 15000);
        }
        ASSERT_TRUE(maximised()) << "the document window was not maximised\n" << errors();
    }

    // A menu opened while the program is still busy may miss the item's
    // key: a user then tries again. The window the keys open, by its title.
    Window open_with_keys(const QString &keys, const QString &title)
    {
        Window window = 0;
        for (int attempt = 0; attempt < 3 && !window; ++attempt) {
            if (!desktop->keys(keys))
                return 0;
            desktop->wait_until([&] { return (window = desktop->window_titled(title)) != 0; }, 30000);
        }
        return window;
    }

    // File > New... or Import NIFF...: the question to close the window in
    // front is answered No (the middle of its three buttons).
    void keep_current_window(const QString &menu_keys)
    {
        const Window question = open_with_keys("Escape " + menu_keys, "Vorn");
        ASSERT_TRUE(question) << "no question to close the current window\n" << errors();
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == question; }, 30000));
        ASSERT_TRUE(desktop->click(question, 228, 132));
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(question); })) << errors();
    }

    // File > New..., keeping the example open; the new piece's dialog is
    // answered with its defaults.
    void new_piece()
    {
        ASSERT_NO_FATAL_FAILURE(keep_current_window("alt+f n"));
        Window dialog = 0;
        ASSERT_TRUE(desktop->wait_until([&] { return (dialog = desktop->window_titled("New Piece")) != 0; }))
            << errors();
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == dialog; }, 30000));
        ASSERT_TRUE(desktop->keys("Return"));
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
    }

    // A click on the first staff of the piece in front selects its nearest
    // note or rest.
    void click_first_staff()
    {
        const Window frame = desktop->frame();
        std::pair<int, int> staff;
        ASSERT_TRUE(desktop->wait_until([&] {
            staff = first_staff(long_dark_rows(desktop->screenshot(frame, "scenario_front_staff", false)));
            return staff.second > 0;
        })) << "no staff in the frame";
        ASSERT_TRUE(desktop->click(frame, 300, (staff.first + staff.second) / 2));
    }

    std::unique_ptr<Desktop> desktop;
};

// Each way of opening a modal window from the piece in front; after it is
// gone with Escape the piece in front still has the keys.
struct DialogCase {
    const char *what;
    const char *open_keys;
    bool text_mode;  // opened from the annotation palette's Helpers menu
};
const DialogCase dialog_cases[] = {
    {"Key Signature", "ctrl+k", false},
    {"Time Signature", "alt+m t", false},
    {"Clef", "alt+m c", false},
    {"Hear", "alt+h h", false},
    {"Dynamic", "Down Down Down Down Return", true},
};

TEST_F(FrontWindow, TheFrontPieceKeepsTheKeysAfterADialog)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    ASSERT_NO_FATAL_FAILURE(new_piece());
    // The new piece maximised: the frame's title names the piece in front.
    // Should the example be in front, the user brings the new piece forward.
    ASSERT_NO_FATAL_FAILURE(maximise_front_window());
    for (int attempt = 0; attempt < 3 && !frame_title().contains("New Piece"); ++attempt) {
        ASSERT_TRUE(desktop->keys("ctrl+F6"));
        desktop->wait_until([&] { return frame_title().contains("New Piece"); }, 15000);
    }
    ASSERT_TRUE(frame_title().contains("New Piece")) << frame_title().toStdString();
    const Window frame = desktop->frame();
    Window piano = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (piano = desktop->window_titled("Piano")) != 0; })) << errors();

    for (const DialogCase &c : dialog_cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(click_first_staff());
        const QString before_title = frame_title();
        if (c.text_mode) {
            ASSERT_TRUE(desktop->click(piano, 8, 23));  // T: the annotation palette
            ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano).contains("Annotation"); }))
                << errors();
            ASSERT_TRUE(desktop->click(piano, 130, 11));  // Helpers
        }
        Window dialog = 0;
        for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
            ASSERT_TRUE(desktop->keys(c.open_keys));
            desktop->wait_until([&] { return (dialog = dialog_of(*desktop)) != 0; }, 30000);
        }
        ASSERT_TRUE(dialog) << c.what << " did not open\n" << errors();
        ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == dialog; }, 30000));
        ASSERT_TRUE(desktop->keys("Escape"));
        ASSERT_TRUE(desktop->wait_until([&] { return !desktop->viewable(dialog); })) << errors();
        EXPECT_TRUE(desktop->wait_until([&] { return desktop->active() == frame; }, 30000));
        EXPECT_FALSE(desktop->wait_until([&] { return frame_title() != before_title; }, 5000))
            << "another piece came to the front: " << frame_title().toStdString();
        if (c.text_mode) {
            // Back to notes, where the text mode's end left no note selected.
            ASSERT_TRUE(desktop->click(piano, 8, 8));  // M
            ASSERT_TRUE(desktop->wait_until([&] { return desktop->title(piano).contains("Piano"); })) << errors();
            ASSERT_NO_FATAL_FAILURE(click_first_staff());
        }

        // The note typed goes into the piece in front, which stays in front.
        const QImage before = desktop->screenshot(frame, "scenario_front_before", false);
        ASSERT_TRUE(desktop->keys("a"));
        EXPECT_TRUE(desktop->wait_until(
            [&] {
                const QImage now = desktop->screenshot(frame, "scenario_front_after", false);
                return differing_pixels(now, before, now.rect()) > 0;
            },
            30000))
            << "the note typed did not show";
        EXPECT_EQ(frame_title(), before_title) << "another piece came to the front";
    }
}

// A new piece, made or imported, opens in front of the piece that was in
// front, which stays open behind it: the next window (Ctrl+F6) is that one.
struct NewPieceCase {
    const char *what;
    const char *menu_keys;
    bool from_file;  // a file chosen, then the import's options taken as they are
};
const NewPieceCase new_piece_cases[] = {
    {"New", "alt+f n", false},
    {"Import NIFF", "alt+f i", true},
};

TEST_F(FrontWindow, ANewPieceOpensInFrontOfTheCurrentOne)
{
    for (const NewPieceCase &c : new_piece_cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start_on_example());
        ASSERT_NO_FATAL_FAILURE(maximise_front_window());
        if (!c.from_file) {
            ASSERT_NO_FATAL_FAILURE(new_piece());
        } else {
            const QString file = desktop->home() + "/imported.nif";
            ASSERT_TRUE(QFile::copy(source_file("fuzz/corpus/niff_import_fuzz/exported-example.nif"), file));
            ASSERT_NO_FATAL_FAILURE(keep_current_window(c.menu_keys));
            Window chooser = 0;
            ASSERT_TRUE(desktop->wait_until([&] { return (chooser = dialog_of(*desktop)) != 0; })) << errors();
            ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == chooser; }, 30000));
            ASSERT_TRUE(desktop->type(file));
            // Return until the piece is in: the first may only close the
            // name's completion list; the import's options are taken.
            auto in = [&] { return frame_title().contains("New Piece, ") && !dialog_of(*desktop); };
            for (int step = 0; step < 6 && !in(); ++step) {
                const Window dialog = dialog_of(*desktop);
                if (dialog) {
                    desktop->wait_until([&] { return desktop->active() == dialog; }, 15000);
                    ASSERT_TRUE(desktop->keys("Return"));
                }
                desktop->wait_until([&] { return in() || (dialog_of(*desktop) && dialog_of(*desktop) != dialog); },
                                    15000);
            }
        }
        EXPECT_TRUE(desktop->wait_until([&] { return frame_title().contains("New Piece, "); }, 30000))
            << "the new piece is not in front: " << frame_title().toStdString();
        // Settled: a later activation must not bring the example forward.
        EXPECT_FALSE(desktop->wait_until([&] { return frame_title().contains("example"); }, 5000))
            << "the example came in front of the new piece";
        ASSERT_TRUE(desktop->keys("ctrl+F6"));
        EXPECT_TRUE(desktop->wait_until([&] { return frame_title().contains("example.vrn"); }, 30000))
            << "the example is not open behind the new piece: " << frame_title().toStdString();
        EXPECT_FALSE(desktop->internal_report_seen()) << errors();
        desktop.reset();
    }
}

// The share of pure white pixels along a line of a picture.
double white_share(const QImage &image, QPoint from, QPoint step, int count)
{
    int white = 0, seen = 0;
    for (QPoint p = from; seen < count && image.rect().contains(p); p += step, ++seen)
        white += (image.pixel(p) & 0xFFFFFF) == 0xFFFFFF;
    return seen ? double(white) / seen : 1.0;
}

// The white corner box where the scroll bars meet, at the bottom right of
// the frame, and the bars along its edges: the view fills the document area.
bool view_reaches_the_frames_edges(const QImage &shown)
{
    constexpr int menu_bar = 40;
    const int w = shown.width(), h = shown.height();
    int bar = 0;
    while (bar < h / 2 && (shown.pixel(w - 3, h - 1 - bar) & 0xFFFFFF) == 0xFFFFFF)
        ++bar;
    return bar > 6 && white_share(shown, {w - bar / 2, menu_bar}, {0, 1}, h - menu_bar - bar) < 0.2 &&
           white_share(shown, {w / 2, h - bar / 2}, {1, 0}, w / 2 - bar) < 0.2;
}

// The maximise button of a document window: its view takes the whole
// document area at once, scroll bars at the frame's right and bottom edges.
TEST_F(FrontWindow, TheMaximiseButtonEnlargesTheView)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    const Window frame = desktop->frame();
    // The document window's title bar runs along the row just below the
    // menu bar, from the left edge to its buttons; right of it lies the
    // document area's ground. Its buttons: minimise, maximise, close.
    constexpr int title_row = 31;
    QImage shown;
    int title_end = 0;
    ASSERT_TRUE(desktop->wait_until([&] {
        shown = desktop->screenshot(frame, "scenario_maximise_before", false);
        const QRgb ground = shown.pixel(shown.width() - 10, shown.height() / 2);
        title_end = 0;
        for (int x = 0; x < shown.width() - 10; ++x)
            if (shown.pixel(x, title_row) != ground)
                title_end = x;
        return title_end > 100 && title_end < shown.width() - 100;
    })) << "no document window with the ground right of it";
    ASSERT_TRUE(desktop->click(frame, title_end - 34, title_row));
    ASSERT_TRUE(desktop->wait_until([&] { return frame_title().contains("["); }, 30000))
        << "the document window was not maximised\n"
        << errors();
    QImage now;
    EXPECT_TRUE(desktop->wait_until(
        [&] {
            now = desktop->screenshot(frame, "scenario_maximise_after", false);
            return view_reaches_the_frames_edges(now);
        },
        30000))
        << "the view does not reach the frame's edges";
}

// A new piece made while the window in front is maximised opens maximised
// too, as its neighbour is: its view fills the document area at once, and
// the rows between the menu bar and the page show no title bar of the
// window behind it.
TEST_F(FrontWindow, ANewPieceMadeWhileMaximisedOpensMaximised)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    const Window frame = desktop->frame();
    ASSERT_NO_FATAL_FAILURE(maximise_front_window());
    // The rows of the maximised example's view just below the menu bar.
    constexpr int first_row = 26, rows = 24;
    QImage example;
    ASSERT_TRUE(desktop->wait_until([&] {
        example = desktop->screenshot(frame, "scenario_new_maximised_before", false);
        return view_reaches_the_frames_edges(example);
    })) << "the example's view does not fill the frame";
    ASSERT_NO_FATAL_FAILURE(new_piece());
    ASSERT_TRUE(desktop->wait_until([&] { return frame_title().contains("New Piece, "); }, 30000))
        << "the new piece is not in front: " << frame_title().toStdString();
    QImage now;
    EXPECT_TRUE(desktop->wait_until(
        [&] {
            now = desktop->screenshot(frame, "scenario_new_maximised_after", false);
            return view_reaches_the_frames_edges(now);
        },
        30000))
        << "the new piece's view does not fill the frame";
    EXPECT_TRUE(frame_title().contains("[")) << "the new window is not maximised: " << frame_title().toStdString();
    // A title bar is a band of one colour across the frame, unlike the top
    // of a page view (white page, grey ground, ruler and staff marks).
    auto title_bar_rows = [](const QImage &shown) {
        int found = 0;
        for (int y = first_row; y < first_row + rows; ++y) {
            const QRgb first = shown.pixel(shown.width() / 2, y);
            int same = 0;
            for (int x = shown.width() / 2; x < shown.width() - 60; ++x)
                same += shown.pixel(x, y) == first && (first & 0xFFFFFF) != 0xFFFFFF;
            found += same > (shown.width() / 2 - 60) * 9 / 10;
        }
        return found;
    };
    EXPECT_EQ(title_bar_rows(example), 0) << "the maximised example shows a title bar";
    EXPECT_EQ(title_bar_rows(now), 0) << "a title bar shows above the new piece";
    EXPECT_FALSE(desktop->internal_report_seen()) << errors();
}

} // namespace

namespace {

// A damaged NIFF file imported with the example kept open behind it: its
// two messages (notation outside the staves, then the file's end reached
// early) are answered, and the menus used at once. The new piece is in
// front, and nothing reports an internal error on the way.
TEST_F(FrontWindow, ADamagedImportsTwoMessagesAnsweredThenTheMenusUsed)
{
    ASSERT_NO_FATAL_FAILURE(start_on_example());
    // Maximised, the frame's title names the piece in front.
    ASSERT_NO_FATAL_FAILURE(maximise_front_window());
    QFile seed(source_file("fuzz/corpus/niff_import_fuzz/outside-staves.nif"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QString file = desktop->home() + "/damaged.nif";
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(seed.readAll().left(770));
    damaged.close();

    ASSERT_NO_FATAL_FAILURE(keep_current_window("alt+f i"));
    Window chooser = 0;
    ASSERT_TRUE(desktop->wait_until([&] { return (chooser = dialog_of(*desktop)) != 0; })) << errors();
    ASSERT_TRUE(desktop->wait_until([&] { return desktop->active() == chooser; }, 30000));
    ASSERT_TRUE(desktop->type(file));
    // Return for the file, the options and each message, as they come.
    auto in = [&] { return frame_title().contains("New Piece, ") && !dialog_of(*desktop); };
    for (int step = 0; step < 8 && !in(); ++step) {
        const Window dialog = dialog_of(*desktop);
        if (dialog) {
            desktop->wait_until([&] { return desktop->active() == dialog; }, 15000);
            ASSERT_TRUE(desktop->keys("Return"));
        }
        desktop->wait_until([&] { return in() || (dialog_of(*desktop) && dialog_of(*desktop) != dialog); }, 15000);
    }
    ASSERT_TRUE(desktop->wait_until(in, 30000)) << "the imported piece is not in front\n" << errors();
    const QString said = desktop->errors();
    EXPECT_TRUE(said.contains("outside its staves") && said.contains("import is incomplete")) << errors();
    // The menus at once: each opened and closed again.
    ASSERT_TRUE(desktop->keys("alt+f Escape Escape alt+e Escape Escape alt+n Escape Escape"));
    EXPECT_TRUE(desktop->wait_until([&] { return frame_title().contains("New Piece, ") && desktop->active() == desktop->frame(); }, 30000));
    EXPECT_FALSE(desktop->internal_report_seen()) << errors();
}

} // namespace
