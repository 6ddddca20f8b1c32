#include <gtest/gtest.h>

#include <vector>

#include "../model/undo_fixture.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "editing/selection_checks.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "engine/engine_services.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "support/internal_reports.h"
#include "support/piece_builder.h"

namespace {

FieldName name(const char *n) { return field_name_entry(n); }

// The voice's nodes as they are stored, with the selection flags left out
// (undo deselects what it restores) and, when asked, without the place
// data of annotations, which formatting makes again.
std::vector<NodeImage> image(Node head, bool permanent_only = false)
{
    std::vector<NodeImage> v;
    for (NodeImage img : snapshot(head)) {
        Node n(img.ix);
        if (permanent_only && (raw_kind(n) == PDATA || raw_kind(n) == PVIEW))
            continue;
        if (raw_kind(n) == NOTE)
            img.bytes[15 - 8] &= uint8_t(~0x40);
        v.push_back(img);
    }
    return v;
}

// The bytes of count nodes from first on.
std::vector<NodeImage> run_bytes(Node first, int count)
{
    std::vector<NodeImage> v;
    for (Node n = first; n && count--; n = next(n)) {
        NodeImage img{n.ix, {}};
        std::memcpy(img.bytes.data(), rec(n), 24);
        v.push_back(img);
    }
    return v;
}

class FieldAssignment : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        current_anno = NIL;
    }
    void TearDown() override
    {
        current_anno = NIL;
        current_context = 1;
        context_count = 1;
        UndoTest::TearDown();
    }
    // Runs one assignment as a command, then undoes it: the voice must be
    // as it was, byte for byte.
    void assign_and_undo(Node head, FieldName field, int16_t value, bool permanent_only = false, bool redo = true)
    {
        before_ = image(head, permanent_only);
        start_undo_group(0);
        assign_field_to_selection(field, value, 0, 0);
        after_ = image(head, permanent_only);
        undo_keeping_selection(1);
        EXPECT_EQ(image(head, permanent_only), before_) << field_by_name_entry(field)->name << " " << value;
        if (!redo)
            return;
        undo_keeping_selection(0);
        EXPECT_EQ(image(head, permanent_only), after_) << field_by_name_entry(field)->name << " redone";
    }
    // Undo and Redo end the selection; the next command of a test works on
    // the same one.
    static void undo_keeping_selection(int16_t which)
    {
        Node ip = insertion_point;
        int16_t group = group_selected, mode = MODE;
        std::vector<Node> marked;
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == PDATA && xanno_selected(n))
                    marked.push_back(n);
        menu_undo_redo(which);
        insertion_point = ip;
        group_selected = group;
        MODE = mode;
        for (Node n : marked)
            set_xanno_selected(n, 1);
    }
    std::vector<NodeImage> before_, after_;
};

void select(const std::vector<Node> &notes)
{
    for (Node n : notes)
        set_xselected(n, 1);
}

} // namespace

