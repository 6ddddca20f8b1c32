/*
 * Checks which accidentals adjust_accidental_plotting leaves shown after an edit. Each table row
 * is built into a one-voice piece from a short word notation, the operation runs on a range of its
 * notes, and the shown flags are read back as a string of 0s and 1s. If the edit changed the
 * voice, undo and redo must bring back the snapshots taken around it. Further tests cover refused
 * input and what a key signature implies. piece_start[0] points at the built voice meanwhile and
 * is set back to NIL at the end.
 */
#include <sstream>
#include <string>

#include "model/accidentals_in_force.h"
#include "model/fields.h"
#include "support/piece_builder.h"
#include "support/internal_reports.h"
#include "undo_fixture.h"

namespace {

// One voice written as words: "|" a bar line, "k<entry>" a key signature
// with one accidental (10 sharpens F, 6 flattens B), anything else a
// quarter note: its step letter (E F G B around the treble staff's F, step
// 38), its spelled accidental ("bb" "b" "n" "#" "x"), then "*" when its
// accidental is shown, "~" when it is tied to the next note, and "$<code>"
// for a special accidental before it; "r" is a quarter rest.
struct Built {
    PieceBuilder piece;
    // Rests have an entry here, bar lines and key signatures have none: "F#* r F#" gives three
    // entries, "F#* | F#" two. The indexes and the expected string of a Case count in the same
    // way.
    std::vector<Node> notes;
};

// Leaves piece_start[0] pointing at the head of b's voice, so a test that calls this has to reset
// it to NIL when it is done.
void build(Built &b, const std::string &words)
{
    VoiceBuilder &v = b.piece.voice();
    piece_start[0] = v.head();
    std::istringstream in(words);
    for (std::string w; in >> w;) {
        if (w == "|") {
            v.bar();
            continue;
        }
        if (w == "r") {
            v.rest(3);
            continue;
        }
        if (w[0] == 'k') {
            v.key({std::stoi(w.substr(1))});
            continue;
        }
        const std::string letters = "CDEFGAB";
        // Steps count from C = 35, so F is 35 + 3 = 38 and B is 35 + 6 = 41.
        const int step = 35 + int(letters.find(w[0]));
        size_t i = 1;
        // A word without an accidental, such as "G", is a natural.
        int acc = 3;
        static const struct {
            const char *text;
            int acc;
        } spellings[] = {{"bb", 1}, {"b", 2}, {"n", 3}, {"#", 4}, {"x", 5}};
        // The first match wins, so "bb" has to stand before "b" in the table: otherwise "Bbb"
        // would be read as a single flat, 2 instead of 1.
        for (const auto &s : spellings)
            if (w.compare(i, std::strlen(s.text), s.text) == 0) {
                acc = s.acc;
                i += std::strlen(s.text);
                break;
            }
        const size_t dollar = w.find('$');
        if (dollar != std::string::npos) {
            // stoi stops at the first character that is no digit, so "F#$7*" gives 7 and the star
            // is still found below.
            const int code = std::stoi(w.substr(dollar + 1));
            v.node(SPACC).with([code](Node n) {
                set_xnumspacc(n, 1);
                set_xspacc(n, 0, uint32_t(code));
            });
        }
        v.note(3, step).with([&](Node n) {
            set_xacc(n, uint32_t(acc));
            set_xaccplot(n, w.find('*') != std::string::npos);
            set_xtie(n, w.find('~') != std::string::npos ? 2 : 0);
        });
    }
    b.notes = v.notes;
}

std::string shown(const std::vector<Node> &notes)
{
    std::string s;
    for (Node n : notes)
        s += xaccplot(n) ? '1' : '0';
    return s;
}

// One row: the operation runs from notes[first] to notes[last], both included.
struct Case {
    const char *name;
    const char *voice;
    int16_t op;
    int first, last;
    int16_t keep_shown;
    const char *expected; // xaccplot of each note afterwards
};

// The rows tell the operations apart. After 102 the note behind the range is worked out again too,
// after 104 it is left alone: "F#* Fn" stays "10". With 103 the range counts as gone for what
// follows, though its own flags stay: "F#* G F#" becomes "101". In "F#*~ | F#* F#" the tied sharp
// across the bar line is hidden, so the sharp after it has to show, "101".
const Case cases[] = {
    {"ShownSharpAfterShownSharpStays", "F#* F#*", 102, 1, 1, 0, "11"},
    {"NewSharpAfterShownSharpHidden", "F#* F#", 102, 1, 1, 0, "10"},
    {"NaturalAfterSharpShown", "F#* Fn", 102, 1, 1, 0, "11"},
    {"FirstSharpInGMajorHiddenByKey", "k10 F#", 102, 0, 0, 0, "0"},
    {"NaturalInGMajorShown", "k10 Fn", 102, 0, 0, 0, "1"},
    {"RecomputeAWholeRange", "k10 G F# | Fn", 104, 0, 2, 0, "001"},
    {"TieFromPreviousBarHidesAndRecomputesTheNext", "F#*~ | F#* F#", 102, 0, 0, 0, "101"},
    {"RemovingOnlyShownSharpShowsTheNext", "F#* G F#", 103, 0, 0, 0, "101"},
    {"RemovingATieStartShowsItsContinuation", "F#*~ | F#", 103, 0, 0, 0, "11"},
    {"RemovingInsideABarKeepsEarlierSource", "F#* Fn* F#", 103, 1, 1, 0, "110"},
    {"DoubleFlatOnFlattedStepShown", "k6 Bbb", 102, 0, 0, 0, "1"},
    {"FlatOnFlattedStepHidden", "k6 Bb", 102, 0, 0, 0, "0"},
    {"CourtesyKeptWithKeepShown", "F#* F#*", 102, 0, 0, 1, "11"},
    {"CourtesyDroppedWithoutKeepShown", "F#* F#*", 102, 0, 0, 0, "10"},
    {"SameSpecialAccidentalsHidden", "F#$7* F#$7", 102, 1, 1, 0, "10"},
    {"DifferentSpecialAccidentalsShown", "F#$7* F#$9", 102, 1, 1, 0, "11"},
    {"OnlyOneSpecialListShown", "F#* F#$7", 102, 1, 1, 0, "11"},
    {"CancelledByNextBar", "F#* | F#", 102, 1, 1, 0, "11"},
    {"KeyBackInForceAfterBar", "k10 Fn* | F#", 102, 1, 1, 0, "10"},
    {"ChangedNoteRespellsUntiedNeighbour", "Fn* F#", 102, 0, 0, 0, "11"},
    {"TiedNeighbourInBarHidden", "F#*~ F#*", 102, 0, 0, 0, "10"},
    {"RecomputeLeavesTheNextAlone", "F#* Fn", 104, 0, 0, 0, "10"},
    {"RestsAreSkipped", "F#* r F#", 102, 0, 2, 0, "100"},
};

class Accidentals : public UndoTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        piece_start[0] = NIL;
        UndoTest::TearDown();
    }
};

} // namespace

