#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../model/undo_fixture.h"
#include "note_edit_support.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/played_keys.h"
#include "editing/spelling.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_table.h"
#include "support/piece_builder.h"

namespace {

class PlayedKeys : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        header_defaults();
        param_table_init(ParamTableInputs{});
        std::memset(key_spelling, 0, sizeof key_spelling);
    }
    void TearDown() override
    {
        header_defaults();
        std::memset(key_spelling, 0, sizeof key_spelling);
        flashing_node = NIL;
        UndoTest::TearDown();
    }
};

PlayedKey played(int key, int wanted = 0, std::vector<uint8_t> codes = {})
{
    PlayedKey r{};
    r.key = int16_t(key);
    r.wanted_acc = int16_t(wanted);
    r.special_count = uint8_t(codes.size());
    std::copy(codes.begin(), codes.end(), r.special_codes);
    r.volume = 90;
    return r;
}

uint16_t word(int semitone, int fraction) { return uint16_t(semitone * 256 + fraction); }

} // namespace

// A key's step and accidental: the wanted accidental, the accidentals of
// the measure, the preferred spelling; also on a transposing voice whose
// written key lies below the keyboard.
TEST_F(PlayedKeys, KeysAreSpelledFromTheMeasureOrThePreferredSpelling)
{
    struct Case {
        const char *what;
        int key, wanted, preferred_class, preferred, toplay;
        int before_step, before_acc; // a note of the measure before the insertion note (0: none)
        int step, acc, semitone;
    };
    const Case cases[] = {
        {"C sharp, preferred", 61, 0, 1, 0, 0, 0, 0, 35, SHARP, 61},
        {"D flat, wanted", 61, FLAT, 1, 0, 0, 0, 0, 36, FLAT, 61},
        {"a wanted accidental no spelling has", 61, NATURAL, 1, 0, 0, 0, 0, 35, SHARP, 61},
        {"C, preferred", 72, 0, 0, 0, 0, 0, 0, 42, NATURAL, 72},
        {"B sharp, preferred", 72, 0, 0, 1, 0, 0, 0, 41, SHARP, 72},
        {"D flat earlier in the measure", 61, 0, 1, 0, 0, 36, FLAT, 36, FLAT, 61},
        {"C sharp earlier in the measure over a preferred D flat", 61, 0, 1, 1, 0, 35, SHARP, 35, SHARP, 61},
        {"a low key on a transposing voice", 5, 0, 10, 0, 7, 0, 0, 0, DOUBLE_FLAT, 5},
    };
    for (const Case &c : cases) {
        std::memset(key_spelling, 0, sizeof key_spelling);
        key_spelling[c.preferred_class] = int16_t(c.preferred);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4).key({}).with([&](Node k) { set_xtoplay(k, c.toplay); });
        v.note(3, c.before_step ? c.before_step : 30).with([&](Node n) {
            set_xacc(n, uint32_t(c.before_step ? c.before_acc : NATURAL));
        });
        v.note(3, 40).bar();
        PlayedKey r = played(c.key, c.wanted);
        EXPECT_EQ(spell_played_key(&r, v.notes[1]), c.semitone) << c.what;
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_EQ(r.acc, c.acc) << c.what;
        EXPECT_EQ(r.pitch, word(c.semitone, 0)) << c.what;
    }
    EXPECT_TRUE(reports.reports.empty());
}

// Special accidentals go on the white key's natural; on a black key the
// alert says so (its own words on a transposing voice) and entry goes on.
// The tuning table gives the fraction of the pitch word.
TEST_F(PlayedKeys, SpecialAccidentalsAndTuning)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).note(3, 36).bar();
    set_tuning_cents(0, NATURAL, 10.0f);
    set_tuning_cents(1, FLAT, 25.0f);
    const int32_t cents6 = int32_t(2 * param_float(*xval(479, v.notes[1], nullptr)));

    PlayedKey white = played(60, 0, {6, 6});
    EXPECT_EQ(spell_played_key(&white, v.notes[1]), (60 * 200 + 2 * cents6 + 20) / 200);
    EXPECT_EQ(white.step, 35);
    EXPECT_EQ(white.acc, NATURAL);
    // By hand: two code-6 accidentals of -50 cents take 100 each off C's
    // 12000 (in 1/200ths of a semitone), the natural's 10 cents add 20:
    // 11820, semitone 59 and 20 over.
    EXPECT_EQ(cents6, -100);
    EXPECT_EQ(white.pitch, word(59, 20)) << "the natural's tuning once";
    EXPECT_TRUE(reports.reports.empty());

    PlayedKey black = played(61, 0, {6});
    spell_played_key(&black, v.notes[1]);
    EXPECT_EQ(black.step, 35);
    EXPECT_EQ(black.acc, NATURAL);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_NE(reports.reports[0].message.find("play only white keys"), std::string::npos);
    reports.reports.clear();

    PlayedKey flat = played(61, FLAT);
    spell_played_key(&flat, v.notes[1]);
    EXPECT_EQ(flat.pitch, word(61, 50)) << "D flat 25 cents sharp";
    PlayedKey no_note = played(61, FLAT);
    spell_played_key(&no_note, NIL);
    EXPECT_EQ(no_note.pitch, word(61, 0)) << "no insertion note: the key's default pitch, C sharp, untuned";
    EXPECT_EQ(no_note.step, 0);
}

