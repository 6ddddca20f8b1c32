// Inserting and removing system starts in every voice, the Page menu's
// system and page commands, and the two piece checks, on pieces built in
// code; every change is undone node for node and byte for byte.
#include <functional>
#include <string>
#include <vector>

#include "documents/header.h"
#include "engine/page_queries.h"
#include "engine/systems.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/undo_fixture.h"
#include "params/param_table.h"
#include "support/piece_builder.h"

namespace {

class SystemStarts : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        clear_layout_records();
        current_context = 1;
        page_count = 1;
        set_option_word(1, OPT_CLEF_AT_SYSTEMS, 0);
        set_option_word(1, OPT_KEY_AT_SYSTEMS, 0);
    }
    // The piece is built: pages start at the voices' starts, and a command's
    // group is open.
    void ready()
    {
        for (int v = 0; v < voice_count; ++v)
            page_start[v] = piece_start[v];
        start_undo_group(1);
    }
    std::vector<std::vector<NodeImage>> images() const
    {
        std::vector<std::vector<NodeImage>> all;
        for (int v = 0; v < voice_count; ++v)
            all.push_back(snapshot(piece_start[v]));
        return all;
    }
    // Undo gives back exactly what was there before.
    void expect_undo_restores(const std::vector<std::vector<NodeImage>> &before)
    {
        menu_undo_redo(1);
        EXPECT_EQ(images(), before);
        expect_history_count();
    }
    int endsysts(int v) const
    {
        int n = 0;
        for (Node p = piece_start[v]; p; p = next(p))
            n += kind(p) == ENDSYST;
        return n;
    }
    PieceBuilder piece;
};

VoiceBuilder &two_bars_of_quarters(VoiceBuilder &v, int clef)
{
    return v.clef(clef).key({4}).time(2, 4).note(3).note(3, 1).bar().note(3, 2).note(3, 3).bar().note(3).note(3);
}

TEST_F(SystemStarts, InsertingMovesTheBarToThePreviousSystemAndUndoes)
{
    set_option_word(1, OPT_CLEF_AT_SYSTEMS, 1);
    set_option_word(1, OPT_KEY_AT_SYSTEMS, 1);
    VoiceBuilder &a = two_bars_of_quarters(piece.voice("A", 0), TREBLE_CLEF);
    two_bars_of_quarters(piece.voice("B", 1), BASS_CLEF);
    ready();
    auto before = images();

    ASSERT_EQ(insert_system_start(a.notes[2], 0, 0), 1);
    const std::vector<int> expected = {ENDSYST, VINFO, PRINT, CLEF, KEYSIG, TIMESIG, NOTE, NOTE,
                                       BAR,     ENDSYST, CLEF, KEYSIG, NOTE, NOTE, BAR, NOTE, NOTE, ENDSYST};
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(kinds_of(piece_start[v]), expected) << "voice " << v;
    Node e = back(back(back(a.notes[2])));
    ASSERT_EQ(kind(e), ENDSYST);
    EXPECT_EQ(raw_context(e), 1);
    EXPECT_EQ(xendpage(e), 0u);
    EXPECT_EQ(xclef(next(e)), uint32_t(TREBLE_CLEF));
    EXPECT_EQ(xclef(next(back(back(back(piece[1].notes[2]))))), uint32_t(BASS_CLEF));
    EXPECT_TRUE(reports.reports.empty());

    expect_undo_restores(before);
}

TEST_F(SystemStarts, InsertingAtASystemStartOnlySetsThePageEnd)
{
    VoiceBuilder &a = piece.voice().note(3).bar().system().note(3);
    piece.voice().note(3).bar().system().note(3);
    ready();
    auto before = images();
    EXPECT_EQ(insert_system_start(a.notes[1], 1, 0), 0);
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(xendpage(back(piece[v].notes[1])), 1u);
    EXPECT_EQ(endsysts(0), 3);
    expect_undo_restores(before);
}

