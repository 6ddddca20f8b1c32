#pragma once
// A pool with an empty history, small voice-like lists, and snapshots that
// compare a list node by node and byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "editing/selection.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/undo.h"
#include "support/pool_fixture.h"

class UndoTest : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        clear_history_globals();
    }
    void TearDown() override
    {
        clear_history_globals();
        voice_count = 0;
        PoolTest::TearDown();
    }
    static void clear_history_globals()
    {
        undo_list_head[0] = undo_list_head[1] = undo_list_tail[0] = undo_list_tail[1] = NIL;
        undo_list_index = 0;
        undo_node_count = 0;
        undo_replaying = false;
        voice_count = 1; // a piece is open
        insertion_point = NIL;
        MODE = MUSIC_MODE;
        group_selected = 0;
        // Undo looks for the note nearest the old insertion point on the
        // shown page of the selected voice: none, unless a test says so.
        selected_voice = NO_VOICE;
        for (Node &start : page_start)
            start = NIL;
    }
};

// Undo and Redo as the Edit menu runs them: every menu command first opens
// a group for itself.
inline void menu_undo_redo(int16_t which)
{
    start_undo_group(0);
    undo_redo(which);
}

struct NodeImage {
    uint32_t ix;
    std::array<uint8_t, 24> bytes;
    bool operator==(const NodeImage &o) const { return ix == o.ix && bytes == o.bytes; }
};

inline std::vector<NodeImage> snapshot(Node head)
{
    std::vector<NodeImage> v;
    Node prev = NIL;
    for (Node n = head; n; prev = n, n = next(n)) {
        EXPECT_EQ(back(n), prev) << "broken back link at node " << n.ix;
        NodeImage img{n.ix, {}};
        std::memcpy(img.bytes.data(), rec(n), 24);
        v.push_back(img);
    }
    return v;
}

inline int32_t list_length(Node n)
{
    int32_t c = 0;
    for (; n; n = next(n))
        ++c;
    return c;
}

// The history's count agrees with what its lists hold.
inline void expect_history_count()
{
    EXPECT_EQ(undo_node_count, list_length(undo_list_head[0]) + list_length(undo_list_head[1]));
    for (int i = 0; i < 2; ++i)
        if (undo_list_head[i]) {
            EXPECT_EQ(raw_kind(undo_list_head[i]), MARK);
            EXPECT_FALSE(back(undo_list_head[i]));
            EXPECT_FALSE(next(undo_list_tail[i]));
        }
}

// ENDSYST, VINFO, ENDSYST: the frame of a voice.
inline Node make_voice(Node *end)
{
    Node head = newOrlan(ENDSYST, 0), vinfo = newOrlan(VINFO, 0), tail = newOrlan(ENDSYST, 0);
    set_xstartpiece(head, 1);
    set_xendpiece(tail, 1);
    insertvc(tail, head);
    insertvc(vinfo, head);
    if (end)
        *end = tail;
    return head;
}

// A NOTE with its NTDATA, as a detached run; returns the NOTE.
inline Node make_note(int mod7, Node *ntdata = nullptr)
{
    Node n = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0);
    set_xmod7(n, mod7);
    set_xlgval(n, 4);
    set_xendvcd(n, 1);
    set_xscrhdx(d, -1000);
    set_next(n, d);
    set_back(d, n);
    if (ntdata)
        *ntdata = d;
    return n;
}
