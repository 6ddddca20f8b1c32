// The point annotation offsets count from, by kind, lock and justification.
#include "anno_fixture.h"

#include <functional>

#include "annotations/annotations_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "support/piece_builder.h"

namespace {

// Checks that anno_refloc gives the origin an annotation's offsets count from: the note's own
// position by default, the staff's middle when locked to the staff, and a point across the page
// when locked to the margin. One table of cases runs against a single note, each case setting its
// flags on a fresh annotation node.
class AnnoReflocTest : public AnnoTest {};

TEST_F(AnnoReflocTest, LocksAndJustificationChooseTheReferencePoint)
{
    PieceBuilder piece;
    Node note = piece.voice().note(3).layout().notes[0];
    set_xhdx(ntdata_of(note), 1500);
    set_xhdy(ntdata_of(note), 4200);
    pstaves = 1;
    PARTIALLY_FORMATTED = 0;
    // The note's y of 4200 and the staff's 4000 differ on purpose, so each case shows which of the
    // two was used.
    staff_data[0].ppnt[0] = note;
    staff_data[0].ymid = 4000;
    page_pixels.width = 850;
    // The full page width in the units of x: a centred text expects half of it, a right-justified
    // one all of it.
    const int16_t page = int16_t(850 * screen_scale);
    struct Case {
        const char *name;
        int kind;
        std::function<void(Node)> set;
        int16_t x, y;
    } cases[] = {
        {"text at its note", TPARAM, [](Node) {}, 1500, 4200},
        {"text locked to the staff", TPARAM, [](Node t) { set_xfromstaff(t, 1); }, 1500, 4000},
        {"text locked to the left margin", TPARAM, [](Node t) { set_xpagemargin(t, 1); }, 0, 4200},
        {"centred text locked to the page",
         TPARAM,
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xjustified(t, 1);
         },
         int16_t(page / 2), 4200},
        {"right-justified text locked to the page",
         TPARAM,
         [](Node t) {
             set_xpagemargin(t, 1);
             set_xjustified(t, 2);
         },
         page, 4200},
        {"line at its note", LINE, [](Node) {}, 1500, 4200},
        {"line locked both ways",
         LINE,
         [](Node l) {
             set_xline_pagemargin(l, 1);
             set_xline_fromstaff(l, 1);
         },
         0, 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node anno = newOrlan(c.kind, 0);
        c.set(anno);
        // No case expects -1, so a coordinate left unwritten fails the test.
        int16_t x = -1, y = -1;
        anno_refloc(note, anno, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // A note is neither a text nor a line: the call is reported and both coordinates come back as
    // 0.
    int16_t x = -1, y = -1;
    anno_refloc(note, note, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(reports.contains("Bad call to anno_refloc!"));
    EXPECT_FALSE(reports.contains("Find_pstaff"));
    // The staff table is global and still names this test's note, so it is emptied for later
    // tests.
    pstaves = 0;
    staff_data[0] = {};
}

} // namespace
