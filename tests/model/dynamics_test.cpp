/*
 * Checks how text annotations are recognised as musical dynamics and how they set the volumes of
 * the notes after them. The fixture builds a voice from notes and annotations, and an annotation
 * is a chain of TPARAM and TEXT pairs. The tests feed its first TPARAM to dynamic_index_of_text,
 * ask dynamic_volume_before what level a note gets, and let set_dynamic_volumes write volumes,
 * which snapshots compare across undo and redo. SetUp has to refill the parameter table before
 * glyph() is used, since the glyphs' fonts and characters are read from there.
 */
#include <string>
#include <vector>

#include "documents/header.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "params/params_services.h"
#include "support/piece_builder.h"
#include "undo_fixture.h"

namespace {

constexpr int16_t TEXT_FONT = 3; // a platform font no dynamic uses

// A run of an annotation: its font is a dynamic glyph's (glyph_font) or
// plain text's; its characters, where a dynamic glyph is named by its
// parameter number in `glyph`.
struct TextRun {
    // Selects between the font of parameter 47 and TEXT_FONT; the same character can be a dynamic
    // in the first and mere text in the second.
    bool glyph_font;
    std::vector<int> chars; // a character, or -41..-50 for that parameter's glyph
};

class Dynamics : public UndoTest {
protected:
    // The base fixture comes first, then the header and parameter table. piece_start[0] must name
    // the voice's head so that code which starts from the piece finds the nodes the test builds.
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        refill_param_table();
        voice = &piece.voice();
        piece_start[0] = voice->head();
    }
    void TearDown() override
    {
        piece_start[0] = NIL;
        header_defaults();
        UndoTest::TearDown();
    }
    static ParamChar glyph(int param) { return param_array[param].normal.c; }

    // Appends an annotation of one or more joined runs; returns its first
    // TPARAM.
    Node annotation(const std::vector<TextRun> &runs, int context = 0)
    {
        // Each run becomes a TPARAM followed by its TEXT. The first TPARAM has xadjacent 0 and
        // later ones 1, which marks them as joined to the run before; `first` is therefore
        // assigned only after xadjacent is set.
        Node first = NIL;
        for (const TextRun &r : runs) {
            voice->node(TPARAM).context(context).with([&](Node t) {
                set_xtextfont(t, r.glyph_font ? glyph(47).font : TEXT_FONT);
                set_xadjacent(t, first ? 1 : 0);
                if (!first)
                    first = t;
            });
            voice->node(TEXT).context(context).with([&](Node t) {
                int i = 0;
                // A negative entry is a parameter number with its sign flipped: -44 stores the
                // character of parameter 44's glyph, while 's' is stored as it is.
                for (int c : r.chars)
                    set_xtext(t, i++, uint32_t(c < 0 ? glyph(-c).ch : c));
            });
        }
        return first;
    }
    PieceBuilder piece;
    VoiceBuilder *voice = nullptr;
};

} // namespace

