// Page and bar questions, and walking the voices to a page: page counts,
// bar numbers with unnumbered and restarting bar lines, where a page starts,
// the PARAM changes in force there, and the warning about voices that
// disagree before the page.
#include "engine/page_queries.h"

#include "documents/header.h"
#include "engine/page_starts.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/list_edits.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_table.h"
#include "support/alert_answers.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "../model/undo_fixture.h"

#include <functional>
#include <vector>

namespace {

// Fixture for the tests that build one piece and query it. The member piece is rebuilt with each
// test, while the header, parameter table, layout records and page count are globals, so SetUp
// must reset them before a test adds voices.
class PageQueriesTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        // The last test ends with this flag at 0 after its scripted answer, so it is set again
        // here to keep the tests independent of their order.
        beat_warnings_wanted = 1;
        page_count = 1;
    }
    PieceBuilder piece;
};

TEST_F(PageQueriesTest, PiecePageCountIsTheLongestVoice)
{
    // Page ends per voice are 1, 2 and 3, giving 2, 3 and 4 pages; the system break in the second
    // voice adds none. The third voice, the longest, loses its PRINT below, so the answer is 3 and
    // not 4.
    piece.voice().note(3).page().note(3);
    piece.voice().note(3).page().note(3).system().note(3).page().note(3);
    piece.voice().note(3).page().note(3).page().note(3).page().note(3);
    // A voice without a PRINT takes no part.
    set_xkind(next(piece[2].vinfo()), NA);
    count_pages();
    EXPECT_EQ(page_count, 3);
}

TEST_F(PageQueriesTest, BarNumbersCountNumberedBarsAndRestart)
{
    set_option_word(current_context, OPT_FIRST_BAR_NUMBER, 5);
    VoiceBuilder &v = piece.voice();
    // The numbers run 5, then 6 after a plain bar line, still 6 after the unnumbered one, 20 after
    // the restart, and 21 after the next plain one.
    v.note(3).bar().note(3).bar().with([](Node b) { set_xunnumbered(b, 1); }).note(3);
    v.bar().with([](Node b) {
        set_xrestart(b, 1);
        set_xrestart_num(b, 20);
    });
    v.note(3).bar().note(3);
    const int expected[] = {5, 6, 6, 20, 21};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar_number_at(v.notes[i]), expected[i]) << i;

    // A number below the first bar gives the start of the voice, and one past the last gives NIL.
    // Two notes lie in bar 6 because of the unnumbered bar line; the search returns the earlier,
    // note 1. Searching for 20 must follow the restart, since no plain count reaches it.
    struct Case {
        int16_t bar;
        int note; // -1: none
    } cases[] = {{-3, 0}, {5, 0}, {6, 1}, {20, 3}, {21, 4}, {22, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(find_bar_node(c.bar, 0), c.note < 0 ? NIL : v.notes[c.note]) << c.bar;
    EXPECT_EQ(find_bar_node(6, 7), NIL) << "no such voice";
}

TEST_F(PageQueriesTest, PageOfBarCountsPageBreaksBeforeIt)
{
    VoiceBuilder &v = piece.voice();
    // The first page end stands before the bar line that opens bar 3, so bar 3 is already on page
    // 2. A system break does not advance the page: bar 4 stays on page 2.
    v.note(3).bar().note(3).page().bar().note(3).system().bar().note(3).page().note(3);
    EXPECT_EQ(page_of_bar(1), 1);
    EXPECT_EQ(page_of_bar(2), 1);
    EXPECT_EQ(page_of_bar(3), 2);
    EXPECT_EQ(page_of_bar(4), 2);
    EXPECT_EQ(page_of_bar(90), 3) << "past the end: the last page";
}

TEST_F(PageQueriesTest, FindpageCountsBarsAndBeatsAndGathersParamChanges)
{
    VoiceBuilder &v = piece.voice();
    v.note(3).with([](Node n) { set_xttn(n, 100); }).bar();
    v.node(PARAM).with([](Node p) { set_xparam_index(p, 129); });
    // Index 999 is refused: it must be reported and left out of the chain. The checks below
    // therefore find 129 at the head with no previous parameter.
    v.node(PARAM).with([](Node p) { set_xparam_index(p, 999); });
    v.page().note(3).with([](Node n) { set_xttn(n, 50); }).bar().bar().page().note(3);
    // Cleared first, so that the 1 expected afterwards can only come from findpage.
    param_array[129].changed = 0;
    // The arrays are indexed by page number, from 1. Page 1 has 1 bar and 100 ticks; page 2 adds 2
    // bars and 50 ticks, giving 3 and 150; page 3 leaves both totals as they are.
    int64_t bars[8], beats[8]; // cumulative: through the end of each page
    Node start = findpage(0, 3, bars, beats);
    // A page starts at the node just before its first content, here the page end that closes page
    // 2, and not at the note itself.
    EXPECT_EQ(start, back(v.notes[2]));
    EXPECT_EQ(bars[1], 1);
    EXPECT_EQ(bars[2], 3);
    EXPECT_EQ(bars[3], 3);
    EXPECT_EQ(beats[1], 100);
    EXPECT_EQ(beats[2], 150);
    EXPECT_EQ(beats[3], 150);
    ASSERT_TRUE(param_chain[0]);
    EXPECT_EQ(xparam_index(param_chain[0]), 129);
    EXPECT_FALSE(xprev_param(param_chain[0]));
    EXPECT_EQ(param_array[129].changed, 1);
    EXPECT_TRUE(reports.contains("Bad PARAM node in findpage"));
    EXPECT_EQ(xsys_voice(start), 0u);

    // Page 1 starts at the head of the voice. This call must also empty the parameter chain that
    // the previous call filled.
    EXPECT_EQ(findpage(0, 1, bars, beats), v.head());
    EXPECT_FALSE(param_chain[0]) << "page 1 has nothing before it";
    EXPECT_EQ(findpage(0, 7, bars, beats), v.end()) << "past the end of the voice";
}

TEST_F(PageQueriesTest, PagePastTheLastShowsTheLast)
{
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).note(3).page().key({4}).note(3);
    count_pages();
    show_page(5);
    EXPECT_TRUE(reports.contains("Vorn cannot show page 5: you have only 2 pages."));
    // Two steps back from the note pass the key signature and reach the page end. Records in force
    // are those found before this node, which is why the clef counts and the key does not.
    EXPECT_EQ(page_start[0], back(back(v.notes[1])));
    EXPECT_EQ(voice_data[0].clef, back(v.notes[0])) << "the clef before the page";
    EXPECT_FALSE(voice_data[0].keysig) << "the key stands after the page start";
    EXPECT_EQ(voice_data[0].print, next(v.vinfo()));
    EXPECT_EQ(voice_data[0].lhrh_dir, STEM_UNSET);
    EXPECT_EQ(staff_data[17].yspace, 50);
    EXPECT_EQ(staff_data[17].nlines, 5);
}