// A direction only turns an existing tie or slur; 3 ties every note, 0
// unties every note. Undo restores each case.
TEST_F(FieldAssignment, TieAndSlurDirectionsTurnOnlyExistingOnes)
{
    struct Case {
        const char *field;
        int16_t value;
        std::vector<uint32_t> expect; // of the tied, untied and tied notes
    };
    const Case cases[] = {
        {"xtie", 1, {1, 0, 1}}, {"xtie", 2, {2, 0, 2}}, {"xtie", 3, {3, 3, 3}},
        {"xtie", 0, {0, 0, 0}}, {"xtie", -2, {2, 0, 2}}, {"xslur", 2, {2, 0, 2}},
        {"xslur", 3, {3, 3, 3}}, {"xslur", 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.note(3).note(3).note(3).note(3);
        set_xendpage(v.end(), 1);
        bool tie = c.field[1] == 't';
        for (int i : {0, 2})
            tie ? set_xtie(v.notes[i], 3) : set_xslur(v.notes[i], 3);
        select({v.notes[0], v.notes[1], v.notes[2]});
        group_selected = 1;
        assign_and_undo(v.head(), name(c.field), c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tie ? xtie(v.notes[i]) : xslur(v.notes[i]), c.expect[i])
                << c.field << " " << c.value << " note " << i;
        EXPECT_EQ(xtie(v.notes[3]), 0u) << "not selected";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}

// A beam flag goes to the notes of the voice chord that share the note's
// rhythm and stem group; a rest, a longer note and a note of the other
// stem group keep theirs.
TEST_F(FieldAssignment, BeamFlagsSpreadOverTheNotesOfOneRhythmInTheChord)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(4, 30).chord(4, 32).chord(3, 34).chord(4, 36).chord(4, 38).chord(4, 40).note(4);
    set_xendpage(v.end(), 1);
    set_xrest(v.notes[3], 1);
    for (Node n : v.notes)
        set_xdir(n, 1);
    set_xdir(v.notes[4], 2); // the other stem group
    set_xdir(v.notes[5], 3); // free stems: in every group
    insertion_point = v.notes[1];
    assign_and_undo(v.head(), name("xcbeam"), 1);
    const uint32_t expect[] = {1, 1, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < v.notes.size(); ++i)
        EXPECT_EQ(xcbeam(v.notes[i]), expect[i]) << "note " << i;
    insertion_point = NIL;
}

// A hang flag makes the TSMOD before the note; clearing the last flag
// removes it again; other flags of the TSMOD keep it.
TEST_F(FieldAssignment, HangFlagsMakeAndRemoveTheirTsmod)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3);
    set_xendpage(v.end(), 1);
    insertion_point = v.notes[1];
    assign_and_undo(v.head(), name("xhangRtie"), 1);
    Node ts = back(v.notes[1]);
    ASSERT_EQ(raw_kind(ts), TSMOD);
    EXPECT_EQ(xhangRtie(ts), 1u);
    EXPECT_EQ(findfirst(TSMOD, v.notes[0], 0), NIL);

    assign_and_undo(v.head(), name("xsplitslur"), 1);
    assign_and_undo(v.head(), name("xhangRtie"), 0);
    EXPECT_EQ(findfirst(TSMOD, v.notes[1], 0), ts) << "xsplitslur still set";
    assign_and_undo(v.head(), name("xsplitslur"), 0);
    EXPECT_EQ(findfirst(TSMOD, v.notes[1], 0), NIL);
    auto plain = image(v.head());
    assign_and_undo(v.head(), name("xhangLslur"), 0);
    EXPECT_EQ(image(v.head()), plain) << "clearing a flag of no TSMOD makes none";
    EXPECT_TRUE(reports.reports.empty());
    insertion_point = NIL;
}

// The selection flags can only be cleared through assignment.
TEST_F(FieldAssignment, SelectionFlagsAreOnlyEverCleared)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.node(TPARAM).node(PDATA).with([](Node p) { set_xanno_selected(p, 1); }).note(3).note(3);
    set_xendpage(v.end(), 1);
    Node pdata = back(v.notes[0]);
    select(v.notes);
    group_selected = 1;
    assign_field_to_selection(name("xselected"), 1, 0, 0);
    EXPECT_TRUE(reports.contains("Attempted to set xselected TRUE via do_note_field_assignment"));
    EXPECT_EQ(xselected(v.notes[0]) + xselected(v.notes[1]), 0u);

    MODE = TEXT_MODE;
    assign_field_to_selection(name("xanno_selected"), 1, 0, 0);
    EXPECT_TRUE(reports.contains("Attempted to set xanno_selected in do_anno_field_assignment"));
    EXPECT_EQ(xanno_selected(pdata), 0u);
}

