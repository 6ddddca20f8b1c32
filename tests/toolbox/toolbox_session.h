#pragma once
// The toolbox layer started once per test program: frame, document area and
// console on the offscreen platform, with an event handler that records
// every event it receives.
#include "messages.h"

#include "toolbox/startup.h"
#include "toolbox/windows.h"

#include <vector>

struct ReceivedEvent {
    EventRecord event;
    ToolboxMsg msg;
};

class ToolboxSession : public ToolboxMessages {
protected:
    static inline std::vector<ReceivedEvent> received;
    // Run by the handler after recording an event (as the application would act on it).
    static inline void (*on_event)() = nullptr;
    static int16_t record_event(LibGlobals *g, int16_t);

    void SetUp() override;
    void TearDown() override;

    // Takes the events received so far.
    std::vector<ReceivedEvent> take();
    WindowPtr open_window(const char *title, Rect bounds = {40, 60, 240, 200});
};
