// The voices take the order of the Parts and Voices rows, and every window
// on the piece keeps its per-voice tables in step with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "editing/parts_voices.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/round_trip.h"

namespace {

// A free-standing list of rows, each naming the voices given.
Node rows_of(std::initializer_list<std::initializer_list<int>> rows)
{
    Node first = NIL, last = NIL;
    for (const auto &voices : rows) {
        Node row = newOrlan(VOICES, 0);
        int count = 0;
        for (int v : voices)
            set_xventry(row, count++, uint8_t(v << 2 | 1));
        set_xvcount(row, uint8_t(count));
        set_xvprint(row, 1);
        if (last)
            insertvc(row, last);
        else
            first = row;
        last = row;
    }
    return first;
}

class ReorderVoicesTest : public PoolTest {
protected:
    // Voices 0 Flute, 1 Oboe-1, 2 Horn, 3 Oboe-2.
    void SetUp() override
    {
        PoolTest::SetUp();
        for (const char *name : {"Flute", "Oboe", "Horn", "Oboe"})
            piece.voice(name).note(3);
        set_xvoiceOnPart(piece[3].vinfo(), 1);
        for (int v = 0; v < 4; ++v) {
            heads[v] = piece_start[v];
            page_start[v] = piece[v].notes[0];
            param_chain[v] = piece[v].end();
        }
        make_part_list(1);
        selected_voice = 0;
        current_context = 1;
    }
    void TearDown() override
    {
        // The rows of the notation context a case chose are the test's own.
        current_context = 1;
        expect_reopens_without_message();
        clear_view_table();
        current_view_index = -1;
        // The pages and the selected voice point into this test's piece; a
        // later test's undo would look for the nearest note there.
        std::fill(page_start, page_start + MAX_VOICES, NIL);
        selected_voice = NO_VOICE;
        PoolTest::TearDown();
    }
    PieceBuilder piece;
    Node heads[4];
};

TEST_F(ReorderVoicesTest, EachPartFollowsTheFirstRowThatNamesOneOfItsVoices)
{
    // Another window on the same piece, showing its own page.
    clear_view_table();
    auto shared = std::make_unique<PieceState>();
    shared->document_spec = document_spec;
    auto other = std::make_unique<ViewState>();
    for (int v = 0; v < 4; ++v) {
        other->page_start[v] = heads[v];
        other->param_chain[v] = piece[v].notes[0];
    }
    other->selected_voice = 2;
    other->part_count = 3;
    other->part_list[0] = 0, other->part_list[1] = 1, other->part_list[2] = 2;
    current_view_index = 0;
    view_array[0] = {shared.get(), nullptr, 1};
    view_array[1] = {shared.get(), other.get(), 1};

    Node rows = rows_of({{2}, {3}, {0}});
    reorder_voices(rows);
    // Horn, then both Oboe voices in voice order, then Flute.
    const int moved[] = {2, 1, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(piece_start[i], heads[moved[i]]) << i;
        EXPECT_EQ(page_start[i], piece[moved[i]].notes[0]) << i;
        EXPECT_EQ(param_chain[i], piece[moved[i]].end()) << i;
        EXPECT_EQ(other->page_start[i], heads[moved[i]]) << "the other window's page, voice " << i;
        EXPECT_EQ(other->param_chain[i], piece[moved[i]].notes[0]) << i;
        EXPECT_EQ(xvoice(piece[moved[i]].notes[0]), uint32_t(i));
    }
    EXPECT_EQ(selected_voice, 3);
    EXPECT_EQ(other->selected_voice, 0);
    ASSERT_EQ(part_count, 3);
    EXPECT_EQ(std::vector<int16_t>(part_list, part_list + 3), (std::vector<int16_t>{0, 1, 3}));
    EXPECT_EQ(std::vector<int16_t>(other->part_list, other->part_list + 3), (std::vector<int16_t>{0, 1, 3}));
    EXPECT_EQ(xventry(rows, 0) >> 2, 0u) << "the rows name the voices by their new numbers";
    EXPECT_EQ(xventry(next(rows), 0), uint32_t(2 << 2 | 1));
    EXPECT_STREQ(voice_label(1), "Oboe-1");
    destroy_Orlan_list(rows);
}

TEST_F(ReorderVoicesTest, RowsThatLeaveAVoiceOutChangeNothing)
{
    struct Case {
        std::initializer_list<std::initializer_list<int>> rows;
        int context;
        bool confusion;
    } cases[] = {
        {{{2}, {0}}, 1, true},          // Oboe is in no row
        {{{2}, {3}, {0}}, 2, false},    // only the Score's rows order the voices
    };
    for (const Case &c : cases) {
        current_context = int16_t(c.context);
        Node rows = rows_of(c.rows);
        reports.reports.clear();
        reorder_voices(rows);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(piece_start[v], heads[v]) << v;
        EXPECT_EQ(reports.contains("Confusion in reorder_voices()!"), c.confusion);
        destroy_Orlan_list(rows);
    }
}

} // namespace
