/*
 * Checks that inserting, copying and removing nodes keeps the next and back links in step, returns
 * freed nodes to the pool and keeps a chord's end mark on its last note.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/fields.h"
#include "model/lists.h"
#include "support/pool_fixture.h"

using Lists = PoolTest;

TEST_F(Lists, InsertCopyAndRemoveKeepBothLinksConsistent)
{
    Node head = newOrlan(ENDSYST, 0), tail = newOrlan(ENDSYST, 0);
    insertvc(tail, head);
    Node a = newOrlan(CLEF, 0), b = newOrlan(KEYSIG, 0);
    insertvc(b, a); // run a-b
    // NIL as the last node takes the run to its end.
    insertvc_list(a, NIL, head);
    EXPECT_EQ(kinds_of(head), (std::vector<int>{ENDSYST, CLEF, KEYSIG, ENDSYST}));
    EXPECT_EQ(back(tail), b);
    EXPECT_EQ(back(a), head);

    Node last = copyvc_list(a, b, b);
    EXPECT_EQ(kinds_of(head), (std::vector<int>{ENDSYST, CLEF, KEYSIG, CLEF, KEYSIG, ENDSYST}));
    EXPECT_EQ(next(last), tail);
    EXPECT_EQ(back(tail), last);
    // An empty run copies nothing and gives back the node it was to follow.
    EXPECT_EQ(copyvc_list(NIL, NIL, head), head);

    int32_t before = freeCount;
    removevc_list(next(b), last);
    EXPECT_EQ(freeCount, before + 2);
    EXPECT_EQ(kinds_of(head), (std::vector<int>{ENDSYST, CLEF, KEYSIG, ENDSYST}));
    EXPECT_EQ(back(tail), b);
}

TEST_F(Lists, RemovingTheLastNoteOfAChordHandsItsEndToTheNoteBefore)
{
    Node head = newOrlan(ENDSYST, 0);
    Node n1 = newOrlan(NOTE, 0), d = newOrlan(NTDATA, 0), n2 = newOrlan(NOTE, 0);
    set_xendvcd(n2, 1);
    // Each node goes directly after head, so inserting in reverse gives n1, d, n2.
    insertvc(n2, head);
    insertvc(d, head);
    insertvc(n1, head);
    removevc(n2);
    EXPECT_EQ(xendvcd(n1), 1u);
    EXPECT_FALSE(next(d));
}
