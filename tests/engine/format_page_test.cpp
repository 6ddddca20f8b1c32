// The page formatter on pieces built in code: the systems it hands to the
// pass chain, where the staves stand, the screen copies it publishes,
// interruption and continuation, and an over-full page.
#include "engine/format_page.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <thread>
#include <vector>

#include "documents/header.h"
#include "editing/editing_services.h"
#include "engine/engine_services.h"
#include "engine/ge_list.h"
#include "engine/page_queries.h"
#include "model/changed_flags.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/interrupt.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/internal_reports.h"
#include "toolbox/events.h"

namespace {

struct SystemSeen {
    int first, last;
    std::vector<Node> starts, ends; // per voice
};
std::vector<SystemSeen> seen;
int interrupt_at_system = 0; // post a key press while this system is formatted
QObject *key_target = nullptr;

// Stands in for the passes: records the system and places what it finds.
int16_t recording_pass()
{
    SystemSeen s{first_pstaff, last_pstaff, {}, {}};
    for (int v = 0; v < voice_count; ++v) {
        s.starts.push_back(voice_data[v].sys_start);
        s.ends.push_back(voice_data[v].sys_end);
        if (voice_system_empty(v))
            continue;
        int i = 0;
        for (Node n = next(voice_data[v].sys_start); n && n != voice_data[v].sys_end; n = next(n)) {
            if (kind(n) == BAR)
                set_xbarx(n, int16_t(700 + i));
            if (kind(n) != NOTE || v != 0)
                continue;
            // Voice 0 is chained and placed; the others are not.
            Node d = next(n);
            set_xpback(d, staff_data[first_pstaff].ppnt[0]);
            set_xhdx(d, int16_t(100 + 10 * i++));
            set_xhdy(d, int16_t(s.first));
            set_xrestchar(d, 2);
        }
    }
    GEline(0, 0, staff_data[first_pstaff].ymid, first_pstaff, 0, 100,
           staff_data[first_pstaff].ymid, first_pstaff, 0, 5, 0, 0, 0, 0, 0, 0, 0,
           GP_STAFF_LINES, NIL);
    seen.push_back(s);
    if (int(seen.size()) == interrupt_at_system && key_target) {
        QCoreApplication::postEvent(key_target,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        // A format asks the queue at most once an interval: past it, the
        // next poll sees the key.
        std::this_thread::sleep_for(queue_look_interval + std::chrono::milliseconds(1));
    }
    return 1;
}

class FormatPageTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        GE_create_head();
        oldpage = -500;
        page_count = 1;
        current_page = 1;
        insertion_point = NIL;
        beat_warnings_wanted = 1;
        PARTIALLY_FORMATTED = 0;
        enable_interrupt();
        seen.clear();
        interrupt_at_system = 0;
        key_target = &target;
        saved_pass = format_pass_chain[1].run;
        format_pass_chain[1].run = recording_pass;
    }
    void TearDown() override
    {
        format_pass_chain[1].run = saved_pass;
        release_deferred_input();
        QCoreApplication::sendPostedEvents();
        key_target = nullptr;
        free_print_chain_heads();
        GE_free_head();
        enable_interrupt();
        PoolTest::TearDown();
    }
    static std::vector<int> ymids()
    {
        std::vector<int> y;
        for (int k = 0; k < pstaves; ++k)
            y.push_back(staff_data[k].ymid);
        return y;
    }
    static void set_page_height_units(int first_top, int first_bottom)
    {
        set_option_word(current_context, OPT_TOP_SPACE_FIRST, int16_t(first_top));
        set_option_word(current_context, OPT_BOTTOM_SPACE_FIRST, int16_t(first_bottom));
    }

    PieceBuilder piece;
    QObject target;
    int16_t (*saved_pass)() = nullptr;
};

// Two voices on staves 0 and 1, three systems on page 1 and one on page 2.
void two_staff_piece(PieceBuilder &piece)
{
    for (int v = 0; v < 2; ++v) {
        VoiceBuilder &b = piece.voice("Part", v);
        b.note(3).bar().note(3).system().note(3).system().note(3).bar().page().note(3);
    }
}

