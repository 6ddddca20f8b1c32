#pragma once
// Chords of one voice on staff 0 placed as spacing would place them and
// drawn as the system drawing pass would, for the tests of what the ties
// and slurs pass adds to them: ties, slurs, marks and tuplet numbers.
//
// The staff: middle line y 5000, 50 between lines (lines 4900..5100, so
// staff_top_y is 4900 and staff_bottom_y 5100). A head's xhdy is its
// bottom; an up stem stands 58 right of the head's x.
#include <functional>
#include <string>
#include <vector>

#include "engine/chord_drawing.h"
#include "engine/curves.h"
#include "engine/ge_fixture.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "support/piece_builder.h"

using Dump = std::vector<std::string>;

struct Head {
    int x, y;
    int mod7 = 0;
    int dir = 2;
    int lgval = 3;
    int grace = 0;
};

class ChainDrawingTest : public GeListFixture {
protected:
    void SetUp() override
    {
        GeListFixture::SetUp();
        look_up_platform_fonts();
        fresh();
    }

    void fresh()
    {
        GEinit(0);
        clear_layout_records();
        clear_slur_buffer();
        piece = PieceBuilder();
        SDATA &sd = staff_data[0];
        sd.ymid = 5000;
        sd.yspace = 50;
        sd.nlines = 5;
        first_pstaff = last_pstaff = 0;
        begin_drawing_reports();
    }

    // One voice on staff 0, one chord per head, each chord a quarter after
    // the previous one; drawn as the system drawing pass would, so that the
    // chords' extents hold their heads and stems.
    std::vector<Node> chain(const std::vector<Head> &heads)
    {
        std::vector<std::vector<Head>> singles;
        for (const Head &h : heads)
            singles.push_back({h});
        return chords(singles);
    }

    // The same with chords of several notes, listed upward; a chord's
    // time follows from the first note's value.
    std::vector<Node> chords(const std::vector<std::vector<Head>> &list)
    {
        VoiceBuilder &v = piece.voice("A", 0, 0);
        for (const auto &c : list)
            for (size_t i = 0; i < c.size(); ++i) {
                i ? v.chord(c[i].lgval, c[i].mod7) : v.note(c[i].lgval, c[i].mod7);
                if (c[i].grace)
                    v.grace();
            }
        v.layout();
        StaffChain chain(0, 0);
        std::vector<std::vector<Node>> members;
        size_t k = 0;
        for (const auto &c : list) {
            members.emplace_back(v.notes.begin() + long(k), v.notes.begin() + long(k + c.size()));
            chain.chord(members.back(), c[0].dir);
            k += c.size();
        }
        int32_t t = 0, last = 0;
        for (size_t j = 0; j < list.size(); ++j) {
            for (size_t i = 0; i < list[j].size(); ++i) {
                const Head &h = list[j][i];
                Node d = ntdata_of(members[j][i]);
                set_xhdx(d, int16_t(h.x));
                set_xhdy(d, int16_t(h.y));
                set_xstemxoff(d, int8_t(h.dir == 2 ? 58 : 0));
                set_xaccx(d, 0);
            }
            Node cd = cddatptr(members[j][0]);
            reset_chord_extents(cd);
            set_xswholec(next(cd), uint32_t(t));
            last = t;
            if (!list[j][0].grace)
                t += 131072 >> list[j][0].lgval;
        }
        staff_data[0].spcnext[0] = last;
        for (const auto &m : members)
            printcd(m.front(), m.back(), 0, 0);
        return v.notes;
    }

    // A TSMOD in front of a note, with the given bits set.
    static Node tsmod_before(Node n, const std::function<void(Node)> &bits)
    {
        Node t = newOrlan(TSMOD, 0);
        insertvc(t, back(n));
        bits(t);
        return t;
    }

    PieceBuilder piece;
};

