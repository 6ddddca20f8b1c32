/*
 * Exercises check_interrupt, the poll by which long work learns that the user has done something.
 * Tests post Qt events to a logging object, poll, and look at both the answer and the log: the
 * poll holds waiting input back, and it arrives only after release_deferred_input and another run
 * of the event loop. Waiting MIDI input, the disabled state and the rationing of queue looks are
 * covered as well. Mode, selection and MIDI length are globals, so the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>
#include <vector>

#include "editing/editing_services.h"
#include "model/interrupt.h"
#include "model/view_state.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"

namespace {

// Records the input it receives, in order.
class InputLog : public QObject {
public:
    std::vector<QEvent::Type> seen;
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Returning true marks the input as handled; other events keep QObject's own
            // treatment.
            seen.push_back(e->type());
            return true;
        default:
            return QObject::event(e);
        }
    }
};

void post_key(QObject *to)
{
    // Posted events wait in the queue until the loop runs, as real input does, and Qt owns and
    // deletes them, so they must come from new.
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
}

class InterruptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        enable_interrupt();
        MODE = MUSIC_MODE;
        group_selected = 0;
        G->midiInPacket.len = 0;
        // The first run empties the queue, the release hands back input held by an earlier poll,
        // and the second run delivers that as well.
        QCoreApplication::processEvents();
        release_deferred_input();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        enable_interrupt();
        MODE = MUSIC_MODE;
        group_selected = 0;
        G->midiInPacket.len = 0;
        // Held input is delivered while `log` still exists, so none of it reaches the next test.
        release_deferred_input();
        QCoreApplication::processEvents();
    }
    InputLog log;
};

TEST_F(InterruptTest, NothingWaitingMeansNoInterrupt)
{
    EXPECT_EQ(check_interrupt(), 0);
    EXPECT_EQ(check_interrupt(), 0);
}

TEST_F(InterruptTest, WaitingKeyInterruptsAndIsDeliveredAfterwardsInOrder)
{
    post_key(&log);
    EXPECT_EQ(check_interrupt(), 1);
    EXPECT_TRUE(log.seen.empty()); // not taken by the poll
    EXPECT_EQ(check_interrupt(), 1); // still waiting
    release_deferred_input();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.seen, (std::vector<QEvent::Type>{QEvent::KeyPress, QEvent::KeyRelease}));
    EXPECT_EQ(check_interrupt(), 0);
}

TEST_F(InterruptTest, WaitingClickInterruptsInEveryMode)
{
    for (int16_t mode : {MUSIC_MODE, TEXT_MODE, LINE_MODE, CURVE_MODE}) {
        MODE = mode;
        QCoreApplication::postEvent(&log, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        EXPECT_EQ(check_interrupt(), 1) << mode;
        // Each round must deliver its click, or the next poll would answer 1 because of the old
        // one. Four modes with one press each leave four entries in the log.
        release_deferred_input();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(log.seen.size(), 4u);
}

TEST_F(InterruptTest, DisabledInterruptIgnoresWaitingInput)
{
    disable_interrupt();
    EXPECT_EQ(interrupt_disabled(), 1);
    post_key(&log);
    EXPECT_EQ(check_interrupt(), 0);
    G->midiInPacket.len = 3;
    EXPECT_EQ(check_interrupt(), 0);
    G->midiInPacket.len = 0;
    enable_interrupt();
    EXPECT_EQ(interrupt_disabled(), 0);
    EXPECT_EQ(check_interrupt(), 1); // the key was left waiting
}

TEST_F(InterruptTest, PlayedMidiInputInterruptsNoteEntryWithoutBeingTaken)
{
    G->midiInPacket.len = 3;
    EXPECT_EQ(check_interrupt(), 1);
    EXPECT_EQ(G->midiInPacket.len, 3); // the event loop enters it
    // MIDI input counts only in MUSIC_MODE with no group selected, so each condition is broken in
    // turn while the packet still waits.
    group_selected = 1;
    EXPECT_EQ(check_interrupt(), 0);
    group_selected = 0;
    MODE = TEXT_MODE;
    EXPECT_EQ(check_interrupt(), 0);
}

// Counts the runs of the toolkit's loop: it posts itself an event again
// each time one is delivered.
class LoopRuns : public QObject {
public:
    int runs = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++runs;
        // Posting again keeps one event in the queue at all times, so any look at the queue raises
        // `runs`. Its type is not user input and must not interrupt.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

// A format polls thousands of times a page: while polls are rationed the
// queue is looked at on the first poll and then once every few
// milliseconds, and input that comes meanwhile still interrupts.
TEST_F(InterruptTest, RationedPollsLookAtTheQueueSeldomYetSeeWaitingInput)
{
    LoopRuns loop;
    QCoreApplication::postEvent(&loop, new QEvent(QEvent::User));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(check_interrupt(), 0);
    EXPECT_GE(loop.runs, 50); // unrationed, every poll looks

    post_key(&log);
    ration_queue_looks(true);
    EXPECT_EQ(check_interrupt(), 1); // the first poll looks
    release_deferred_input();
    QCoreApplication::processEvents();

    // Switching rationing on again starts afresh, so the next poll looks at once.
    ration_queue_looks(true);
    const int before = loop.runs;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(check_interrupt(), 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Allows one look per 4 ms and two more for the first poll and rounding: if the 2000 polls
    // take 10 ms, at most 2 + 2 = 4 runs are accepted.
    EXPECT_LE(loop.runs - before, int(ms / 4) + 2) << ms << " ms";

    post_key(&log);
    int16_t seen = 0;
    // A rationed poll may skip the queue and answer 0, so polling goes on until the key is seen;
    // the deadline keeps a failure from looping forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!seen && std::chrono::steady_clock::now() < deadline)
        seen = check_interrupt();
    EXPECT_EQ(seen, 1);
    // The fixture does not reset rationing, so it is switched off here for the tests that follow.
    ration_queue_looks(false);
}

} // namespace