TEST_F(FormatPageTest, EachSystemGoesThroughThePassChainWithItsVoiceRanges)
{
    two_staff_piece(piece);
    count_pages();
    ASSERT_EQ(page_count, 2);
    ASSERT_EQ(format_page(1, 0), 1);

    ASSERT_EQ(seen.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(seen[s].first, 2 * s);
        EXPECT_EQ(seen[s].last, 2 * s + 1);
    }
    // Each voice's system runs from one ENDSYST to the next.
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(seen[0].starts[v], piece[v].head());
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(kind(seen[s].ends[v]), ENDSYST);
            if (s > 0) {
                EXPECT_EQ(seen[s].starts[v], seen[s - 1].ends[v]);
            }
        }
        EXPECT_TRUE(xendpage(seen[2].ends[v]));
    }
    EXPECT_EQ(pstaves, 6);
    EXPECT_EQ(system_on_page, 3);
    EXPECT_EQ(format_page_number, 1);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(staff_data[k].sysstart, k % 2 == 0) << k;
    // 101 tenths of an inch is 7272 units; 900 above, 550 below: room for
    // the natural 800 between all staves.
    EXPECT_EQ(ymids(), (std::vector<int>{6370, 5570, 4770, 3970, 3170, 2370}));
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_EQ(GE_LIST_AVAIL, 1);
    EXPECT_EQ(oldpage, 1);
    EXPECT_FALSE(interrupt_disabled());
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(FormatPageTest, ScreenCopiesFollowTheFormattedPage)
{
    two_staff_piece(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    Node placed = next(piece[0].notes[1]);
    EXPECT_EQ(xscrhdx(placed), 110);
    EXPECT_EQ(xscrhdy(placed), 0);
    EXPECT_EQ(xscrrestchar(placed), 2u);
    Node unplaced = next(piece[1].notes[1]);
    EXPECT_EQ(kind(unplaced), NTDATA);
    EXPECT_EQ(xscrhdx(unplaced), NOT_PLACED);
    EXPECT_EQ(xscrhdy(unplaced), NOT_PLACED);
    Node bar = next(piece[0].notes[0]);
    while (kind(bar) != BAR)
        bar = next(bar);
    EXPECT_EQ(xscrbarx(bar), 701);
    for (int k = 0; k < pstaves; ++k) {
        EXPECT_EQ(staff_data[k].scr_ymid, staff_data[k].ymid);
        EXPECT_EQ(staff_data[k].scr_sysstart, staff_data[k].sysstart);
    }
    // Page 2 is not touched.
    Node later = ntdata_of(piece[0].notes[4]);
    EXPECT_TRUE(!later || xscrhdx(later) == NOT_PLACED);
}

TEST_F(FormatPageTest, SecondPageStartsAtItsPageBreak)
{
    two_staff_piece(piece);
    count_pages();
    set_option_word(current_context, OPT_TOP_SPACE, 905);
    set_option_word(current_context, OPT_TOP_SPACE_FIRST, 700); // the first page's, not this one's
    set_option_word(current_context, OPT_FIRST_PAGE_NUMBER, 7);
    ASSERT_EQ(format_page(2, 0), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].starts[0], back(piece[0].notes[4]));
    EXPECT_EQ(seen[0].ends[1], piece[1].end());
    EXPECT_EQ(format_page_number, 8);
    // Later pages use their own top margin; with several staves the first
    // lies on the 10-unit grid.
    EXPECT_EQ(ymids(), (std::vector<int>{6360, 5560}));
}

TEST_F(FormatPageTest, SingleStaffStandsExactlyBelowTheTopMargin)
{
    piece.voice().note(3);
    set_page_height_units(905, 550);
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(ymids(), (std::vector<int>{7272 - 905}));
}