// show_page takes the records in force from its forward walk; on every page
// they must be what a walk back from the page start finds.
TEST_F(PageQueriesTest, PageStartRecordsMatchWalkingBack)
{
    set_option_word(current_context, OPT_FIRST_BAR_NUMBER, 3);
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).note(3).bar().page();
    // Key, time and beaming stand after the start of page 2, so they come into force in the
    // records of page 3. Likewise the PRINT and bass clef on page 3 first show in those of page 4.
    v.key({4}).time(3, 4).node(BEAMING).note(3).bar().system().note(3).bar().page();
    v.node(PRINT).clef(BASS_CLEF).note(3).bar().with([](Node b) {
        set_xrestart(b, 1);
        set_xrestart_num(b, 40);
    });
    v.note(3).bar().with([](Node b) { set_xunnumbered(b, 1); }).note(3).page().note(3);
    count_pages();
    ASSERT_EQ(page_count, 4);
    for (int16_t page = 1; page <= 4; ++page) {
        show_page(page);
        // The search back may find nothing on early pages. The expected PRINT is then the node
        // after the voice's info node, and the expected beaming is the shared default node.
        Node ps = page_start[0];
        Node print = findprev_until(PRINT, ps, 0, 0);
        EXPECT_EQ(voice_data[0].print, print ? print : next(v.vinfo())) << page;
        Node beaming = findprev_until(BEAMING, ps, 0, 0);
        EXPECT_EQ(voice_data[0].beaming_start, beaming ? beaming : default_beaming_node) << page;
        EXPECT_EQ(voice_data[0].clef, findprev_until(CLEF, ps, 0, 0)) << page;
        EXPECT_EQ(voice_data[0].keysig, findprev_until(KEYSIG, ps, 0, 0)) << page;
        EXPECT_EQ(voice_data[0].timesig, findprev_until(TIMESIG, ps, 0, 0)) << page;
        EXPECT_EQ(first_bar_of_page, bar_number_at(ps)) << page;
    }
    // The count is 3 on page 1, 4 on page 2 and 6 on page 3; the restart sets 40, and the
    // unnumbered bar line after it leaves that unchanged for page 4.
    EXPECT_EQ(first_bar_of_page, 40) << "the restart, then an unnumbered bar";
}

