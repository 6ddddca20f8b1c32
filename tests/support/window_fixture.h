#pragma once
// A document window open in the test frame, for tests that drive commands,
// menus and dialogs on a piece built in code:
//
//   class MyTest : public WindowTest {
//       void SetUp() override
//       {
//           WindowTest::SetUp();
//           ASSERT_NO_FATAL_FAILURE(open_window({"A"}, "my.vrn"));
//       }
//   };
//   VoiceBuilder &a = new_piece().voice("A", 0);  // the opened voices go
//   a.note(3).bar();
//   set_xendpage(a.end(), 1);
//   show_page(1);                                 // formatted, page 1 shown
//
// TearDown closes every window unsaved and drops the piece.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "support/piece_builder.h"
#include "support/reader_fixture.h"

class WindowTest : public ReaderTest {
protected:
    void TearDown() override;
    // The frame started with no views, the events on, and a document of
    // one voice per name written to `file` and opened as view 1.
    void open_window(std::initializer_list<const char *> voices, const char *file);
    // A fresh builder in `piece`, once the voice lists of the document
    // shown are freed.
    PieceBuilder &new_piece();
    // Every voice's page starting with its piece, and `page` formatted in
    // full as the page shown.
    void show_page(int16_t page = 1);

    std::unique_ptr<PieceBuilder> piece;
};
