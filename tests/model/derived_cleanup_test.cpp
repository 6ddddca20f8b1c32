// Derived-node clean-up before a page is formatted: fresh NTDATA and PDATA,
// no stale chord records or PARAM nodes, PARAM nodes regenerated from
// parameter annotations, repairs of annotation heads, and removal.
#include "model/derived_cleanup.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/fields.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "toolbox/events.h"

namespace {

// Parameter numbers start at 1. If no parameter has the type, the result is 1, so a caller gets a
// valid index but not necessarily the wanted type.
int16_t first_of_type(int type)
{
    for (int16_t n = 1; n <= PARAM_MAX; ++n)
        if (param_array[n].type == type)
            return n;
    return 1;
}

// A TPARAM annotation of `text` appended to the voice (TEXT pieces of 21
// characters, no PDATA yet).
Node text_anno(VoiceBuilder &v, const char *text, int context = 0)
{
    v.node(TPARAM).context(context);
    Node t = v.last();
    size_t len = std::strlen(text), done = 0;
    // The body runs at least once, so even an empty text gets one TEXT node. A text of 24
    // characters becomes two nodes, with 21 and 3.
    do {
        v.node(TEXT).context(context);
        size_t n = std::min<size_t>(len - done, 21);
        std::memcpy(xtext_bytes(v.last()), text + done, n);
        done += n;
    } while (done < len);
    return t;
}

// Both ends are left out. If `to` does not follow `from`, the walk runs to the end of the list.
std::vector<int> kinds_between(Node from, Node to)
{
    std::vector<int> k;
    for (Node n = next(from); n && n != to; n = next(n))
        k.push_back(raw_kind(n));
    return k;
}

// Counts from head itself to the end of the list, across page breaks.
int count_kind(Node head, int k)
{
    int c = 0;
    for (Node n = head; n; n = next(n))
        c += raw_kind(n) == k;
    return c;
}

// The parameter table is filled before each test, since first_of_type and the lookups read it. The
// current view is 2, so view nodes with index 2 belong to the window being cleaned and others do
// not.
class DerivedCleanupTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        param_table_init(ParamTableInputs{});
        current_view_index = 2;
        enable_interrupt();
    }
    void TearDown() override
    {
        current_view_index = -1;
        PoolTest::TearDown();
    }
    PieceBuilder piece;
};

