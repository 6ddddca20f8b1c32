// The cursor by identity, and as a user meets it: the watch while a piece
// opens and formats, the arrow again once the event loop has caught up.
#include <gtest/gtest.h>

#include <QCursor>
#include <QWidget>

#include <cstring>
#include <string>

#include "model/cursors.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/startup.h"
#include "shell/views.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/files.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"
#include "toolbox/toolutil.h"

namespace {

// Drives the cursor calls directly, then through the Open command, and compares the identity
// recorded in current_cursor with the Qt shape on the frame window. Both fixtures start a frame in
// SetUp, since the shape is read from G->hwndFrame. The second one also replaces the file dialog's
// runner, so that Open gets its path from the test.
Qt::CursorShape shown_cursor()
{
    return G->hwndFrame->cursor().shape();
}

class CursorTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_test_frame());
    }
};

TEST_F(CursorTest, EachIdentityShowsItsCursor)
{
    struct Case {
        int16_t identity;
        Qt::CursorShape shape;
    } cases[] = {{TEXT_CURSOR, Qt::IBeamCursor},
                 {WATCH_CURSOR, Qt::WaitCursor},
                 {FORMAT_CURSOR, Qt::BitmapCursor},
                 {ARROW_CURSOR, Qt::ArrowCursor}};
    for (const Case &c : cases) {
        set_cursor(c.identity);
        EXPECT_EQ(current_cursor, c.identity);
        EXPECT_EQ(shown_cursor(), c.shape) << c.identity;
    }
    // An identity without a cursor is recorded and leaves the screen alone.
    set_cursor(99);
    EXPECT_EQ(current_cursor, 99);
    // The arrow is still up because it is the last row of the table; with the rows in another
    // order a different shape would be left here.
    EXPECT_EQ(shown_cursor(), Qt::ArrowCursor);
    // The program's own cursor is its own picture, not the window system's.
    EXPECT_FALSE((*__GetCursor(FORMAT_CURSOR))->hCursor->pixmap().isNull());
}

TEST_F(CursorTest, ACursorOnceLoadedIsKeptAndSaveRestoresTheCursorInForce)
{
    set_cursor(WATCH_CURSOR);
    // The toolbox reuses its one cursor record for the next load.
    __GetCursor(TEXT_CURSOR);
    // The arrow in between makes the second watch a real change of shape, so the check below
    // cannot pass on what the first call left.
    set_cursor(ARROW_CURSOR);
    set_cursor(WATCH_CURSOR);
    EXPECT_EQ(shown_cursor(), Qt::WaitCursor);

    set_cursor(TEXT_CURSOR);
    save_cursor();
    EXPECT_EQ(saved_cursor, TEXT_CURSOR);
    EXPECT_EQ(current_cursor, 0);
    // Puts up a different cursor, so that restore_cursor has to bring the text cursor back and
    // cannot merely find it still showing.
    set_cursor(WATCH_CURSOR);
    restore_cursor();
    EXPECT_EQ(current_cursor, TEXT_CURSOR);
    EXPECT_EQ(shown_cursor(), Qt::IBeamCursor);
    set_cursor(ARROW_CURSOR);
}

class OpenPieceCursorTest : public ReaderTest {
protected:
    // Static because choose has no fixture object to read from; a test must fill it before it
    // sends the Open command.
    static inline std::string chosen;
    static bool choose(const SFDialogRequest &, char *path, size_t size)
    {
        std::snprintf(path, size, "%s", chosen.c_str());
        return true;
    }
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        reset_event_loop();
        // The loop pass takes up a name left here as a piece to open, so it is emptied before the
        // first pass.
        G->fileToOpen[0] = '\0';
        saved_runner = sf_dialog_runner;
        sf_dialog_runner = choose;
    }
    void TearDown() override
    {
        sf_dialog_runner = saved_runner;
        close_all_views_unsaved();
        menus_reset();
        set_cursor(ARROW_CURSOR);
        ReaderTest::TearDown();
    }
    SFDialogRunner saved_runner;
};

TEST_F(OpenPieceCursorTest, TheWatchWhileAPieceOpensAndTheArrowOnceTheLoopCatchesUp)
{
    // The voice count in the header has to match the two voices added below.
    FileHeader h;
    h.voices = 2;
    DocumentBytes doc(h);
    doc.voice("Flute").voice("Oboe");
    chosen = doc.write("cursor_piece.vrn");
    event_loop_pass();
    EXPECT_EQ(shown_cursor(), Qt::ArrowCursor);

    do_menu_item(FILE_MENU, 2, LOOP_MODE); // File > Open...
    ASSERT_GE(current_view_index, 0) << "the piece opened";
    // No loop pass has run since the command, so this is the cursor the command itself left.
    EXPECT_EQ(current_cursor, WATCH_CURSOR) << "the first format runs to its end under the watch";
    EXPECT_EQ(shown_cursor(), Qt::WaitCursor);

    event_loop_pass();
    EXPECT_EQ(current_cursor, ARROW_CURSOR);
    EXPECT_EQ(shown_cursor(), Qt::ArrowCursor);
}

} // namespace
