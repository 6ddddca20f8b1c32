#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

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
            seen.push_back(e->type());
            return true;
        default:
            return QObject::event(e);
        }
    }
};

void post_key(QObject *to)
{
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
    group_selected = 1;
    EXPECT_EQ(check_interrupt(), 0);
    group_selected = 0;
    MODE = TEXT_MODE;
    EXPECT_EQ(check_interrupt(), 0);
}

} // namespace