// A chord of played keys (a rest record among them) replaces the chord at
// the flashing insertion point; the template's one-shot marks go; one Undo
// takes it all back. Without a flashing note nothing is entered.
TEST_F(PlayedKeys, PlayedChordIsEnteredAtTheInsertionPoint)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).note(3, 36).note(3, 37).note(3, 38).bar();
    set_xlgval(template_note, 3);
    set_xtupl(template_note, 1);
    set_xintimeof(template_note, 4);
    set_xendvcd(template_note, 1);
    auto before = image(v.head());
    std::vector<PlayedKey> keys = {played(64), played(68, FLAT), played(-1)};

    set_xacc(template_note, SHARP);
    insertion_point = v.notes[1];
    EXPECT_FALSE(add_played_notes(keys.data(), int16_t(keys.size()), 1, 0)) << "not flashing";
    EXPECT_EQ(xacc(template_note), 0u) << "the one-shot accidental goes all the same";
    EXPECT_EQ(image(v.head()), before);

    flashing_node = insertion_point;
    set_xtie(template_note, 1), set_xgliss(template_note, 1), set_xparen(template_note, 1);
    Node first = add_played_notes(keys.data(), int16_t(keys.size()), 1, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(rhythm(v.head()), "n3 n3 n3 r3 n3* n3");
    std::vector<Node> chord;
    for (Node n = first; chord.empty() || !xendvcd(chord.back()); n = next(n))
        if (raw_kind(n) == NOTE)
            chord.push_back(n);
    ASSERT_EQ(chord.size(), 3u);
    const Node e = chord[0], g = chord[1], rest = chord[2];
    EXPECT_EQ(xmod7(e), 37);
    EXPECT_EQ(xacc(e), uint32_t(NATURAL));
    EXPECT_EQ(xpitch(e), word(64, 0));
    EXPECT_EQ(xmod7(g), 40);
    EXPECT_EQ(xacc(g), uint32_t(FLAT)) << "the wanted flat: A flat";
    EXPECT_EQ(xpitch(g), word(68, 0));
    EXPECT_TRUE(xrest(rest) && xseparate(rest));
    EXPECT_TRUE(xendvcd(rest) && !xendvcd(e) && !xendvcd(g));
    EXPECT_EQ(xtie(template_note) + xgliss(template_note) + xparen(template_note), 0u);
    EXPECT_EQ(xtie(e), 1u) << "the entered notes keep the template's marks";
    EXPECT_EQ(xttn(rest), 16384);
    menu_undo_redo(1);
    EXPECT_EQ(image(v.head()), before);
    EXPECT_TRUE(reports.reports.empty());
    forget_undo(1);
}

// The palette callbacks give the chord the template's value or tuplet and
// its new playing time; undone in one step.
TEST_F(PlayedKeys, PaletteCallbacksGiveTheChordTheTemplatesValue)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 35).chord(3, 37).note(2, 36).bar();
    auto before = image(v.head());
    set_xlgval(template_note, 4);
    set_xdots(template_note, 1);
    set_xtupl(template_note, 3);
    set_xintimeof(template_note, 8);
    start_undo_group(0);
    EXPECT_EQ(set_value_from_template(v.notes[1]), 1);
    EXPECT_EQ(xlgval(v.notes[1]), 4u);
    EXPECT_EQ(xdots(v.notes[1]), 1u);
    EXPECT_EQ(xttn(v.notes[1]), 8192 + 4096);
    EXPECT_EQ(xttn(v.notes[0]), 0);
    EXPECT_EQ(set_tuplet_from_template(v.notes[2]), 1);
    EXPECT_EQ(xttn(v.notes[2]), 32768 * 2 / 3);
    EXPECT_EQ(set_value_from_template(v.head()), 0) << "no note";
    menu_undo_redo(1);
    EXPECT_EQ(image(v.head()), before);
    EXPECT_TRUE(reports.reports.empty());
}
