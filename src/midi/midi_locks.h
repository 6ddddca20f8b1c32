#pragma once
// The two locks of MIDI output. The queue lock guards the future-event list
// and its hand-off slot; the output lock serialises every send and the
// output state (sounding bitmap, bend channels, stream, error flag). A
// thread holding the output lock never takes the queue lock: the debug
// build checks the order on every acquisition.
#include <mutex>

class QueueHold {
public:
    QueueHold();
    ~QueueHold();
    QueueHold(const QueueHold &) = delete;
    QueueHold &operator=(const QueueHold &) = delete;
};

// Re-entrant: a note-on in pitch-bend mode stops the note it replaces.
class OutputHold {
public:
    OutputHold();
    ~OutputHold();
    OutputHold(const OutputHold &) = delete;
    OutputHold &operator=(const OutputHold &) = delete;
};
