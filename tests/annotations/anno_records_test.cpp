// Annotation node groups: deleting them with their companions, the base
// font of a text, the cue-size rules, the walk over a text's characters and
// the editing mode switch.
#include "anno_fixture.h"

#include <string>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "params/param_numbers.h"
#include "support/piece_builder.h"

namespace {

class AnnoRecords : public AnnoTest {};

// A text head before the note: TPARAM PDATA TEXT, holding text.
Node add_text(Node note, const std::string &text, int16_t font = TIMES_FONT)
{
    Node head = newOrlan(TPARAM, 0), pd = newOrlan(PDATA, 0), t = newOrlan(TEXT, 0);
    set_xtextfont(head, font);
    set_xtextsize(head, 12);
    insertvc(head, back(note));
    insertvc(pd, head);
    insertvc(t, pd);
    for (size_t i = 0; i < text.size() && i < 21; ++i)
        set_xtext(t, int(i), uint8_t(text[i]));
    return head;
}

// A style run after the last TEXT of a text.
Node add_run(Node last_text, const std::string &text, int16_t font)
{
    Node run = newOrlan(TPARAM, 0), t = newOrlan(TEXT, 0);
    set_xadjacent(run, 1);
    set_xtextfont(run, font);
    insertvc(run, last_text);
    insertvc(t, run);
    for (size_t i = 0; i < text.size(); ++i)
        set_xtext(t, int(i), uint8_t(text[i]));
    return run;
}

Node add_line(Node note, int ord)
{
    Node line = newOrlan(LINE, 0), pd = newOrlan(PDATA, 0);
    set_xendx(line, 300);
    set_xline_resize(line, 1);
    set_xline_ord(line, uint32_t(ord));
    insertvc(line, back(note));
    insertvc(pd, line);
    return line;
}

std::string walk(Node head)
{
    std::string s;
    Node t = next(next(head));
    int16_t i = -1;
    while (next_text_char(&head, &t, &i))
        s += char(xtext(t, i));
    return s;
}

TEST_F(AnnoRecords, DeletingAHeadTakesItsRunsAndReturnsTheNodeBeforeIt)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3);
    Node head = add_text(v.notes[1], "Allegro");
    add_run(next(next(head)), "x", VOSK_FONT);
    Node view = newOrlan(PVIEW, 0);
    insertvc(view, back(head));
    start_undo_group(1);
    EXPECT_EQ(delete_anno_nodes(head), v.notes[0]);
    EXPECT_EQ(next(v.notes[0]), v.notes[1]);
    menu_undo_redo(1);
    // Undo brings back what was recorded: the head and its text, not the
    // derived PDATA and PVIEW, which formatting makes again.
    std::vector<int> kinds;
    for (Node n = next(v.notes[0]); n != v.notes[1]; n = next(n))
        kinds.push_back(raw_kind(n));
    EXPECT_EQ(kinds, (std::vector<int>{TPARAM, TEXT, TPARAM, TEXT}));

    // Not a head: refused, reported, the walk goes on after it.
    Node clef = v.notes[0];
    EXPECT_EQ(delete_anno_nodes(clef), next(clef));
    EXPECT_TRUE(reports.contains("Bad parameter to delete_anno_nodes"));
}

// Either piece of a line that runs across a system end takes the other
// with it, and one Undo brings both back.
TEST_F(AnnoRecords, DeletingEitherPieceOfALineDeletesBoth)
{
    for (int which : {0, 1}) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.note(3).system().note(3).note(3);
        Node unrelated = add_line(v.notes[2], 0);
        set_xendy(unrelated, 7);
        Node first = add_line(v.notes[0], 0), ending = add_line(v.notes[1], 1);
        set_xstartx(ending, -300);
        start_undo_group(1);
        delete_anno_nodes(which == 0 ? first : ending);
        EXPECT_EQ(findfirst(LINE, v.notes[0], 0), NIL) << which;
        EXPECT_EQ(findfirst(LINE, v.notes[1], 0), NIL) << which;
        EXPECT_EQ(findfirst(LINE, v.notes[2], 0), unrelated) << which;
        menu_undo_redo(1);
        int lines = 0;
        for (Node n = v.head(); n; n = next(n))
            lines += raw_kind(n) == LINE;
        EXPECT_EQ(lines, 3) << which;
        forget_undo(1);
    }
}

TEST_F(AnnoRecords, NoteBoundAnnotationsGoWithTheirNote)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3);
    Node kept = add_text(v.notes[1], "kept");
    Node bound = add_text(v.notes[1], "bound");
    set_xeocvar(bound, 5);
    Node bound_line = add_line(v.notes[1], 0);
    set_xline_eocvar(bound_line, 1);
    start_undo_group(1);
    delete_note_annos(v.notes[1]);
    EXPECT_EQ(findfirst(TPARAM, v.notes[1], 0), kept);
    EXPECT_EQ(findnext(TPARAM, kept), NIL);
    EXPECT_EQ(findfirst(LINE, v.notes[1], 0), NIL);
}

