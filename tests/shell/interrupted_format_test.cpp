// What the user does to the windows while a page is formatted waits for the
// event loop: the format keeps the window it started in, and once it has
// given way the loop handles everything in order and continues it.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <chrono>
#include <ostream>
#include <vector>

#include "engine/engine_services.h"
#include "documents/header.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "model/changed_flags.h"
#include "shell/event_loop.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/format_steps.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/event_input.h"

namespace {

// The global state a running format works on.
struct FormatState {
    int16_t view;
    WindowPtr window;
    int16_t page, oldpage, voices;
    Node piece, page_start, elements;
    bool operator==(const FormatState &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const FormatState &s)
    {
        return out << "{view " << s.view << ", window " << s.window << ", page " << s.page << "/" << s.oldpage
                   << ", voices " << s.voices << ", nodes " << s.piece.ix << " " << s.page_start.ix << " " << s.elements.ix
                   << "}";
    }
};

FormatState format_state()
{
    return {current_view_index, MusicWindow, current_page, oldpage, voice_count, piece_start[0], page_start[0],
            GE_head};
}

std::vector<int16_t> handled; // the events that reached the application, by kind

int16_t counting_do_event(LibGlobals *g, int16_t arg)
{
    handled.push_back(g->event.what);
    return do_event(g, arg);
}

QMdiSubWindow *sub_window(WindowPtr w)
{
    return qobject_cast<QMdiSubWindow *>(w->hwnd->parentWidget());
}

// The tests stand in for the system drawing step; the passes before it run
// as they do for the user, so nothing is left over from an earlier piece.
FormatPass &drawing_step() { return *format_step("system drawing"); }

// A pass that draws a line on the system's first staff, as the drawing
// pass does.
int16_t drawing_pass()
{
    int16_t y = staff_data[first_pstaff].ymid;
    GEline(0, 0, y, first_pstaff, 0, 100, y, first_pstaff, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
    return 1;
}

// The user's actions, made while the pass runs: the first window is brought
// forward and closed, and a key is pressed in the one being formatted.
WindowPtr first_window = nullptr, second_window = nullptr;
FormatState in_pass{};

int16_t pass_while_the_user_acts()
{
    drawing_pass();
    auto *area = static_cast<QMdiArea *>(G->hwndMDIClient);
    QMdiSubWindow *first = sub_window(first_window);
    QMetaObject::invokeMethod(area, [area, first] { area->setActiveSubWindow(first); }, Qt::QueuedConnection);
    QCoreApplication::postEvent(first, new QCloseEvent);
    QCoreApplication::postEvent(second_window->hwnd, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    in_pass = format_state();
    // A format looks for input once every few milliseconds: it gives way
    // at the first poll that looks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int16_t interrupted = 0;
    while (!interrupted && std::chrono::steady_clock::now() < deadline)
        interrupted = format_poll();
    return interrupted ? 0 : 1;
}

class InterruptedFormatTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        saved_proc = event_proc;
        saved_started = events_started;
        saved_pass = drawing_step().run;
        drawing_step().run = drawing_pass;
        handled.clear();
    }
    void TearDown() override
    {
        drawing_step().run = saved_pass;
        event_proc = saved_proc;
        release_deferred_input();
        QCoreApplication::processEvents();
        close_all_views_unsaved();
        events_started = saved_started;
        ReaderTest::TearDown();
    }
    WindowPtr open_file(const char *name)
    {
        FileHeader h;
        h.voices = 2;
        DocumentBytes doc(h);
        doc.voice("Flute").voice("Oboe");
        std::snprintf(document_spec.name, sizeof document_spec.name, "%s", doc.write(name).c_str());
        document_spec.vRefNum = 0;
        return open_view(0) ? MusicWindow : nullptr;
    }

    EventProc saved_proc = nullptr;
    bool saved_started = false;
    int16_t (*saved_pass)() = nullptr;
};

TEST_F(InterruptedFormatTest, WindowEventsWaitUntilTheFormatHasGivenWay)
{
    first_window = open_file("first.vrn");
    ASSERT_TRUE(first_window);
    ASSERT_EQ(deactivate_view(), 1);
    second_window = open_file("second.vrn");
    ASSERT_TRUE(second_window);
    int16_t second = current_view_index;
    QCoreApplication::processEvents();
    events_started = true;
    event_proc = counting_do_event;

    // The page shown again: the user may interrupt it.
    ASSERT_EQ(oldpage, current_page);
    Node previous_list = next(GE_head);
    ASSERT_TRUE(previous_list);
    drawing_step().run = pass_while_the_user_acts;
    EXPECT_EQ(format_page(current_page, 0), 0);
    EXPECT_TRUE(handled.empty()) << "an event reached the application inside the format";
    EXPECT_EQ(format_state(), in_pass) << "the format's window changed under it";
    EXPECT_EQ(current_view_index, second);
    EXPECT_EQ(PARTIALLY_FORMATTED, 1);
    ASSERT_TRUE(old_GE_head);
    EXPECT_EQ(next(old_GE_head), previous_list) << "hit tests still see the complete page";
    EXPECT_EQ(count_views(), 2);

    // The loop takes the events: the first window comes forward and is
    // closed, the second is current again, then the key arrives.
    drawing_step().run = drawing_pass;
    key_permissions.close_box = true; // File > Close is enabled with a window open
    EventRecord event;
    EXPECT_TRUE(GetNextEvent(everyEvent, &event));
    std::vector<int16_t> expected = {activateEvt, activateEvt, mouseDown, keyDown};
    // Updates, and the application's own activation that the platform sends
    // whenever focus has moved between windows of earlier tests, may come
    // in between.
    std::erase_if(handled, [](int16_t what) {
        return what == updateEvt || what == appActivateEvt || what == appDeactivateEvt;
    });
    EXPECT_EQ(handled, expected);
    EXPECT_EQ(count_views(), 1);
    EXPECT_EQ(current_view_index, second);
    EXPECT_EQ(MusicWindow, second_window);
    EXPECT_EQ(PARTIALLY_FORMATTED, 1);

    // And formats the page to the end.
    EXPECT_EQ(reformat_page(current_page, 0), 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_FALSE(old_GE_head);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

} // namespace
