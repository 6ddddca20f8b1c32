/*
 * Runs add_voice and delete_voice on small built pieces and checks the note lists and the global
 * tables around them. Adding copies a voice's structure and puts rests in place of its notes;
 * deleting closes the gap in piece_start, page_start, param_chain and the voice groups, also for
 * other windows on the same document. A refused call returns 0, leaves a message in reports and
 * keeps voice_count as it was. The tests pass voice numbers that count from 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/fields.h"
#include "model/navigation.h"
#include "model/part_names.h"
#include "model/view_state.h"
#include "model/voice_edits.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "undo_fixture.h"

// Both operations forget the history: start each test with an empty one.
using AddDeleteVoice = UndoTest;

namespace {

// Collects NOTE nodes in list order, rests included, since a rest is a NOTE with its rest flag
// set. It reads raw_kind, so the current context does not hide a node.
std::vector<Node> notes_of(Node head)
{
    std::vector<Node> notes;
    for (Node p = head; p; p = next(p))
        if (raw_kind(p) == NOTE)
            notes.push_back(p);
    return notes;
}

} // namespace

TEST_F(AddDeleteVoice, NewVoiceCopiesTheStructureWithRests)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Piano", 0);
    v.clef(TREBLE_CLEF).key({4}).time(4, 4).note(3).note(3).note(2).bar();
    v.note(2).chord(2).rest(2).node(SPACE).bar().rest(1).with([](Node r) { set_xhider(r, 1); });
    v.system().rest(2).rest(2).node(TEMPO).context(2).layout();
    // Note 7 is the first rest after system(), so the node before it is the ENDSYST that opens the
    // second system. Starting the page there lets the test check that the new voice gets its own
    // matching page start.
    Node page = back(v.notes[7]);
    page_start[0] = page;
    std::vector<int> source_kinds = kinds_of(v.head());
    // The insertion point, the parameter's changed flag and the two formatting flags start at the
    // opposite of what is expected afterwards, so the checks at the end can tell that add_voice
    // set them.
    insertion_point = v.notes[0];
    param_array[553].changed = 1;
    OrlanDirty = PARTIALLY_FORMATTED = 0;
    set_cursor(TEXT_CURSOR);

    ASSERT_EQ(add_voice(0, "Piano", 1, 0), 1);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(current_cursor, TEXT_CURSOR) << "the watch while it works, then the cursor in force before";
    set_cursor(ARROW_CURSOR);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(kinds_of(v.head()), source_kinds);
    // The SPACE and TEMPO nodes of the source have no counterpart here, while clef, key, time
    // signature, bars and system breaks do. The first measure's three notes have become a single
    // NOTE.
    EXPECT_EQ(kinds_of(piece_start[1]),
              (std::vector<int>{ENDSYST, VINFO, PRINT, CLEF, KEYSIG, TIMESIG, NOTE, BAR, NOTE, BAR, NOTE,
                                ENDSYST, NOTE, NOTE, ENDSYST}));
    // A whole rest for each measure of notes; runs of single rests stay.
    struct Rest {
        int lgval, hider;
    };
    // The third whole rest was hidden in the source with hider 1, but its copy has hider 0. The
    // two rests of value 2 after the system break keep their value.
    const Rest rests[] = {{1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}};
    std::vector<Node> notes = notes_of(piece_start[1]);
    // The loop below indexes rests by note, so a differing count has to stop the test here.
    ASSERT_EQ(notes.size(), std::size(rests));
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_TRUE(xrest(notes[i]) && xendvcd(notes[i])) << i;
        EXPECT_EQ(int(xlgval(notes[i])), rests[i].lgval) << i;
        EXPECT_EQ(int(xhider(notes[i])), rests[i].hider) << i;
    }
    EXPECT_EQ(xvoice(notes[0]), 1u);

    Node vinfo = next(piece_start[1]);
    EXPECT_EQ(voice_part_name(1), "Piano");
    EXPECT_EQ(xvoiceOnPart(vinfo), 1);
    EXPECT_STREQ(voice_label(0), "Piano-1");
    EXPECT_STREQ(voice_label(1), "Piano-2");
    Node print = next(vinfo);
    // The source was put on staff 0, but the new voice starts with -1, so it does not share that
    // staff.
    EXPECT_EQ(xsstaff(print), -1);
    EXPECT_EQ(xslines(print), 5);
    EXPECT_EQ(xprintdir(print), 3);
    EXPECT_EQ(xstaffsize(print), 50);
    // The ENDSYST before note 3 of the copy answers to the one before note 7 of the source; the
    // numbers differ because measures of several notes shrank to one rest.
    EXPECT_EQ(page_start[1], back(notes[3]));
    EXPECT_TRUE(xstartpiece(piece_start[1]));

    EXPECT_EQ(insertion_point, NIL);
    EXPECT_EQ(param_array[553].changed, 0);
    EXPECT_TRUE(OrlanDirty);
    EXPECT_TRUE(PARTIALLY_FORMATTED);
}

// Rests of a new voice fill each measure to the time of the source's, also
// where a tuplet leaves a time no plain rest value adds up to.
TEST_F(AddDeleteVoice, NewVoiceRestsAddUpToTheMeasuresWithTuplets)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Piano", 0);
    v.time(4, 4).note(4).tuplet(3, 8).note(4).tuplet(3, 8).note(3).note(2).bar();
    v.note(3).tuplet(3, 8).note(3).tuplet(3, 8).note(3).tuplet(3, 8).note(2).bar();
    v.note(3).tuplet(5, 16).note(2).dots(1).bar();
    ASSERT_EQ(add_voice(0, "Piano", 1, 0), 1);
    EXPECT_TRUE(reports.reports.empty());

    // Asks for the time left at the first note after each bar, which is the time of the whole
    // measure. A bar with no note after it adds no entry, so the final bar line does not count as
    // an empty measure.
    auto measure_times = [](int voice) {
        std::vector<int32_t> times;
        bool at_start = true;
        for (Node p = piece_start[voice]; p; p = next(p)) {
            if (raw_kind(p) == BAR)
                at_start = true;
            else if (raw_kind(p) == NOTE && at_start) {
                times.push_back(find_meas_time_left(p));
                at_start = false;
            }
        }
        return times;
    };
    // Voice 0 is the source and voice 1 the copy; equal sizes show that no measure was lost or
    // split.
    std::vector<int32_t> source = measure_times(0), copy = measure_times(1);
    ASSERT_EQ(copy.size(), source.size());
    // The times are compared within 50 units and not for equality, because rests need not reach a
    // tuplet's time exactly.
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_NEAR(copy[i], source[i], 50) << "measure " << i + 1;
    for (Node n : notes_of(piece_start[1]))
        EXPECT_TRUE(xrest(n) && xvoice(n) == 1u);
}

TEST_F(AddDeleteVoice, ClefFlagKeepsTheNewVoicesClef)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice("Cello", 0);
    v.clef(BASS_CLEF).note(1).bar().clef(TREBLE_CLEF).note(1).bar().clef(ALTO_CLEF);
    v.with([](Node c) { set_xsmallclef(c, 1); }).note(1);

    // Adds 10 to the type of a small clef, so one number shows both type and size.
    auto clefs = [](int voice) {
        std::vector<int> types;
        for (Node p = piece_start[voice]; p; p = next(p))
            if (raw_kind(p) == CLEF)
                types.push_back(int(xclef(p)) + (xsmallclef(p) ? 10 : 0));
        return types;
    };
    // With the last argument 1, the clefs after the first do not change the new voice: three
    // source clefs leave two, both bass and of full size.
    ASSERT_EQ(add_voice(0, "Cello", 1, 1), 1);
    EXPECT_EQ(clefs(1), (std::vector<int>{BASS_CLEF, BASS_CLEF}));
    // With 0 the clefs are copied as they stand, including the small size of the third.
    ASSERT_EQ(add_voice(0, "Cello", 2, 0), 1);
    EXPECT_EQ(clefs(2), (std::vector<int>{BASS_CLEF, TREBLE_CLEF, ALTO_CLEF + 10}));
}

TEST_F(AddDeleteVoice, RefusalsLeaveThePieceAlone)
{
    // Fills the piece to its limit, so the next voice would be the 65th.
    PieceBuilder piece;
    for (int v = 0; v < 64; ++v)
        piece.voice("Choir").note(1);
    int32_t free_before = freeCount;
    EXPECT_EQ(add_voice(0, "Choir", 64, 0), 0);
    EXPECT_EQ(voice_count, 64);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_EQ(reports.reports[0].message, "You cannot add any more voices; 64 is the maximum!");

    // A second builder starts the piece over, which is why voice_count is 1 further down and not
    // 65. The reports are not cleared, so the next refusal is the second entry.
    PieceBuilder small;
    small.voice("Choir").note(1);
    free_before = freeCount;
    current_context = 2;
    EXPECT_EQ(add_voice(0, "Choir", 1, 0), 0);
    // Back in the score context, the next call can only be refused for its voice number.
    current_context = 1;
    EXPECT_EQ(voice_count, 1);
    EXPECT_EQ(freeCount, free_before);
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[1].level, 2);
    EXPECT_EQ(reports.reports[1].message, "You must be in the 'Score' notation context to create voices.");

    EXPECT_EQ(add_voice(3, "Choir", 1, 0), 0); // no such voice to copy
    EXPECT_TRUE(reports.contains("add_voice: there is no voice 3 to copy."));
    EXPECT_EQ(voice_count, 1);
}

TEST_F(AddDeleteVoice, DeleteRenumbersVoicesAndGroups)
{
    PieceBuilder piece;
    // Only voice 2 is given a staff, so the two deletions below return both values of had_staff.
    for (int v = 0; v < 5; ++v)
        piece.voice("Part", v == 2 ? 1 : -1).note(1);
    // Kept aside because piece_start itself shifts when a voice goes.
    Node heads[5];
    for (int v = 0; v < 5; ++v)
        heads[v] = piece_start[v];
    VOICE_GROUP a{}, b{};
    a.count = 4;
    // An entry is voice * 4 plus a value in the low two bits. Deleting voice 2 drops the entry 10,
    // and higher voices move down by 4 with their low bits kept: 15 becomes 11 and 16 becomes 12.
    // Entry 1, for voice 0, stays.
    a.entry[0] = 0 * 4 + 1, a.entry[1] = 2 * 4 + 2, a.entry[2] = 3 * 4 + 3, a.entry[3] = 4 * 4;
    b.count = 2;
    b.entry[0] = 4 * 4 + 2, b.entry[1] = 1 * 4 + 1;
    a.next = &b;
    voice_groups = &a;
    int32_t free_before = freeCount;

    // Starts at a value that is neither answer, so a call that left it unwritten would show.
    int16_t had_staff = -1;
    EXPECT_EQ(delete_voice(2, &had_staff), 1);
    EXPECT_EQ(had_staff, 1);
    EXPECT_EQ(voice_count, 4);
    // The fifth slot is compared too: the table's old last place must be NIL after the shift.
    EXPECT_EQ(std::vector<Node>(piece_start, piece_start + 5),
              (std::vector<Node>{heads[0], heads[1], heads[3], heads[4], NIL}));
    EXPECT_EQ(page_start[2], heads[3]);
    EXPECT_EQ(freeCount, free_before + 5); // ENDSYST VINFO PRINT NOTE ENDSYST
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(std::vector<int>(a.entry, a.entry + 3), (std::vector<int>{0 * 4 + 1, 2 * 4 + 3, 3 * 4}));
    ASSERT_EQ(b.count, 2);
    // This group never listed voice 2, yet its entry for voice 4 must follow the renumbering, from
    // 18 to 14. Voice 1 lies below the deleted one and stays at 5.
    EXPECT_EQ(std::vector<int>(b.entry, b.entry + 2), (std::vector<int>{3 * 4 + 2, 1 * 4 + 1}));

    EXPECT_EQ(delete_voice(0, &had_staff), 1);
    EXPECT_EQ(had_staff, 0);
    // Three voices are left by now, so 4 is out of range. The staff answer may be left out by
    // passing nullptr.
    EXPECT_EQ(delete_voice(4, nullptr), 0);
    EXPECT_TRUE(reports.contains("delete_voice: there is no voice 4."));
    voice_groups = nullptr;
}

TEST_F(AddDeleteVoice, DeleteShiftsThePerVoiceTablesOfEveryWindowOnThePiece)
{
    PieceBuilder piece;
    for (int v = 0; v < 3; ++v)
        piece.voice("Part").note(1).system().note(1);
    // This window shows the first page, another on the same file the
    // second; a window on another file is left alone.
    clear_view_table();
    auto shared = std::make_unique<PieceState>();
    shared->document_spec = document_spec;
    auto other_file = std::make_unique<PieceState>();
    other_file->document_spec = document_spec;
    // One changed character in the name is enough to make this a different document.
    other_file->document_spec.name[0] = 'x';
    std::unique_ptr<ViewState> views[2] = {std::make_unique<ViewState>(), std::make_unique<ViewState>()};
    for (int v = 0; v < 3; ++v) {
        // The global tables hold this window's state, while the two ViewState objects get nodes
        // from the second system. The different values show whether each table was shifted from
        // its own contents.
        page_start[v] = piece_start[v];
        param_chain[v] = piece[v].notes[0];
        for (auto &view : views) {
            view->page_start[v] = piece[v].notes[1];
            view->param_chain[v] = piece[v].notes[1];
        }
    }
    view_array[1] = {shared.get(), views[0].get(), 5};
    view_array[2] = {other_file.get(), views[1].get(), 6};
    current_view_index = 0;

    ASSERT_EQ(delete_voice(1, nullptr), 1);
    // The null entry stands for this window, whose tables are the globals; views[0] is the other
    // window on the same document.
    for (ViewState *v : {static_cast<ViewState *>(nullptr), views[0].get()}) {
        Node *pages = v ? v->page_start : page_start;
        Node *chains = v ? v->param_chain : param_chain;
        // After the deletion piece_start[1] is the head of what was voice 2, and that is what this
        // window's page start must have moved to.
        Node shown = v ? piece[2].notes[1] : piece_start[1];
        EXPECT_EQ(pages[1], shown) << (v ? "other window" : "this window");
        EXPECT_EQ(pages[2], NIL);
        EXPECT_EQ(chains[1], v ? piece[2].notes[1] : piece[2].notes[0]);
        EXPECT_EQ(chains[2], NIL);
    }
    EXPECT_EQ(views[1]->page_start[1], piece[1].notes[1]) << "another file's window keeps its tables";
    // The table holds plain pointers to objects owned by this test, so it is emptied before they
    // are destroyed.
    clear_view_table();
    current_view_index = -1;
}
