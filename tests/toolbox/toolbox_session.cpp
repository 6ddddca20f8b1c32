/*
 * Starts the toolbox layer on the first SetUp that finds no frame and keeps it for later tests.
 * LibInit is given record_event, which adds each event to the shared list that take() empties.
 * SetUp and TearDown clear the state one test could pass to the next: events, modal state, held
 * keys, the callback and document windows.
 */
#include "toolbox_session.h"

#include "toolbox/event_input.h"
#include "toolbox/held_keys.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <string>
#include <unistd.h>

int16_t ToolboxSession::record_event(LibGlobals *g, int16_t)
{
    received.push_back({g->event, g->msg});
    if (on_event)
        on_event();
    return 7;
}

void ToolboxSession::SetUp()
{
    ToolboxMessages::SetUp();
    if (!G->hwndFrame) {
        // The process number keeps test programs running at the same time from meeting as one
        // instance.
        std::string name = "vorn-test-" + std::to_string(getpid());
        single_instance_set_name(name.c_str());
        char program[] = "test_toolbox";
        char *argv[] = {program, nullptr};
        ASSERT_EQ(LibInit(record_event, 1, argv), G);
        Rect place{0, 0, 900, 700};
        ASSERT_EQ(LibShow(&place, nullptr), 0);
        InitGraf(&G->qd);
        InitWindows();
    }
    events_started = true;
    modal_state = {};
    QCoreApplication::processEvents();
    received.clear();
}

void ToolboxSession::TearDown()
{
    // Document windows of one test do not outlive it.
    if (auto *area = G->hwndMDIClient)
        for (QMdiSubWindow *sub : static_cast<QMdiArea *>(area)->subWindowList())
            delete sub;
    QCoreApplication::processEvents();
    // Outside an event loop processEvents leaves deleteLater objects waiting, so they are deleted
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modal_state = {};
    forget_all_keys();  // keys a test pressed and never let go
    on_event = nullptr;
    ToolboxMessages::TearDown();
}

std::vector<ReceivedEvent> ToolboxSession::take()
{
    auto events = std::move(received);
    received.clear();
    return events;
}

WindowPtr ToolboxSession::open_window(const char *title, Rect bounds)
{
    WindowPtr w = NewWindow(nullptr, &bounds, title, true, 0, nullptr, true, 0);
    QCoreApplication::processEvents();
    received.clear();
    return w;
}