TEST_F(SystemStarts, ExtraneousSignaturesGoWithUndo)
{
    VoiceBuilder &a = piece.voice().note(3).bar().clef(TREBLE_CLEF).clef(BASS_CLEF).time(2, 4).time(3, 4).note(3);
    ready();
    auto before = images();
    ASSERT_EQ(insert_system_start(a.notes[1], 0, 0), 1);
    EXPECT_TRUE(reports.contains("Removing extraneous CLEF node."));
    EXPECT_TRUE(reports.contains("Removing extraneous TIMESIG node."));
    EXPECT_EQ(kinds_of(piece_start[0]),
              (std::vector<int>{ENDSYST, VINFO, PRINT, NOTE, BAR, CLEF, TIMESIG, ENDSYST, NOTE, ENDSYST}));
    expect_undo_restores(before);
}

TEST_F(SystemStarts, SplitSystemRefusesNothingOrANonCommonTimePoint)
{
    VoiceBuilder &a = piece.voice().note(3).note(3).bar().system().note(3);
    piece.voice().note(2).bar().system().note(3);
    ready();
    auto before = images();
    Node undo_tail = undo_list_tail[0];

    split_system_at_note(a.notes[2]); // already starts its system
    split_system_at_note(a.notes[0]); // starts the piece
    EXPECT_EQ(images(), before);
    EXPECT_EQ(undo_list_tail[0], undo_tail);
    EXPECT_TRUE(reports.reports.empty());

    split_system_at_note(a.notes[1]); // the other voice holds a half note
    EXPECT_TRUE(reports.contains(not_at_timing_boundary));
    EXPECT_EQ(images(), before);
}

TEST_F(SystemStarts, DeletingASystemStartJoinsEveryVoiceAndUndoes)
{
    VoiceBuilder &a = piece.voice().clef(TREBLE_CLEF).note(3).bar().system().note(3).bar().system().note(3);
    piece.voice("B", 1).clef(BASS_CLEF).note(3).bar().system().note(3).bar().system().note(3);
    ready();
    auto before = images();
    delete_system_start(a.notes[1], 1, 0, 0);
    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(endsysts(v), 3) << v;
    EXPECT_EQ(kind(back(piece[1].notes[1])), BAR);
    expect_undo_restores(before);
}

TEST_F(SystemStarts, SystemsOfDifferentStaffCountsAreNotJoined)
{
    VoiceBuilder &a = piece.voice("A", 0).note(3).bar().system().note(3);
    piece.voice("B", 1).note(3).bar().system().print(-1).note(3);
    ready();
    auto before = images();
    delete_system_start(a.notes[1], 1, 0, 0);
    EXPECT_TRUE(reports.contains("You must use the Parts and Voices... menu option to make the number of staves "
                                 "the same in both systems before you combine systems!"));
    EXPECT_EQ(images(), before);

    delete_system_start(a.notes[1], 1, 0, 1); // the caller skips the check
    EXPECT_EQ(endsysts(0), 2);
    EXPECT_EQ(endsysts(1), 2);
    expect_undo_restores(before);
}

TEST_F(SystemStarts, RedundantSignaturesAfterAJoinedStartGo)
{
    struct Case {
        const char *what;
        std::function<void(VoiceBuilder &)> before, after;
        int removed_kind; // 0: nothing removed
    };
    const Case cases[] = {
        {"same clef", [](VoiceBuilder &v) { v.clef(TREBLE_CLEF); }, [](VoiceBuilder &v) { v.clef(TREBLE_CLEF); },
         CLEF},
        {"new clef", [](VoiceBuilder &v) { v.clef(TREBLE_CLEF); }, [](VoiceBuilder &v) { v.clef(BASS_CLEF); }, 0},
        {"same key", [](VoiceBuilder &v) { v.key({4, 1}); }, [](VoiceBuilder &v) { v.key({4, 1}); }, KEYSIG},
        {"new key", [](VoiceBuilder &v) { v.key({4, 1}); }, [](VoiceBuilder &v) { v.key({4}); }, 0},
    };
    for (const Case &c : cases) {
        PieceBuilder fresh;
        VoiceBuilder &v = fresh.voice();
        c.before(v);
        v.note(3).bar().system();
        c.after(v);
        v.note(3);
        ready();
        auto before = images();
        Node e = back(back(v.notes[1]));
        ASSERT_EQ(kind(e), ENDSYST) << c.what;
        remove_redundant_signatures(e);
        if (c.removed_kind) {
            EXPECT_EQ(next(e), v.notes[1]) << c.what;
        } else {
            EXPECT_EQ(images(), before) << c.what;
        }
        expect_undo_restores(before);
    }
}

