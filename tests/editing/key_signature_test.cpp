// Key signatures: their accidental lists, the respelling and transposition
// of the notes after a change of key, chord symbols moved with them, and
// the Key Signature command with its dialog and questions on pieces built
// in code; each command undone in one step.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "editing/key_signature.h"
#include "editing/signatures.h"
#include "editing/spelling.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "piece_command_fixture.h"
#include "support/alert_answers.h"
#include "support/program_fonts.h"
#include "toolbox/dialog_window.h"

namespace {

enum : int16_t { OK = 1, DELETE = 3, ALL_STAVES = 7, COUNT = 9, FLATS = 11, TRANSPOSE = 17, DOWN = 20 };

Node make_key(std::initializer_list<int> entries, int code, int toplay = 0)
{
    Node k = newOrlan(KEYSIG, 0);
    int i = 0;
    for (int e : entries)
        set_xkeynot(k, i++, uint32_t(e));
    set_xkeycnt(k, i);
    set_xkey(k, uint32_t(code));
    set_xtoplay(k, uint32_t(uint8_t(int8_t(toplay))));
    return k;
}

std::vector<int> entries(Node key)
{
    std::vector<int> v;
    for (int i = 0; i < key_entry_count(key); ++i)
        v.push_back(int(xkeynot(key, i)));
    return v;
}

// The note's pitch word set from its spelling, as entry would.
void spell(Node note)
{
    set_xpitch(note, uint32_t(mod7_acc_to_semitone(int16_t(int8_t(xmod7(note))), int16_t(xacc(note)), 0) * 256));
}

class KeySignatures : public PieceCommandTest {
protected:
    void SetUp() override
    {
        PieceCommandTest::SetUp();
        for (int16_t &s : key_spelling)
            s = 0;
    }
    // The voice's keys (their entries) and notes (step/accidental).
    std::string shape(int voice)
    {
        std::string s;
        for (Node n = piece_start[voice]; n; n = next(n)) {
            if (raw_kind(n) == KEYSIG) {
                s += "k";
                for (int e : entries(n))
                    s += std::to_string(e) + ",";
                s += " ";
            } else if (raw_kind(n) == NOTE) {
                s += std::to_string(int8_t(xmod7(n))) + "/" + std::to_string(xacc(n)) + " ";
            }
        }
        return s;
    }
    void run_command(const std::function<void(DialogDriver &)> &answer) { run(insert_key_signature, answer); }
};

TEST_F(KeySignatures, AccidentalListsCancelThePreviousKeyFirst)
{
    struct Case {
        KeyChoice choice;
        std::vector<int> previous;
        std::vector<int> expect;
        int code;
    };
    const Case cases[] = {
        // Three sharps to two flats: F, C and G naturals, then B and E flats.
        {{2, true, false, true}, {10, 7, 11}, {24, 21, 25, 6, 2}, 9},
        {{1, true, false, true}, {6, 2}, {16, 6}, 8},
        {{2, false, true, true}, {10, 7, 11, 8}, {25, 22, 10, 7}, 17},
        {{0, false, false, true}, {6, 2, 5}, {20, 16, 19}, 0},
        {{3, false, false, false}, {6, 2}, {10, 7, 11}, 3},
        {{7, true, false, true}, {10, 7, 11, 8, 12, 9, 13}, {24, 21, 25, 22, 26, 23, 27, 6, 2, 5, 1, 4, 0, 3}, 14},
    };
    for (const Case &c : cases) {
        Node previous = newOrlan(KEYSIG, 0);
        int i = 0;
        for (int e : c.previous)
            set_xkeynot(previous, i++, uint32_t(e));
        set_xkeycnt(previous, i);
        Node key = newOrlan(KEYSIG, 0);
        set_keysig_accidentals(c.choice, key, previous);
        EXPECT_EQ(entries(key), c.expect) << c.choice.count;
        EXPECT_EQ(int(xkey(key)), c.code);
        const KeyChoice back = key_choice_of(key);
        EXPECT_EQ(back.count, c.choice.count);
        EXPECT_EQ(back.minor, c.choice.minor);
        destroyOrlan(key);
        destroyOrlan(previous);
    }
    // A removal marker or a damaged count reads no further than the list.
    Node key = make_key({}, 0);
    set_xkeycnt(key, -1);
    EXPECT_EQ(key_entry_count(key), 0);
    EXPECT_EQ(key_tonic_step(key), 0);
    set_xkeycnt(key, 100);
    EXPECT_EQ(key_entry_count(key), 14);
    EXPECT_EQ(key_accidental_on(key, 0), FLAT) << "entry 0 of a zeroed list is a C flat";
    destroyOrlan(key);
}

TEST_F(KeySignatures, RespellingMovesNotesBetweenTonics)
{
    struct Case {
        std::initializer_list<int> old_key, new_key;
        int old_code, new_code, new_toplay;
        int16_t mode;
        int step, acc;
        int expect_step, expect_acc, semitones;
    };
    const Case cases[] = {
        // C major to C major upwards: an octave.
        {{}, {}, 0, 0, 0, TRANSPOSE_UP, 35, NATURAL, 42, NATURAL, 12},
        // C to G: nearest goes down a fourth, B becomes F sharp.
        {{}, {10}, 0, 1, 0, TRANSPOSE_NEAREST, 35, NATURAL, 32, NATURAL, -5},
        {{}, {10}, 0, 1, 0, TRANSPOSE_NEAREST, 41, NATURAL, 38, SHARP, -5},
        {{}, {10}, 0, 1, 0, TRANSPOSE_UP, 35, NATURAL, 39, NATURAL, 7},
        {{}, {10}, 0, 1, 0, TRANSPOSE_DOWN, 35, NATURAL, 32, NATURAL, -5},
        // F major to C, upwards: B flat becomes the F a fifth above.
        {{6}, {}, 8, 0, 0, TRANSPOSE_UP, 41, FLAT, 45, NATURAL, 7},
        // Past a double sharp: the preferred spelling of the pitch class.
        {{}, {10, 7}, 0, 2, 0, TRANSPOSE_UP, 41, DOUBLE_SHARP, 43, SHARP, 2},
        // No transposition: only the voice's sounding transposition moves.
        {{}, {}, 0, 0, -2, TRANSPOSE_NONE, 35, NATURAL, 35, NATURAL, -2},
        // A step that would leave the staff range keeps the note.
        {{}, {}, 0, 0, 0, TRANSPOSE_UP, 70, NATURAL, 70, NATURAL, 0},
    };
    for (const Case &c : cases) {
        VoiceBuilder &v = piece.voice("A");
        v.note(3, c.step).with([&](Node n) { set_xacc(n, uint32_t(c.acc)); });
        Node note = v.notes[0];
        spell(note);
        const int before = int(xpitch(note));
        Node old_key = make_key(c.old_key, c.old_code);
        Node new_key = make_key(c.new_key, c.new_code, c.new_toplay);
        respell_for_key_change(note, old_key, new_key, c.mode, 0, 104);
        EXPECT_EQ(int8_t(xmod7(note)), c.expect_step) << c.step << " mode " << c.mode;
        EXPECT_EQ(int(xacc(note)), c.expect_acc) << c.step << " mode " << c.mode;
        EXPECT_EQ((int(xpitch(note)) - before) / 256, c.semitones) << c.step << " mode " << c.mode;
        destroyOrlan(old_key);
        destroyOrlan(new_key);
    }
}

TEST_F(KeySignatures, APitchWordNeverLeavesTheMidiRange)
{
    VoiceBuilder &v = piece.voice("A");
    v.note(3, 0);
    Node note = v.notes[0];
    set_xpitch(note, 1 * 256);
    Node c_major = make_key({}, 0);
    Node lower = make_key({}, 0, -5);
    respell_for_key_change(note, c_major, lower, TRANSPOSE_NONE, 0, 104);
    EXPECT_EQ(xpitch(note), 256u);
    destroyOrlan(c_major);
    destroyOrlan(lower);
}

// A chord symbol's text as runs: "E|b|m7/g" shows an accidental run.
std::string symbol_text(Node head)
{
    std::string s;
    for (Node n = next(head); n; n = next(n)) {
        if (raw_kind(n) == PDATA)
            continue;
        if (raw_kind(n) == TPARAM && xadjacent(n)) {
            s += "|";
            continue;
        }
        if (raw_kind(n) != TEXT)
            break;
        for (int i = 0; i < xtext_count && xtext(n, i); ++i)
            s += char(xtext(n, i));
    }
    return s;
}

TEST_F(KeySignatures, ChordSymbolsMoveWithTheirNotesKeepingTheCase)
{
    VoiceBuilder &v = piece.voice("A");
    v.note(3, 35);
    Node note = v.notes[0];
    const ParamChar flat = xval(585, note, nullptr)->c;
    const ParamChar sharp = xval(587, note, nullptr)->c;
    const ParamChar music_flat = xval(26, note, nullptr)->c;
    ASSERT_NE(flat.ch, 0);
    const int16_t plain = 0;
    struct Run {
        int16_t font;
        std::string text;
    };
    struct Case {
        std::vector<Run> runs;
        std::string expect;
    };
    const std::string f(1, char(flat.ch)), s(1, char(sharp.ch)), mf(1, char(music_flat.ch));
    const Case cases[] = {
        // C to G, nearest: down a fourth.
        {{{plain, "E"}, {flat.font, f}, {plain, "m7/g"}}, "B|" + f + "|m7/d"},
        {{{plain, "B7"}}, "F|" + s + "|7"},
        {{{plain, " b"}}, " f|" + s},
        {{{plain, "B"}, {music_flat.font, mf}}, "F"},
        {{{plain, "C/B"}}, "G/F|" + s},
        {{{plain, "Hm"}}, "Hm"},
    };
    Node c_major = make_key({}, 0);
    Node g_major = make_key({10}, 1);
    for (const Case &c : cases) {
        Node place = back(note);
        Node head = NIL;
        for (const Run &r : c.runs) {
            Node t = newOrlan(TPARAM, 0);
            set_xtextfont(t, r.font);
            if (!head) {
                head = t;
                set_xchordsym(t, 1);
            } else {
                set_xadjacent(t, 1);
            }
            Node text = newOrlan(TEXT, 0);
            for (size_t i = 0; i < r.text.size(); ++i)
                set_xtext(text, int(i), uint8_t(r.text[i]));
            insertvc(t, place);
            insertvc(text, t);
            place = text;
        }
        start_undo_group(1);
        const std::string before = symbol_text(head);
        transpose_chord_symbols(note, c_major, g_major);
        EXPECT_EQ(symbol_text(head), c.expect) << before;
        menu_undo_redo(1);
        EXPECT_EQ(symbol_text(head), before);
        // The next case stands alone before the note.
        for (Node n = next(head); n != note;) {
            Node after = next(n);
            removevc(n);
            n = after;
        }
        removevc(head);
    }
    destroyOrlan(c_major);
    destroyOrlan(g_major);
}

TEST_F(KeySignatures, TheDialogPutsANewKeyInEveryVoiceAndUndoTakesItAway)
{
    VoiceBuilder &a = piece.voice("A");
    a.key({10, 7, 11}).with([](Node k) { set_xkey(k, 3); });
    a.note(3, 35).note(3, 36);
    VoiceBuilder &b = piece.voice("B", 1);
    b.key({10, 7, 11}).with([](Node k) { set_xkey(k, 3); });
    b.note(3, 28).note(3, 28);
    whole_page();
    at(a.notes[1]);
    const std::string before_a = shape(0), before_b = shape(1);
    QImage shown;
    run_command([&](DialogDriver &d) {
        d.type(COUNT, "2").click(FLATS).click(ALL_STAVES);
        d.then([&] { shown = DialogDriver::front()->grab().toImage(); });
        d.click(OK);
    });
    EXPECT_EQ(shape(0), "k10,7,11, 35/3 k24,21,25,6,2, 36/3 ");
    // The preview (right of the key names) shows the staff, the clef and
    // the five accidentals: plenty of ink.
    ASSERT_FALSE(shown.isNull());
    QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).mkpath(".");
    shown.save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath("keysig_dialog.png"));
    int ink = 0;
    for (int y = 30; y < 110 && y < shown.height(); ++y)
        for (int x = 330; x < 480 && x < shown.width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(ink, 200);
    EXPECT_EQ(shape(1), "k10,7,11, 28/3 k24,21,25,6,2, 28/3 ");
    menu_undo_redo(1);
    EXPECT_EQ(shape(0), before_a);
    EXPECT_EQ(shape(1), before_b);
}

