// Hit-testing the element list and writing drags back: the nearest element
// of a placed note, ordinals among an owner's elements of one purpose, and
// dragged fermatas, ties, slurs and tuplet numbers turned into annotations
// that replace them at every later format until undone.
#include "plot_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/anno_drawing.h"
#include "engine/format_page.h"
#include "engine/hit_test.h"
#include "engine/page_queries.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

// A note with a screen position, so that hit tests take its elements.
Node placed_note(VoiceBuilder &v, bool placed = true)
{
    v.note(3, 35);
    Node n = v.last();
    set_xscrhdx(ensure_ntdata(n), placed ? 1000 : -1000);
    return n;
}

struct Hit {
    Node element = NIL, owner = NIL;
    int16_t distance = -1;
};
Hit hit(int x, int y)
{
    Hit h;
    find_nearest_GE(x, y, &h.element, &h.owner, &h.distance);
    return h;
}

Node stroke(int x1, int y1, int x2, int y2, Node owner, int code = GP_STAFF_LINES)
{
    return GE_line({.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .width = 10, .code = code}, owner);
}

class HitTest : public PlotTest {
protected:
    void SetUp() override
    {
        PlotTest::SetUp();
        GEinit(0);
        v = &piece.voice();
        a = placed_note(*v);
        b = placed_note(*v);
    }
    PieceBuilder piece;
    VoiceBuilder *v = nullptr;
    Node a = NIL, b = NIL;
};

TEST_F(HitTest, NearestElementAndItsOwner)
{
    Node unplaced = placed_note(*v, false);
    Node first = stroke(1000, 1000, 2000, 1000, a);
    Node tie = stroke(2000, 1200, 3000, 1200, b);     // (2000, 1000) is as far from both
    stroke(5000, 5000, 5100, 5000, NIL);              // page furniture of no note
    stroke(4000, 4000, 4100, 4000, unplaced);         // the note is not on the screen
    set_gremove(stroke(6000, 6000, 6100, 6000, a), 1); // hidden by an annotation
    set_gscreen(stroke(7000, 7000, 7100, 7000, a), 1); // screen twin of the next
    GE_line({.x1 = 8000, .y1 = 8000, .x2 = 8100, .y2 = 8000, .code = GP_ANNO}, a);
    GE_list_complete();

    struct Case {
        int x, y;
        Node element, owner;
        int distance;
    } cases[] = {
        {1000, 1000, first, a, 0},
        {2000, 1100, first, a, 50},    // a tie: the earlier element wins
        {3000, 1200, tie, b, 0},       // the second end counts
        {5000, 5000, tie, b, 2900},    // owners of no note are never found
        {4000, 4000, tie, b, 1900},
        {6000, 6000, tie, b, 3900},    // removed, screen-only and annotation
        {7000, 7000, tie, b, 4900},    // elements are never found
        {8000, 8000, tie, b, 5900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "click " << c.x << "," << c.y);
        Hit h = hit(c.x, c.y);
        EXPECT_EQ(h.element, c.element);
        EXPECT_EQ(h.owner, c.owner);
        EXPECT_EQ(h.distance, c.distance);
    }
    // Nothing within the search distance.
    Hit far = hit(-32000, -32000);
    EXPECT_EQ(far.element, NIL);
    EXPECT_EQ(far.owner, NIL);
    EXPECT_EQ(far.distance, GE_FAR_AWAY);
}

// A character is found by its origin and by the point its width away.
TEST_F(HitTest, CharacterIsFoundByItsOriginAndItsWidth)
{
    Node fermata = GE_char({.x = 1000, .y = 1000, .param = PARAM_FERMATA_ABOVE_NOTE, .code = GP_FERMATA}, b);
    const int width = GE_string_width(fermata);
    ASSERT_GE(width, 6);
    GE_list_complete();
    GEinit(0);
    // A stroke listed first, nearer the click than the origin but not than
    // the second point.
    Node decoy = stroke(1000 + width + 4, 1000, 1000 + width + 4, 1000, a);
    GE_char({.x = 1000, .y = 1000, .param = PARAM_FERMATA_ABOVE_NOTE, .code = GP_FERMATA}, b);
    fermata = next(next(decoy));
    GE_list_complete();
    Hit h = hit(1000 + width, 1000);
    EXPECT_EQ(h.element, fermata);
    EXPECT_EQ(h.owner, b);
    EXPECT_EQ(h.distance, 0);
    EXPECT_EQ(hit(1000 + width + 4, 1000).element, decoy);

    // A stroke listed after the character, where its far point is: equally
    // near, so the character, first in the list, wins.
    GEinit(0);
    GE_char({.x = 1000, .y = 1000, .param = PARAM_FERMATA_ABOVE_NOTE, .code = GP_FERMATA}, b);
    stroke(1000 + width, 1000, 1000 + width, 1000, a);
    GE_list_complete();
    Hit tie = hit(1000 + width, 1100);
    EXPECT_EQ(tie.owner, b);
    EXPECT_EQ(tie.distance, 50);
}