TEST_F(FormatPageTest, StaffDistancesShrinkInProportionAndNeverOverflow)
{
    struct Case {
        int16_t distance; // parameter 129
        int top, bottom;  // first-page margins
        std::vector<int> expected;
    } cases[] = {
        {80, 900, 550, {6370, 5570, 4770}},
        {3000, 900, 550, {6370, 3460, 550}},  // 60000 wanted, 5822 there: 2911 each
        {32000, 900, 550, {6370, 3460, 550}}, // 320000 per staff: past 16 bits
        {-500, 900, 550, {6370, 6370, 6370}}, // no negative distances
        {0, 5000, 3000, {2270, 2270, 2270}},  // nothing wanted, no room: no division
        {80, 8000, 3000, {-720, -720, -720}}, // margins past the page
    };
    VoiceBuilder &b = piece.voice("Part", 2);
    b.note(3);
    for (const Case &c : cases) {
        param_array[129].normal.i = c.distance;
        set_page_height_units(c.top, c.bottom);
        ASSERT_EQ(format_page(1, 0), 1);
        EXPECT_EQ(ymids(), c.expected) << c.distance << " " << c.top;
    }

    // Below the last staff of a system that is not the page's last comes the
    // gap between systems (parameter 560, or 667 with system separators on),
    // not the staff distance; each of the three differs here.
    b.system().note(3);
    param_array[129].normal.i = 80;
    param_array[560].normal.i = 120;
    param_array[667].normal.i = 150;
    set_page_height_units(900, 550);
    struct Gap {
        int16_t separators;
        std::vector<int> expected;
    } gaps[] = {
        {0, {6370, 5570, 4770, 3570, 2770, 1970}},
        {1, {6370, 5570, 4770, 3270, 2470, 1670}},
    };
    for (const Gap &g : gaps) {
        set_option_word(current_context, OPT_SYSTEM_SEPARATORS, g.separators);
        ASSERT_EQ(format_page(1, 0), 1);
        EXPECT_EQ(ymids(), g.expected) << "separators " << g.separators;
    }
}

TEST_F(FormatPageTest, InterruptedFormatKeepsThePreviousListAndContinuesLater)
{
    two_staff_piece(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    Node first_list = next(GE_head);

    // The same page again may be interrupted: the user presses a key while
    // the second system is formatted.
    seen.clear();
    interrupt_at_system = 2;
    EXPECT_EQ(format_page(1, 0), 0);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(PARTIALLY_FORMATTED, 1);
    EXPECT_EQ(GE_LIST_AVAIL, 0);
    ASSERT_TRUE(old_GE_head);
    EXPECT_EQ(next(old_GE_head), first_list) << "hit tests still see the complete page";

    // The event loop takes the key, then runs the format again.
    release_deferred_input();
    QCoreApplication::sendPostedEvents();
    seen.clear();
    interrupt_at_system = 0;
    EXPECT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(old_GE_head);
    EXPECT_EQ(GE_LIST_AVAIL, 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
}

// Only a fault starts a format from inside one: each such call gets 0 and
// the fault is reported once, and the running format goes on as if nothing
// had happened.
std::vector<int16_t> reentered;
int16_t reentering_pass()
{
    reentered.push_back(format_page(1, 0));
    reentered.push_back(format_page(2, 1));
    return recording_pass();
}

TEST_F(FormatPageTest, AFormatRefusesToStartInsideItself)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    two_staff_piece(piece);
    count_pages();
    reentered.clear();
    format_pass_chain[1].run = reentering_pass;
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(reentered, std::vector<int16_t>(6, 0));
    int reported = 0;
    for (const Report &r : reports.reports)
        reported += r.message == "format_page() called again while it runs";
    EXPECT_EQ(reported, 1);
    ASSERT_EQ(seen.size(), 3u);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(seen[s].first, 2 * s) << s;
    EXPECT_EQ(oldpage, 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0);
    EXPECT_EQ(GE_LIST_AVAIL, 1);

    // Finished, it may run again.
    format_pass_chain[1].run = recording_pass;
    EXPECT_EQ(format_page(1, 0), 1);
}

TEST_F(FormatPageTest, OtherPageAndFirstFormatRunToTheEnd)
{
    two_staff_piece(piece);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    interrupt_at_system = 1;
    EXPECT_EQ(format_page(2, 0), 1) << "another page is never interrupted";
    EXPECT_FALSE(interrupt_disabled()) << "a complete page switches interrupts back on";
    release_deferred_input();
    QCoreApplication::sendPostedEvents();

    seen.clear();
    saved_page = 2;
    first_format();
    EXPECT_EQ(current_page, 2);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(reports.contains("interrupted on first format"));
    saved_page = 9; // beyond the piece: page 1
    seen.clear();
    first_format();
    EXPECT_EQ(current_page, 1);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(FormatPageTest, OverfullPageIsSplitAfterTheSystemsThatFit)
{
    // 31 staves per system: the third system would need 93.
    VoiceBuilder &b = piece.voice("Part", 30);
    b.note(3).system().note(3).system().note(3).system().note(3);
    count_pages();
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_TRUE(reports.contains("Too many staves on the page; the page will be split."));
    EXPECT_EQ(pstaves, 62);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(page_count, 2);
    EXPECT_TRUE(xendpage(back(b.notes[2]))) << "the page now ends after system 2";
    count_pages();
    EXPECT_EQ(page_count, 2);

    // Page 2 now holds the other two systems.
    seen.clear();
    ASSERT_EQ(format_page(2, 0), 1);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FormatPageTest, StaffNumbersOutsideThePageAreRefused)
{
    piece.voice("Part", 0).note(3);
    piece.voice("Part", 200).note(3);
    piece.voice("Part", 63).note(3);
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_TRUE(reports.contains("staff 200 of voice 1 is out of range"));
    EXPECT_TRUE(reports.contains("relink: PRINT for staff 200 lies outside the system's staves 0..63"));
    EXPECT_EQ(pstaves, 64) << "staff 63 is the last one a page can hold";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].last, 63);
}