TEST_F(KeySignatures, TransposingUpAnOctaveAsksAboutReminderAccidentals)
{
    VoiceBuilder &a = piece.voice("A");
    a.note(3, 35).note(3, 37);
    for (Node n : a.notes)
        spell(n);
    whole_page();
    at(a.notes[0]);
    const std::string before = shape(0);
    {
        ScriptedAlerts alerts;
        alerts.answer(3); // No: keep the shown accidentals
        run_command([](DialogDriver &d) { d.type(COUNT, "0").click(TRANSPOSE).click(OK); });
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].text, "Do you want to get rid of any reminder accidentals (redundant accidentals) "
                                        "you might have on your notes?");
    }
    EXPECT_EQ(shape(0), "k 42/3 44/3 ");
    EXPECT_EQ(xpitch(a.notes[0]), uint32_t(72 * 256));
    menu_undo_redo(1);
    EXPECT_EQ(shape(0), before);
    EXPECT_EQ(xpitch(a.notes[0]), uint32_t(60 * 256));
}

TEST_F(KeySignatures, DeleteRespellsFromTheKeyBefore)
{
    VoiceBuilder &a = piece.voice("A");
    a.key({}).note(3, 35).key({6}).with([](Node k) {
        set_xkey(k, 8);
        set_xtoplay(k, 2);
    });
    a.note(3, 41).note(3, 42);
    for (Node n : a.notes)
        spell(n);
    whole_page();
    at(a.notes[1]);
    const uint32_t pitch = xpitch(a.notes[2]);
    {
        ScriptedAlerts alerts;
        alerts.answer(1); // Yes: no reminders
        run_command([](DialogDriver &d) { d.click(DELETE); });
    }
    EXPECT_EQ(shape(0), "k 35/3 41/3 42/3 ");
    EXPECT_EQ(xpitch(a.notes[2]), pitch - 2 * 256) << "the voice no longer sounds two half steps up";
    menu_undo_redo(1);
    EXPECT_EQ(shape(0), "k 35/3 k6, 41/3 42/3 ");
    EXPECT_EQ(xpitch(a.notes[2]), pitch);
}

