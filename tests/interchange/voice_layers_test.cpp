// Splitting an imported voice into its layers, showing each split voice
// only where it has notes, and the rests that align a voice with the file's
// event times, on pieces built in code.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../model/undo_fixture.h"
#include "interchange/post_import.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"

namespace {

using VoiceLayers = UndoTest;

// One token per node that matters here: notes "n3" (value), "r1" (rest),
// "+" when the chord goes on, "." per dot; "|" bar lines, "/" system ends
// inside the voice, "P0" (staff) or "P-" (hidden), "A" an annotation, "&"
// its composed continuation, "t" a text.
std::string layers(Node head)
{
    std::string s;
    auto add = [&s](const std::string &token) { s += (s.empty() ? "" : " ") + token; };
    for (Node n = next(head); n; n = next(n)) {
        switch (raw_kind(n)) {
        case NOTE:
            add((xrest(n) ? "r" : "n") + std::to_string(xlgval(n)) + std::string(xdots(n), '.') +
                (xendvcd(n) ? "" : "+"));
            break;
        case BAR: add("|"); break;
        case ENDSYST:
            if (!xendpiece(n))
                add("/");
            break;
        case PRINT: add(xsstaff(n) < 0 ? "P-" : "P" + std::to_string(xsstaff(n))); break;
        case TPARAM: add(xadjacent(n) ? "&" : "A"); break;
        case TEXT: add("t"); break;
        default: break;
        }
    }
    return s;
}

constexpr uint16_t UP_ID = 0x101, DOWN_ID = 0x102;

std::function<void(Node)> layer(int dir, uint16_t id)
{
    return [dir, id](Node n) {
        set_xdir(n, uint32_t(dir));
        set_xpitch(n, id);
    };
}

// Three measures in 4/4: a quarter up beside a half down, a quarter up, a
// half in both layers; a whole of the upper layer; a whole of either
// direction that carries the lower layer's id. Before the first chord: a
// dynamic of the lower layer's id, and an annotation below the staff with
// no id whose composed continuation follows it.
VoiceBuilder &layered_voice(PieceBuilder &piece)
{
    VoiceBuilder &v = piece.voice();
    v.time(4, 4)
        .node(TPARAM)
        .with([](Node n) { set_xniffid(n, DOWN_ID); })
        .node(TEXT)
        .node(TPARAM)
        .with([](Node n) { set_xtexty(n, -100); })
        .node(TEXT)
        .node(TPARAM)
        .with([](Node n) { set_xadjacent(n, 1); })
        .node(TEXT);
    v.note(3).with(layer(2, UP_ID)).chord(2).with(layer(1, DOWN_ID));
    v.note(3).with(layer(2, UP_ID));
    v.note(2).with(layer(2, UP_ID)).chord(2).with(layer(1, DOWN_ID));
    v.bar().note(1).with(layer(2, UP_ID));
    v.bar().note(1).with(layer(3, DOWN_ID));
    return v;
}

} // namespace

