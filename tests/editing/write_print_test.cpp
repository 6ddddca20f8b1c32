// The PRINT a voice gets from its staff row: staff numbers count only the
// printing rows, the part-staves byte counts the rows of the voice's part.
#include <gtest/gtest.h>

#include <vector>

#include "editing/parts_voices.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "support/alert_answers.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"

namespace {

// One staff row for make_rows to build. Field order matters because SetUp fills rows by position:
// {{1}, false} is voice 1 on a row that does not print, and {{2}, true, true, 1} is voice 2 on a
// printing row with uniform stems, entry 0 stem up.
struct Row {
    std::vector<int> voices;
    bool prints = true;
    bool uniform = false;
    int up_mask = 0; // bit i: entry i has its stem up
};

class WritePrintTest : public PoolTest {
protected:
    // Voices 0 Horn, 1 Flute, 2 Piano-1, 3 Piano-2, each with one note.
    void SetUp() override
    {
        PoolTest::SetUp();
        for (const char *name : {"Horn", "Flute", "Piano", "Piano"})
            piece.voice(name).note(3).note(3);
        // Both Piano voices carry the same name; this makes the second one voice 1 of the part,
        // and the first test expects part-staff 1 for it.
        set_xvoiceOnPart(piece[3].vinfo(), 1);
        current_context = 1;
        // Row 1 does not print but still takes a place in the list, so rows 0, 2 and 3 are staves
        // 0, 1 and 2 while their list positions are 1, 3 and 4.
        rows = make_rows({{{0}}, {{1}, false}, {{2}, true, true, 1}, {{3}, true, true, 0}});
        // The tests' writes go into this group; a test that undoes them first calls
        // start_undo_group(0).
        start_undo_group(1);
    }
    void TearDown() override
    {
        expect_reopens_without_message();
        // The rows hang on no voice of the piece, so they are released here, before the pool
        // fixture is torn down.
        destroy_Orlan_list(rows);
        PoolTest::TearDown();
    }
    // Links the rows in the order given and returns the first, or NIL for an empty list. The
    // caller owns the result and must destroy it.
    static Node make_rows(std::initializer_list<Row> list)
    {
        Node first = NIL, last = NIL;
        for (const Row &r : list) {
            Node row = newOrlan(VOICES, 0);
            // An entry holds the voice number above two low bits, the lowest of which is the stem:
            // voice 2 with its stem up is 2 << 2 | 1 = 9, voice 3 with its stem down is 12.
            for (size_t i = 0; i < r.voices.size(); ++i)
                set_xventry(row, int(i), uint8_t(r.voices[i] << 2 | ((r.up_mask >> i) & 1)));
            set_xvcount(row, uint8_t(r.voices.size()));
            set_xvprint(row, r.prints);
            set_xvuniform(row, r.uniform);
            set_xvlines(row, 5);
            set_xvsize(row, 50);
            if (last)
                insertvc(row, last);
            else
                first = row;
            last = row;
        }
        return first;
    }
    // Walks i links from the first row without a bounds check, so i must be below the number of
    // rows, four here.
    Node row(int i) const
    {
        Node r = rows;
        while (i-- > 0)
            r = next(r);
        return r;
    }
    // The PRINTs of a voice in list order.
    std::vector<Node> prints(int voice) const
    {
        std::vector<Node> out;
        for (Node n = piece_start[voice]; n; n = next(n))
            if (raw_kind(n) == PRINT)
                out.push_back(n);
        return out;
    }
    PieceBuilder piece;
    Node rows;
};

TEST_F(WritePrintTest, EachVoiceGetsItsStaffListPositionPartStavesAndStems)
{
    struct Case {
        int voice, row;
        int staff, list, partstaff, partstaves, dir, brace;
    } cases[] = {
        {0, 0, 0, 1, 0, 1, 3, 0},    // free stems
        {1, 1, -1, 2, 0, 0, 3, 0},   // Don't Print: staff -1, no part staves
        {2, 2, 1, 3, 0, 2, 2, 1},    // first of the piano's two staves, stems up, braced
        {3, 3, 2, 4, 1, 2, 1, 0},    // second, stems down
        {1, -1, -1, 0, 0, 0, 0, 0},  // in no row
    };
    // Voice 1 comes up twice, so the last case writes in front of a chord that already has the
    // PRINT of the second case.
    for (const Case &c : cases) {
        Node note = piece[c.voice].notes[1];
        write_voice_print(int16_t(c.voice), note, c.row < 0 ? NIL : row(c.row), rows, 0);
        Node p = findfirst(PRINT, note, 0);
        ASSERT_TRUE(p) << c.voice;
        EXPECT_EQ(back(note), p);
        EXPECT_EQ(xsstaff(p), c.staff) << "voice " << c.voice;
        EXPECT_EQ(xlist(p), c.list) << "voice " << c.voice;
        EXPECT_EQ(int(xpartstaff(p)), c.partstaff) << "voice " << c.voice;
        EXPECT_EQ(int(xpartstaves(p)), c.partstaves) << "voice " << c.voice;
        EXPECT_EQ(int(xfirst_brace(p)), c.brace) << "voice " << c.voice;
        EXPECT_EQ(int(xfirst_bracket(p)), 2) << "no bracket unless the user draws one";
        // A voice in no row is not held to a stem direction, so the 0 in that case is only a
        // filler.
        if (c.row >= 0) {
            EXPECT_EQ(xprintdir(p), c.dir) << "voice " << c.voice;
        }
        EXPECT_EQ(xcontext(p), 1);
    }
}

TEST_F(WritePrintTest, ThePrintsBeforeTheChordAreReplacedAndUndoBringsThemBack)
{
    Node note = piece[0].notes[1];
    // 70 differs from the 50 given to every row by make_rows, which shows that the size is taken
    // from the row.
    set_xvsize(row(0), 70);
    write_voice_print(0, note, row(0), rows, 0);
    // Index 0 is the voice's first PRINT and index 1 the one just written. The second write must
    // replace the latter yet carry this bracket over.
    set_xfirst_bracket(prints(0)[1], 1);
    write_voice_print(0, note, row(0), rows, 0);
    ASSERT_EQ(prints(0).size(), 2u) << "the voice's first PRINT and one before the chord";
    EXPECT_EQ(xstaffsize(prints(0)[1]), 70);
    EXPECT_EQ(int(xfirst_bracket(prints(0)[1])), 1) << "the user's bracket stays";
    // Both writes fall in the group SetUp opened, so a single undo goes back past both, to the
    // first PRINT alone.
    start_undo_group(0);
    undo_redo(1);
    ASSERT_EQ(prints(0).size(), 1u);
}

TEST_F(WritePrintTest, LaterPrintsGoForTheRemainderOrAreAskedToFollowTheSizeOrType)
{
    // A later PRINT of another size after the second note.
    auto later_print = [&](int size, int type) {
        // Starting from a copy of the voice's first PRINT leaves size and tablature as the only
        // fields a case sets.
        Node p = copyOrlan(prints(0)[0]);
        set_xstaffsize(p, int16_t(size));
        set_xtablature(p, uint32_t(type));
        insertvc(p, piece[0].notes[1]);
        return p;
    };
    Node note = piece[0].notes[1];
    // The row has size 50. In the third case both size and tablature differ from it, yet only the
    // tablature question is expected, and answer 2 leaves the later PRINT at 70. With remainder
    // set, size_after is not looked at.
    struct Case {
        int size, type;
        int16_t remainder, answer;
        const char *question; // "" when none is asked
        int size_after;
    } cases[] = {
        {70, 0, 1, 0, "", 0},
        {70, 0, 0, 1, "Do you want to adjust the staff size setting for all of voice 'Horn'?", 50},
        {70, 2, 0, 2, "Do you want to adjust the tablature setting for all of voice 'Horn'?", 70},
        {50, 0, 0, 0, "", 50},
    };
    for (const Case &c : cases) {
        later_print(c.size, c.type);
        ScriptedAlerts alerts;
        if (c.answer)
            alerts.answer(c.answer);
        write_voice_print(0, note, row(0), rows, c.remainder);
        std::vector<Node> now = prints(0);
        if (c.remainder) {
            EXPECT_EQ(now.size(), 2u) << "the later PRINT is gone";
        } else {
            // The three are the voice's first PRINT, the one written before the chord and the
            // later one, which is therefore at index 2.
            ASSERT_EQ(now.size(), 3u);
            EXPECT_EQ(xstaffsize(now[2]), c.size_after);
        }
        ASSERT_EQ(alerts.shown.size(), *c.question ? 1u : 0u) << c.size << "," << c.type;
        if (*c.question) {
            EXPECT_EQ(alerts.shown[0].text, c.question);
        }
        start_undo_group(0);
        undo_redo(1);
        start_undo_group(1);
        // Undo takes back the written PRINT but leaves or restores the later one. That one is then
        // removed by hand, so that the next case starts from the first PRINT alone.
        ASSERT_EQ(prints(0).size(), 2u) << "undone";
        removevc(prints(0).back());
    }
}

} // namespace
