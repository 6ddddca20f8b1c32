// The annotation services the lower layers rely on before the annotation
// editor exists: deleting an annotation, text size on cue notes, line
// pieces.
#include "annotations/annotations_services.h"

#include "model/fields.h"
#include "model/searches.h"
#include "params/param_lookup.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

// Calls three annotation services directly on small hand-built node lists: deleting a text,
// choosing its size on small staves, and accepting or refusing a line piece by its ordinal.
class AnnoServicesTest : public PoolTest {};

TEST_F(AnnoServicesTest, DeleteTakesTheHeadWithItsDataAndText)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).node(TPARAM).node(PDATA).node(TEXT).node(TEXT).node(CLEF);
    Node clef = v.last();
    Node head = next(v.notes[0]);
    // The result is the node before the head, and the clef check shows that deletion stops at the
    // first node not belonging to the text.
    EXPECT_EQ(delete_anno_nodes(head), v.notes[0]);
    EXPECT_EQ(next(v.notes[0]), clef);
}

TEST_F(AnnoServicesTest, SmallStavesGetSmallerTextUnlessTheAnnotationKeepsItsSize)
{
    param_table_init(ParamTableInputs{});
    // Set after the table is initialised, so that this reduction is the one in force: 12 - 3 gives
    // 9 on a staff of size 40.
    param_array[386].normal.i = 3;
    PieceBuilder piece;
    piece.voice().note(3).layout();
    Node note = piece[0].notes[0];
    set_xstsize(ntdata_of(note), 40);
    Node head = newOrlan(TPARAM, 0);
    set_xtextsize(head, 12);
    EXPECT_EQ(anno_text_size(note, head, head), 9);
    set_xcue_same_size(head, 1);
    EXPECT_EQ(anno_text_size(note, head, head), 12);
    // Size 50 is no longer small, so 12 stays even without the flag.
    set_xstsize(ntdata_of(note), 50);
    set_xcue_same_size(head, 0);
    EXPECT_EQ(anno_text_size(note, head, head), 12);
}

TEST_F(AnnoServicesTest, LinePiecesDispatchByOrdinal)
{
    Node line = newOrlan(LINE, 0);
    // A whole line is drawn where it stands.
    EXPECT_EQ(pair_line_pieces(&line, NIL), 1);
    // With this flag set the ordinal decides: 0 and 2 are accepted, 9 is reported and returns 0.
    set_xline_resize(line, 1);
    EXPECT_EQ(pair_line_pieces(&line, NIL), 1);
    set_xline_ord(line, 2);
    EXPECT_EQ(pair_line_pieces(&line, NIL), 1);
    set_xline_ord(line, 9);
    EXPECT_EQ(pair_line_pieces(&line, NIL), 0);
    EXPECT_TRUE(reports.contains("LINE node has bad xline_ord 9"));
}

} // namespace
