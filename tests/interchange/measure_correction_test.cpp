// Page > Correct Measure on measures built in code: voices compared at the
// positions the file gave their chords, the durations changed where they
// disagree, and the statistics written to the import's trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "../model/undo_fixture.h"
#include "files.nif/niffio_parser.h"
#include "interchange/correction_stats.h"
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "interchange/post_import.h"
#include "model/dumps.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"
#include "support/piece_builder.h"

namespace {

using MeasureCorrection = UndoTest;

// Walks one voice from its head node and writes a token for each note, rest and bar line, so a
// dotted quarter, an eighth rest and a bar give "n3. r4 |". Nodes of other kinds, such as clefs,
// time signatures and the NIFFX positions, leave no token, so the expected strings show durations
// alone.
std::string rhythm_of(Node head)
{
    std::string s;
    auto add = [&s](const std::string &token) { s += (s.empty() ? "" : " ") + token; };
    for (Node n = head; n; n = next(n)) {
        if (raw_kind(n) == BAR)
            add("|");
        else if (raw_kind(n) == NOTE)
            add((xrest(n) ? "r" : "n") + std::to_string(xlgval(n)) + std::string(xdots(n), '.'));
    }
    return s;
}

// The file's horizontal position of the chord that follows.
std::function<void(Node)> at_x(int x)
{
    // The position is captured by value because the setter runs after this function has returned.
    // It is narrowed to 16 bits; the largest position used here is 30 * 19 = 570.
    return [x](Node n) { set_xniffx(n, int16_t(x)); };
}

// Puts a NIFFX node in front of the next chord and returns the builder, so the chord can be
// chained on. A position covers only the chord right after it: in placed(b, 0).note(2).note(12)
// the second note has none of its own.
VoiceBuilder &placed(VoiceBuilder &v, int x) { return v.node(NIFFX).with(at_x(x)); }

struct Piece {
    std::function<void(PieceBuilder &)> build;
    // The size of this list also sets how many voices are compared.
    std::vector<const char *> expect; // per voice after the correction
    // With nullptr the row demands that no report is made at all.
    const char *message;              // the level-2 report, or none
    // A pointer to member lets each row name its own counter, read from the snapshot and from the
    // live counts alike.
    int32_t CorrectionCounts::*counted; // a counter that must have gone up, or none
};

} // namespace

