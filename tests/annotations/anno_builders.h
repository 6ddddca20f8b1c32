#pragma once
// Text annotations and placed notes for pieces built in code.
#include <cstring>
#include <vector>

#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "support/piece_builder.h"

// A text annotation for the next note: its head, a PDATA whose screen box
// is (x, y)..(x + 200, y + 20), and one TEXT node.
inline Node add_text(VoiceBuilder &v, const char *text, int16_t x = 0, int16_t y = 0)
{
    v.node(TPARAM);
    Node head = v.last();
    set_xtextsize(head, 12);
    v.node(PDATA);
    set_xscrx1(v.last(), x);
    set_xscry1(v.last(), y);
    set_xscrx2(v.last(), x + 200);
    set_xscry2(v.last(), y + 20);
    v.node(TEXT);
    for (size_t i = 0; i < std::strlen(text); ++i)
        set_xtext(v.last(), int(i), uint8_t(text[i]));
    return head;
}

// Gives a note a screen place: its head at (x, y) page units.
inline void place_note(Node note, int16_t x, int16_t y)
{
    Node d = ensure_ntdata(note);
    set_xscrhdx(d, x / 10);
    set_xhdx(d, x);
    set_xhdy(d, y);
}

// The annotation heads of a voice, in order.
inline std::vector<Node> heads_of(Node voice_head)
{
    std::vector<Node> heads;
    for (Node n = voice_head; n; n = next(n))
        if ((raw_kind(n) == TPARAM && !xadjacent(n)) || raw_kind(n) == LINE)
            heads.push_back(n);
    return heads;
}

// The annotation heads standing directly before a note.
inline std::vector<Node> heads_before(Node note)
{
    std::vector<Node> heads;
    for (Node n = back(note); n && raw_kind(n) != NOTE && raw_kind(n) != ENDSYST; n = back(n))
        if ((raw_kind(n) == TPARAM && !xadjacent(n)) || raw_kind(n) == LINE)
            heads.insert(heads.begin(), n);
    return heads;
}

inline Node pdata_of(Node head)
{
    Node pd = next(head);
    return pd && raw_kind(pd) == PDATA ? pd : NIL;
}
