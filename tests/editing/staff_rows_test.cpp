// The staff rows of the Parts and Voices dialog: built from the PRINTs in
// force at the insertion point's time, and reshaped by Together, Separate
// and Move.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/parts_voices.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"

namespace {

// Builds small pieces from short voice descriptions, has the editor turn them into a linked list
// of staff rows, and compares the voices in each row with what is expected. The fixture's build()
// makes the piece and returns the insertion point that build_staff_rows() starts from; voices_of()
// turns the list into plain vectors. Joining, separating, moving and dropping change that same
// list, so their order within a test matters.
struct VoiceSetup {
    const char *part;
    int staff;    // -1: does not print
    int list = 0; // stored list position, 0 none
    int on_part = 0;
};

using Rows = std::vector<std::vector<int>>;

Rows voices_of(Node rows, std::vector<bool> *printing = nullptr)
{
    Rows out;
    for (Node r = rows; r; r = next(r)) {
        out.emplace_back();
        // An entry holds the voice number above two low bits, so the shift leaves the voice: entry
        // 4 is voice 1.
        for (int i = 0; i < int(xvcount(r)); ++i)
            out.back().push_back(int(xventry(r, i) >> 2));
        if (printing)
            printing->push_back(xvprint(r));
    }
    return out;
}

class StaffRowsTest : public PoolTest {
protected:
    void TearDown() override
    {
        expect_reopens_without_message();
        insertion_point = NIL;
        PoolTest::TearDown();
    }
    // Each voice a note, a system break and two notes; the insertion point
    // is voice 0's second note of the second system.
    Node build(const std::vector<VoiceSetup> &voices)
    {
        piece = std::make_unique<PieceBuilder>();
        for (const VoiceSetup &s : voices) {
            VoiceBuilder &v = piece->voice(s.part, s.staff);
            v.note(3).system().note(3).note(3);
            // The PRINT comes directly after the voice's info node; the tests reach it the same
            // way to change its settings.
            Node print = next(v.vinfo());
            set_xlist(print, int8_t(s.list));
            set_xvoiceOnPart(v.vinfo(), uint32_t(s.on_part));
        }
        current_context = 1;
        insertion_point = (*piece)[0].notes[2];
        return insertion_point;
    }
    std::unique_ptr<PieceBuilder> piece;
};

TEST_F(StaffRowsTest, RowsComeFromTheListPositionsOrTheStaffNumbersInForce)
{
    // Rows are expected top to bottom as voice numbers, with one printing flag for each. In the
    // list positions case A, B and C ask for places 3, 1 and 2, so the rows hold voices 1, 2 and
    // 0, and C's staff of -1 makes the middle flag false.
    struct Case {
        const char *what;
        std::vector<VoiceSetup> voices;
        Rows rows;
        std::vector<bool> printing;
    } cases[] = {
        {"staff numbers", {{"A", 0}, {"B", 1}, {"C", 0}}, {{0, 2}, {1}}, {true, true}},
        {"list positions", {{"A", 1, 3}, {"B", 0, 1}, {"C", -1, 2}}, {{1}, {2}, {0}}, {true, false, true}},
        {"a list position past the voice count resets them all", {{"A", 0, 2}, {"B", 1, 9}}, {{0}, {1}}, {true, true}},
        {"a list position before the staff resets them all", {{"A", 1, 1}, {"B", 0, 2}}, {{1}, {0}}, {true, true}},
        {"empty rows are dropped", {{"A", 3}, {"B", 0}}, {{1}, {0}}, {true, true}},
        {"a part printing nowhere gets a row by its first voice",
         {{"A", -1}, {"B", 0}, {"A", -1, 0, 1}},
         {{1}, {0}},
         {true, false}},
        {"a silent voice of a printing part is not listed", {{"A", 0}, {"A", -1, 0, 1}}, {{0}}, {true}},
        {"a Don't Print row keeps its list position",
         {{"A", 0, 1}, {"B", -1, 2}, {"C", 1, 3}},
         {{0}, {1}, {2}},
         {true, false, true}},
    };
    for (const Case &c : cases) {
        Node at = build(c.voices);
        Node current = NIL;
        Node rows = build_staff_rows(at, &current);
        std::vector<bool> printing;
        EXPECT_EQ(voices_of(rows, &printing), c.rows) << c.what;
        EXPECT_EQ(printing, c.printing) << c.what;
        EXPECT_TRUE(row_holds(current, 0)) << c.what << ": the selected voice's row is current";
        destroy_Orlan_list(rows);
    }
}

TEST_F(StaffRowsTest, AFullRowPassesTheNextVoiceToARowOfItsOwn)
{
    // Sixteen voices share one part and staff; a row takes fifteen, so voice 15 alone starts the
    // second.
    std::vector<VoiceSetup> voices(16, VoiceSetup{"A", 0});
    for (int i = 0; i < 16; ++i)
        voices[size_t(i)].on_part = i;
    Node rows = build_staff_rows(build(voices), nullptr);
    Rows got = voices_of(rows);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 15u);
    EXPECT_EQ(got[1], std::vector<int>{15});
    destroy_Orlan_list(rows);
}