TEST_F(FormatPageTest, StaffGeometryComesFromThePrintInForce)
{
    VoiceBuilder &b = piece.voice("Part", 0);
    b.note(3);
    set_xslines(next(b.vinfo()), 8);
    set_xstaffsize(next(b.vinfo()), 30);
    set_xtablature(next(b.vinfo()), 3);
    set_page_height_units(905, 550);
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(staff_data[0].nlines, 8);
    EXPECT_EQ(staff_data[0].yspace, 30);
    EXPECT_EQ(staff_data[0].stype, 3);
    EXPECT_EQ(staff_data[0].ymid, 7272 - 905 + 5) << "half-space piano tablature moves up 5";
}

} // namespace

namespace {

TEST_F(FormatPageTest, WithoutAViewThereIsNothingToFormat)
{
    piece.voice().note(3);
    GE_free_head();
    PARTIALLY_FORMATTED = 1;
    EXPECT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(PARTIALLY_FORMATTED, 0) << "the event loop does not retry it";
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(reports.reports.empty());
    GE_create_head();
}

} // namespace

namespace {

TEST_F(FormatPageTest, SymbolsInForceCarryOverToTheNextSystem)
{
    // Voice 0 is chained by the stand-in pass, voice 1 is not: the clef
    // after voice 0's last chained note and voice 1's key in its system
    // serve the system after them.
    VoiceBuilder &a = piece.voice("A", 0);
    a.clef(TREBLE_CLEF).note(3).clef(BASS_CLEF);
    Node bass = a.last();
    a.system().note(3);
    VoiceBuilder &b = piece.voice("B", 1);
    b.note(3).key({4});
    Node key = b.last();
    b.note(3).system().note(3);
    ASSERT_EQ(format_page(1, 0), 1);
    EXPECT_EQ(voice_data[0].clef, bass);
    EXPECT_EQ(voice_data[1].keysig, key);
    EXPECT_FALSE(voice_data[1].clef);
}

} // namespace