TEST_F(KeySignatures, MismatchedKeysAskAndCancelChangesNothing)
{
    struct Case {
        bool all_staves;
        const char *question;
    };
    const Case cases[] = {
        {false, "You selected notes with keys that do not match.  This might have unusual results; continue anyway?"},
        {true, "You selected All Staves, but the keys on your staves do not match.  This might have unusual results; "
               "continue anyway?"},
    };
    VoiceBuilder &a = piece.voice("A");
    a.key({10}).with([](Node k) { set_xkey(k, 1); });
    a.note(3, 35).key({}).note(3, 36);
    VoiceBuilder &b = piece.voice("B", 1);
    b.key({6}).with([](Node k) { set_xkey(k, 8); });
    b.note(3, 28).note(3, 28);
    whole_page();
    const std::string before = shape(0) + shape(1);
    for (const Case &c : cases) {
        if (c.all_staves)
            at(a.notes[0]);
        else
            range({a.notes[0], a.notes[1]});
        ScriptedAlerts alerts;
        alerts.answer(2); // Cancel
        run_command([&](DialogDriver &d) {
            if (c.all_staves)
                d.type(COUNT, "2").click(ALL_STAVES).click(OK);
        });
        ASSERT_FALSE(alerts.shown.empty());
        EXPECT_EQ(alerts.shown.back().text, c.question);
        EXPECT_EQ(shape(0) + shape(1), before);
        set_xselected(a.notes[0], 0);
        set_xselected(a.notes[1], 0);
    }
}