// What show_page and findpage make of every page, visited out of order so
// that later pages are found from page starts kept by earlier calls.
struct PagesSeen {
    std::vector<Node> starts, clefs, keysigs, params;
    std::vector<int16_t> first_bars;
    std::vector<int64_t> bars, beats;
    // Two snapshots are equal when every list agrees in length and order, so a page seen in
    // another place or a missing entry counts as a difference.
    bool operator==(const PagesSeen &) const = default;
};

// Takes a snapshot of what each voice shows on a series of pages. The pages must be counted first,
// because the loop's list reads page_count. The list asks for page 3 outright, so the piece needs
// at least three pages.
PagesSeen see_pages()
{
    PagesSeen seen;
    count_pages();
    for (int16_t page : {int16_t(3), int16_t(1), page_count, int16_t(2), page_count}) {
        show_page(page);
        seen.first_bars.push_back(first_bar_of_page);
        for (int v = 0; v < voice_count; ++v) {
            seen.starts.push_back(page_start[v]);
            seen.clefs.push_back(voice_data[v].clef);
            seen.keysigs.push_back(voice_data[v].keysig);
            seen.params.push_back(param_chain[v]);
            int64_t bars[8], beats[8];
            findpage(int16_t(v), page, bars, beats);
            // Entries 0 through page are copied, so the arrays of 8 serve up to page 7. The edits
            // below make at most 5 pages.
            seen.bars.insert(seen.bars.end(), bars, bars + page + 1);
            seen.beats.insert(seen.beats.end(), beats, beats + page + 1);
        }
    }
    return seen;
}

// Fixture for comparing kept page starts with fresh walks. It builds on the undo fixture because
// the edits go through undo groups, and with beat warnings off show_page raises no alert about
// disagreeing voices.
class KeptPageStarts : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        beat_warnings_wanted = 0;
    }
    void TearDown() override
    {
        // A report of level 3 or 4 fails the test that caused it; other levels are let through.
        // The check comes before the base TearDown.
        for (const Report &r : reports.reports)
            EXPECT_FALSE(r.level == 3 || r.level == 4) << r.message;
        forget_undo(1);
        UndoTest::TearDown();
    }
};

// The page starts kept from one call to the next must follow every kind of
// edit of the voices: each edit here changes what a later page sees, and
// what is seen after it must be what a walk from the piece start finds.
TEST_F(KeptPageStarts, FollowEditsBeforeThePage)
{
    // Each edit is given a voice's first note (page 1) and its third (the
    // first of page 2).
    using Change = std::function<void(Node first, Node second)>;
    const Change no_change = [](Node, Node) {};
    const Change bar_inserted = [](Node first, Node) { insertvc_with_undo(newOrlan(BAR, 0), first); };
    // One scenario: before runs ahead of the first snapshot and run after it, so only run, or the
    // undo, accounts for the change. In the last case before inserts the bar, run does nothing,
    // and the undo takes the bar out again.
    struct Edit {
        const char *what;
        Change before, run;
        bool then_undo = false;
    } edits[] = {
        {"bar inserted with undo", no_change, bar_inserted},
        {"bar deleted with undo", no_change,
         [](Node first, Node) { removevc_with_undo(findnext_until(BAR, first, 0, 0)); }},
        {"page end taken away", no_change,
         [](Node first, Node) {
             // The first system end after the first note is the one closing page 1. Without its
             // page flag, pages 1 and 2 merge and the piece has 3 pages.
             Node e = findnext_until(ENDSYST, first, 0, 0);
             modifyvc_with_undo(e);
             set_xendpage(e, 0);
         }},
        {"system end made a page end", no_change,
         [](Node, Node second) {
             // Counting from the first note of page 2, the next system end is the plain break in
             // the middle of that page. Flagged as a page end it splits the page, giving 5.
             Node e = findnext_until(ENDSYST, second, 0, 0);
             modifyvc_with_undo(e);
             set_xendpage(e, 1);
         }},
        {"page end inserted without undo", no_change,
         [](Node first, Node) {
             Node e = newOrlan(ENDSYST, 0);
             set_xendpage(e, 1);
             insertvc(e, first);
         }},
        {"clef inserted without undo", no_change,
         [](Node, Node second) { insertvc(newOrlan(CLEF, 0), second); }},
        {"parameter made before the page", no_change,
         [](Node first, Node) {
             Node p = newOrlan(PARAM, 0);
             set_xparam_index(p, 129);
             insertvc(p, first);
         }},
        {"inserted bar undone", bar_inserted, no_change, true},
    };
    for (const Edit &e : edits) {
        PieceBuilder p;
        for (int v = 0; v < 2; ++v) {
            VoiceBuilder &b = p.voice("Part", v);
            b.clef(TREBLE_CLEF).note(3).bar().note(3).bar().page();
            b.note(3).bar().system().key({4}).note(3).bar().page();
            b.note(3).bar().page().note(3).bar();
        }
        start_undo_group(1);
        // Both voices get the same edit, so they keep the same pages and bars as each other.
        for (int v = 0; v < 2; ++v)
            e.before(p[v].notes[0], p[v].notes[2]);
        const PagesSeen before = see_pages();
        // A new undo group separates run from before.
        start_undo_group(1);
        for (int v = 0; v < 2; ++v)
            e.run(p[v].notes[0], p[v].notes[2]);
        if (e.then_undo)
            menu_undo_redo(1);
        // This snapshot must come before forget_page_starts, while the starts kept from the first
        // snapshot can still be used. The next one has none to use and walks from the piece start.
        const PagesSeen kept = see_pages();
        forget_page_starts();
        const PagesSeen walked = see_pages();
        EXPECT_TRUE(kept == walked) << e.what;
        // Guards the comparison above: an edit that changed nothing visible would pass it even
        // with outdated page starts.
        EXPECT_FALSE(walked == before) << e.what << ": the edit must change what a page sees";
        forget_undo(1);
    }
}

