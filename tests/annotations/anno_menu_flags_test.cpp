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

// Builds small pieces holding a text or a line before a note, puts the program's mode and
// selection globals in the state to be tested, and compares the nine values anno_menu_flags writes
// with an expected row. A single selection goes through current_anno or insertion_point. A range
// goes through group_selected together with the mark on each annotation's PDATA. These globals
// outlive a piece, so they are set before each call and cleared afterwards.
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
        // Elements 6, 7 and 8 answer to each-system, each-page and every-part duplicates. In these
        // rows the first six stay 0 for a note in MUSIC_MODE, while a selected annotation sets at
        // least the first three.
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
        // In MUSIC_MODE no annotation is current, so the line can be reached only from the
        // insertion point, the note it stands before.
        current_anno = c.mode == MUSIC_MODE ? NIL : line;
        Flags flags{};
        anno_menu_flags(flags.data());
        EXPECT_EQ(flags, c.flags);
        current_anno = NIL;
    }
}

// A range selection of a text and a line, each duplicated or not: the
// flags are the union over the selection, and an annotation of the second
// system of a page is unusual for Duplicate On Each Page alone.
TEST_F(AnnoMenuFlagsTest, MixedSelectionsOfTextsAndLinesJoinTheirFlags)
{
    // Locked in the score: nothing unusual about it on its own.
    const auto locked_text = [](Node t) {
        // With all three fields set, elements 3 to 5 stay 0, so a 1 there in a mixed row comes
        // from the other annotation or from the line's place.
        set_xpagemargin(t, 1);
        set_xfromstaff(t, 1);
        set_xcontext(t, 1);
    };
    const auto locked_line = [](Node l) {
        set_xline_pagemargin(l, 1);
        set_xline_fromstaff(l, 1);
        set_xcontext(l, 1);
    };
    struct Case {
        const char *name;
        std::function<void(Node)> text, line;
        bool line_on_second_system;
        Flags flags;
    } cases[] = {
        {"both locked, neither duplicated", locked_text, locked_line, false, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {"an each-system text and an unlocked line in every context",
         [&](Node t) {
             // The text alone accounts for {1,1,1,0,0,0,1,0,0}; the bare line adds elements 3 to
             // 5, which gives the row below.
             locked_text(t);
             set_xeachsys(t, 1);
         },
         [](Node) {}, false, {1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {"an each-page line on the page's second system", locked_text,
         [&](Node l) {
             locked_line(l);
             set_xline_eachpage(l, 1);
         },
         true, {1, 1, 1, 0, 1, 0, 0, 1, 0}},
        {"a text without Vertical Lock beside an every-part line of the same note",
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xcontext(t, 1);
         },
         [&](Node l) {
             locked_line(l);
             set_xline_everypart(l, 1);
         },
         false, {1, 1, 1, 1, 1, 1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.node(TPARAM);
        Node text = v.last();
        c.text(text);
        v.node(PDATA).with([](Node d) { set_xanno_selected(d, 1); }).node(TEXT);
        // The extra note and system end separate the two heads: the text stays in the first system
        // and the line opens the second. Otherwise both stand before the same note.
        if (c.line_on_second_system)
            v.note(3).system();
        v.node(LINE);
        Node line = v.last();
        c.line(line);
        v.node(PDATA).with([](Node d) { set_xanno_selected(d, 1); }).note(3).page();
        // The selection mixes both kinds, so either annotation mode must give the same flags.
        for (int16_t mode : {TEXT_MODE, LINE_MODE}) {
            MODE = mode;
            group_selected = 1;
            Flags flags{};
            anno_menu_flags(flags.data());
            EXPECT_EQ(flags, c.flags) << "mode " << mode;
        }
        group_selected = 0;
        // Deselected, the line no longer counts.
        set_xanno_selected(next(line), 0);
        MODE = TEXT_MODE;
        group_selected = 1;
        Flags text_only{};
        anno_menu_flags(text_only.data());
        // The expected value is read from the text because only one case makes it each-system.
        // Element 7 must be 0 even where the line, now deselected, had set it to 1.
        EXPECT_EQ(text_only[6], int16_t(xeachsys(text))) << "the text's own each-system flag";
        EXPECT_EQ(text_only[7], 0) << "no each-page text";
        group_selected = 0;
    }
}

} // namespace