TEST_F(KeySignatures, PaletteRespellingKeepsThePitch)
{
    struct Case {
        bool next;       // respell_next, else respell_default
        int wanted;      // the palette's accidental
        int step, acc;
        int expect_step, expect_acc;
    };
    const Case cases[] = {
        {false, 0, 38, SHARP, 39, FLAT},          // F sharp, the second spelling preferred: G flat
        {true, FLAT, 35, SHARP, 36, FLAT},         // C sharp as D flat
        {true, DOUBLE_SHARP, 35, NATURAL, 35, NATURAL}, // C has no double-sharp spelling
        {true, SHARP, 38, SHARP, 38, SHARP},       // already so
    };
    key_spelling[6] = 1;
    for (const Case &c : cases) {
        VoiceBuilder &v = piece.voice("A");
        v.note(3, c.step).with([&](Node n) { set_xacc(n, uint32_t(c.acc)); });
        Node note = v.notes[0];
        spell(note);
        set_xscrhdx(ensure_ntdata(note), 100);
        const uint32_t pitch = xpitch(note);
        set_xacc(template_note, uint32_t(c.wanted));
        start_undo_group(1);
        (c.next ? respell_next : respell_default)(note);
        EXPECT_EQ(int8_t(xmod7(note)), c.expect_step) << c.step;
        EXPECT_EQ(int(xacc(note)), c.expect_acc) << c.step;
        EXPECT_EQ(xpitch(note) >> 8, pitch >> 8) << c.step;
        menu_undo_redo(1);
        EXPECT_EQ(int8_t(xmod7(note)), c.step);
        EXPECT_EQ(int(xacc(note)), c.acc);
    }
    set_xacc(template_note, 0);
}

} // namespace