TEST_F(SystemStarts, PagesSplitAndJoin)
{
    piece.voice().note(3).layout().bar().system().note(3).layout().bar().system().note(3).layout();
    piece.voice("B", 1).note(3).bar().system().note(3).bar().system().note(3);
    ready();

    split_page(1);
    EXPECT_EQ(page_count, 2);
    count_pages();
    EXPECT_EQ(page_count, 2);
    // Layout nodes of the new page are gone; those before the break stay.
    EXPECT_EQ(kind(next(piece[0].notes[0])), NTDATA);
    EXPECT_NE(kind(next(piece[0].notes[1])), NTDATA);
    EXPECT_NE(kind(next(piece[0].notes[2])), NTDATA);

    start_undo_group(0);
    add_to_next_page(0);
    EXPECT_EQ(page_count, 1);
    count_pages();
    EXPECT_EQ(page_count, 1);
    menu_undo_redo(1); // joining
    count_pages();
    EXPECT_EQ(page_count, 2);

    // Splitting where the page already ends changes nothing.
    split_page(1);
    count_pages();
    EXPECT_EQ(page_count, 2);
    menu_undo_redo(1); // splitting
    count_pages();
    EXPECT_EQ(page_count, 1);
    EXPECT_EQ(xendpage(back(piece[1].notes[1])), 0u);
}

TEST_F(SystemStarts, AddToNextSystemMovesTheRestOfTheSystemOn)
{
    VoiceBuilder &a = piece.voice().note(3).note(3).bar().system().note(3);
    piece.voice().note(3).note(3).bar().system().note(3);
    ready();
    auto before = images();
    add_to_next_system(a.notes[1]);
    // The note starts the system that now holds the old next system too.
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(endsysts(v), 3) << v;
        EXPECT_EQ(kind(back(piece[v].notes[1])), ENDSYST) << v;
        EXPECT_NE(kind(back(piece[v].notes[2])), ENDSYST) << v;
    }
    expect_undo_restores(before);
}

TEST_F(SystemStarts, FirstBarTheVoicesDisagreeOn)
{
    piece.voice().note(3).note(3).bar().note(3).note(3).bar().note(3).note(3).bar().note(3);
    VoiceBuilder &b = piece.voice().note(3).note(3).bar().note(3).note(3).bar().note(3).note(3).bar().note(3);
    ready();
    EXPECT_EQ(first_inconsistent_playback_bar(), -1);

    // The second voice's last bar line stands a beat late.
    Node bar = back(b.notes[6]);
    ASSERT_EQ(kind(bar), BAR);
    removevc_with_undo(bar);
    insertvc_with_undo(newOrlan(BAR, 0), b.notes[6]);
    EXPECT_EQ(first_inconsistent_playback_bar(), 4);
}

TEST_F(SystemStarts, NotesThatPrintNowhereAreFoundOrMadeRests)
{
    piece.voice().note(3).bar().note(3);
    VoiceBuilder &b = piece.voice().note(3).bar().print(-1).note(3).note(3).rest(3).print(0).note(3);
    ready();
    auto before = images();
    int16_t voice = -1;
    EXPECT_EQ(find_invisible_notes(&voice), 2);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(images(), before);

    EXPECT_EQ(find_invisible_notes(nullptr), 2);
    EXPECT_EQ(xrest(b.notes[1]), 1u);
    EXPECT_EQ(xrest(b.notes[2]), 1u);
    EXPECT_EQ(xrest(b.notes[4]), 0u); // prints again
    EXPECT_EQ(find_invisible_notes(&voice), -1);
    expect_undo_restores(before);
}

} // namespace