TEST_F(StaffRowsTest, TheRowTakesItsSettingsFromItsFirstVoicesPrint)
{
    Node at = build({{"A", 0}, {"B", 0}});
    Node first = next((*piece)[0].vinfo());
    set_xslines(first, 6);
    set_xstaffsize(first, 80);
    set_xtablature(first, 2);
    set_xprintdir(first, 2);
    set_xprintdir(next((*piece)[1].vinfo()), 1);
    Node rows = build_staff_rows(at, nullptr);
    ASSERT_TRUE(rows);
    EXPECT_EQ(xvlines(rows), 6u);
    EXPECT_EQ(xvsize(rows), 80);
    EXPECT_EQ(xvtype(rows), 2u);
    EXPECT_EQ(xvuniform(rows), 1u);
    // Bit 0 marks stems up: voice 0 gives 0 * 4 + 1 = 1, while voice 1 with direction 1 gives 4
    // with the bit clear.
    EXPECT_EQ(xventry(rows, 0), 0u << 2 | 1) << "voice 0 stems up";
    EXPECT_EQ(xventry(rows, 1), 1u << 2) << "voice 1 stems down";
    destroy_Orlan_list(rows);

    // Stems are free unless the row's first voice has them all up or down.
    for (int16_t dir : {0, 3}) {
        set_xprintdir(first, dir);
        // Voice 1 still has direction 1 here, so the 0 shows that a later voice's direction does
        // not make the row uniform.
        rows = build_staff_rows(at, nullptr);
        EXPECT_EQ(xvuniform(rows), 0u) << dir;
        destroy_Orlan_list(rows);
    }
}

TEST_F(StaffRowsTest, TogetherSeparateAndMoveReshapeTheRows)
{
    Node at = build({{"A", 0}, {"B", 1}, {"C", 1}, {"D", 2}});
    Node rows = build_staff_rows(at, nullptr);
    ASSERT_EQ(voices_of(rows), (Rows{{0}, {1, 2}, {3}}));

    // The joined row keeps its place and takes the next row's voices after its own; 1 means it was
    // done.
    EXPECT_EQ(join_next_row(next(rows)), 1);
    EXPECT_EQ(voices_of(rows), (Rows{{0}, {1, 2, 3}}));
    EXPECT_EQ(join_next_row(next(rows)), 0) << "no row follows";

    separate_row(next(rows));
    EXPECT_EQ(voices_of(rows), (Rows{{0}, {1}, {2}, {3}}));

    // from counts rows from 0, to is the final place counted from 1. Each move starts from the
    // result of the one before: moving row 0 to place 4 puts voice 0 last, then moving row 3 to
    // place 1 brings it back to the front.
    struct Move {
        int from, to;
        Rows after;
    } moves[] = {
        {0, 4, {{1}, {2}, {3}, {0}}},
        {3, 1, {{0}, {1}, {2}, {3}}},
        {1, 3, {{0}, {2}, {1}, {3}}},
        {2, 2, {{0}, {1}, {2}, {3}}},
    };
    for (const Move &m : moves) {
        Node row = rows;
        for (int i = 0; i < m.from; ++i)
            row = next(row);
        // The head may change, so the returned list replaces rows; the new head must have no row
        // before it.
        rows = move_row(rows, row, int16_t(m.to));
        EXPECT_EQ(voices_of(rows), m.after) << m.from << " to " << m.to;
        EXPECT_FALSE(back(rows));
    }
    destroy_Orlan_list(rows);
}

TEST_F(StaffRowsTest, TogetherIsRefusedWhenTheRowsWouldHoldFifteenVoices)
{
    // Ten voices on staff 0 and five on staff 1 make 15, which joining refuses, while
    // build_staff_rows() itself fills a row up to 15.
    std::vector<VoiceSetup> voices;
    for (int i = 0; i < 15; ++i)
        voices.push_back({"A", i < 10 ? 0 : 1, 0, i});
    Node rows = build_staff_rows(build(voices), nullptr);
    ASSERT_EQ(voices_of(rows).size(), 2u);
    EXPECT_EQ(join_next_row(rows), 0);
    EXPECT_TRUE(reports.contains("Those two staves hold too many voices to be put together."));
    EXPECT_EQ(voices_of(rows).size(), 2u);

    // Deleting a voice takes it out of the rows and renumbers those above.
    drop_voice_from_rows(rows, 3);
    // Voice 3 leaves the first row, so its 0 to 9 close up to 0 to 8, and the second row's 10 to
    // 14 become 9 to 13.
    EXPECT_EQ(voices_of(rows)[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(voices_of(rows)[1], (std::vector<int>{9, 10, 11, 12, 13}));
    destroy_Orlan_list(rows);
}

} // namespace
