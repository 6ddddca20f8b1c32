/*
 * Keeps the piece a test builds and the document window showing it in step. A test opens the
 * window, replaces its voices through the builder, then shows a page, in that order.
 */
#include "support/window_fixture.h"

#include "engine/engine_services.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "support/document_bytes.h"
#include "support/test_frame.h"
#include "toolbox/events.h"

void WindowTest::TearDown()
{
    close_all_views_unsaved();
    // The windows close first, while the builder still exists, and the base fixture is torn down
    // last.
    piece.reset();
    ReaderTest::TearDown();
}

void WindowTest::open_window(std::initializer_list<const char *> voices, const char *file)
{
    ASSERT_TRUE(start_frame_without_views());
    events_started = true;
    FileHeader h;
    h.voices = int(voices.size());
    DocumentBytes doc(h);
    for (const char *name : voices)
        doc.voice(name);
    ASSERT_EQ(open_document_window(doc, file), 1);
}

PieceBuilder &WindowTest::new_piece()
{
    // The opened document's own voice lists go before the builder makes new ones.
    for (int v = 0; v < voice_count; ++v)
        destroy_Orlan_list(piece_start[v]);
    piece = std::make_unique<PieceBuilder>();
    return *piece;
}

void WindowTest::show_page(int16_t page)
{
    for (int v = 0; v < voice_count; ++v)
        page_start[v] = piece_start[v];
    saved_page = page;
    first_format();
    ASSERT_EQ(PARTIALLY_FORMATTED, 0);
}
