#pragma once
// Staff chords built in code for chord placement: three staves 1000 apart
// (line distance 50, five lines), the current x at 1000, the parameter
// table at its defaults. A note is given by a staff step s relative to the
// middle line: xmod7 30 + s, head y = middle line + 25 s.
#include <initializer_list>
#include <vector>

#include "documents/header.h"
#include "engine/placement.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/view_state.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"

class PlacementTest : public PoolTest {
protected:
    static constexpr int X = 1000, MID = 1000, SP = 50;

    void SetUp() override
    {
        PoolTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        for (Node &p : param_chain)
            p = NIL;
        clear_layout_records();
        for (int k = 0; k < 3; ++k) {
            SDATA &sd = staff_data[k];
            sd.ymid = int16_t(ymid(k));
            sd.yspace = SP;
            sd.nlines = 5;
        }
        first_pstaff = 0;
        last_pstaff = 2;
        curxloc = X;
    }
    void TearDown() override
    {
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        PoolTest::TearDown();
    }

    static int ymid(int staff) { return MID + 1000 * (1 - staff); }
    // A parameter's normal value at the default staff size.
    static int P(int16_t n) { return param_array[n].normal.i; }

    // A note of the voice (voices are made as needed) on staff 1 unless
    // given; accidental 0 none, else shown.
    Node note(int voice, int lgval, int step, int acc = 0, int staff = 1)
    {
        while (voices_made <= voice)
            add_voice(staff);
        VoiceBuilder &v = piece[voice];
        v.note(lgval, 30 + step);
        Node n = v.notes.back();
        set_xacc(n, uint32_t(acc));
        set_xaccplot(n, acc != 0);
        Node d = ensure_ntdata(n);
        set_xhdy(d, ymid(staff) + 25 * step);
        set_xhdx(d, X);
        return n;
    }
    Node rest(int voice, int lgval, int staff = 1)
    {
        while (voices_made <= voice)
            add_voice(staff);
        VoiceBuilder &v = piece[voice];
        v.rest(lgval);
        Node n = v.notes.back();
        ensure_ntdata(n);
        return n;
    }
    // Links the notes as one staff chord; down-stem notes first, then the
    // up-stem ones.
    void chord(std::initializer_list<Node> down, std::initializer_list<Node> up, int staff = 1, int layer = 0)
    {
        std::vector<Node> all(down);
        all.insert(all.end(), up.begin(), up.end());
        StaffChain(staff, layer).chord(all, STEM_DOWN);
        for (Node n : up)
            set_xstmdir(next(n), STEM_UP);
        for (Node n : down)
            set_xstmdir(next(n), STEM_DOWN);
    }
    static int16_t hdx(Node n) { return int16_t(xhdx(next(n))); }
    static int16_t hdy(Node n) { return int16_t(xhdy(next(n))); }
    static int stemoff(Node n) { return int(xstemxoff(next(n))); }
    static int accx(Node n) { return int(xaccx(next(n))); }

    // A new voice on the staff; returns its number.
    int add_voice(int staff = 1)
    {
        piece.voice("Part", staff);
        return voices_made++;
    }

    PieceBuilder piece;
    int voices_made = 0;
};