// Layout nodes the formatter makes and drops on a page leave the kept
// starts as they are.
TEST_F(KeptPageStarts, StayOverLayoutNodes)
{
    PieceBuilder p;
    p.voice().note(3).bar().page().note(3).bar().page().note(3);
    see_pages();
    const uint32_t edits = list_edit_count;
    Node d = newOrlan(NTDATA, 0);
    // The same insertvc call must be noticed for a page end, clef or parameter in the test above;
    // for an NTDATA node the edit count must stay put, on insertion and on removal.
    insertvc(d, p[0].notes[0]);
    removevc(d);
    EXPECT_EQ(list_edit_count, edits);
}

TEST_F(PageQueriesTest, VoicesDisagreeingBeforeThePageAreReportedOnce)
{
    // The first two cases mark the limit: a difference of 4045 ticks passes silently and 4046 is
    // reported. In the third both ticks and bar lines differ, and the single alert is about the
    // bar lines.
    struct Case {
        int32_t other_ticks;
        int other_bars;
        bool warned;
        const char *text;
    } cases[] = {
        {4045, 1, false, nullptr},
        {4046, 1, true, "has a different number of beats before this page than"},
        {4046, 2, true, "has 2 barlines before this page, but"},
    };
    for (const Case &c : cases) {
        PieceBuilder p;
        p.voice("Flute").note(1).with([](Node n) { set_xttn(n, 65536); }).bar().page().note(3);
        VoiceBuilder &o = p.voice("Oboe");
        o.note(1).with([&](Node n) { set_xttn(n, 65536 + c.other_ticks); });
        for (int b = 0; b < c.other_bars; ++b)
            o.bar();
        o.page().note(3);
        p.voice("Horn").note(1).with([](Node n) { set_xttn(n, 65536); }).bar().page().note(3);
        // SetUp leaves page_count at 1, and show_page refuses pages beyond the count, so the pages
        // are counted before page 2 is asked for.
        count_pages();
        // The answer given in an earlier case turns warnings off, so each case turns them on
        // again.
        beat_warnings_wanted = 1;
        ScriptedAlerts alerts;
        if (c.warned)
            alerts.answer(2); // No: no more warnings this session
        show_page(2);
        ASSERT_EQ(alerts.shown.size(), c.warned ? 1u : 0u) << c.other_ticks;
        if (c.warned) {
            EXPECT_NE(alerts.shown[0].text.find(c.text), std::string::npos) << alerts.shown[0].text;
            EXPECT_NE(alerts.shown[0].text.find("first appears on page 1"), std::string::npos);
            EXPECT_EQ(beat_warnings_wanted, 0);
            // The disagreement is still there, but the answer has cleared the flag, so a second
            // visit must add no alert.
            show_page(2);
            EXPECT_EQ(alerts.shown.size(), 1u);
        }
    }
}

} // namespace