// A field is written only into nodes of its own kind: a text field leaves
// the lines of a mixed selection byte for byte as they were, a note field
// changes no annotation; a text field reaches the style runs of a text.
TEST_F(FieldAssignment, FieldsAreWrittenOnlyIntoTheirOwnKind)
{
    struct Case {
        const char *field;
        int16_t value;
        bool text_changes, line_changes;
        bool refused = false; // a field of no annotation kind
    };
    // A note field reaches annotations only through this call: the Note
    // menu goes to music mode first, and in annotation mode the piano
    // window shows the annotation palette instead of its note buttons.
    const Case cases[] = {
        {"xtextsize", 14, true, false}, {"xtextfont", -3, true, false}, {"xlinewidth", 9, false, true},
        {"xstacc", 1, false, false, true}, {"xfattermid", 1, false, false}, // a straight line has none
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        auto selected = [](Node p) { set_xanno_selected(p, 1); };
        v.node(TPARAM).node(PDATA).with(selected).node(TEXT).node(TPARAM).with([](Node t) { set_xadjacent(t, 1); });
        v.node(TEXT).note(3);
        v.node(LINE).with([](Node l) { set_xlinewidth(l, 3), set_xdashlth(l, 15); }).node(PDATA).with(selected);
        v.note(3);
        set_xendpage(v.end(), 1);
        Node text = next(next(v.vinfo())), run = next(next(next(text))), line = back(back(v.notes[1]));
        ASSERT_EQ(raw_kind(run), TPARAM);
        ASSERT_EQ(raw_kind(line), LINE);
        MODE = TEXT_MODE;
        group_selected = 1;
        auto text_before = run_bytes(text, 5), line_before = run_bytes(line, 2);
        assign_and_undo(v.head(), name(c.field), c.value);
        EXPECT_EQ(run_bytes(text, 5) != text_before, c.text_changes) << c.field;
        EXPECT_EQ(run_bytes(line, 2) != line_before, c.line_changes) << c.field;
        EXPECT_EQ(internal_report_checked("unrecognized gselect_field_name in do_anno_field_assignment"), c.refused)
            << c.field;
        if (c.text_changes) {
            const FieldDesc &d = *field_by_name(c.field);
            EXPECT_EQ(field_get(text, d), c.value);
            EXPECT_EQ(field_get(run, d), c.value) << "the style run follows its head";
        }
        forget_undo(1);
        MODE = MUSIC_MODE;
    }
}

// Moving a selected text to another context takes it out of the view and
// out of the range selection, with its TEXT nodes; a context that does not
// exist is refused and changes nothing.
TEST_F(FieldAssignment, ContextAssignmentLeavesTheViewOrIsRefused)
{
    context_count = 3;
    current_context = 1;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.node(PVIEW).node(TPARAM).context(1).node(PDATA).with([](Node p) { set_xanno_selected(p, 1); }).node(TEXT).context(1).note(3);
    set_xendpage(v.end(), 1);
    Node text = next(next(next(v.vinfo())));
    ASSERT_EQ(raw_kind(text), TPARAM);
    MODE = TEXT_MODE;
    group_selected = 1;
    current_anno = text;

    for (int16_t bad : {4, -2, 99}) {
        auto before = snapshot(v.head());
        start_undo_group(0);
        assign_field_to_selection(name("xcontext"), bad, 0, 0);
        EXPECT_EQ(snapshot(v.head()), before) << bad;
        EXPECT_TRUE(reports.contains("Context " + std::to_string(bad) + " does not exist: there are 3 contexts"));
    }
    EXPECT_EQ(undo_list_head[0], undo_list_tail[0]) << "a refusal records nothing";

    // Undone, the text is back (its place data comes with the next
    // format); the redo records were made of nodes seen in no context,
    // which a redo refuses. Do it again instead, placed and selected.
    assign_and_undo(v.head(), name("xcontext"), 2, true, false);
    EXPECT_EQ(raw_context(text), 1);
    Node pdata = newOrlan(PDATA, 0);
    insertvc(pdata, text);
    set_xanno_selected(pdata, 1);
    current_anno = text;
    assign_field_to_selection(name("xcontext"), 2, 0, 0);
    EXPECT_EQ(kinds_of(next(v.vinfo())), (std::vector<int>{PRINT, TPARAM, TEXT, NOTE, ENDSYST}))
        << "place data and views of the text are gone";
    EXPECT_EQ(raw_context(text), 2);
    EXPECT_EQ(raw_context(next(text)), 2);
    EXPECT_EQ(kind(text), NA);
    EXPECT_EQ(current_anno, NIL);
    EXPECT_EQ(check_field_in_selection(1, name("xcontext"), 0), SELECTION_NONE);
}

