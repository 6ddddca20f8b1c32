#pragma once
// Formats pieces built in code through the real pass chain and writes out
// every chained note as one line, in chain order per staff and layer:
//
//   "<staff>.<layer> v<voice>:<note index> t<chord time>[|] <y> <stem> <beam>[ <tuplet>]"
//
// where | marks the last note of a staff chord; y is "y<head y - middle
// line y>" (a rest on a normal staff, whose y the chord placement sets
// later, shows "rest"); stem is "up" or "dn", with "!" when relink forced
// it; beam is "B" for a final beam end, "b" for a candidate still open and
// "-" for a note beamed on; tuplet lists "i" (in a tuplet group) and, at a
// chord end, "S", "E" and "M<mark>" for a group's start, end and number.
// Asked for, each line also ends " x<xhdx> o<xorigin> i<ideal x>": the
// head's x and its staff chord's packed and ideal x, as spacing and
// justification leave them.
#include <string>
#include <vector>

#include "support/piece_builder.h"
#include "support/pool_fixture.h"

class ChainPassTest : public PoolTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Formats a page (expecting success) and dumps the chains.
    std::vector<std::string> format(int16_t page = 1);
    std::vector<std::string> dump(bool with_x = false) const;

    // The notes behind the dump, for tests that compute with their values.
    struct Chained {
        int staff, layer;
        Node note;
        int32_t time;         // xswholec of the staff chord, 0 without one
        int hdx, origin, ideal; // xhdx; xorigin and ideal x of the staff chord
    };
    static std::vector<Chained> chained_notes();

    PieceBuilder piece;
};