// While a format builds the next list, the previous page answers.
TEST_F(HitTest, PreviousListAnswersWhileFormatting)
{
    Node old = stroke(1000, 1000, 2000, 1000, a);
    GE_list_complete();
    GEinit(1);
    stroke(1000, 1000, 2000, 1000, b);
    EXPECT_EQ(hit(1000, 1000).element, old);
    EXPECT_EQ(GE_ordinal(old, a), 1);
    // The format ends, as every format does, and takes the previous list.
    GE_list_complete();
}

TEST_F(HitTest, OrdinalsCountAnOwnersElementsOfOnePurpose)
{
    auto fermata = [](Node owner, int y) {
        return GE_line({.x1 = 0, .y1 = y, .x2 = 10, .y2 = y, .code = GP_FERMATA}, owner);
    };
    Node f1 = fermata(a, 100);
    stroke(0, 0, 10, 0, a);
    Node twin = fermata(a, 200);
    set_gscreen(twin, 1);
    Node f2 = fermata(a, 200);
    Node other = fermata(b, 300);
    Node f3 = fermata(a, 400); // a later run of the same owner
    GE_list_complete();
    EXPECT_EQ(GE_ordinal(f1, a), 1);
    EXPECT_EQ(GE_ordinal(f2, a), 2);
    EXPECT_EQ(GE_ordinal(other, b), 1);
    EXPECT_EQ(GE_ordinal(f3, a), 3);
}

// The ordinal is kept in seven bits: the 128th element of a purpose at one
// note cannot be named, so its drag is refused and nothing changes.
TEST_F(HitTest, DragPastTheLargestOrdinalIsRefused)
{
    Node last = NIL;
    for (int i = 0; i < GE_MAX_ORDINAL + 1; ++i)
        last = stroke(0, i, 10, i, a, GP_BEND);
    GE_list_complete();
    ASSERT_EQ(GE_ordinal(last, a), GE_MAX_ORDINAL + 1);
    start_undo_group(1);
    const Node before = back(a);
    EXPECT_EQ(move_GE_to_Orlan(last, a), NIL);
    EXPECT_EQ(back(a), before);
    EXPECT_EQ(gremove(last), 0u);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    reports.reports.clear();
    // The one before still can be moved.
    EXPECT_NE(move_GE_to_Orlan(back(last), a), NIL);
}

// A text of 45 characters comes back as three TEXT nodes in order; a kind
// that cannot be an annotation is hidden until the next format only.
TEST_F(HitTest, TextDragKeepsEveryChunk)
{
    std::string s(45, ' ');
    for (int i = 0; i < 45; ++i)
        s[size_t(i)] = char('a' + i % 26);
    Node trailer = GE_string({.x = 1200, .y = 900, .pstaff = 1, .font = OrlanToMacFont(TIMES_FONT), .size = 12,
                              .style = 2, .text = s.c_str(), .code = GP_BEND_LABEL},
                             a);
    GE_list_complete();
    start_undo_group(1);
    Node t = move_GE_to_Orlan(trailer, a);
    ASSERT_NE(t, NIL);
    EXPECT_EQ(raw_kind(t), TPARAM);
    EXPECT_EQ(xeocvar(t), uint32_t(GP_BEND_LABEL));
    EXPECT_EQ(xeocord(t), 1u);
    EXPECT_EQ(xtextfont(t), TIMES_FONT);
    EXPECT_EQ(xtextface(t), 2u);
    EXPECT_EQ(xcue_same_size(t), 1u);
    std::string text;
    collect_text(text, t);
    EXPECT_EQ(text, s);
    int texts = 0;
    Node n = next(next(t));
    for (; n && raw_kind(n) == TEXT; n = next(n))
        ++texts;
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(n, a); // the annotation stands directly before its note
    Node pd = next(t);
    EXPECT_EQ(xx1(pd), 1200);
    EXPECT_EQ(xy1(pd), 900);
    EXPECT_EQ(xy2(pd), 900);
    EXPECT_GT(xx2(pd), 1200);
    EXPECT_EQ(xy1pstaff(pd), 1);
    // Every chunk is hidden with the trailer.
    for (Node e = back(trailer); raw_kind(e) == GE_STRING; e = back(e))
        EXPECT_EQ(gremove(e), 1u);

    EXPECT_EQ(GE_matches_Orlan(trailer, t), 1);
    set_xtextx(t, int16_t(xtextx(t) + 10));
    set_xx1(pd, int16_t(xx1(pd) + 10));
    EXPECT_EQ(GE_matches_Orlan(trailer, t), 0);

    // A chunk is no element of its own: hidden, reported, no annotation.
    Node chunk = GE_string({.x = 100, .y = 100, .text = "x", .code = GP_BEND_LABEL}, a);
    chunk = back(chunk);
    const Node before = back(a);
    EXPECT_EQ(move_GE_to_Orlan(chunk, a), NIL);
    EXPECT_EQ(gremove(chunk), 1u);
    EXPECT_EQ(back(a), before);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_TRUE(reports.contains("Bad kind of GE for move_GE_to_Orlan"));
    reports.reports.clear();
}