// The notes stand for four situations: one without NTDATA, one with a used NTDATA, one with chord
// records behind its NTDATA, and one past the page break that must stay untouched.
TEST_F(DerivedCleanupTest, NotesOfThePageGetFreshLayoutAndStaleNodesGo)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).page().note(3);
    Node fresh = v.notes[0];
    Node reset = v.notes[1];
    Node chord_end = v.notes[2];
    Node next_page = v.notes[3];
    // An NTDATA from an earlier layout, with chord records behind it.
    Node nt = ensure_ntdata(reset);
    // Values other than zero everywhere, so that a field that was reset can be told from one that
    // was kept.
    set_xhdx(nt, 700);
    set_xstmdir(nt, 2);
    set_xpnext(nt, chord_end);
    set_xaccx(nt, 9);
    set_xscrrestchar(nt, 3);
    set_xrestchar(nt, 2);
    set_xstemxoff(nt, -20);
    set_xstsize(nt, 40);
    set_xtabtyp(nt, 3);
    set_xtabstr(nt, 7);
    set_xtieup(nt, 1);
    set_xscrhdx(nt, 650);
    set_xscrhdy(nt, -300);
    Node nt3 = ensure_ntdata(chord_end);
    // insertvc puts a node right behind the given one, so inserting CDDATA2 first leaves the order
    // NTDATA, CDDATA, CDDATA2.
    insertvc(newOrlan(CDDATA2, 0), nt3);
    insertvc(newOrlan(CDDATA, 0), nt3);
    // A PARAM node with no annotation behind it, view nodes of this and of
    // another window, and a PRINT on layer 3.
    Node print = next(v.vinfo());
    set_xlayer(print, 3);
    insertvc(newOrlan(PARAM, 0), back(fresh));
    Node mine = newOrlan(NTVIEW, 0);
    set_xview_index(mine, 2);
    insertvc(mine, back(fresh));
    Node theirs = newOrlan(PVIEW, 0);
    set_xview_index(theirs, 5);
    insertvc(theirs, back(fresh));

    ASSERT_EQ(clean_tparams(), 1);
    // Of the three nodes put before the first note only the PVIEW of window 5 survives; the PARAM
    // and the NTVIEW of window 2 are gone.
    EXPECT_EQ(kinds_between(print, fresh), (std::vector<int>{PVIEW}));
    EXPECT_EQ(xlayer(print), 0);
    Node made = next(fresh);
    ASSERT_EQ(raw_kind(made), NTDATA);
    // A newly made NTDATA starts with -1000 in both screen offsets, while the reused one below
    // keeps its 650 and -300.
    EXPECT_EQ(xscrhdx(made), -1000);
    EXPECT_EQ(xscrhdy(made), -1000);
    // The existing node is reset in place and not replaced, so nt stays valid for the checks that
    // follow.
    ASSERT_EQ(next(reset), nt);
    EXPECT_EQ(xhdx(nt), 0);
    EXPECT_EQ(xstmdir(nt), 0u);
    EXPECT_FALSE(xpnext(nt));
    EXPECT_EQ(xrestchar(nt), 0u);
    EXPECT_EQ(xstemxoff(nt), 0);
    EXPECT_EQ(xtieup(nt), 0u);
    // From here on come the fields that survive the reset.
    EXPECT_EQ(xaccx(nt), 9u);
    EXPECT_EQ(xscrrestchar(nt), 3u);
    EXPECT_EQ(xstsize(nt), 40u);
    EXPECT_EQ(xtabtyp(nt), 3u);
    EXPECT_EQ(xtabstr(nt), 7u);
    EXPECT_EQ(xscrhdx(nt), 650);
    EXPECT_EQ(xscrhdy(nt), -300);
    EXPECT_EQ(count_kind(v.head(), CDDATA) + count_kind(v.head(), CDDATA2), 0);
    EXPECT_EQ(raw_kind(next(chord_end)), NTDATA);
    EXPECT_NE(raw_kind(next(next_page)), NTDATA); // beyond the page
}

