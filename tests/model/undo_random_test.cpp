// Long random command sequences, undone and redone completely, must give
// back every intermediate piece node for node and byte for byte; also with
// the pool kept at its low-water mark so that history is trimmed while
// commands record and while Undo and Redo replay.
#include "undo_fixture.h"

#include <random>

namespace {

struct RandomPiece {
    std::mt19937 rng;
    Node head, tail;
    Node ballast; // nodes held to keep the pool nearly full

    explicit RandomPiece(unsigned seed) : rng(seed) { head = make_voice(&tail); }

    int pick(int n) { return int(rng() % unsigned(n)); }

    // The permanent nodes between the voice's frame nodes.
    std::vector<Node> permanent_nodes()
    {
        std::vector<Node> v;
        for (Node n = next(head); n != tail; n = next(n))
            if (find_perm_node(n, false) == n)
                v.push_back(n);
        return v;
    }

    // One to three notes or symbols as a detached run.
    std::pair<Node, Node> new_run()
    {
        Node first = NIL, last = NIL;
        for (int i = 1 + pick(3); i > 0; --i) {
            Node unit = pick(2) ? make_note(pick(7)) : newOrlan(CLEF + pick(4), 0);
            Node unit_last = last_of_run(unit);
            for (int b = 2; b < 24; ++b)
                if (raw_kind(unit) != NOTE || b != 7)
                    rec(unit)[b] = uint8_t(rng());
            if (last) {
                set_next(last, unit);
                set_back(unit, last);
            } else {
                first = unit;
            }
            last = unit_last;
        }
        return {first, last};
    }

    void one_change()
    {
        std::vector<Node> perm = permanent_nodes(); // perm[0] is the VINFO
        switch (pick(4)) {
        case 0: { // insert
            auto [first, last] = new_run();
            insertvc_list_with_undo(first, last, skip_note_attributes(perm[pick(int(perm.size()))]));
            break;
        }
        case 1: { // copy
            if (perm.size() < 2)
                return;
            size_t a = 1 + pick(int(perm.size()) - 1), b = std::min(perm.size() - 1, a + pick(3));
            copyvc_list_with_undo(perm[a], skip_note_attributes(perm[b]),
                                  skip_note_attributes(perm[pick(int(perm.size()))]));
            break;
        }
        case 2: { // remove
            if (perm.size() < 2)
                return;
            size_t a = 1 + pick(int(perm.size()) - 1), b = std::min(perm.size() - 1, a + pick(3));
            removevc_list_with_undo(perm[a], skip_note_attributes(perm[b]));
            break;
        }
        default: { // modify
            Node n = perm[pick(int(perm.size()))];
            modifyvc_with_undo(n);
            for (int b = 2; b < 24; ++b)
                if (raw_kind(n) != NOTE || b != 7) // xselected stays clear
                    rec(n)[b] = uint8_t(rng());
            break;
        }
        }
    }

    // Takes free nodes until only `keep` are left. Every time the pool has
    // to grow the ballast takes the new block too, so stop after a few.
    int block_limit = pool_block_count + 3;
    void squeeze(int32_t keep)
    {
        while (freeCount > keep && pool_block_count <= block_limit) {
            Node n = newOrlan(BAR, 0);
            set_next(n, ballast);
            if (ballast)
                set_back(ballast, n);
            ballast = n;
        }
    }
};

void run_sequence(unsigned seed, int commands, bool squeezed)
{
    RandomPiece p(seed);
    int32_t keep = POOL_LOW_WATER + 2;
    std::vector<std::vector<NodeImage>> states{snapshot(p.head)};
    for (int c = 0; c < commands; ++c) {
        // Squeezed once there is history to trim: from then on the commands
        // live on what dropping the oldest commands gives back.
        if (squeezed && c == 20)
            p.squeeze(keep);
        start_undo_group(0);
        for (int k = 1 + p.pick(3); k > 0; --k)
            p.one_change();
        states.push_back(snapshot(p.head));
    }
    start_undo_group(0);
    expect_history_count();

    // Undo as far as the history reaches, then Redo likewise; every step
    // gives the state before (after) the command it replays.
    int grown_in_replay = 0;
    size_t at = states.size() - 1;
    auto replay_all = [&](int16_t which) {
        int steps = 0;
        while (undo_list_head[1 - which]) {
            if (squeezed)
                p.squeeze(keep);
            int32_t total = total_Orlan_count;
            menu_undo_redo(which);
            grown_in_replay += total_Orlan_count > total;
            ++steps;
            at = which ? at - 1 : at + 1;
            EXPECT_EQ(snapshot(p.head), states[at]) << "seed " << seed << (which ? " undo " : " redo ") << steps;
            expect_history_count();
            if (::testing::Test::HasFailure())
                break;
        }
        return steps;
    };
    int undone = replay_all(1);
    if (!squeezed) {
        EXPECT_EQ(undone, commands);
    }
    EXPECT_GT(undone, 0);
    int redone = replay_all(0);
    if (!squeezed) {
        EXPECT_EQ(redone, undone);
    } else {
        EXPECT_LT(undone, commands) << "the oldest commands were trimmed";
        EXPECT_GT(grown_in_replay, 0) << "a replay met a full pool with nothing to trim";
    }

    // Every node is accounted for: only the five template nodes are left.
    forget_undo(1);
    destroy_Orlan_list(p.head);
    destroy_Orlan_list(p.ballast);
    EXPECT_EQ(total_Orlan_count - freeCount, 5);
}

} // namespace

TEST_F(UndoTest, RandomCommandsUndoneAndRedoneGiveBackEveryState)
{
    for (unsigned seed : {1u, 2u, 3u})
        run_sequence(seed, 300, false);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}

TEST_F(UndoTest, RandomCommandsWithThePoolAtItsLowWaterMark)
{
    for (unsigned seed : {11u, 12u, 13u})
        run_sequence(seed, 300, true);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports.front().message;
}