// Lengths are in ticks: a whole note (value 1) is 65536, a half 32768, a quarter 16384, an eighth
// 8192. Each row builds its own piece, corrects one measure through a note of voice 0, then checks
// rhythm, report and counters.
TEST_F(MeasureCorrection, VoicesAreMadeToAgreeAtTheirColumns)
{
    const std::pair<const char *, Piece> cases[] = {
        {"agreeing voices",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4);
              placed(a, 0).note(3);
              placed(a, 100).note(3);
              placed(a, 200).note(2);
              VoiceBuilder &b = p.voice();
              b.time(4, 4);
              // Both voices have used 32768 ticks when they meet at position 200, a's two quarters
              // against b's half, so there is nothing to mend.
              placed(b, 0).note(2);
              placed(b, 200).note(2);
          },
          {"n3 n3 n2", "n2 n2"},
          nullptr,
          nullptr}},
        {"40 ticks apart at a column",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4);
              placed(a, 0).note(2);
              placed(a, 200).note(2);
              VoiceBuilder &b = p.voice();
              b.time(4, 4);
              // At position 200 this voice has 32768 + 32 + 8 = 32808 ticks against 32768 in the
              // other. So small a difference must count as agreement and leave the short notes
              // alone.
              placed(b, 0).note(2).note(12).note(14); // 32 and 8 ticks
              placed(b, 200).note(2);
          },
          {"n2 n2", "n2 n12 n14 n2"},
          nullptr,
          nullptr}},
        {"a quarter that should be dotted",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4);
              // At position 150 this voice has 16384 ticks and the other 24576. A dot on the first
              // quarter closes the gap of 8192 and also brings the measure from 57344 to the full
              // 65536.
              placed(a, 0).note(3);
              placed(a, 150).note(4);
              placed(a, 200).note(2);
              VoiceBuilder &b = p.voice();
              b.time(4, 4);
              placed(b, 0).note(3).dots(1);
              placed(b, 150).note(4);
              placed(b, 200).note(2);
          },
          {"n3. n4 n2", "n3. n4 n2"},
          nullptr,
          &CorrectionCounts::one_voice}},
        {"a measure that starts apart",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4).note(1).bar();
              placed(a, 0).note(1);
              VoiceBuilder &b = p.voice();
              // This first measure lasts 49152 + 32768 = 81920 ticks against 65536 in the other
              // voice, so the second measures begin 16384 ticks apart. The durations must then
              // stay untouched.
              b.time(4, 4).note(2).dots(1).note(2).bar(); // no chord where a's second measure starts
              placed(b, 0).note(1);
          },
          {"n1 | n1", "n2. n2 | n1"},
          "Cannot correct measure: unaligned at start of measure!",
          nullptr}},
        {"one voice short of its measure",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4);
              placed(a, 0).note(2);
              // Half and quarter make 49152 of the 65536 ticks. No second voice offers a column to
              // compare, so the missing 16384 go to the last note, which becomes a half.
              placed(a, 100).note(3);
          },
          {"n2 n2"},
          nullptr,
          &CorrectionCounts::bar_length}},
        {"a beam into a rest",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(4, 4);
              // The durations already fill the measure (8192 + 8192 + 16384 + 32768 = 65536), so
              // the rhythm stays the same. The beam flag does not appear in the rhythm string;
              // only the counter shows that it was dealt with.
              placed(a, 0).note(4).with([](Node n) { set_xcbeam(n, 1); });
              placed(a, 50).rest(4);
              placed(a, 100).note(3);
              placed(a, 200).note(2);
          },
          {"n4 r4 n3 n2"},
          nullptr,
          &CorrectionCounts::beaming}},
        {"twenty columns to mend",
         {[](PieceBuilder &p) {
              VoiceBuilder &a = p.voice();
              a.time(20, 8);
              for (int i = 0; i < 20; ++i)
                  placed(a, 30 * i).note(5);
              VoiceBuilder &b = p.voice();
              b.time(20, 8);
              for (int i = 0; i < 20; ++i)
                  placed(b, 30 * i).note(4);
          },
          // Nineteen steps mend nineteen chords; the bar-length fix mends
          // the last.
          {"n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4",
           "n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4 n4"},
          "Cannot correct measure: too many corrections for one measure.",
          &CorrectionCounts::bar_length}},
    };
    for (const auto &[what, c] : cases) {
        PieceBuilder piece;
        c.build(piece);
        // The counters run on from row to row, so each row is judged by the difference from this
        // snapshot.
        const CorrectionCounts before = correction_counts;
        // The loop keeps overwriting this, leaving the last note of voice 0. In the row that
        // starts apart this picks the second measure, the one whose start does not line up.
        Node note = NIL;
        for (Node n = piece_start[0]; n; n = next(n))
            if (raw_kind(n) == NOTE)
                note = n; // the last measure's
        start_undo_group(1);
        scan_correct(note);
        for (size_t v = 0; v < c.expect.size(); ++v)
            EXPECT_EQ(rhythm_of(piece_start[v]), c.expect[v]) << what << ", voice " << v;
        if (c.message) {
            // Stops the test here if the count is wrong, since the next lines index the first
            // report.
            ASSERT_EQ(reports.reports.size(), 1u) << what;
            EXPECT_EQ(reports.reports[0].level, 2);
            EXPECT_EQ(reports.reports[0].message, c.message) << what;
        } else {
            // The streamed text is evaluated only when the expectation fails, and then there is a
            // first report to read.
            EXPECT_TRUE(reports.reports.empty()) << what << ": " << reports.reports[0].message;
        }
        reports.reports.clear();
        // One call adds one processed note, also when the measure could not be corrected.
        EXPECT_EQ(correction_counts.notes, before.notes + 1) << what;
        if (c.counted) {
            EXPECT_GT(correction_counts.*c.counted, before.*c.counted) << what;
        } else if (!c.message) {
            // Rows with neither a report nor a counter, such as the 40-tick one, must not even
            // register as a duration problem.
            EXPECT_EQ(correction_counts.problems, before.problems) << what << ": not counted as corrected";
        }
        forget_undo(1);
    }
}

TEST_F(MeasureCorrection, TheDottedNoteGetsNewPlaybackData)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.time(4, 4);
    placed(a, 0).note(3, 35);
    placed(a, 150).note(4, 35);
    placed(a, 200).note(2, 35);
    VoiceBuilder &b = piece.voice();
    b.time(4, 4);
    placed(b, 0).note(3, 35).dots(1);
    placed(b, 150).note(4, 35);
    placed(b, 200).note(2, 35);
    start_undo_group(1);
    scan_correct(a.notes[0]);
    EXPECT_EQ(int(xdots(a.notes[0])), 1);
    // The new length is 16384 + 8192 = 24576 ticks, so the playback duration has to follow the
    // added dot.
    EXPECT_EQ(xttn(a.notes[0]), 24576) << "played up to the next chord";
    forget_undo(1);
}