// Playback data of the selection is recomputed with an undo copy of each
// note; without a range, the insertion point; with whole, every note.
TEST_F(FieldAssignment, ModifySelectionRecordsEveryNoteItChanges)
{
    struct Case {
        int16_t group, whole;
        std::vector<bool> changed;
    };
    const Case cases[] = {
        {1, 0, {true, true, false, true}},
        {0, 0, {false, false, true, false}},
        {0, 1, {true, true, true, true}},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.note(3).note(3).node(CLEF).note(3).note(4);
        set_xendpage(v.end(), 1);
        select({v.notes[0], v.notes[1], v.notes[3]});
        for (Node n : v.notes)
            set_xttn(n, 7);
        group_selected = c.group;
        insertion_point = v.notes[2];
        auto before = image(v.head());
        start_undo_group(0);
        modify_selection_with_undo(1, 1, 42, c.whole);
        for (size_t i = 0; i < v.notes.size(); ++i)
            EXPECT_EQ(xttn(v.notes[i]) != 7, c.changed[i]) << c.group << c.whole << " note " << i;
        menu_undo_redo(1);
        EXPECT_EQ(image(v.head()), before);
        forget_undo(1);
    }
    insertion_point = NIL;
    EXPECT_TRUE(reports.reports.empty());
}

// A text whose field changes keeps the place it shows at: its offsets are
// measured again from its placed note, the stored y without the raise a
// small staff gives a text above it, and a centred text is centred again.
TEST_F(FieldAssignment, ATextIsReanchoredToItsPlacedNote)
{
    param_table_init(ParamTableInputs{});
    look_up_platform_fonts();
    struct Case {
        const char *field;
        int16_t value;
        int staff_size;
        int16_t screen_y;
        int16_t textx, texty; // expected; textx -1 for the centred case
    } cases[] = {
        {"xboxed", 1, 50, 2300, 100, 300},
        {"xboxed", 1, 50, 1900, 100, -100},
        {"xboxed", 1, 40, 1900, 100, -120}, // parameter 386 (2) times 10 below
        {"xcue_same_size", 1, 40, 1900, 100, -100},
        {"xjustified", 1, 50, 2300, -1, 300},
    };
    for (const Case &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.node(TPARAM).with([](Node t) { set_xtextfont(t, -5), set_xtextsize(t, 12); });
        v.node(PDATA).with([&](Node d) { set_xscrx1(d, 1100), set_xscry1(d, c.screen_y), set_xscry2(d, c.screen_y); });
        v.node(TEXT).with([](Node t) { set_xtext(t, 0, 'm'), set_xtext(t, 1, 'f'); });
        v.note(3).layout();
        set_xendpage(v.end(), 1);
        Node head = next(next(v.vinfo())), pd = next(head), nt = ntdata_of(v.notes[0]);
        set_xscrhdx(nt, 1000);
        set_xhdx(nt, 1000);
        set_xhdy(nt, 2000);
        set_xstsize(nt, uint32_t(c.staff_size));
        MODE = TEXT_MODE;
        current_anno = head;
        assign_and_undo(v.head(), name(c.field), c.value, true, false);
        menu_undo_redo(0);
        int16_t w = 0, a, d, h, eh, bu, eu;
        text_width(v.notes[0], head, &w, &a, &d, &h, &eh, &bu, &eu);
        if (c.textx < 0) {
            EXPECT_EQ(xtextx(head), 30) << c.field;
            EXPECT_EQ(xscrx1(pd), 1000 + 30 - w / 2) << c.field;
        } else {
            EXPECT_EQ(xtextx(head), c.textx) << c.field;
        }
        EXPECT_EQ(xtexty(head), c.texty) << c.field << " " << c.staff_size << " " << c.screen_y;
        EXPECT_EQ(xscrx2(pd), xscrx1(pd) + w) << c.field;
        current_anno = NIL;
        MODE = MUSIC_MODE;
        forget_undo(1);
    }
}
