// Parameter lookup: the fast path, PARAM nodes before the place, cue
// variants, the chain that carries changes across pages, and staff-size
// scaling.
#include "params/param_lookup.h"

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

namespace {

// The first parameter of a type measured at the default staff size.
int16_t first_of_type(int type)
{
    for (int16_t n = 1; n <= PARAM_MAX; ++n)
        if (param_array[n].type == type && param_array[n].ref_size == 50)
            return n;
    ADD_FAILURE() << "no parameter of type " << type;
    return 1;
}

// A note with an NTDATA that knows its staff size.
Node sized_note(VoiceBuilder &v, int stsize)
{
    v.note(3);
    Node n = v.notes.back();
    set_xstsize(ensure_ntdata(n), uint32_t(stsize));
    return n;
}

class ParamLookupTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        param_table_init(ParamTableInputs{});
        for (Node &p : param_chain)
            p = NIL;
        insertion_point = NIL;
        coord_pair = first_of_type(PARAM_COORD_PAIR);
        coord = first_of_type(PARAM_COORD);
        int_single = first_of_type(PARAM_INT);
        char_pair = first_of_type(PARAM_CHAR_PAIR);
        set_defaults(coord_pair, 60, 30);
        set_defaults(coord, 60, 60);
        set_defaults(int_single, 7, 7);
    }
    void TearDown() override
    {
        insertion_point = NIL;
        PoolTest::TearDown();
    }

    void set_defaults(int16_t n, int16_t normal, int16_t cue)
    {
        param_array[n].normal.i = normal;
        param_array[n].cue.i = cue;
    }

    // A PARAM node setting the first word of pindex, linked before `note`.
    Node param_before(Node note, int16_t pindex, int16_t value, int small = 0, int stsize = 50)
    {
        Node p = newOrlan(PARAM, 0);
        set_xparam_index(p, pindex);
        set_xparam_small(p, uint32_t(small));
        set_xparam_value(p, 0, uint32_t(value & 0xff));
        set_xparam_value(p, 1, uint32_t((value >> 8) & 0xff));
        set_xparam_stsize(p, int32_t(stsize));
        insertvc(p, back(note));
        param_array[pindex].changed = 1;
        return p;
    }

    int16_t coord_pair = 0, coord = 0, int_single = 0, char_pair = 0;
};

TEST_F(ParamLookupTest, FastPathReadsTableAndNoteStaffSize)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node normal = sized_note(w, 40);
    Node cue = sized_note(w, 40);
    set_xcue(cue, 1);
    Node grace = sized_note(w, 50);
    set_xgrace(grace, 1);

    EXPECT_EQ(xval(coord_pair, normal, nullptr)->i, 60);
    EXPECT_EQ(xval_staff_size, 40);
    EXPECT_EQ(xval_ref_size, 50);
    EXPECT_EQ(xval(coord_pair, cue, nullptr)->i, 30);
    EXPECT_EQ(xval(coord_pair, grace, nullptr)->i, 30);
    // Only pair types have a cue record.
    EXPECT_EQ(xval(coord, cue, nullptr)->i, 60);
    // Coordinate pairs scale with the staff (60 at 50 is 48 at 40); plain
    // coordinates and integers do not.
    EXPECT_EQ(xval_int(coord_pair, normal, nullptr), 48);
    EXPECT_EQ(xval_int(coord, normal, nullptr), 60);
    EXPECT_EQ(xval_int(int_single, normal, nullptr), 7);
}

TEST_F(ParamLookupTest, ParamNodeBeforeNoteAppliesOnlyToItsVariant)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node before = sized_note(w, 50);
    Node normal = sized_note(w, 50);
    Node cue = sized_note(w, 50);
    set_xcue(cue, 1);
    Node later = sized_note(w, 50);
    param_before(normal, coord_pair, 90);
    param_before(cue, coord_pair, 20, 1);

    EXPECT_EQ(xval(coord_pair, before, nullptr)->i, 60);
    EXPECT_EQ(xval(coord_pair, normal, nullptr)->i, 90);
    EXPECT_EQ(xval(coord_pair, cue, nullptr)->i, 20);
    EXPECT_EQ(xval(coord_pair, later, nullptr)->i, 90); // walks past the cue change
    // A change after a note does not affect it.
    param_before(later, coord_pair, 999);
    EXPECT_EQ(xval(coord_pair, later, nullptr)->i, 999);
    EXPECT_EQ(xval(coord_pair, normal, nullptr)->i, 90);
    // A cue note before any cue change reads the table's cue default.
    set_xcue(before, 1);
    EXPECT_EQ(xval(coord_pair, before, nullptr)->i, 30);
}