TEST_F(DerivedCleanupTest, ParameterAnnotationsBecomePARAMNodesOfTheNextNote)
{
    // Each text gives a parameter number, a staff size and the value. A size of 5 is stored as 50,
    // and a minus before the number selects the small variant.
    int16_t integer = first_of_type(PARAM_INT);
    int16_t pair = first_of_type(PARAM_COORD_PAIR);
    int16_t chr = first_of_type(PARAM_CHAR_PAIR);
    int16_t single = first_of_type(PARAM_COORD);
    char t1[64], t2[64], t3[64], t4[64], t5[64];
    std::snprintf(t1, sizeof t1, "param {%03d:5,12} spacing", integer);
    std::snprintf(t2, sizeof t2, "param {-%03d:6,4.5}", pair);
    std::snprintf(t3, sizeof t3, "param {%03d:5,-4,0,24,Q,1.5,-2}", chr);
    std::snprintf(t4, sizeof t4, "param {-%03d:5,3}", single); // no cue variant
    std::snprintf(t5, sizeof t5, "param {%03d:5,xyz}", integer); // too few fields
    VoiceBuilder &v = piece.voice();
    v.note(3);
    for (const char *t : {t1, t2, t3, t4, t5})
        text_anno(v, t);
    v.node(PARAM); // stale
    v.note(3);
    Node target = v.notes[1];
    v.note(3);

    ASSERT_EQ(clean_tparams(), 1);
    std::vector<Node> params;
    for (Node n = v.head(); n; n = next(n))
        if (raw_kind(n) == PARAM)
            params.push_back(n);
    // The first three texts give one node each; the fourth, the fifth and the stale PARAM leave
    // none.
    ASSERT_EQ(params.size(), 3u);
    // The nodes stand in one unbroken run that ends at the target note, in the order of their
    // annotations.
    for (Node p : params)
        EXPECT_EQ(next(p) == target || raw_kind(next(p)) == PARAM, true);
    EXPECT_EQ(next(params.back()), target);
    EXPECT_EQ(xparam_index(params[0]), integer);
    EXPECT_EQ(xparam_value(params[0], 0), 12u);
    EXPECT_EQ(xparam_stsize(params[0]), 50);
    EXPECT_EQ(xparam_index(params[1]), pair);
    EXPECT_EQ(xparam_small(params[1]), 1u);
    EXPECT_EQ(xparam_stsize(params[1]), 60);
    // Coordinates are stored in tenths as 16 bits, low byte first, so 4.5 reads back as 45.
    EXPECT_EQ(int16_t(xparam_value(params[1], 0) | xparam_value(params[1], 1) << 8), 45);
    const ParamChar *c = reinterpret_cast<const ParamChar *>(xparam_value_bytes(params[2]));
    EXPECT_EQ(c->font, -4);
    EXPECT_EQ(c->size, 24);
    EXPECT_EQ(c->ch, 'Q');
    // The last two fields of the text, 1.5 and -2, in tenths as well.
    EXPECT_EQ(c->x, 15);
    EXPECT_EQ(c->y, -20);
    EXPECT_EQ(c->style, param_array[chr].normal.c.style);
    EXPECT_TRUE(param_array[integer].changed);
    // The lookup at the note and at the next one reads the new value.
    EXPECT_EQ(xval(integer, target, nullptr)->i, 12);
    EXPECT_EQ(xval(integer, v.notes[2], nullptr)->i, 12);
    // The change applies from the target onwards; the note before it still reads another value.
    EXPECT_NE(xval(integer, v.notes[0], nullptr)->i, 12);
}

TEST_F(DerivedCleanupTest, AnnotationHeadsGetPDATAAndTextlessOnesAreRemovedOnceReported)
{
    VoiceBuilder &v = piece.voice();
    v.note(3);
    Node kept = text_anno(v, "dolce");
    Node pd = newOrlan(PDATA, 0);
    insertvc(pd, kept);
    set_xx1(pd, 11);
    set_xy1pstaff(pd, 4);
    set_xscrx1(pd, 101);
    set_xscry2(pd, 104);
    set_xanno_selected(pd, 1);
    // Written straight into the record, to see that the reset covers this byte as well as the
    // named fields.
    rec(pd)[23] = 0x55;
    v.node(TPARAM); // textless
    v.node(LINE);
    Node line = v.last();
    v.node(TPARAM).node(PDATA).node(CLEF); // textless, with a PDATA
    Node moved = text_anno(v, "espr.", 3);
    // The head now disagrees with its TEXT. The clean-up goes by the TEXT and moves the head to
    // context 3.
    set_xcontext(moved, 0);                 // its TEXT belongs to context 3
    v.note(3);

    // The group has to be open before the clean-up, so that its removals can be undone below.
    start_undo_group(1);
    ASSERT_EQ(clean_tparams(), 1);
    EXPECT_EQ(next(kept), pd);
    EXPECT_EQ(xx1(pd), -1000);
    EXPECT_EQ(xy2(pd), -1000);
    EXPECT_EQ(xy1pstaff(pd), 0);
    EXPECT_EQ(xscrx1(pd), 101);
    EXPECT_EQ(xscry2(pd), 104);
    EXPECT_EQ(xanno_selected(pd), 1u);
    EXPECT_EQ(rec(pd)[23], 0);
    Node lpd = next(line);
    ASSERT_EQ(raw_kind(lpd), PDATA);
    // Eight 16-bit values at offsets 2 to 16, low byte first. The LINE had no PDATA, so this one
    // is newly made.
    for (int byte = 2; byte <= 16; byte += 2)
        EXPECT_EQ(int16_t(rec(lpd)[byte] | rec(lpd)[byte + 1] << 8), -1000) << byte;
    // Of four heads, "dolce" and "espr." stay and the two textless ones go.
    EXPECT_EQ(count_kind(v.head(), TPARAM), 2);
    EXPECT_EQ(raw_context(moved), 3);
    EXPECT_EQ(raw_kind(next(moved)), TEXT);
    // Two heads are removed, but exactly one matching report is expected, the one for the head
    // before the LINE.
    int shown = 0;
    for (const Report &r : reports.reports)
        shown += r.message.find("TPARAM.  voice=0 context=1") != std::string::npos;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(reports.contains("Removing textless TPARAM.  voice=0 context=1 next=LINE xcontext 0,0"));
    // The removals were recorded: Undo brings both heads back.
    start_undo_group(0);
    undo_redo(1);
    EXPECT_EQ(count_kind(v.head(), TPARAM), 4);
    forget_undo(1);
}