TEST_F(VoiceLayers, EachModeKeepsItsLayerWithItsAnnotations)
{
    struct Case {
        int16_t mode, id;
        const char *expect;
    };
    const Case cases[] = {
        // Stem up, and notes of either direction: the annotations are the
        // other layer's, by id and by side.
        {2, 0, "P0 n3 n3 n2 | n1 | n1"},
        // Stem down: the upper layer's notes take their time with them, a
        // measure with nothing of the layer keeps its time as rests, and
        // notes of either direction go.
        {1, 0, "P0 A t A t & t n2 n2 | r1 | r1"},
        // By id: the note of either direction carries the kept id.
        {0, int16_t(DOWN_ID), "P0 A t A t & t n2 n2 | r1 | n1"},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = layered_voice(piece);
        start_undo_group(1);
        keep_voice_layer(v.vinfo(), c.mode, c.id);
        EXPECT_EQ(layers(v.head()), c.expect) << "mode " << c.mode;
        for (Node n = v.head(); n; n = next(n)) {
            if (raw_kind(n) == NOTE) {
                EXPECT_FALSE(xselected(n)) << "no mark is left behind";
            }
        }
        EXPECT_EQ(insertion_point, NIL);
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

TEST_F(VoiceLayers, SplitVoicesShowOnlyWhereTheyHaveNotes)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // A is the stem-up voice, B the stem-down copy made from the same staff.
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("Part", 0);
    VoiceBuilder &b = piece.voice("Part", 0);
    a.time(4, 4).note(1).bar().note(1).bar().note(1).bar();
    a.rest(4).with([](Node n) { set_xcbeam(n, 1); }).rest(4).rest(2).rest(2);
    b.time(4, 4).note(1).bar();
    b.rest(4).with([](Node n) { set_xcbeam(n, 1); }).rest(4).rest(2).rest(2).bar();
    b.note(1).bar().note(1);
    start_end_split_voices(a.head(), b.head());
    // B is hidden where it holds only rests and shown again at its next
    // notes; A is hidden in the measure where only B has notes.
    EXPECT_EQ(layers(a.head()), "P0 n1 | n1 | n1 | P- r4 r4 r2 r2");
    EXPECT_EQ(layers(b.head()), "P0 n1 | P- r4 r4 r2 r2 | P0 n1 | n1");
    EXPECT_FALSE(xcbeam(b.notes[1])) << "the shown voice's beams win";
    EXPECT_FALSE(xcbeam(a.notes[3])) << "rests beside real notes lose their beams";
    EXPECT_TRUE(reports.reports.empty());

    // A voice with no PRINT before its notes stops the reconciliation.
    PieceBuilder broken;
    VoiceBuilder &c = broken.voice("Part", 0);
    VoiceBuilder &d = broken.voice("Part", 0);
    c.note(1);
    d.rest(1);
    removevc(next(c.vinfo()));
    start_end_split_voices(c.head(), d.head());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_EQ(reports.reports[0].message, "NIFF Import problem in start_end_split_voices()");
    reports.reports.clear();
}

TEST_F(VoiceLayers, NotesEarlierThanTheirEventTimeGetRests)
{
    auto marker = [](int32_t t) { return [t](Node n) { set_xnwholec(n, t); }; };
    constexpr int32_t pickup = 16384;
    struct Case {
        int32_t late; // ticks the file put the second event after the first quarter's end
        const char *rests;
    };
    // The shortest rest is a 128th: gaps between 50 ticks and that are left
    // to the rest maker's refusal.
    const Case cases[] = {{0, ""}, {40, ""}, {512, "512h "}, {16384, "16384h "}};
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).node(NIFFT).with(marker(pickup)).note(3);
        v.node(NIFFT).with(marker(pickup + 16384 + c.late)).note(3).bar();
        VoiceBuilder &other = piece.voice();
        other.time(4, 4).node(NIFFT).with(marker(pickup + 100)).note(2).bar();
        EXPECT_EQ(find_NIFF_pickup_time(), pickup) << "the earliest first event of the voices";
        start_undo_group(1);
        fill_NIFF_time_gaps(v.head(), pickup);
        std::string rests;
        for (Node n = v.head(); n; n = next(n))
            if (raw_kind(n) == NOTE && xrest(n))
                rests += std::to_string(durashn(n, 1)) + (xhider(n) ? "h " : " ");
        EXPECT_EQ(rests, c.rests) << c.late;
        forget_undo(1);
    }
    PieceBuilder empty;
    empty.voice().time(4, 4).node(NIFFT).with(marker(pickup));
    EXPECT_EQ(find_NIFF_pickup_time(), 1000000000) << "no voice has a note";
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// A deletion no rest can fill leaves its measure as it is (and is not tried
// again for ever); the next measure is still sorted.
TEST_F(VoiceLayers, AFailedDeletionEndsItsMeasure)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(11).with(layer(1, DOWN_ID)).bar(); // 64 ticks: no rest is that short
    v.note(2).with(layer(2, UP_ID)).note(2).with(layer(1, DOWN_ID));
    start_undo_group(1);
    keep_voice_layer(v.vinfo(), 2, 0);
    EXPECT_EQ(layers(v.head()), "P0 n11 | n2");
    for (Node n = v.head(); n; n = next(n)) {
        if (raw_kind(n) == NOTE) {
            EXPECT_FALSE(xselected(n));
        }
    }
    // The rest maker's own refusal, which it keeps from repeating.
    for (const Report &r : reports.reports)
        EXPECT_EQ(r.message, "Unable to make a rest of right length to fill time gap.");
    reports.reports.clear();
    forget_undo(1);
}