// In a whole-piece pass a measure is corrected once per note in it; one
// that cannot be corrected is told once, with the count of such measures.
TEST_F(MeasureCorrection, FailuresOfAWholePassAreToldOnce)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.time(4, 4).note(1).bar().note(2).note(2).bar().note(2).note(2);
    VoiceBuilder &b = piece.voice();
    // This voice's chords start at 0, 49152, 81920 and 147456 ticks, while the other's second and
    // third measures start at 65536 and 131072. Neither start meets a chord here, so both measures
    // fail.
    b.time(4, 4).note(2).dots(1).note(2).bar().note(1).bar().note(1);
    start_undo_group(1);
    begin_correction_report();
    // Notes 1 and 3 open the second and third measures. Each is passed twice, so four failed calls
    // must be counted as two measures.
    for (size_t i : {1u, 1u, 3u, 3u})
        scan_correct(a.notes[i]);
    // Between the begin and end calls failures are only collected; the single report comes from
    // the end call.
    EXPECT_TRUE(reports.reports.empty());
    end_correction_report();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Vorn could not correct 2 measures of the imported piece.\r\rThe first: "
                                          "Cannot correct measure: unaligned at start of measure!");
    reports.reports.clear();
    forget_undo(1);
}

TEST_F(MeasureCorrection, StatisticsGoToTheTraceWordForWord)
{
    std::string folder = testing::TempDir() + "trace-XXXXXX";
    // mkdtemp replaces the six X's in the string's own buffer, so folder holds the real name from
    // here on.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const char *old = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // A dump left open earlier is closed here, since the final comparison needs the file in the
    // new folder to hold these statistics and nothing else.
    close_dump_file();
    NIFFIOPParser parser = init_niff_import();
    NIFFIOParserSetTracing(parser, 1);

    PieceBuilder piece;
    VoiceBuilder &a = piece.voice();
    a.time(4, 4);
    placed(a, 0).note(3);
    placed(a, 150).note(4);
    placed(a, 200).note(2);
    VoiceBuilder &b = piece.voice();
    b.time(4, 4);
    placed(b, 0).note(3).dots(1);
    placed(b, 150).note(4);
    placed(b, 200).note(2);
    // Both sets start from zero, or corrections made by earlier tests in the same process would
    // show up in the exact figures below.
    correction_counts = correction_totals = CorrectionCounts{};
    start_undo_group(1);
    scan_correct(a.notes[0]);
    scan_correct_stats("Sonata.nif");
    scan_correct_stats("Sonata.nif"); // nothing new: the totals stay
    // Closed before it is read back, so that buffered text has reached the file.
    close_dump_file();
    NIFFIOParserDelete(parser);
    // The parser has just been deleted, so the global pointer must not keep naming it.
    current_niff_parser = nullptr;
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    std::ifstream in(folder + "/Vorn/VornDump");
    std::stringstream text;
    text << in.rdbuf();
    const std::string block = "\n\n==========================================================\n"
                              "Statistics for correction of Sonata.nif\n\n"
                              "total number of notes processed = %1 (1)\n"
                              "total number of duration problem notes encountered = %1 (1)\n"
                              "total number of templates created for correction hypotheses = %2 (2)\n"
                              "number of times template creation was attempted = %2 (2)\n"
                              "number of times any template making was possible = %1 (1)\n"
                              "average length of successfully applied template = 1.0 (1.0)\n\n"
                              "choose one of several voices to fix problem = 0 (0)\n"
                              "best fix is on one voice = %1 (1)\n"
                              "fix selected by timesig matching = 0 (0)\n"
                              "too many ways to correct error; no correction done = 0 (0)\n"
                              "no correction done this time = 0 (0)\n"
                              "number of beaming changes made = 0 (0)\n"
                              "number of post-processing bar length fixes = 0 (0)\n";
    // Fills in the counts since the previous statistics; the totals in parentheses are fixed in
    // the block. The first call gives "%1 (1)" as "1 (1)", the second as "0 (1)". A replacement
    // must not contain its own placeholder, or the loop would not end.
    auto filled = [&block](const char *one, const char *two) {
        std::string s = block;
        for (size_t at; (at = s.find("%1")) != std::string::npos;)
            s.replace(at, 2, one);
        for (size_t at; (at = s.find("%2")) != std::string::npos;)
            s.replace(at, 2, two);
        return s;
    };
    EXPECT_EQ(text.str(), filled("1", "2") + filled("0", "0"));
    forget_undo(1);
}

// A damaged document's time signature with no beat unit gives no measure
// length instead of a division by zero.
TEST_F(MeasureCorrection, ATimeSignatureWithoutBeatUnitCountsAsNone)
{
    struct Case {
        int bpm, beat;
        int32_t length;
    };
    // In 3/4 the length is 3 * 16384 = 49152; a zero in either half of the signature gives 0.
    for (const Case &c : {Case{3, 4, 49152}, Case{3, 0, 0}, Case{0, 4, 0}}) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(c.bpm, c.beat);
        placed(v, 0).note(2);
        // Starts false, so the check below proves that measure_check set it.
        bool aligned = false;
        EXPECT_EQ(measure_check(v.notes[0], &aligned), c.length) << c.bpm << "/" << c.beat;
        EXPECT_TRUE(aligned);
        start_undo_group(1);
        // Correction has to get through all three signatures, including those with no length, and
        // the check after the loop requires that none of them caused a report.
        scan_correct(v.notes[0]);
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}
