// What the Duplicate and Clear submenus learn of the selection.
#include "anno_fixture.h"

#include <array>
#include <functional>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "support/piece_builder.h"

namespace {

class AnnoMenuFlagsTest : public AnnoTest {
protected:
    void TearDown() override
    {
        MODE = MUSIC_MODE;
        insertion_point = NIL;
        current_context = 1;
        AnnoTest::TearDown();
    }
};

using Flags = std::array<int16_t, 9>;

TEST_F(AnnoMenuFlagsTest, FlagsFollowTheSelectedAnnotationOrNote)
{
    struct Case {
        const char *name;
        int16_t mode;
        std::function<void(Node)> set;
        Flags flags;
    } cases[] = {
        {"a note with an each-system line", MUSIC_MODE, [](Node l) { set_xline_eachsys(l, 1); },
         {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"a note with an every-part line", MUSIC_MODE, [](Node l) { set_xline_everypart(l, 1); },
         {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"an unlocked line in no context", LINE_MODE, [](Node) {}, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        {"a locked score line on each page",
         LINE_MODE,
         [](Node l) {
             set_xline_pagemargin(l, 1);
             set_xline_fromstaff(l, 1);
             set_xcontext(l, 1);
             set_xline_eachpage(l, 1);
         },
         {1, 1, 1, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.page().node(LINE);
        Node line = v.last();
        c.set(line);
        v.node(PDATA).note(3);
        MODE = c.mode;
        insertion_point = v.notes[0];
        current_anno = c.mode == MUSIC_MODE ? NIL : line;
        Flags flags{};
        anno_menu_flags(flags.data());
        EXPECT_EQ(flags, c.flags);
        current_anno = NIL;
    }
}

} // namespace