TEST_F(AnnoRecords, BaseFontOfATextTypedWithEscapes)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    struct Case {
        int16_t head, run1, run2;
        bool backslash;
        int16_t expect;
    } cases[] = {
        {VOSK_FONT, PIRN_FONT, SONATA_FONT, true, TIMES_FONT},  // every run in a music font
        {VOSK_FONT, SONATA_FONT, GENEVA_FONT, true, GENEVA_FONT}, // the first text font after them
        {VOSK_FONT, 7, TIMES_FONT, true, 7},                     // a platform font counts as text
        {VOSK_FONT, GENEVA_FONT, TIMES_FONT, false, VOSK_FONT},  // not typed with escapes: its own
        {SYMBOL_FONT, GENEVA_FONT, TIMES_FONT, true, SYMBOL_FONT},
    };
    for (const Case &c : cases) {
        Node head = add_text(v.notes[0], "a", c.head);
        set_xbackslash(head, c.backslash);
        Node r1 = add_run(next(next(head)), "b", c.run1);
        add_run(next(r1), "c", c.run2);
        EXPECT_EQ(anno_text_font(head), c.expect) << c.head << " " << c.run1 << " " << c.run2;
        removevc_list(head, next(next(r1)));
    }
}

// Parameter 386 set to 3; staff sizes below 50 are small staves.
TEST_F(AnnoRecords, CueSizeRules)
{
    param_array[PARAM_CUE_TEXT_REDUCTION].normal.i = 3;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).layout();
    Node note = v.notes[0];
    Node head = add_text(note, "p");
    set_xtextsize(head, 12);
    struct Case {
        int staff;
        bool same_size;
        int16_t y;
        int16_t shown_y, stored_y, size, unscaled;
    } cases[] = {
        {40, false, -100, -70, -130, 9, 15},   // small staff: raised, smaller
        {40, false, 100, 100, 100, 9, 15},     // only offsets above move
        {40, false, 0, 0, 0, 9, 15},
        {40, true, -100, -100, -100, 12, 12},  // the text keeps its size
        {50, false, -100, -100, -100, 12, 12}, // a normal staff
        {0, false, -100, -100, -100, 12, 12},  // staff size not known yet
    };
    for (const Case &c : cases) {
        set_xstsize(ntdata_of(note), uint32_t(c.staff));
        set_xcue_same_size(head, c.same_size);
        set_xtexty(head, c.y);
        EXPECT_EQ(cue_text_y(note, head), c.shown_y) << c.staff << " " << c.y;
        EXPECT_EQ(uncue_text_y(note, head), c.stored_y) << c.staff << " " << c.y;
        EXPECT_EQ(anno_text_size(note, head, head), c.size) << c.staff;
        EXPECT_EQ(unscaled_text_size(12, note, head), c.unscaled) << c.staff;
    }
    // Sizes stay within the signed byte they are stored in.
    set_xstsize(ntdata_of(note), 50);
    EXPECT_EQ(unscaled_text_size(200, note, head), 127);
    EXPECT_EQ(unscaled_text_size(0, note, head), 1);
    screen_scale = 5;
    EXPECT_EQ(unscaled_text_size(24, note, head), 12);
}

TEST_F(AnnoRecords, CharacterWalkCrossesNodesAndRunsButNotTheNextText)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    Node first = add_text(v.notes[0], "A");
    Node head = add_text(v.notes[0], std::string(21, 'a'));
    Node second = newOrlan(TEXT, 0);
    insertvc(second, next(next(head)));
    set_xtext(second, 0, 'b');
    add_run(second, "cd", VOSK_FONT);
    EXPECT_EQ(walk(head), std::string(21, 'a') + "bcd");
    EXPECT_EQ(walk(first), "A");

    // A damaged node without its NUL ends at its last byte.
    Node t = next(next(first));
    for (int i = 0; i < xtext_count; ++i)
        set_xtext(t, i, 'z');
    EXPECT_EQ(walk(first), std::string(21, 'z'));
}

TEST_F(AnnoRecords, ModeSwitch)
{
    // Without voices the window stays in music mode.
    voice_count = 0;
    change_MODE(TEXT_MODE);
    EXPECT_EQ(MODE, MUSIC_MODE);

    voice_count = 1;
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).layout();
    set_xscrhdx(ntdata_of(v.notes[0]), 100);
    insertion_point = v.notes[0];
    Node curve = add_line(v.notes[0], 0);
    set_xcurve(curve, 1);
    MODE = CURVE_MODE;
    current_anno = curve;
    set_xcurve(template_line_anno, 1);

    change_MODE(LINE_MODE);
    EXPECT_EQ(MODE, LINE_MODE);
    EXPECT_EQ(current_anno, NIL);
    EXPECT_EQ(previous_anno, curve);
    EXPECT_EQ(xcurve(template_line_anno), 0u);

    // A line fits line mode and stays selected; music mode deselects.
    set_xcurve(curve, 0);
    current_anno = curve;
    change_MODE(LINE_MODE);
    EXPECT_EQ(current_anno, curve);
    change_MODE(MUSIC_MODE);
    EXPECT_EQ(current_anno, NIL);
    EXPECT_EQ(MODE, MUSIC_MODE);

    // Without a placed note an annotation mode is not entered.
    insertion_point = NIL;
    change_MODE(LINE_MODE);
    EXPECT_EQ(MODE, MUSIC_MODE);
}

} // namespace