// A key press waiting in the queue makes clean_tparams return 0 with the voice untouched.
TEST_F(DerivedCleanupTest, InterruptStopsBeforeTheNextVoice)
{
    piece.voice().note(3);
    Node n = piece[0].notes[0];
    QObject target;
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_EQ(clean_tparams(), 0);
    EXPECT_NE(raw_kind(next(n)), NTDATA);
    // The key has to be let through and delivered first, or it would still be waiting when the
    // second call looks for input.
    release_deferred_input();
    QCoreApplication::processEvents();
    EXPECT_EQ(clean_tparams(), 1);
    EXPECT_EQ(raw_kind(next(n)), NTDATA);
}

// The first call drops chord records and view nodes but keeps the three NTDATA and the PDATA; the
// second, on the same voice, removes those too.
TEST_F(DerivedCleanupTest, RemoveNtdataKeepsOrDropsNoteLayoutByMode)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).chord(3, 2).note(3);
    StaffChain chain(0, 0);
    chain.chord({v.notes[0], v.notes[1]}).chord({v.notes[2]});
    Node anno = text_anno(v, "cresc.");
    insertvc(newOrlan(PDATA, 0), anno);
    Node mine = newOrlan(NTVIEW, 0);
    set_xview_index(mine, 2);
    insertvc(mine, v.notes[2]);
    set_xendpage(v.end(), 1); // the last system ends the last page

    remove_ntdata(KEEP_NOTE_LAYOUT);
    EXPECT_EQ(count_kind(v.head(), CDDATA) + count_kind(v.head(), CDDATA2) + count_kind(v.head(), NTVIEW), 0);
    EXPECT_EQ(count_kind(v.head(), NTDATA), 3);
    EXPECT_EQ(count_kind(v.head(), PDATA), 1);
    remove_ntdata(REMOVE_NOTE_LAYOUT);
    EXPECT_EQ(count_kind(v.head(), NTDATA) + count_kind(v.head(), PDATA), 0);
    EXPECT_TRUE(reports.reports.empty());
    free_print_chain_heads();
}

TEST_F(DerivedCleanupTest, BrokenChordRecordsAndListsAreReported)
{
    VoiceBuilder &v = piece.voice();
    // Neither chord record has its partner: a note follows the CDDATA where its CDDATA2 should be,
    // and another stands before the CDDATA2. Each gets its own report, and both are still removed.
    v.note(3).node(CDDATA).note(3).node(CDDATA2).note(3);
    set_xendpage(v.end(), 1);
    remove_ntdata(KEEP_NOTE_LAYOUT);
    EXPECT_TRUE(reports.contains("CDDATA2 missing in remove_ntdata"));
    EXPECT_TRUE(reports.contains("CDDATA2 logic error in remove_ntdata - no preceding CDDATA"));
    EXPECT_EQ(count_kind(v.head(), CDDATA) + count_kind(v.head(), CDDATA2), 0);

    // A page whose end is missing runs off the list.
    set_xendpage(v.end(), 0);
    remove_ntdata(KEEP_NOTE_LAYOUT);
    EXPECT_TRUE(reports.contains("logic error in remove_ntdata"));

    clear_ntdata(v.notes[0]); // no NTDATA behind it
    EXPECT_TRUE(reports.contains("logic error in clear_ntdata"));
}

} // namespace