namespace {

std::vector<int32_t> rest_lengths;

// Stands in for the passes: makes each rest of the system a whole-measure
// rest and notes what it lasts.
int16_t rest_lengths_pass()
{
    for (int v = 0; v < voice_count; ++v)
        for (Node n = next(voice_data[v].sys_start); n && n != voice_data[v].sys_end; n = next(n))
            if (kind(n) == NOTE && xrest(n)) {
                if (Node d = ntdata_of(n))
                    set_xrestchar(d, 1);
                rest_lengths.push_back(durashn(n, 0));
            }
    return 1;
}

// A whole-measure rest lasts the measure of the time signature in force,
// which the format keeps from system to system and page to page rather
// than walking back for it: a change in the middle of a system, one of
// another notation context, and a voice with a meter of its own.
TEST_F(FormatPageTest, WholeMeasureRestsLastTheMeasureInForce)
{
    const int32_t four = 65536, three = 49152, two = 32768, six_eight = 49152;
    VoiceBuilder &a = piece.voice("A", 0);
    a.time(4, 4).rest(1).system();
    const int other_context = current_context == 1 ? 2 : 1;
    a.rest(1).time(2, 4).context(other_context).bar().rest(1);
    a.time(3, 4).rest(1).system();
    a.rest(1).page();
    a.rest(1).system().rest(1);
    VoiceBuilder &b = piece.voice("B", 1);
    b.time(6, 8).rest(1).system();
    b.rest(1).system();
    b.time(2, 4).rest(1).page();
    b.rest(1).system().rest(1);
    count_pages();
    ASSERT_EQ(page_count, 2);
    format_pass_chain[1].run = rest_lengths_pass;
    // Page 1, then page 2 from where the walk for page 1 left off.
    const std::vector<int32_t> page_two = {three, two, three, two};
    const std::vector<int32_t> page_one = {four, six_eight, four, four, three, six_eight, three, two};
    for (int page : {1, 2}) {
        rest_lengths.clear();
        ASSERT_EQ(format_page(int16_t(page), 0), 1);
        EXPECT_EQ(rest_lengths, page == 1 ? page_one : page_two) << "page " << page;
    }
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.message;
}

} // namespace

namespace {

std::vector<Node> prints_found;

// Stands in for the passes: notes the PRINT in force at each
// note of the system, as the voice alignment asks for it.
int16_t print_layers_pass()
{
    for (int v = 0; v < voice_count; ++v)
        for (Node n = next(voice_data[v].sys_start); n && n != voice_data[v].sys_end; n = next(n))
            if (kind(n) == NOTE)
                prints_found.push_back(kept_in_force_before(PRINT, n));
    return 1;
}

// The PRINT in force at a note comes from what the format keeps from system
// to system and page to page: a change in the middle of a system, one after
// a system's last note that serves the next, one at a system's start, and a
// voice whose PRINT changes only once.
TEST_F(FormatPageTest, NotesFindThePrintInForce)
{
    VoiceBuilder &a = piece.voice("A", 0);
    a.rest(2).print(0, 1).rest(2).system();
    a.rest(2).print(0, 2).system();
    a.rest(2).page();
    a.rest(2).system().print(0, 3).rest(2);
    VoiceBuilder &b = piece.voice("B", 1);
    b.rest(2).system();
    b.print(1, 1).rest(2).system();
    b.rest(2).page();
    b.rest(2).system().rest(2);
    count_pages();
    ASSERT_EQ(page_count, 2);
    format_pass_chain[1].run = print_layers_pass;
    std::vector<Node> pa, pb; // each voice's PRINTs in order
    for (Node n = a.head(); n; n = next(n))
        if (kind(n) == PRINT)
            pa.push_back(n);
    for (Node n = b.head(); n; n = next(n))
        if (kind(n) == PRINT)
            pb.push_back(n);
    ASSERT_EQ(pa.size(), 4u);
    ASSERT_EQ(pb.size(), 2u);
    // Voice by voice within each system.
    const std::vector<Node> page_one = {pa[0], pa[1], pb[0], pa[1], pb[1], pa[2], pb[1]};
    const std::vector<Node> page_two = {pa[2], pb[1], pa[3], pb[1]};
    for (int page : {1, 2, 1}) {
        prints_found.clear();
        ASSERT_EQ(format_page(int16_t(page), 0), 1);
        EXPECT_EQ(prints_found, page == 1 ? page_one : page_two) << "page " << page;
    }
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.message;
}

} // namespace