TEST_F(ParamLookupTest, NonNoteNodeReadsAtTheFollowingNote)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node a = sized_note(w, 50);
    Node clef = w.node(CLEF).last();
    Node b = sized_note(w, 50);
    param_before(b, coord, 77); // between the CLEF and b
    (void)a;
    EXPECT_EQ(xval(coord, clef, nullptr)->i, 77);
}

TEST_F(ParamLookupTest, ValueScalesFromTheStaffSizeItWasEnteredAt)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node n = sized_note(w, 48);
    param_before(n, coord_pair, 60, 0, 60);
    EXPECT_EQ(xval_int(coord_pair, n, nullptr), 48);
    EXPECT_EQ(xval_ref_size, 60);
    // Truncation toward zero for negative values.
    param_before(n, coord_pair, -61, 0, 60);
    EXPECT_EQ(xval_int(coord_pair, n, nullptr), -48);
}

TEST_F(ParamLookupTest, ZeroStaffSizesNeverScaleToZero)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node unsized = sized_note(w, 0); // an NTDATA whose staff size was never set
    Node p_note = sized_note(w, 40);
    EXPECT_EQ(xval_int(coord_pair, unsized, nullptr), 60);
    EXPECT_EQ(xval_staff_size, 50);
    SDATA sd{};
    sd.yspace = 40;
    EXPECT_EQ(xval_int(coord_pair, unsized, &sd), 48);
    // A PARAM node stored without a reference size is read unscaled.
    param_before(p_note, coord_pair, 60, 0, 0);
    EXPECT_EQ(xval_int(coord_pair, p_note, nullptr), 60);
}

TEST_F(ParamLookupTest, ChangeOnEarlierPageIsFoundThroughTheChain)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node page1 = sized_note(w, 50);
    w.page();
    sized_note(w, 50);
    Node page3_start = w.page().last();
    Node page3 = sized_note(w, 50);
    Node p = param_before(page1, coord, 123);
    EXPECT_EQ(xval(coord, page3, nullptr)->i, 60); // the walk stops at the page start
    page_start[0] = page3_start;
    param_chain[0] = p;
    EXPECT_EQ(xval(coord, page3, nullptr)->i, 123);
    // Later entries of the chain are older changes; the first match wins,
    // and a cue change in the chain does not serve normal notes.
    Node older = newOrlan(PARAM, 0);
    set_xparam_index(older, coord);
    set_xparam_value(older, 0, 5);
    set_xprev_param(p, older);
    Node cue_change = newOrlan(PARAM, 0);
    set_xparam_index(cue_change, coord);
    set_xparam_small(cue_change, 1);
    set_xprev_param(cue_change, p);
    param_chain[0] = cue_change;
    EXPECT_EQ(xval(coord, page3, nullptr)->i, 123);
    destroyOrlan(older);
    destroyOrlan(cue_change);
}

TEST_F(ParamLookupTest, NoteOutsideVoicesReadsAtInsertionPoint)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node n = sized_note(w, 50);
    param_before(n, int_single, 11);
    EXPECT_EQ(xval(int_single, template_note, nullptr)->i, 7);
    insertion_point = n;
    EXPECT_EQ(xval(int_single, template_note, nullptr)->i, 11);
}

TEST_F(ParamLookupTest, StaffRecordStartsAtTheFirstNoteOfItsChain)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node n = sized_note(w, 40);
    param_before(n, coord_pair, 100);
    SDATA sd{};
    sd.yspace = 40;
    EXPECT_EQ(xval(coord_pair, NIL, &sd)->i, 60); // no chain yet
    sd.ppnt[0] = new_print_chain_head();
    set_xpnext(next(sd.ppnt[0]), n);
    EXPECT_EQ(xval_int(coord_pair, NIL, &sd), 80);
    destroy_Orlan_list(sd.ppnt[0]);
}

TEST_F(ParamLookupTest, CharacterRecordScalesSizeAndOffsets)
{
    PieceBuilder piece;
    VoiceBuilder &w = piece.voice();
    Node n = sized_note(w, 100);
    ParamChar &def = param_array[char_pair].normal.c;
    def.size = 24;
    def.x = -15;
    def.y = 40;
    def.ch = 'q';
    ParamChar c = xval_char(char_pair, n, nullptr);
    EXPECT_EQ(c.size, 48);
    EXPECT_EQ(c.x, -30);
    EXPECT_EQ(c.y, 80);
    EXPECT_EQ(c.ch, 'q');
    EXPECT_EQ(c.font, def.font);
}

TEST_F(ParamLookupTest, OutOfRangeNumberIsReported)
{
    EXPECT_EQ(xval(705, NIL, nullptr)->i, 0);
    EXPECT_EQ(xval_int(0, NIL, nullptr), 0);
    EXPECT_TRUE(reports.contains("out of range"));
}

} // namespace
