// Clefs, key and time signatures, bar lines, bar numbers and the page
// header, formatted and drawn through the real passes from pieces built in
// code. Expected positions are derived from the parameter defaults:
// clef width 150 + room after 60 + room before 10, time-signature width 80
// + room after 120, bar room 80 (60 on a staff size of its own), room
// before the first note 60, after key/time 30.
#include "plot_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/bar_numbers.h"
#include "engine/format_page.h"
#include "engine/rest_measures.h"
#include "engine/page_queries.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/searches.h"
#include "engine/chain_walk.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "params/symbol_metrics.h"
#include "support/ge_dump.h"
#include "support/piece_builder.h"

namespace {

using Dump = std::vector<std::string>;

class SystemItemsTest : public FormattedPageTest {
protected:
    void format()
    {
        for (int v = 0; v < voice_count; ++v)
            set_xendpage(piece[v].end(), 1);
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
    }
    static std::string at(int x, int y) { return "x" + std::to_string(x) + " y" + std::to_string(y); }

    PieceBuilder piece;
};

// The whole system start: clef at L + 70 (10 before it), an empty key that
// takes no room, 4/4 at L + 280 (clef 220 left of it), its 4s at L + 320
// (half the 80 width in), the first note at L + 510 (60 + 30 more), the
// final bar at the right edge with no room after it.
TEST_F(SystemItemsTest, WorkedExampleOneNoteInFourFour)
{
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).key({}).time(4, 4).note(1, 39).bar();
    format();
    const int L = system_left_x(0), R = system_right_x(0), ymid = staff_data[0].ymid;
    EXPECT_EQ(ge_dump_codes({GP_CLEF}), Dump{"char p52 o0:0 ps0 " + at(L + 70, ymid - 50) + " f-2 c113 s24"});
    EXPECT_EQ(ge_dump_codes({GP_TIME_DIGIT}), (Dump{"char p53 o0:0 ps0 " + at(L + 320, ymid) + " f-1 c162 s12",
                                                    "char p53 o0:0 ps0 " + at(L + 320, ymid - 100) + " f-1 c162 s12"}));
    EXPECT_EQ(xorigin(next(ntdata_of(v.notes[0]))), L + 510);
    EXPECT_TRUE(ge_dump_codes({GP_KEY_ACCIDENTAL}).empty());
    Dump staff = ge_dump_codes({GP_STAFF_LINES});
    ASSERT_EQ(staff.size(), 5u);
    EXPECT_NE(staff.front().find(" y" + std::to_string(ymid + 100) + " "), std::string::npos);
    EXPECT_NE(staff.back().find(" y" + std::to_string(ymid - 100) + " "), std::string::npos);
    EXPECT_EQ(ge_dump_codes({26, 27, 28, 56, 57}),
              Dump{"line p26 o0:0 ps0/0 " + at(R, ymid - 100) + " x2 " + std::to_string(R) + " y2 " +
                   std::to_string(ymid + 100) + " w4 clip" + std::to_string(R - 280) + "," + std::to_string(ymid - 380) +
                   "," + std::to_string(R + 280) + "," + std::to_string(ymid + 380) + " dash0/0"});
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// Two-digit numbers take twice the width (the note moves 80 right) and
// stand digit by digit at x0 and x0 + 80; cut and common time are one
// symbol each at x0.
TEST_F(SystemItemsTest, TimeSignatureDigitsAndSymbols)
{
    struct Case {
        int bpm, beat, type;
        int note_dx;
        Dump want; // x relative to L, glyph y relative to ymid, character
    } cases[] = {
        {12, 8, 0, 80, {"p53 280,0 c193", "p53 360,0 c170", "p53 320,-100 c165"}},
        // A number of two digits takes twice the room (w = 80) and moves the
        // note on by it; one digit stands in the middle of that room, at 320.
        // 9 is the last number of one digit, 10 the first of two.
        {9, 8, 0, 0, {"p53 320,0 c187", "p53 320,-100 c165"}},
        {10, 8, 0, 80, {"p53 280,0 c193", "p53 360,0 c188", "p53 320,-100 c165"}},
        {9, 16, 0, 80, {"p53 320,0 c187", "p53 280,-100 c193", "p53 360,-100 c164"}},
        {4, 4, 1, 0, {"p54 280,-70 c173"}}, // the symbols sit 70 below the middle line
        {4, 4, 2, 0, {"p55 280,-70 c208"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bpm) + "/" + std::to_string(c.beat) + " type " + std::to_string(c.type));
        PieceBuilder fresh;
        VoiceBuilder &v = fresh.voice();
        const int type = c.type;
        v.clef(TREBLE_CLEF).time(c.bpm, c.beat).with([type](Node t) { set_xtimetype(t, uint32_t(type)); });
        v.note(1, 39).bar();
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        const int L = system_left_x(0), ymid = staff_data[0].ymid;
        Dump got;
        for (const std::string &l : ge_dump_codes({GP_TIME_DIGIT, GP_CUT_TIME, GP_COMMON_TIME})) {
            int x = std::stoi(l.substr(l.find(" x") + 2)), y = std::stoi(l.substr(l.find(" y") + 2));
            got.push_back(l.substr(5, 3) + " " + std::to_string(x - L) + "," + std::to_string(y - ymid) +
                          l.substr(l.find(" c"), l.find(" s") - l.find(" c")));
        }
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(xorigin(next(ntdata_of(v.notes[0]))), L + 510 + c.note_dx);
    }
}

// A winged repeat with dots on both sides: dots, thin, thick and thin
// lines, and on a one-staff system both wing pairs.
TEST_F(SystemItemsTest, WingedRepeatWithDotsOnBothSides)
{
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar().with([](Node b) {
        set_xdouble(b, 1);
        set_xwings(b, 1);
        set_xleftdots(b, 1);
        set_xrightdots(b, 1);
    });
    v.note(1, 39).bar();
    format();
    Dump lines = ge_dump_codes({26, 27, 28});
    ASSERT_EQ(lines.size(), 3u + 1u); // and the final bar's line
    auto x_of = [](const std::string &l) { return std::stoi(l.substr(l.find(" x") + 2)); };
    auto w_of = [](const std::string &l) { return std::stoi(l.substr(l.find(" w") + 2)); };
    EXPECT_EQ(w_of(lines[0]), w_of(lines[2]));
    EXPECT_GT(w_of(lines[1]), w_of(lines[0]));
    EXPECT_EQ(x_of(lines[1]) - x_of(lines[0]), 20);      // separation
    EXPECT_EQ(x_of(lines[2]) - x_of(lines[1]), 20 + 20); // separation and thick width
    EXPECT_EQ(ge_dump_codes({32, 33, 34, 35}).size(), 4u);
    EXPECT_EQ(ge_dump_codes({56}).size(), 1u);
    EXPECT_EQ(ge_dump_codes({57}).size(), 1u);
    Dump dots = ge_dump_codes({56, 57});
    EXPECT_LT(x_of(dots[0]), x_of(lines[0]));
    EXPECT_GT(x_of(dots[1]), x_of(lines[2]));
}

// Bar numbers: none at the piece start (the option's default), the count
// over the first system's bars on the second, a restart or a hidden number
// taken from the bar that ends the first system.
TEST_F(SystemItemsTest, BarNumbersCountRestartAndHide)
{
    struct Case {
        const char *name;
        void (*last_bar)(Node);
        Dump want;
    } cases[] = {
        {"counted", [](Node) {}, {"3"}},
        {"restarted", [](Node b) { set_xrestart(b, 1); set_xrestart_num(b, 10); }, {"10"}},
        {"hidden", [](Node b) { set_xhiden(b, 1); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder fresh;
        VoiceBuilder &v = fresh.voice();
        v.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar().note(1, 39).bar().with(c.last_bar).system();
        v.note(1, 39).bar();
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        Dump texts;
        for (const std::string &l : ge_dump_codes({GP_BAR_NUMBER}))
            texts.push_back(l.substr(l.find('"') + 1, l.rfind('"') - l.find('"') - 1));
        EXPECT_EQ(texts, c.want);
    }
}

// Three measures of rests on both staves after a bar column: each staff's
// first rest stands for them, counted 3, and the others leave the chains.
TEST_F(SystemItemsTest, RestMeasuresMergeIntoOneMultiMeasureRest)
{
    for (int staff : {0, 1}) {
        VoiceBuilder &v = piece.voice("Part", staff);
        v.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar();
        v.rest(1).bar().rest(1).bar().rest(1).bar().note(1, 39).bar();
    }
    format();
    for (int staff : {0, 1}) {
        SCOPED_TRACE(staff);
        Node first_rest = piece[staff].notes[1];
        EXPECT_EQ(xrestchar(ntdata_of(first_rest)), 2u);
        EXPECT_EQ(xrcmeas(next(ntdata_of(first_rest))), 3);
        int chained = 0;
        for (Node n = chain_first(int16_t(staff), 0); n; n = chain_next(n))
            ++chained;
        EXPECT_EQ(chained, 3); // note, the measure rest, note
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

// Key accidentals stand at octave * 7 + code % 7 staff steps, from the
// octave table's row of the clef in force (row 0 without a clef), less the
// clef's step offset (treble 42, bass 30), 25 units a step; the key starts
// right of the clef (L + 60 + 220) and takes no room when empty.
TEST_F(SystemItemsTest, KeyAccidentalsFollowTheClefsRow)
{
    struct Case {
        const char *name;
        int clef; // -1: none
        std::vector<int> key;
        std::vector<int> dy;
    } cases[] = {
        {"treble sharps", TREBLE_CLEF, {10, 7}, {(45 - 42) * 25, (42 - 42) * 25}},
        {"bass flats", BASS_CLEF, {6, 2}, {(27 - 30) * 25, (30 - 30) * 25}},
        {"alto naturals", ALTO_CLEF, {14 + 6}, {(4 * 7 + 6 - 36) * 25}},
        {"no clef", -1, {10}, {(45 - 42) * 25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder fresh;
        VoiceBuilder &v = fresh.voice();
        if (c.clef >= 0)
            v.clef(c.clef);
        Node key = v.key({}).last();
        for (size_t i = 0; i < c.key.size(); ++i)
            set_xkeynot(key, int(i), uint32_t(c.key[i]));
        set_xkeycnt(key, int32_t(c.key.size()));
        v.note(1, 39).bar();
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        const int L = system_left_x(0), ymid = staff_data[0].ymid;
        Dump acc = ge_dump_codes({GP_KEY_ACCIDENTAL});
        ASSERT_EQ(acc.size(), c.key.size());
        int prev_x = 0;
        for (size_t i = 0; i < acc.size(); ++i) {
            const std::string &l = acc[i];
            int x = std::stoi(l.substr(l.find(" x") + 2)), y = std::stoi(l.substr(l.find(" y") + 2));
            // The glyph's own offset (-20 for every accidental) is in the dump's y.
            EXPECT_EQ(y + 20 - ymid, c.dy[i]) << l;
            if (i == 0)
                EXPECT_EQ(x, c.clef >= 0 ? L + 280 : L + 60) << l;
            else
                EXPECT_GT(x, prev_x) << l;
            prev_x = x;
        }
    }
}

// A bar line in front of the system's first note stands at the left
// margin and takes no room: the note stays where it would without it.
TEST_F(SystemItemsTest, SystemStartBarStandsAtTheMarginAndTakesNoRoom)
{
    // As a system that starts without a clef or signature of its own: the
    // note stands 60 + 30 right of the margin, bar line or not.
    VoiceBuilder &v = piece.voice();
    v.bar().note(1, 39).bar();
    format();
    const int L = system_left_x(0);
    Dump bars = ge_dump_codes({26});
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NE(bars[0].find(" x" + std::to_string(L) + " "), std::string::npos) << bars[0];
    EXPECT_EQ(xorigin(next(ntdata_of(v.notes[0]))), L + 90);
}

// Chant, dashed and between-staves bars on the upper of two staves; the
// lower staff's plain bar lets the upper one connect down to it.
TEST_F(SystemItemsTest, ChantDashedAndBetweenStavesBars)
{
    struct Case {
        const char *name;
        void (*mark)(Node);
        size_t own_lines, connectors;
        const char *dash;
    } cases[] = {
        {"chant", [](Node b) { set_xchant(b, 1); }, 1, 1, "dash0/0"},
        {"dashed", [](Node b) { set_xdashed(b, 1); }, 1, 1, "dash1/1"},
        {"between staves", [](Node b) { set_xnotstaff(b, 1); }, 0, 1, "dash0/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder fresh;
        VoiceBuilder &upper = fresh.voice("Upper", 0), &lower = fresh.voice("Lower", 1);
        upper.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar().with(c.mark).note(1, 39).bar();
        lower.clef(BASS_CLEF).time(4, 4).note(1, 25).bar().note(1, 25).bar();
        for (VoiceBuilder *v : {&upper, &lower})
            set_xendpage(v->end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        const Node owner = upper.notes[1];
        Dump own, connectors;
        for (const std::string &l : ge_dump_codes({26}))
            if (l.find(" o" + ge_owner_label(owner) + " ") != std::string::npos)
                own.push_back(l);
        for (const std::string &l : ge_dump_codes({29}))
            if (l.find(" o" + ge_owner_label(owner) + " ") != std::string::npos)
                connectors.push_back(l);
        // The note also owns the final bar, drawn after the one in front of it.
        ASSERT_EQ(own.size(), c.own_lines + 1);
        ASSERT_EQ(connectors.size(), c.connectors + 1);
        EXPECT_NE(connectors[0].find(c.dash), std::string::npos) << connectors[0];
        EXPECT_NE(connectors[0].find(" ps0/1 "), std::string::npos) << connectors[0];
        if (std::string(c.name) == "chant") {
            const int y1 = staff_data[0].ymid + 100 - 25;
            EXPECT_NE(own[0].find(" y" + std::to_string(y1) + " "), std::string::npos) << own[0];
            EXPECT_NE(own[0].find(" y2 " + std::to_string(y1 + 50) + " "), std::string::npos) << own[0];
        }
        if (c.own_lines) {
            EXPECT_NE(own[0].find(c.dash), std::string::npos) << own[0];
        }
    }
}

// The header line: context name, file name and page number joined by six
// blanks; an untitled piece of one page in one context has none.
TEST_F(SystemItemsTest, PageHeaderText)
{
    struct Case {
        const char *file;
        int pages, contexts, page_number;
        std::string want;
    } cases[] = {
        {"New Piece", 1, 1, 1, ""},
        {"New Piece", 3, 1, 2, "New Piece      2"},
        {"/home/me/Sonata.vrn", 1, 1, 1, "Sonata.vrn"},
        {"/home/me/Sonata.vrn", 2, 2, 1, "Flute      Sonata.vrn      1"},
        {"New Piece", 1, 2, 1, "Flute      New Piece"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + std::string(" pages ") + std::to_string(c.pages));
        std::strncpy(document_spec.name, c.file, sizeof document_spec.name - 1);
        header_defaults();
        page_count = int16_t(c.pages);
        context_count = int16_t(c.contexts);
        current_context = int16_t(c.contexts > 1 ? 2 : 1);
        std::strncpy(ncontext_name[2], "Flute", CONTEXT_NAME_SIZE);
        set_option_word(current_context, OPT_PRINT_FILE_NAME, 1);
        set_option_word(current_context, OPT_PRINT_PAGE_NUMBERS, 1);
        format_page_number = int16_t(c.page_number);
        EXPECT_EQ(page_header_text(), c.want);
    }
    current_context = 1;
    context_count = 1;
    document_spec.name[0] = 0;
}

// The code of a measure: 5 rests only, 4 rests after a clef at its start,
// 3 one "Dont Combine Rests" rest filling a measure of at least a half
// note, 0 for anything left as written.
TEST_F(SystemItemsTest, MeasureCodesOfRests)
{
    struct Case {
        const char *name;
        int bpm, beat;
        std::function<void(VoiceBuilder &)> measure;
        bool no_combining;
        int16_t want;
    } cases[] = {
        {"rests only", 4, 4, [](VoiceBuilder &v) { v.rest(1); }, false, 5},
        {"after a clef", 4, 4, [](VoiceBuilder &v) { v.clef(BASS_CLEF).rest(1); }, false, 4},
        {"separate in 2/4", 2, 4, [](VoiceBuilder &v) { v.rest(2).with([](Node r) { set_xseparate(r, 1); }); }, false,
         3},
        {"separate in 3/8", 3, 8,
         [](VoiceBuilder &v) { v.rest(3).dots(1).with([](Node r) { set_xseparate(r, 1); }); }, false, 0},
        {"left as written", 4, 4, [](VoiceBuilder &v) { v.rest(1); }, true, 0},
        {"a note", 4, 4, [](VoiceBuilder &v) { v.note(1, 39); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder fresh;
        VoiceBuilder &v = fresh.voice();
        const bool nc = c.no_combining;
        v.clef(TREBLE_CLEF).time(c.bpm, c.beat).with([nc](Node t) { set_xno_cwr(t, nc ? 1 : 0); });
        v.note(3, 39).bar();
        c.measure(v);
        Node first = v.notes.back();
        v.bar().note(3, 39).bar();
        set_xendpage(v.end(), 1);
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        Node last;
        EXPECT_EQ(is_whole_rest(first, &last), c.want);
        EXPECT_EQ(last, first);
        if (c.want == 3 || c.want == 5) {
            EXPECT_EQ(xrestchar(ntdata_of(first)), 1u); // a whole-measure rest
        }
    }
}

// Two voices on one staff: the side that only rests through a full
// measure gets its code while the other side plays; a side playing less
// than a measure against a full measure of rests leaves both as written.
TEST_F(SystemItemsTest, MeasureCodesOfTwoVoices)
{
    struct Case {
        const char *name;
        std::function<void(VoiceBuilder &)> upper, lower;
        int16_t want;
    } cases[] = {
        {"lower voice rests", [](VoiceBuilder &v) { v.note(2, 39).note(2, 40); },
         [](VoiceBuilder &v) { v.rest(1); }, MEASURE_DOWN_RESTS},
        {"upper voice rests", [](VoiceBuilder &v) { v.rest(1); },
         [](VoiceBuilder &v) { v.note(2, 30).note(2, 31); }, MEASURE_UP_RESTS},
        {"both rest", [](VoiceBuilder &v) { v.rest(1); }, [](VoiceBuilder &v) { v.rest(1); }, MEASURE_RESTS},
        {"both play", [](VoiceBuilder &v) { v.note(1, 39); }, [](VoiceBuilder &v) { v.note(1, 30); },
         MEASURE_MUSIC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PieceBuilder fresh;
        VoiceBuilder &up = fresh.voice("Upper", 0), &down = fresh.voice("Lower", 0);
        for (VoiceBuilder *v : {&up, &down})
            v->clef(TREBLE_CLEF).time(4, 4);
        up.note(1, 39).bar();
        down.note(1, 30).bar();
        c.upper(up);
        c.lower(down);
        Node first = up.notes[1];
        for (VoiceBuilder *v : {&up, &down}) {
            v->bar().note(1, 35).bar();
            set_xendpage(v->end(), 1);
            for (Node n : v->notes)
                set_xdir(n, uint32_t(v == &up ? STEM_UP : STEM_DOWN));
        }
        oldpage = -500;
        count_pages();
        ASSERT_EQ(format_page(1, 0), 1);
        Node last;
        EXPECT_EQ(is_whole_rest(first, &last), c.want);
    }
}

// With parameter 553 changed to 0.5 the notes last half as long, and so
// does the 4/4 measure (32,768 ticks): a whole rest still fills it.
TEST_F(SystemItemsTest, PolytempoMultiplierScalesTheMeasure)
{
    VoiceBuilder &v = piece.voice();
    v.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar().rest(1).bar().note(1, 39).bar();
    format();
    Node rest = v.notes[1], last;
    EXPECT_EQ(is_whole_rest(rest, &last), 5);
    const ParamEntry saved = param_array[PARAM_POLYTEMPO];
    param_array[PARAM_POLYTEMPO].changed = 1;
    param_put_float(param_array[PARAM_POLYTEMPO].normal, 0.5f);
    EXPECT_EQ(durashn(rest, 1), 32768);
    EXPECT_EQ(is_whole_rest(rest, &last), 5);
    param_array[PARAM_POLYTEMPO] = saved;
}

// When one staff has no bar line in the column, no run goes past a single
// measure: the other staff's rests become whole-measure rests one by one.
TEST_F(SystemItemsTest, StaffWithoutABarKeepsRestsToSingleMeasures)
{
    VoiceBuilder &rests = piece.voice("Rests", 0), &held = piece.voice("Held", 1);
    rests.clef(TREBLE_CLEF).time(4, 4).note(1, 39).bar().rest(1).bar().rest(1).bar().note(1, 39).bar();
    held.clef(BASS_CLEF).time(4, 4).note(1, 25).note(1, 25).note(1, 25).note(1, 25).bar();
    format();
    for (Node r : {rests.notes[1], rests.notes[2]}) {
        EXPECT_EQ(xrestchar(ntdata_of(r)), 1u);
        EXPECT_EQ(xrcmeas(next(ntdata_of(r))), 0);
    }
    int chained = 0;
    for (Node n = chain_first(0, 0); n; n = chain_next(n))
        ++chained;
    EXPECT_EQ(chained, 4);
}

// Signatures an edit left out of range: a key claiming more than its 14
// accidentals draws the 14, and a time signature with a beat of 0 gives
// no measure length, so its rests stay as written.
TEST_F(SystemItemsTest, EditedSignaturesStayInBounds)
{
    VoiceBuilder &v = piece.voice();
    Node key = v.clef(TREBLE_CLEF).key({7, 8, 9, 10, 11, 12, 13, 0, 1, 2, 3, 4, 5, 6}).last();
    set_xkeycnt(key, 40);
    v.time(4, 4).note(1, 39).bar().rest(1).bar().note(1, 39).bar();
    format();
    EXPECT_EQ(ge_dump_codes({GP_KEY_ACCIDENTAL}).size(), 14u);
    Node ts = findprev_until(TIMESIG, v.notes[0], 0, 0);
    ASSERT_TRUE(ts);
    set_xbeat(ts, 0);
    Node last;
    EXPECT_EQ(is_whole_rest(v.notes[1], &last), 0);
}

} // namespace
