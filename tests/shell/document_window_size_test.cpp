// The document window keeps within the document area: fitted to it, its
// title bar and borders count.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/shell_services.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/globals.h"
#include "toolbox/startup.h"
#include "toolbox/widgets.h"

namespace {

class DocumentWindowSize : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        saved_frame = frame_window()->size();
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
    }
    void TearDown() override
    {
        close_all_views_unsaved();
        frame_window()->resize(saved_frame);
        ReaderTest::TearDown();
    }
    static QWidget *outer() { return MusicWindow->hwnd->parentWidget(); }
    static QRect area() { return frame_window()->mdi()->viewport()->rect(); }
    QSize saved_frame;
};

TEST_F(DocumentWindowSize, FittedWindowAndItsTitleBarLieInTheArea)
{
    // Small enough that the page does not fit: the window takes the area.
    frame_window()->resize(700, 500);
    size_music_window(0, 0);
    EXPECT_TRUE(area().contains(outer()->geometry())) << "window " << outer()->height() << " high, area "
                                                        << area().height();
}

} // namespace