TEST_P(Accidentals, ShownAccidentalsAfterTheEditAndUndoRedoByteForByte)
{
    const Case &c = GetParam();
    Built b;
    build(b, c.voice);
    // Stops a row whose expected string does not fit its voice before first and last are used as
    // indexes.
    ASSERT_EQ(b.notes.size(), std::strlen(c.expected));
    const Node head = b.piece[0].head();
    const auto before = snapshot(head);

    start_undo_group(0);
    adjust_accidental_plotting(c.op, b.notes[size_t(c.first)], b.notes[size_t(c.last)], c.keep_shown);
    EXPECT_EQ(shown(b.notes), c.expected);
    EXPECT_TRUE(reports.reports.empty());
    const auto after = snapshot(head);
    // Rows whose flags were already right change nothing, so there is no edit to undo.
    if (after == before)
        return;
    // The argument 1 undoes and 0 redoes, as the two snapshots confirm.
    menu_undo_redo(1);
    EXPECT_EQ(snapshot(head), before);
    menu_undo_redo(0);
    EXPECT_EQ(snapshot(head), after);
}

INSTANTIATE_TEST_SUITE_P(Cases, Accidentals, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UndoTest, AccidentalsRefuseABadOperationAndSkipABadSpelling)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    Built b;
    build(b, "F#* F# F#");
    // 0 lies outside the spellings 1 to 5 that build gives.
    set_xacc(b.notes[1], 0);
    adjust_accidental_plotting(101, b.notes[0], b.notes[2], 0);
    EXPECT_TRUE(reports.contains("acc: unrecognized operation in adjust_accidental_plotting"));
    EXPECT_EQ(shown(b.notes), "100");

    // Cleared so that the count of one below covers the second call alone.
    reports.reports.clear();
    adjust_accidental_plotting(104, b.notes[1], b.notes[1], 0);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 4);
    EXPECT_EQ(reports.reports[0].message, "Bad accidental in adjust_accidentals");
    EXPECT_EQ(shown(b.notes), "100");
    // This test runs on UndoTest itself, whose derived fixture Accidentals would otherwise do this
    // reset.
    piece_start[0] = NIL;
}

TEST_F(UndoTest, KeyImpliesAccidentalsOfItsStepsOnly)
{
    Built b;
    build(b, "k10 k6 F#");
    // The voice runs sharp key, flat key, note, so one step back from the note is the flat key and
    // two steps back the sharp one.
    const Node sharp_f = back(back(b.notes[0])), flat_b = back(b.notes[0]);
    static const struct {
        bool has_key;
        bool flat_key;
        // Without a key only naturals are implied. With the sharp key each F is implied sharp,
        // whatever its octave: 31, 24 and -4 are 38 less 7, 14 and 42. Step 39, a G, stays
        // natural.
        int16_t step, acc, implied;
    } rows[] = {
        {false, false, 38, 3, 1}, {false, false, 38, 4, 0}, {true, false, 38, 4, 1},
        {true, false, 31, 4, 1},  {true, false, 24, 4, 1},  {true, false, -4, 4, 1}, // F below every staff
        {true, false, 38, 3, 0},  {true, false, 39, 3, 1},  {true, false, 38, 5, 0},
        {true, true, 41, 2, 1},   {true, true, 41, 1, 0},   {true, true, 41, 3, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(acc_implied_by_keysig(r.has_key ? (r.flat_key ? flat_b : sharp_f) : NIL, r.step, r.acc), r.implied)
            << "step " << r.step << " acc " << r.acc;

    // The value reaches the note behind the flat key, but not the sharp key, which stands before
    // it.
    set_xtoplay(flat_b, 7);
    EXPECT_EQ(keysig_toplay(b.notes[0]), 7);
    EXPECT_EQ(keysig_toplay(sharp_f), 0);
    piece_start[0] = NIL;
}