// A page formatted from a piece built in code: a fermata, a tie, a slur
// and a triplet's number dragged, formatted again, and undone.
class DragTest : public FormattedPageTest {
protected:
    void format()
    {
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
    }
    // The nth element of the purpose code in list order, with its owner.
    static Node element(int code, Node *owner, int nth = 1)
    {
        Node current = NIL;
        for (Node e = next(GE_head); e; e = next(e)) {
            if (raw_kind(e) == NOTEPTR) {
                current = xnoteptr(e);
                continue;
            }
            const int k = raw_kind(e);
            const int var = k == GE_CHAR ? int(gcharvar(e)) : k == GE_LINE ? int(glinevar(e))
                          : k == GE_CURVE ? int(gcurvevar(e)) : -1;
            if (var == code && --nth == 0) {
                *owner = current;
                return e;
            }
        }
        return NIL;
    }
    static bool shown(int code)
    {
        for (const std::string &l : ge_dump_codes({code}))
            if (l.find(" removed") == std::string::npos)
                return true;
        return false;
    }
    int heads_in_voice(int kind_sought) const
    {
        int count = 0;
        for (Node n = v->head(); n; n = next(n))
            count += raw_kind(n) == kind_sought;
        return count;
    }
    void SetUp() override
    {
        FormattedPageTest::SetUp();
        v = &piece.voice();
        v->clef(TREBLE_CLEF).time(4, 4);
        v->note(2, 37).with([](Node n) { set_xferm(n, 1); set_xtie(n, 2); });
        v->note(2, 37).bar();
        v->note(3, 39).with([](Node n) { set_xslur(n, 3); }).note(3, 40);
        for (int i = 0; i < 3; ++i)
            v->note(4, 38).tuplet(3, 8);
        v->note(3, 39).bar();
        set_xendpage(v->end(), 1);
    }
    PieceBuilder piece;
    VoiceBuilder *v = nullptr;
};

TEST_F(DragTest, DraggedElementsBecomeAnnotationsUntilUndone)
{
    struct Case {
        const char *what;
        int code, head_kind;
    } cases[] = {
        {"fermata", GP_FERMATA, TPARAM},
        {"tie", GP_TIE, LINE},
        {"slur", GP_SLUR, LINE},
        {"tuplet number", GP_TUPLET_NUMBER, TPARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        format();
        Node owner = NIL;
        Node e = element(c.code, &owner);
        ASSERT_NE(e, NIL);
        ASSERT_TRUE(shown(c.code));
        start_undo_group(1);
        Node anno = move_GE_to_Orlan(e, owner);
        ASSERT_NE(anno, NIL);
        EXPECT_EQ(raw_kind(anno), c.head_kind);
        EXPECT_EQ(next(anno) && raw_kind(next(anno)) == PDATA, true);
        const bool text = c.head_kind == TPARAM;
        EXPECT_EQ(text ? xeocvar(anno) : xline_eocvar(anno), uint32_t(c.code));
        EXPECT_EQ(text ? xeocord(anno) : xline_ord(anno), 1u);
        EXPECT_FALSE(shown(c.code));
        // Where it was drawn, the annotation draws exactly the element.
        EXPECT_EQ(GE_matches_Orlan(e, anno), 1);

        // Moved a little: after a format the element stays hidden and the
        // annotation draws in its place, moved.
        if (text)
            set_xtextx(anno, int16_t(xtextx(anno) + 40));
        else
            set_xstartx(anno, int16_t(xstartx(anno) + 40));
        format();
        EXPECT_FALSE(shown(c.code));
        EXPECT_EQ(ge_dump_codes({GP_ANNO}).size(), 1u);
        Node moved_owner = NIL;
        Node now = element(c.code, &moved_owner);
        ASSERT_NE(now, NIL);
        EXPECT_EQ(GE_matches_Orlan(now, anno), 0);

        // Undone: the annotation goes and the element shows again.
        start_undo_group(1);
        undo_redo(1);
        EXPECT_EQ(heads_in_voice(c.head_kind), 0);
        format();
        EXPECT_TRUE(shown(c.code));
        EXPECT_TRUE(ge_dump_codes({GP_ANNO}).empty());
        EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    }
}

// An unmoved copy draws what it replaces: the next format drops it and the
// element shows again.
TEST_F(DragTest, UnmovedCopyIsDroppedAsRedundant)
{
    for (int code : {int(GP_FERMATA), int(GP_SLUR)}) {
        SCOPED_TRACE(code);
        format();
        Node owner = NIL;
        Node e = element(code, &owner);
        ASSERT_NE(e, NIL);
        start_undo_group(1);
        ASSERT_NE(move_GE_to_Orlan(e, owner), NIL);
        format();
        EXPECT_TRUE(shown(code));
        EXPECT_EQ(heads_in_voice(TPARAM) + heads_in_voice(LINE), 0);
        EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
    }
}

} // namespace
