// The graphic-element list: owner runs, text chunks and trailers, the flags
// byte, line clip boxes, y-relocation after a staff drag, and the lifetime
// of the previous page's list while a new one is built.
#include "engine/ge_list.h"

#include <string>
#include <vector>

#include "documents/header.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/pool.h"
#include "params/param_table.h"
#include "ge_fixture.h"
#include "support/internal_reports.h"

namespace {

// Builds short element lists through the GE calls and reads the nodes back from GE_head to check
// their order, fields and links. A completed list moves to old_GE_head when GEinit(1) starts the
// next one and is dropped by GE_list_complete, while GEinit(0) starts with nothing kept. Elements
// are appended at GE_tail, and tests that count pool nodes compare freeCount before and after.
// GE_head, GE_tail and the pool are shared globals, so the fixture sets them up anew for each
// test.
class GeListTest : public GeListFixture {
protected:
    // Kinds of the elements in list order.
    static std::vector<int> kinds()
    {
        std::vector<int> k;
        for (Node n = next(GE_head); n; n = next(n))
            k.push_back(raw_kind(n));
        return k;
    }
    // Counts from 0 at the first node after the head, NOTEPTRs, text chunks and trailers included.
    // The index must lie inside the list, as the walk does not check for its end.
    static Node nth(int i)
    {
        Node n = next(GE_head);
        while (i-- > 0)
            n = next(n);
        return n;
    }
    // Returns what GEstring returns, the trailer that follows the chunks and not the first chunk.
    // GE_CONTINUE for both x and y makes the text go on from the one before.
    static Node text(const std::string &s, int16_t x = 100, int16_t y = 200, Node owner = NIL)
    {
        return GEstring(GE_NORMAL, x, y, 3, -2, 1, 7, 0, 12, 1, 0, s.c_str(), 1, GP_BAR_NUMBER,
                        owner);
    }
};

TEST_F(GeListTest, TextsAreChunkedInTwentyOneCharactersAndReadBackWhole)
{
    // An empty text still takes one chunk, 21 characters just fill one and the 22nd opens another;
    // 300 characters need 15, as 14 hold only 294.
    struct Case {
        size_t length;
        size_t chunks;
    } cases[] = {{0, 1}, {1, 1}, {21, 1}, {22, 2}, {42, 2}, {43, 3}, {300, 15}};
    for (const Case &c : cases) {
        GEinit(0);
        std::string s;
        for (size_t i = 0; i < c.length; ++i)
            s += char('a' + i % 26);
        Node trailer = text(s);
        std::vector<int> k = kinds();
        // The extra node is the trailer that closes the text.
        ASSERT_EQ(k.size(), c.chunks + 1) << c.length;
        for (size_t i = 0; i < c.chunks; ++i)
            EXPECT_EQ(k[i], GE_STRING);
        EXPECT_EQ(trailer, GE_tail);
        // Index of the NUL in the last chunk: 22 characters leave one there, so it is at 1; a full
        // chunk of 21 has it at 21, behind the text.
        int in_last = c.length ? int((c.length - 1) % 21 + 1) : 0;
        EXPECT_EQ(gtext(nth(int(c.chunks) - 1), in_last), 0u) << "the last chunk ends in a NUL";

        std::string back;
        // Collecting starts at a chunk and leaves pos on the trailer. The result 0 says that no
        // continued text follows.
        Node pos = next(GE_head);
        EXPECT_EQ(GE_collect_string(back, &pos), 0);
        EXPECT_EQ(back, s);
        EXPECT_EQ(pos, trailer);
    }
}

TEST_F(GeListTest, TrailerCarriesPositionFontAndFlagsOfTheText)
{
    Node t = GEstring(BICMODE, 100, 200, 3, -2, 5, 7, 2, 12, 1, 4, "x", 3, GP_SCREEN_ONLY, NIL);
    EXPECT_EQ(raw_kind(t), GE_CHAR);
    EXPECT_EQ(gcharx(t), 100);
    EXPECT_EQ(gchary(t), 200);
    EXPECT_EQ(gexpand(t), 3);
    EXPECT_EQ(gsuper(t), -2);
    EXPECT_EQ(gcharps(t), 5);
    EXPECT_EQ(gcfont(t), 7);
    EXPECT_EQ(gcharset(t), 2u);
    EXPECT_EQ(gcsize(t), 12);
    EXPECT_EQ(gcstyle(t), 1u);
    EXPECT_EQ(gcharcolor(t), 4u);
    EXPECT_EQ(gcharnum(t), 0) << "0 marks a text trailer";
    // The layout argument 3 is stored as 1.
    EXPECT_EQ(gpslayout(t), 1u);
    EXPECT_EQ(gcharvar(t), 0u) << "codes up to 3 are classes, not roles";
    // Flags byte: draw mode in bits 0-1, class in bits 2-3.
    EXPECT_EQ(rec(t)[1], BICMODE | GE_SCREEN_ONLY << 2);
    EXPECT_EQ(rec(next(GE_head))[1], rec(t)[1]) << "the chunks carry the same flags";
}

TEST_F(GeListTest, ContinuedTextIsAnnouncedByItsPredecessor)
{
    text("first ");
    text("second", GE_CONTINUE, GE_CONTINUE);
    text("third", 500, 600);
    std::string s;
    Node pos = next(GE_head);
    // The result 1 announces that the next text continues this one. pos then rests on the first
    // trailer, so one step leads to the next chunk, and the second call appends to s instead of
    // replacing it.
    EXPECT_EQ(GE_collect_string(s, &pos), 1);
    pos = next(pos);
    EXPECT_EQ(GE_collect_string(s, &pos), 0);
    EXPECT_EQ(s, "first second");
}

TEST_F(GeListTest, OneNoteptrStartsEachRunOfOneOwner)
{
    Node a = newOrlan(CLEF, 0), b = newOrlan(CLEF, 0);
    // A new list starts with owner NIL in force, so this unowned line needs no NOTEPTR before it.
    GEline(0, 0, 0, 0, 0, 10, 10, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);
    GEline(0, 0, 0, 0, 0, 10, 10, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, a);
    GEline(0, 0, 0, 0, 0, 10, 10, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, a);
    text("t", 1, 1, b);
    GEcurve(0, 0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0, 0, 0, 0, 0, GP_TIE, NIL);
    EXPECT_EQ(kinds(), (std::vector<int>{GE_LINE, NOTEPTR, GE_LINE, GE_LINE, NOTEPTR, GE_STRING,
                                         GE_CHAR, NOTEPTR, GE_CURVE}));
    EXPECT_EQ(xnoteptr(nth(1)), a);
    EXPECT_EQ(xnoteptr(nth(4)), b);
    EXPECT_EQ(xnoteptr(nth(7)), NIL) << "owner 0 after another owner still gets its NOTEPTR";
    EXPECT_EQ(rec(nth(1))[1], 0);
    // The NOTEPTRs only refer to their owners, so the test gives back the nodes it made.
    destroyOrlan(a);
    destroyOrlan(b);
}

TEST_F(GeListTest, CharacterTakesTheParameterValueAndRecordsItsRole)
{
    const int16_t p = 59; // common-time symbol, a character parameter
    ParamChar &c = param_array[p].normal.c;
    c.font = -5;
    c.ch = uint8_t(-3);
    c.x = 7;
    c.y = -4;
    Node owner = newOrlan(CLEF, 0);
    Node e = GEcharacter(GE_NORMAL, 100, 200, 2, p, -1, GP_NOTE_HEAD, owner);
    // The parameter's offsets are added to the position: 100 + 7 and 200 - 4.
    EXPECT_EQ(gcharx(e), 107);
    EXPECT_EQ(gchary(e), 196);
    EXPECT_EQ(gcharps(e), 2);
    EXPECT_EQ(gcharnum(e), 253) << "a negative character code is stored plus 256";
    EXPECT_EQ(gcharvar(e), unsigned(GP_NOTE_HEAD));
    EXPECT_EQ(ganno(e), 0u);
    EXPECT_EQ(gcharcolor(e), 15u) << "colour -1 of a node that is no note is masked";
    EXPECT_EQ(gsuper(e), 0);
    EXPECT_EQ(gexpand(e), 0);
    EXPECT_EQ(gpslayout(e), 0u);

    EXPECT_TRUE(reports.reports.empty());
    // The role here is a class code, so it ends up in ganno. A staff number out of range is
    // reported but does not stop the element from being added.
    GEcharacter(GE_NORMAL, 0, 0, 65, p, 0, GP_PRINT_ONLY, owner);
    EXPECT_TRUE(reports.contains("bad pstaff value for GEcharacter"));
    EXPECT_EQ(raw_kind(GE_tail), GE_CHAR) << "the element is still made";
    EXPECT_EQ(ganno(GE_tail), unsigned(GE_PRINT_ONLY));
    GEnew(GE_LINE, 2, 0);
    EXPECT_TRUE(reports.contains("unrecognized drawmode in GE"));
    destroyOrlan(owner);
}

TEST_F(GeListTest, LineClipBoxAndAnnotationWidth)
{
    // With no clip corners given, the box reaches 280 units beyond each end, away from the other
    // end: x1 is the right end here, so 100 + 280 = 380, while x2 gives 50 - 280 = -230. Dash, gap
    // and colour keep their low four bits, so 17, 18 and 20 are stored as 1, 2 and 4.
    Node e = GEline(0, 100, 200, 1, 1, 50, 300, 2, 2, 3, 17, 18, 0, 0, 0, 0, 20, GP_BEAM, NIL);
    EXPECT_EQ(gclipx1(e), 380);
    EXPECT_EQ(gclipy1(e), -80);
    EXPECT_EQ(gclipx2(e), -230);
    EXPECT_EQ(gclipy2(e), 580);
    EXPECT_EQ(glinedash(e), 1u);
    EXPECT_EQ(glinegap(e), 2u);
    EXPECT_EQ(glinecolor(e), 4u);
    EXPECT_EQ(gyreloc(e), 1u);
    EXPECT_EQ(gyreloc2(e), 2u);
    EXPECT_EQ(glinevar(e), unsigned(GP_BEAM));

    // A given clip corner stays; only the zero ones are defaulted.
    e = GEline(0, 100, 200, 1, 0, 50, 300, 1, 0, 3, 0, 0, 11, 0, 0, 12, 0, 0, NIL);
    EXPECT_EQ(gclipx1(e), 11);
    EXPECT_EQ(gclipy1(e), -80);
    EXPECT_EQ(gclipy2(e), 12);

    // The minimum width lifts a thin annotation line from 3 to 9, but a screen-only line keeps the
    // width it was given.
    set_option_word(current_context, OPT_MIN_LINE_WIDTH, 9);
    EXPECT_EQ(glinewidth(GEline(0, 0, 0, 0, 0, 1, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, GP_ANNO, NIL)),
              9u);
    EXPECT_EQ(glinewidth(GEline(0, 0, 0, 0, 0, 1, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, GP_SCREEN_ONLY,
                                NIL)),
              3u);
}

TEST_F(GeListTest, DraggedStaffMovesTheEndsTiedToIt)
{
    // What happens when staff 3 is dragged by 40. Mode 0 follows its own staff in full. Mode 1
    // moves by half when its own staff or the one before it is dragged, mode 2 by half when its
    // own or the one after it is, as a point midway between two staves would. Mode 3 stays where
    // it is.
    struct Case {
        int pstaff, mode, moved;
    } cases[] = {{3, 0, -40}, {4, 1, -20}, {3, 1, -20}, {2, 2, -20}, {3, 2, -20},
                 {4, 0, 0},   {2, 1, 0},   {4, 2, 0},   {3, 3, 0}};
    for (const Case &c : cases) {
        GEinit(0);
        Node l = GEline(0, 0, 1000, int16_t(c.pstaff), int16_t(c.mode), 0, 1000,
                        int16_t(c.pstaff), int16_t(c.mode), 1, 0, 0, 0, 0, 0, 0, 0, 0, NIL);
        Node ch = GEcharacter(0, 0, 1000, int16_t(c.pstaff), 59, 0, 0, NIL);
        Node t = text("t", GE_CONTINUE, GE_CONTINUE);
        Node cv = GEcurve(0, 0, 1000, int16_t(c.pstaff), 0, 1000, 0, 0, 1000, 0, 0, 1000,
                          int16_t(c.pstaff), 0, 0, 0, 0, 0, NIL);
        // Read before the drag, because the character's y includes the offset of parameter 59 and
        // the clip edge is derived from the line's ends.
        int16_t chy = gchary(ch), clip1 = gclipy1(l);
        GEyrelocate(3, 40);
        EXPECT_EQ(gliney1(l), 1000 + c.moved) << c.pstaff << " mode " << c.mode;
        EXPECT_EQ(gliney2(l), 1000 + c.moved);
        // The clip box has to travel with the line, or the moved line would be cut off at its old
        // place.
        EXPECT_EQ(gclipy1(l), clip1 + c.moved);
        // Characters and curves have no mode, so they move in full with their own staff or not at
        // all. The curve's control points are built with staff 0, yet they shift with the ends,
        // which keeps the curve's shape.
        int curve_moved = c.pstaff == 3 ? -40 : 0;
        EXPECT_EQ(gchary(ch), chy + curve_moved);
        EXPECT_EQ(gcurvey1(cv), 1000 + curve_moved);
        EXPECT_EQ(gc1y(cv), 1000 + curve_moved);
        EXPECT_EQ(gc2y(cv), 1000 + curve_moved);
        EXPECT_EQ(gchary(t), GE_CONTINUE) << "a continued text has no y of its own";
    }
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(GeListTest, PreviousListSurvivesUntilTheNewOneCompletes)
{
    int32_t free_at_start = freeCount;
    Node owner = newOrlan(CLEF, 0);
    text("page one", 1, 1, owner);
    // Marks the list as available, which lets the next GEinit(1) keep it as the previous page.
    GE_list_complete();
    Node first_old = next(GE_head);

    GEinit(1); // a format starts
    ASSERT_TRUE(old_GE_head);
    EXPECT_EQ(next(old_GE_head), first_old);
    // The kept list gets a head of its own, and its first node must link back to that one, since
    // GE_head now starts the new list.
    EXPECT_EQ(back(first_old), old_GE_head);
    EXPECT_EQ(raw_kind(old_GE_head), GE_CHAR);
    EXPECT_FALSE(next(GE_head));
    EXPECT_EQ(GE_tail, GE_head);
    EXPECT_EQ(GE_LIST_AVAIL, 0);

    text("partial", 1, 1, owner); // interrupted here; the format starts again
    GEinit(1);
    EXPECT_EQ(next(old_GE_head), first_old) << "the kept list survives a restart";
    EXPECT_FALSE(next(GE_head));
    text("page two", 1, 1, owner);
    // The owner is the same as that of the last element before the restart. Had the running owner
    // not been reset, the new list would begin without its NOTEPTR.
    EXPECT_EQ(xnoteptr(next(GE_head)), owner) << "owner runs start afresh";
    GE_list_complete();
    EXPECT_FALSE(old_GE_head);
    EXPECT_EQ(GE_LIST_AVAIL, 1);

    // Closing the view mid-format frees both lists.
    GEinit(1);
    text("more", 1, 1, owner);
    // A pending format is what makes it legitimate to call GEinit(0) while an old list is still
    // kept; with the flag at 0 the same call is reported.
    PARTIALLY_FORMATTED = 1;
    GEinit(0);
    EXPECT_FALSE(old_GE_head);
    destroyOrlan(owner);
    EXPECT_EQ(freeCount, free_at_start);
    EXPECT_TRUE(reports.reports.empty());
}

// A page's elements reuse the nodes of lists dropped before, but never a
// node of the list still shown for hit tests while the page is built; an
// interrupted page gives its nodes to the restart, and closing returns
// every node to the pool.
TEST_F(GeListTest, NewListsReuseDroppedNodesButNeverTheShownList)
{
    // Taken while the list holds only its head, the same state the final GEinit(0) leaves behind.
    const int32_t free_at_start = freeCount;
    struct Step {
        int elements;
        bool completes;
    } steps[] = {{40, true}, {30, true}, {10, false}, {55, true}, {5, true}, {70, true}, {0, true}};
    // Runs on through all steps, so no two lines share an x and a value left over in a reused node
    // would show up.
    int16_t x = 0;
    for (const Step &step : steps) {
        // GEinit(1) reports a completed list that is empty, so such a list is started over with 0.
        // After the interrupted step the list is not available, and 1 drops its nodes while
        // keeping the shown list.
        GEinit(GE_LIST_AVAIL && !next(GE_head) ? 0 : 1);
        std::vector<Node> shown;
        std::vector<std::vector<uint8_t>> shown_bytes;
        // Snapshot of the shown list, 24 bytes of each record, taken after GEinit has set it aside
        // and before any node is handed out.
        for (Node n = old_GE_head; n; n = next(n)) {
            shown.push_back(n);
            shown_bytes.emplace_back(rec(n), rec(n) + 24);
        }
        for (int i = 0; i < step.elements; ++i, ++x)
            GEline(GE_NORMAL, x, 1, 0, 0, x, 2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, GP_STAFF_LINES, NIL);

        std::vector<Node> built;
        for (Node n = next(GE_head); n; n = next(n))
            built.push_back(n);
        ASSERT_EQ(built.size(), size_t(step.elements));
        EXPECT_EQ(GE_tail, built.empty() ? GE_head : built.back());
        for (size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(raw_kind(built[i]), GE_LINE);
            // x has already passed this step's lines: after the second step it is 70, so the first
            // of its 30 lines must have x 40.
            EXPECT_EQ(glinex1(built[i]), x - step.elements + int(i)) << "a reused node starts afresh";
            EXPECT_EQ(back(built[i]), i ? built[i - 1] : GE_head);
        }
        // The shown list is untouched: the same nodes, the same bytes.
        std::vector<Node> still;
        for (Node n = old_GE_head; n; n = next(n)) {
            still.push_back(n);
            for (Node b : built)
                EXPECT_NE(n, b) << "a shown node was handed to the new list";
        }
        // Must stop the test on a mismatch, as the byte comparison below relies on both walks
        // having found the same nodes.
        ASSERT_EQ(still, shown);
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(std::vector<uint8_t>(rec(shown[i]), rec(shown[i]) + 24), shown_bytes[i]);
        if (step.completes)
            GE_list_complete();
    }
    GEinit(0);
    EXPECT_EQ(freeCount, free_at_start) << "closing returns every kept node";
    // The counter alone could be right while nodes are missing from the chain, so the free list is
    // walked and counted as well.
    int32_t on_free_list = 0;
    for (Node n = freeHead; n; n = next(n), ++on_free_list)
        ASSERT_EQ(raw_kind(n), FREE);
    EXPECT_EQ(on_free_list, freeCount);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(GeListTest, MisusesAreReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    text("x");
    GE_list_complete();
    GEinit(1);
    // Says that no format is pending, so dropping the kept list with GEinit(0) counts as a misuse.
    PARTIALLY_FORMATTED = 0;
    GEinit(0);
    EXPECT_TRUE(reports.contains("GEinit called with !save_old and old_GE_head != NIL"));
    // Completes a list without elements, which the next GEinit(1) then refuses to keep silently.
    GE_list_complete();
    GEinit(1);
    EXPECT_TRUE(reports.contains("New Graphics Object list is empty in GEinit."));
    GE_free_head();
    GEinit(0);
    EXPECT_TRUE(reports.contains("GEinit called with GE_head == NIL"));
    // Puts back a head for the fixture's TearDown to free.
    GE_create_head();
}

TEST_F(GeListTest, StringWidthGrowsWithTheText)
{
    Node shortt = GEstring(0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, "ab", 0, 0, NIL);
    Node longt = GEstring(0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, "abababababababababababab", 0, 0, NIL);
    // The first text's trailer is followed directly by the second text's first chunk, because both
    // have owner NIL and no NOTEPTR comes between them.
    Node first_long = next(shortt);
    EXPECT_GT(GE_string_width(next(GE_head)), 0);
    EXPECT_GT(GE_string_width(first_long), GE_string_width(next(GE_head)));
    EXPECT_EQ(GE_string_width(longt), GE_string_width(GE_tail)) << "measured from the trailer too";
}

} // namespace
