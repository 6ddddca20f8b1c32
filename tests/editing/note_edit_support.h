#pragma once
// What the tests of entering and deleting notes share: a voice's rhythm as
// text, its image for byte-for-byte undo checks, and new notes.
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/pool.h"

namespace {

// The voice's notes as "n3" (a quarter note), "r4/3" (a triplet eighth
// rest), "n4g" (a grace eighth), "*" marking the insertion point.
[[maybe_unused]] std::string rhythm(Node head)
{
    std::string s;
    for (Node n = head; n; n = next(n)) {
        if (raw_kind(n) != NOTE)
            continue;
        if (!s.empty())
            s += ' ';
        s += (xrest(n) ? "r" : "n") + std::to_string(xlgval(n));
        if (xdots(n))
            s += ".";
        if (xtupl(n) != 1)
            s += "/" + std::to_string(xtupl(n));
        if (xgrace(n))
            s += "g";
        if (n == insertion_point)
            s += "*";
    }
    return s;
}

[[maybe_unused]] std::vector<NodeImage> image(Node head)
{
    std::vector<NodeImage> v = snapshot(head);
    for (NodeImage &img : v)
        if (raw_kind(Node(img.ix)) == NOTE)
            img.bytes[7] &= uint8_t(~0x40); // the selection flag, which undo clears
    return v;
}

// A new note outside any voice, ending its chord.
[[maybe_unused]] Node new_note(int lgval, int tupl = 1, int intimeof = 4)
{
    Node n = newOrlan(NOTE, 0);
    set_xlgval(n, uint32_t(lgval));
    set_xtupl(n, uint32_t(tupl));
    set_xintimeof(n, uint32_t(intimeof));
    set_xendvcd(n, 1);
    set_xdir(n, 3);
    set_xacc(n, 3); // every note spells an accidental, a natural here
    return n;
}

[[maybe_unused]] inline int32_t nodes_in_use() { return total_Orlan_count - freeCount; }

} // namespace