// The preview shows the key as the page engraves it: on a treble staff of
// lines 5 pixels apart, each sharp centres on its step (F sharp on the top
// line, C sharp in the third space), and a flat's bowl and a natural's
// short lower stem end half a space below theirs (B flat on the middle
// line). Each accidental is read alone, as the rows it adds to the
// picture; a pixel and a half allows for rounding and a row hidden by a
// line.
TEST_F(KeySignatures, ThePreviewDrawsEachAccidentalAtItsStep)
{
    load_program_fonts();
    look_up_platform_fonts();
    enum : int16_t { CANCEL = 2, NATURALS = 16 };
    const QRect preview(330, 30, 150, 80);
    VoiceBuilder &a = piece.voice("A");
    a.key({10}).with([](Node k) { set_xkey(k, 1); });
    a.note(3, 35).note(3, 36);
    whole_page();
    at(a.notes[1]);
    QImage natural, none;
    std::vector<QImage> sharps, flats;
    auto shown = [&] { return DialogDriver::front()->grab().toImage().copy(preview); };
    run_command([&](DialogDriver &d) {
        // From G major to no accidentals: the F natural alone, then nothing.
        d.type(COUNT, "0").then([&] { natural = shown(); });
        d.click(NATURALS).then([&] { none = shown(); });
        for (int n = 1; n <= 7; ++n)
            d.type(COUNT, std::to_string(n)).then([&] { sharps.push_back(shown()); });
        d.click(FLATS);
        for (int n = 1; n <= 7; ++n)
            d.type(COUNT, std::to_string(n)).then([&] { flats.push_back(shown()); });
        d.click(CANCEL);
    });
    ASSERT_EQ(sharps.size(), 7u);
    ASSERT_EQ(flats.size(), 7u);
    // The lines: the rows dark at the box's right end, which no glyph reaches.
    std::vector<int> lines;
    for (int y = 0; y < none.height(); ++y)
        if (qGray(none.pixel(none.width() - 8, y)) < 100)
            lines.push_back(y);
    ASSERT_EQ(lines.size(), 5u);
    const double space = (lines[4] - lines[0]) / 4.0;
    EXPECT_EQ(space, 5.0);
    // The first and last rows dark in after and not in before.
    auto added_rows = [](const QImage &before, const QImage &after) {
        int top = after.height(), bottom = -1;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (qGray(after.pixel(x, y)) < 100 && qGray(before.pixel(x, y)) >= 100)
                    top = std::min(top, y), bottom = std::max(bottom, y);
        return std::pair{top, bottom};
    };
    // Steps above the top line (F): the sharps F C G D A E B, the flats
    // B E A D G C F.
    const int sharp_steps[7] = {0, -3, 1, -2, -5, -1, -4}, flat_steps[7] = {-4, -1, -5, -2, -6, -3, -7};
    auto step_y = [&](int step) { return lines[0] - step * space / 2; };
    const auto [ntop, nbottom] = added_rows(none, natural);
    EXPECT_NEAR(nbottom - space / 2, step_y(0), 1.5) << "F natural " << ntop << ".." << nbottom;
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE("accidental " + std::to_string(i + 1));
        const auto [stop, sbottom] = added_rows(i ? sharps[i - 1] : none, sharps[i]);
        EXPECT_NEAR((stop + sbottom) / 2.0, step_y(sharp_steps[i]), 1.5) << "sharp";
        const auto [ftop, fbottom] = added_rows(i ? flats[i - 1] : none, flats[i]);
        EXPECT_NEAR(fbottom - space / 2, step_y(flat_steps[i]), 1.5) << "flat";
    }
    QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).mkpath(".");
    sharps.back().save(QDir(qEnvironmentVariable("VORN_TEST_OUTPUT")).filePath("keysig_preview.png"));
}
