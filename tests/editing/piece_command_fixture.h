#pragma once
// What the tests of commands on pieces built in code share: a frame to run
// in, the shown page made the whole piece, notes placed on it for the
// insertion point or a range, and a command run with its dialog answered.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "model/fields.h"
#include "model/view_state.h"
#include "note_edit_support.h"
#include "params/params_services.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/events.h"

class PieceCommandTest : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_test_frame());
        events_started = true;
        refill_param_table();
    }
    void TearDown() override
    {
        insertion_point = NIL;
        group_selected = 0;
        UndoTest::TearDown();
    }
    // The shown page is the whole piece.
    void whole_page()
    {
        for (int v = 0; v < voice_count; ++v) {
            page_start[v] = piece_start[v];
            set_xendpage(piece[v].end(), 1);
        }
    }
    // Where a click finds the note.
    static void place(Node note) { set_xscrhdx(ensure_ntdata(note), 100); }
    void at(Node note)
    {
        place(note);
        insertion_point = note;
        group_selected = 0;
    }
    void range(std::initializer_list<Node> notes)
    {
        for (Node n : notes) {
            place(n);
            set_xselected(n, 1);
        }
        group_selected = 1;
    }
    // Runs a command answering its dialog; the dialog must be used up.
    static void run(const std::function<void()> &command, const std::function<void(DialogDriver &)> &answer)
    {
        DialogDriver d;
        answer(d);
        command();
        EXPECT_EQ(d.pending(), 0u);
    }
    PieceBuilder piece;
};