TEST_F(Dynamics, IndexesOfSingleAndCompositeDynamics)
{
    // annotation() gives every glyph run the font of parameter 47, so the cases that use p (44)
    // hold only if both glyphs share that font.
    ASSERT_EQ(glyph(44).font, glyph(47).font) << "the table's p and f share a font";
    ASSERT_NE(glyph(47).font, TEXT_FONT);
    for (int k = 0; k < 10; ++k) {
        Node t = annotation({{true, {-(41 + k)}}});
        EXPECT_EQ(dynamic_index_of_text(NIL, t, nullptr), k) << "parameter " << 41 + k;
    }
    // `trailing` is the index of a further dynamic in the same annotation, or -1 if there is none.
    // For "f then ff glyph" the index is 6 from parameter 47 and the trailing one 7 from parameter
    // 48. An f directly followed by p is the composite 14, but after an s the sf wins and p is
    // left over as trailing 3.
    static const struct {
        const char *name;
        std::vector<TextRun> runs;
        uint16_t index;
        int16_t trailing;
    } cases[] = {
        {"sp", {{false, {'s'}}, {true, {-44}}}, 10, -1},
        {"sf", {{false, {'s'}}, {true, {-47}}}, 11, -1},
        {"sfz", {{false, {'s'}}, {true, {-47}}, {false, {'z'}}}, 12, -1},
        {"sfz in one glyph run", {{false, {'s'}}, {true, {-47, 'z'}}}, 12, 0}, // the glyph font's z is pppp
        {"fz", {{true, {-47, 'z'}}}, 13, -1},
        {"fp", {{true, {-47, -44}}}, 14, -1},
        {"fp joined", {{true, {-47}}, {true, {-44}}}, 14, -1},
        {"sf then p glyph", {{false, {'s'}}, {true, {-47, -44}}}, 11, 3},
        {"sf then joined p", {{false, {'s'}}, {true, {-47}}, {true, {-44}}}, 11, 3},
        {"f then ff glyph", {{true, {-47, '-', -48}}}, 6, 7},
        {"s joined in a text font", {{false, {'s'}}, {false, {'f'}}}, NOT_A_DYNAMIC, -1},
        {"plain text", {{false, {'c', 'r', 'e', 's', 'c'}}}, NOT_A_DYNAMIC, -1},
        {"glyph character in a text font", {{false, {-47}}}, NOT_A_DYNAMIC, -1},
    };
    for (const auto &c : cases) {
        Node t = annotation(c.runs);
        // 99 is no valid result, so a -1 read afterwards must have been written by the call.
        int16_t trailing = 99;
        EXPECT_EQ(dynamic_index_of_text(NIL, t, &trailing), c.index) << c.name;
        EXPECT_EQ(trailing, c.trailing) << c.name;
    }

    voice->node(TPARAM); // no TEXT after it
    Node bare = voice->last();
    voice->note(3);
    int16_t trailing = 99;
    EXPECT_EQ(dynamic_index_of_text(NIL, bare, &trailing), NOT_A_DYNAMIC);
    EXPECT_EQ(trailing, -1);
    EXPECT_EQ(dynamic_index_of_text(NIL, voice->notes.back(), nullptr), NOT_A_DYNAMIC);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(Dynamics, VolumeBeforeANoteFollowsTheLevelMapAndAnyContext)
{
    voice->note(3);
    EXPECT_EQ(dynamic_volume_before(voice->notes.back()), 120) << "mf without a dynamic";

    const std::vector<TextRun> runs[15] = {
        {{true, {-41}}}, {{true, {-42}}}, {{true, {-43}}}, {{true, {-44}}}, {{true, {-45}}},
        {{true, {-46}}}, {{true, {-47}}}, {{true, {-48}}}, {{true, {-49}}}, {{true, {-50}}},
        {{false, {'s'}}, {true, {-44}}}, {{false, {'s'}}, {true, {-47}}},
        {{false, {'s'}}, {true, {-47}}, {true, {'z'}}}, {{true, {-47, 'z'}}}, {{true, {-47, -44}}},
    };
    // Composites 10 to 14 borrow the level of a simple dynamic. Index 10 (sp) uses level 3 and
    // gives 20 * (3 + 1) = 80, while 11 (sf) uses level 6 and gives 140.
    const int level_of_index[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 6, 6, 6, 3};
    for (int i = 0; i < 15; ++i) {
        annotation(runs[i]);
        voice->note(3);
        // The note asked about is marked as hand-set and has another note before it; the answer
        // must still come from the nearest dynamic, not from the note's own volume. Earlier
        // annotations stay in the voice, so each round also proves that the latest one wins.
        voice->note(3).with([](Node n) { set_xmodvol(n, 1); });
        EXPECT_EQ(dynamic_volume_before(voice->notes.back()), 20 * (level_of_index[i] + 1)) << "index " << i;
    }

    context_count = 2;
    annotation({{true, {-43}}}, 2); // pp in the second context only
    voice->note(3);
    // Parameter 43 is index 2, hence 20 * (2 + 1) = 60, although the note itself is in context 0.
    EXPECT_EQ(dynamic_volume_before(voice->notes.back()), 60);
    EXPECT_EQ(current_context, 1);
    context_count = 1;
}

TEST_F(Dynamics, SettingVolumesRunsToTheNextDynamicAndUndoes)
{
    voice->note(3);
    Node ff = annotation({{true, {-48}}});
    voice->note(3).with([](Node n) {
        set_xvolume(n, 77);
        set_xmodvol(n, 1);
    });
    voice->bar().system().note(3);
    annotation({{false, {'s'}}, {true, {-47}}}); // sf: the walk stops here
    voice->note(3);
    const std::vector<Node> &notes = voice->notes;
    // Folds the hand-set flag into the number: a volume of 77 with xmodvol set reads 1077, so one
    // comparison covers both fields.
    auto volumes = [&] {
        std::vector<int> v;
        for (Node n : notes)
            v.push_back(int(xvolume(n)) + (xmodvol(n) ? 1000 : 0));
        return v;
    };
    const Node head = voice->head();
    const auto before = snapshot(head);

    // With this setting on, the call must change no node and record no undo entry, hence the check
    // that the undo list is still empty.
    set_dynamics_do_not_affect_volume(1);
    start_undo_group(0);
    set_dynamic_volumes(notes[1]);
    EXPECT_EQ(snapshot(head), before);
    EXPECT_FALSE(undo_list_head[0]) << "nothing recorded";
    set_dynamics_do_not_affect_volume(0);

    // Called on the note after the dynamic or on the dynamic itself.
    for (Node from : {notes[1], ff}) {
        start_undo_group(0);
        set_dynamic_volumes(from);
        // ff is level 7 and gives 20 * (7 + 1) = 160. It reaches across the bar and the system to
        // notes[2], clears the hand-set flag of notes[1], and leaves the notes before ff and after
        // sf at 100.
        EXPECT_EQ(volumes(), (std::vector<int>{100, 160, 160, 100}));
        const auto after = snapshot(head);
        menu_undo_redo(1);
        EXPECT_EQ(snapshot(head), before) << "the hand-set volume comes back";
        EXPECT_EQ(volumes(), (std::vector<int>{100, 1077, 100, 100}));
        menu_undo_redo(0);
        EXPECT_EQ(snapshot(head), after);
        // Undone once more so that the second round starts from the same nodes as the first.
        menu_undo_redo(1);
    }

    // 300 does not fit the volume field, whose largest value is 255; cutting it to eight bits
    // would give 44.
    set_dynamic_volume_levels(7, 300);
    start_undo_group(0);
    set_dynamic_volumes(notes[1]);
    EXPECT_EQ(volumes(), (std::vector<int>{100, 255, 255, 100})) << "clamped, not truncated";
    EXPECT_TRUE(reports.reports.empty());
}
