// Copying notes and measures to the paste list and pasting them: one voice
// only, chord tails, dependent nodes and annotations, key changes, the
// voices of a staff, the Copy Measures dialog; each paste one step of Undo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "editing/note_updates.h"
#include "editing/paste.h"
#include "model/alerts.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/searches.h"
#include "params/param_table.h"
#include "params/symbol_metrics.h"
#include "support/alert_answers.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "toolbox/globals.h"

#include <QWidget>

namespace {

// The voice's notes as "n3@30" (a quarter note on step 30) or "r3", notes
// of one chord joined by "+", bar lines as "|", "*" marking the insertion
// point.
std::string notes_of(Node head)
{
    std::string s;
    bool in_chord = false;
    for (Node n = head; n; n = next(n)) {
        if (raw_kind(n) == BAR) {
            s += " |";
            continue;
        }
        if (raw_kind(n) != NOTE)
            continue;
        s += in_chord ? "+" : (s.empty() ? "" : " ");
        s += (xrest(n) ? "r" : "n") + std::to_string(xlgval(n));
        if (!xrest(n))
            s += "@" + std::to_string(xmod7(n));
        if (n == insertion_point)
            s += "*";
        in_chord = !xendvcd(n);
    }
    return s;
}

std::vector<int> paste_kinds() { return paste_list ? kinds_of(paste_list) : std::vector<int>{}; }

void set_key(Node k, int key, int toplay)
{
    set_xkey(k, uint32_t(key));
    set_xtoplay(k, uint32_t(toplay));
}

// A text annotation whose TPARAM carries x as its mark.
void annotation(VoiceBuilder &v, int16_t x)
{
    v.node(TPARAM).with([x](Node t) { set_xtextx(t, x); }).node(TEXT);
}

// The x marks of the annotations standing right before a note.
std::vector<int> marks_before(Node note)
{
    std::vector<int> marks;
    for (Node n = back(note); n && raw_kind(n) != NOTE && raw_kind(n) != ENDSYST; n = back(n))
        if (raw_kind(n) == TPARAM)
            marks.insert(marks.begin(), xtextx(n));
    return marks;
}

// The first note of measure m (from 0) of a voice.
Node first_of_measure(Node head, int m)
{
    int bars = 0;
    for (Node n = head; n; n = next(n)) {
        if (raw_kind(n) == BAR)
            ++bars;
        else if (raw_kind(n) == NOTE && bars == m)
            return n;
    }
    return NIL;
}

class CopyPaste : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        paste_list = NIL;
        paste_type = NO_PASTE;
        paste_count = 0;
    }
    void TearDown() override
    {
        clear_music_clipboard(0);
        for (Node &p : page_start)
            p = NIL;
        group_selected = 0;
        UndoTest::TearDown();
    }
    // Every voice's range selection is searched from its start to its end.
    static void select(PieceBuilder &piece, std::initializer_list<Node> notes)
    {
        for (int v = 0; v < voice_count; ++v) {
            page_start[v] = piece[v].head();
            set_xendpage(piece[v].end(), 1);
        }
        for (Node n : notes)
            set_xselected(n, 1);
        group_selected = 1;
    }
    // Pastes as the Edit menu does; the piece comes back byte for byte with
    // one Undo, and the pasted state with Redo.
    void paste_and_undo(Node head, const std::string &expect, const char *what)
    {
        const auto before = image(head);
        start_undo_group(0);
        paste_music();
        EXPECT_EQ(notes_of(head), expect) << what;
        const auto after = image(head);
        menu_undo_redo(1);
        EXPECT_EQ(image(head), before) << what << ": undone";
        menu_undo_redo(0);
        EXPECT_EQ(image(head), after) << what << ": redone";
        forget_undo(1);
    }
    static std::vector<NodeImage> image(Node head)
    {
        std::vector<NodeImage> v = snapshot(head);
        for (NodeImage &img : v)
            if (raw_kind(Node(img.ix)) == NOTE)
                img.bytes[7] &= uint8_t(~0x40); // the selection flag, which undo clears
        return v;
    }
};

} // namespace

// Notes of a second voice are left out with one alert, whose wording tells
// when a hidden rest was among the selection.
TEST_F(CopyPaste, CopyMusicKeepsTheFirstVoiceAndAlertsOnce)
{
    const struct {
        bool hidden_rest;
        const char *message;
    } cases[] = {
        {false, "When you copy music, all the notes must be from one voice!  (Try Highlight Voice to avoid selecting "
                "multiple voices.)"},
        {true, "When you copy music, all the notes must be from one voice!  (You have a hidden rest selected.)"},
    };
    for (const auto &c : cases) {
        reports.reports.clear();
        PieceBuilder piece;
        VoiceBuilder &a = piece.voice();
        a.time(4, 4).note(3, 30).note(3, 31).rest(3).with([&](Node r) { set_xhider(r, c.hidden_rest); }).note(3, 33);
        VoiceBuilder &b = piece.voice();
        b.time(4, 4).note(2, 20).note(2, 21);
        select(piece, {a.notes[0], a.notes[1], a.notes[2], b.notes[0], b.notes[1]});
        copy_music(0);
        ASSERT_EQ(reports.reports.size(), 1u) << c.message;
        EXPECT_EQ(reports.reports[0].message, c.message);
        EXPECT_EQ(reports.reports[0].level, 2);
        EXPECT_EQ(paste_type, MUSIC_PASTE);
        EXPECT_EQ(paste_kinds(), (std::vector<int>{KEYSIG, PRINT, NOTE, NOTE, NOTE}));
        for (Node n = paste_list; n; n = next(n))
            EXPECT_TRUE(raw_kind(n) != NOTE || xvoice(n) == 0u);
    }
}

// The paste list a copy replaces, or the clipboard's clearing drops, goes
// back to the pool node for node: nothing is left behind that nothing can
// reach.
TEST_F(CopyPaste, AReplacedOrClearedPasteListGoesBackToThePool)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.time(4, 4).note(3, 30).note(3, 31).chord(3, 33).note(3, 32);
    select(piece, {v.notes[0], v.notes[1], v.notes[2]});
    auto listed = [] { return int32_t(paste_kinds().size()); };
    const struct {
        const char *what;
        void (*act)();
    } cases[] = {
        {"a copy over a copy", [] { copy_music(0); }},
        {"the clipboard cleared", [] { clear_music_clipboard(0); }},
    };
    for (const auto &c : cases) {
        copy_music(0);
        const int32_t old_nodes = listed(), free_before = freeCount;
        ASSERT_GT(old_nodes, 0) << c.what;
        c.act();
        EXPECT_EQ(freeCount - free_before, old_nodes - listed()) << c.what;
    }
}

// A copied note brings its SPACC, COLOR and TSMOD in that order, its
// annotations only when asked, and the unselected rest of its chord lends
// it the chord end and the playback time.
TEST_F(CopyPaste, CopyMusicTakesDependentsAnnotationsAndChordTails)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    for (int with_annotations : {0, 1}) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.time(4, 4);
        annotation(v, 7);
        v.node(TSMOD).node(COLOR).node(SPACC).note(3, 30).chord(3, 32).chord(3, 34).note(3, 35);
        set_xttn(v.notes[2], 16384);
        select(piece, {v.notes[0]});
        copy_music(int16_t(with_annotations));
        std::vector<int> expect = {KEYSIG, PRINT, SPACC, COLOR, TSMOD, NOTE};
        if (with_annotations)
            expect.insert(expect.begin() + 2, {TPARAM, TEXT});
        EXPECT_EQ(paste_kinds(), expect) << with_annotations;
        Node copy = last_of_run(paste_list);
        EXPECT_EQ(xendvcd(copy), 1u);
        EXPECT_EQ(xttn(copy), 16384);
        EXPECT_EQ(xselected(copy), 0u);
        EXPECT_TRUE(reports.reports.empty());
    }
    // Only a note has dependent nodes to copy.
    PieceBuilder piece;
    piece.voice().bar();
    EXPECT_FALSE(unary_node(UNARY_COPY, piece[0].last()));
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "Note error for UNARY_COPY in unary_node()!");
    EXPECT_EQ(reports.reports[0].level, 4);
}

// A note and a chord pasted at a later measure: the first note of the chord
// replaces a chord, the others join it; the insertion point ends on the
// first pasted note.
TEST_F(CopyPaste, PasteEntersTheNotesAndAddsChordMembers)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.key({}).time(4, 4).note(3, 30).note(3, 32).chord(3, 34).note(3, 35).note(3, 36).bar();
    v.note(3, 20).note(3, 21).note(3, 22).note(3, 23).bar();
    select(piece, {v.notes[0], v.notes[1], v.notes[2]});
    copy_music(0);
    group_selected = 0;
    insertion_point = first_of_measure(v.head(), 1);
    paste_and_undo(v.head(), "n3@30 n3@32+n3@34 n3@35 n3@36 | n3@30* n3@32+n3@34 n3@22 n3@23 |", "chord");
    EXPECT_TRUE(reports.reports.empty());
}

// A pasted note plays at the level of the dynamic in force where it lands
// (none here: the default level, set apart from any volume copied), unless
// dynamics do not affect volume: then it keeps what it was copied with.
TEST_F(CopyPaste, PastedNotesTakeTheVolumeWhereTheyLand)
{
    const struct {
        const char *what;
        int16_t dynamics_off;
        int copied_volume, copied_changed;
        int volume, changed;
    } cases[] = {
        {"the level in force", 0, 17, 1, 93, 0},
        {"the level in force, unmarked", 0, 17, 0, 93, 0},
        {"the same volume loses its changed mark", 0, 93, 1, 93, 0},
        {"dynamics off: the copied volume stays", 1, 17, 1, 17, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        header_defaults();
        set_dynamic_volume_levels(DEFAULT_DYNAMIC_LEVEL, 93);
        set_dynamics_do_not_affect_volume(c.dynamics_off);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(4, 4).note(3, 30).with([&](Node n) {
            set_xvolume(n, uint32_t(c.copied_volume));
            set_xmodvol(n, uint32_t(c.copied_changed));
        });
        v.note(3, 31).note(2, 32).bar().note(3, 20).note(3, 21).note(2, 22).bar();
        select(piece, {v.notes[0]});
        copy_music(0);
        group_selected = 0;
        insertion_point = first_of_measure(v.head(), 1);
        paste_and_undo(v.head(), "n3@30 n3@31 n2@32 | n3@30* n3@21 n2@22 |", c.what);
        Node pasted = first_of_measure(v.head(), 1);
        EXPECT_EQ(int(xvolume(pasted)), c.volume);
        EXPECT_EQ(int(xmodvol(pasted)), c.changed);
        EXPECT_EQ(int(xvolume(v.notes[0])), c.copied_volume) << "the copied note is left alone";
        clear_music_clipboard(0);
    }
    header_defaults();
    EXPECT_TRUE(reports.reports.empty());
}

// Into another key Paste asks first: Yes and No paste, Cancel leaves the
// piece alone; a different transposition alone asks OK or Cancel.
TEST_F(CopyPaste, PasteIntoAnotherKeyAsks)
{
    const char *key_question =
        "The notes were copied from a different key signature.  Do you want to transpose them?";
    const char *pitch_question = "The copied notes had a different concert pitch set by the Key Signature option -- "
                                 "do you want to paste anyway?";
    const struct {
        const char *what;
        int key, toplay; // of the second measure
        int16_t answer;
        const char *question;
        bool pasted;
    } cases[] = {
        // Yes moves the notes from C to D: step 30 becomes 31.
        {"Yes", 2, 0, 1, key_question, true},
        {"No", 2, 0, 3, key_question, true},
        {"Cancel", 2, 0, 2, key_question, false},
        {"other pitch, OK", 0, 2, 1, pitch_question, true},
        {"other pitch, Cancel", 0, 2, 2, pitch_question, false},
    };
    for (const auto &c : cases) {
        ScriptedAlerts alerts;
        alerts.answer(c.answer);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(4, 4).note(2, 30).note(2, 31).bar();
        v.key({7}).with([&](Node k) { set_key(k, c.key, c.toplay); }).note(2, 20).note(2, 21).bar();
        select(piece, {v.notes[0]});
        copy_music(0);
        group_selected = 0;
        insertion_point = v.notes[2];
        const char *pasted = c.answer == 1 && c.key ? "n2@30 n2@31 | n2@31* n2@21 |" : "n2@30 n2@31 | n2@30* n2@21 |";
        paste_and_undo(v.head(), c.pasted ? pasted : "n2@30 n2@31 | n2@20* n2@21 |", c.what);
        ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
        EXPECT_EQ(alerts.shown[0].text, c.question) << c.what;
    }
}

// A key change met part way stops the paste there; what was pasted stays
// and goes with one Undo.
TEST_F(CopyPaste, PasteStopsAtAKeyChange)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.key({}).time(2, 4).note(3, 30).note(3, 31).bar().note(3, 32).note(3, 33).bar();
    v.key({7}).with([](Node k) { set_key(k, 1, 0); }).note(3, 20).note(3, 21).bar();
    select(piece, {v.notes[0], v.notes[1]});
    copy_music(0);
    group_selected = 0;
    insertion_point = v.notes[3];
    paste_and_undo(v.head(), "n3@30 n3@31 | n3@32 n3@30* | n3@20 n3@21 |", "key change");
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "You cannot Paste Music over key changes!");
}

// A copied note's colour and special accidentals come along even without
// its annotations; annotations come only when they were copied.
TEST_F(CopyPaste, PasteBringsDependentsAlways)
{
    for (int with_annotations : {0, 1}) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(2, 4);
        annotation(v, 7);
        v.node(COLOR).with([](Node c) { set_xnote_color(c, 3); }).note(3, 30).note(3, 31).bar();
        v.note(3, 20).note(3, 21).bar();
        select(piece, {v.notes[0]});
        copy_music(int16_t(with_annotations));
        group_selected = 0;
        insertion_point = v.notes[2];
        start_undo_group(0);
        paste_music();
        Node pasted = first_of_measure(v.head(), 1);
        ASSERT_EQ(xmod7(pasted), 30);
        Node colour = findfirst(COLOR, pasted, ENDSYST);
        ASSERT_TRUE(colour) << with_annotations;
        EXPECT_EQ(xnote_color(colour), 3u);
        EXPECT_EQ(marks_before(pasted), with_annotations ? std::vector<int>{7} : std::vector<int>{});
        forget_undo(1);
    }
}

// An annotation that was a duplicate where it was copied (at each system,
// on each page, in every part) lands as a plain annotation; the original
// keeps its flags.
TEST_F(CopyPaste, PastedAnnotationsAreNoDuplicates)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.key({}).time(2, 4);
    v.node(TPARAM).with([](Node t) {
        set_xtextx(t, 5);
        set_xeachsys(t, 1);
        set_xeachpage(t, 1);
        set_xeverypart(t, 1);
    });
    v.node(TEXT).node(LINE).with([](Node l) {
        set_xline_eachsys(l, 1);
        set_xline_eachpage(l, 1);
        set_xline_everypart(l, 1);
    });
    v.note(3, 30).note(3, 31).bar().note(3, 20).note(3, 21).bar();
    select(piece, {v.notes[0]});
    copy_music(1);
    group_selected = 0;
    insertion_point = v.notes[2];
    start_undo_group(0);
    paste_music();
    Node pasted = first_of_measure(v.head(), 1);
    ASSERT_EQ(xmod7(pasted), 30);
    Node text = findfirst(TPARAM, pasted, ENDSYST), line = findfirst(LINE, pasted, ENDSYST);
    ASSERT_TRUE(text && line);
    EXPECT_EQ(xtextx(text), 5);
    EXPECT_EQ(xeachsys(text) + xeachpage(text) + xeverypart(text), 0u);
    EXPECT_EQ(xline_eachsys(line) + xline_eachpage(line) + xline_everypart(line), 0u);
    Node original = findfirst(TPARAM, v.notes[0], ENDSYST);
    EXPECT_EQ(xeachsys(original) + xeachpage(original) + xeverypart(original), 3u);
    forget_undo(1);
}

// Three measures over a key change: only a change standing right before the
// last copied bar line may be crossed.
TEST_F(CopyPaste, CopyMeasuresOverAKeyChange)
{
    const struct {
        const char *what;
        int bar; // the new key stands next to this bar line (from 1)
        bool after;
        bool copied;
    } cases[] = {
        {"before the first bar line", 1, false, false},
        {"after the second bar line", 2, true, false},
        {"before the second bar line", 2, false, false},
        {"before the third bar line", 3, false, true},
        {"after the third bar line", 3, true, true},
    };
    for (const auto &c : cases) {
        reports.reports.clear();
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(2, 4);
        auto new_key = [&] { v.key({7}).with([](Node k) { set_key(k, 1, 0); }); };
        for (int m = 1; m <= 4; ++m) {
            v.note(3, 30 + m).note(3, 30 + m);
            if (m == c.bar && !c.after)
                new_key();
            v.bar();
            if (m == c.bar && c.after)
                new_key();
        }
        insertion_point = v.notes[0];
        EXPECT_EQ(copy_measures(3, COPY_VOICE, ANNOS_NONE, 0), c.copied ? 1 : 0) << c.what;
        if (c.copied) {
            EXPECT_TRUE(reports.reports.empty()) << c.what;
            std::vector<int> expect = {KEYSIG, PRINT};
            expect.insert(expect.end(), 6, NOTE);
            EXPECT_EQ(paste_kinds(), expect) << c.what;
            EXPECT_EQ(paste_type, MUSIC_PASTE);
        } else {
            ASSERT_EQ(reports.reports.size(), 1u) << c.what;
            EXPECT_EQ(reports.reports[0].message, "You cannot Copy Music over key changes!");
            EXPECT_EQ(paste_type, NO_PASTE) << c.what;
            EXPECT_FALSE(paste_list) << c.what;
        }
    }
}

// Two voices of one staff pasted onto a staff that has one voice there
// are refused with the counts; onto their own staff they both go, with one
// Undo.
TEST_F(CopyPaste, StaffCopyNeedsAsManyVoicesOnTheStaff)
{
    PieceBuilder piece;
    for (int staff : {0, 0, 1}) {
        VoiceBuilder &v = piece.voice("Part", staff);
        v.key({}).time(2, 4).note(3, 30 + staff).note(3, 31).bar().note(3, 20).note(3, 21).bar();
    }
    set_xmod7(piece[1].notes[0], 40); // the second voice of the staff starts apart
    insertion_point = piece[0].notes[0];
    ASSERT_EQ(copy_measures(1, COPY_STAFF, ANNOS_NONE, 0), 1);
    EXPECT_EQ(paste_count, 2);
    EXPECT_EQ(paste_kinds(), (std::vector<int>{KEYSIG, PRINT, NOTE, NOTE, COPY, KEYSIG, PRINT, NOTE, NOTE}));

    insertion_point = piece[2].notes[2];
    const auto before = image(piece[2].head());
    paste_music();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message,
              "You are trying to paste something with 2 voices, but this staff has only 1 voices here.  Use the Parts "
              "and Voices menu option to start more voices.");
    EXPECT_EQ(image(piece[2].head()), before);
    reports.reports.clear();

    insertion_point = piece[0].notes[2];
    const auto before0 = image(piece[0].head()), before1 = image(piece[1].head());
    start_undo_group(0);
    paste_music();
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_EQ(notes_of(piece[0].head()), "n3@30 n3@31 | n3@30 n3@31 |");
    EXPECT_EQ(notes_of(piece[1].head()), "n3@40 n3@31 | n3@40* n3@31 |");
    menu_undo_redo(1);
    EXPECT_EQ(image(piece[0].head()), before0);
    EXPECT_EQ(image(piece[1].head()), before1);
}

// Several voices are pasted only where every voice has a chord.
TEST_F(CopyPaste, SeveralVoicesPasteOnlyAtATimingBoundary)
{
    PieceBuilder piece;
    piece.voice().key({}).time(2, 4).note(3, 30).note(3, 31).bar().note(3, 20).note(3, 21).bar();
    piece.voice().key({}).time(2, 4).note(3, 40).note(3, 41).bar().note(2, 22).bar();
    insertion_point = piece[0].notes[0];
    ASSERT_EQ(copy_measures(1, COPY_ALL_STAVES, ANNOS_NONE, 0), 1);
    EXPECT_EQ(paste_count, 2);
    insertion_point = piece[0].notes[3];
    const auto before = image(piece[0].head());
    paste_music();
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].message, "You cannot paste here because all voices are not at a timing boundary.");
    EXPECT_EQ(image(piece[0].head()), before);
}

// Copy Measures' annotation choice: for every note, for all but the first,
// or for none; pasted annotations take the place of those standing there.
TEST_F(CopyPaste, MeasureAnnotationsForAllButFirstOrNone)
{
    const struct {
        int16_t annos;
        std::vector<int> first, second; // marks before the pasted notes
    } cases[] = {
        {ANNOS_ALL, {1}, {2}},
        {ANNOS_ALL_BUT_FIRST, {99}, {2}},
        {ANNOS_NONE, {99}, {}},
    };
    for (const auto &c : cases) {
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(2, 4);
        annotation(v, 1);
        v.note(3, 30);
        annotation(v, 2);
        v.note(3, 31).bar();
        annotation(v, 99);
        v.note(3, 20).note(3, 21).bar();
        insertion_point = v.notes[0];
        ASSERT_EQ(copy_measures(1, COPY_VOICE, c.annos, 0), 1);
        insertion_point = v.notes[2];
        start_undo_group(0);
        paste_music();
        Node first = first_of_measure(v.head(), 1);
        EXPECT_EQ(marks_before(first), c.first) << c.annos;
        Node second = next(first);
        while (raw_kind(second) != NOTE)
            second = next(second);
        EXPECT_EQ(marks_before(second), c.second) << c.annos;
        EXPECT_EQ(notes_of(v.head()), "n3@30 n3@31 | n3@30* n3@31 |");
        forget_undo(1);
    }
}

// The dialog refuses 0 and 501 measures and stays open; away from a time
// every voice shares, only the selected voice can be copied.
TEST_F(CopyPaste, CopyMeasuresDialog)
{
    ASSERT_TRUE(start_test_frame());
    events_started = true;
    PieceBuilder piece;
    piece.voice().key({}).time(2, 4).note(3, 30).note(3, 31).bar().note(3, 32).note(3, 33).bar();
    piece.voice().key({}).time(2, 4).note(2, 40).bar().note(2, 41).bar();
    insertion_point = piece[0].notes[1];
    bool others_enabled = true, voice_chosen = false;
    {
        DialogDriver driver;
        driver
            .then([&] {
                others_enabled = DialogDriver::item(6)->isEnabled() || DialogDriver::item(7)->isEnabled();
            })
            .click(7)
            .then([&] {
                QWidget *radio = DialogDriver::item(5);
                voice_chosen = radio->property("checked").toBool();
            })
            .type(4, "0")
            .click(1)
            .type(4, "501")
            .click(1)
            .type(4, "2")
            .click(1);
        copy_measures_dialog();
    }
    EXPECT_FALSE(others_enabled);
    EXPECT_TRUE(voice_chosen);
    ASSERT_EQ(reports.reports.size(), 2u);
    for (const Report &r : reports.reports)
        EXPECT_NE(r.message.find("between 1 and 500"), std::string::npos) << r.message;
    EXPECT_EQ(paste_count, 1);
    // From the second note: the rest of its measure and the next one.
    EXPECT_EQ(paste_kinds(), (std::vector<int>{KEYSIG, PRINT, NOTE, NOTE, NOTE}));
}

// A chord drag at a bar line travels with a measure copy as a drag pinned
// at the bar line, a share of the line's width, and takes the place of the
// drags at the pasted time; a line without width pins nothing.
TEST_F(CopyPaste, ChordDragsAtBarLinesAreCopied)
{
    header_defaults();
    param_table_init(ParamTableInputs{});
    const struct {
        const char *what;
        int16_t chord_drags;
        int16_t page_width; // pixels
        bool zone;
    } cases[] = {
        {"with chord drags", 1, 800, true},
        {"without", 0, 800, false},
        {"on a line without width", 1, 0, false},
    };
    for (const auto &c : cases) {
        PARTIALLY_FORMATTED = 0; // the page shows the piece as it is
        page_pixels.width = c.page_width;
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        v.key({}).time(2, 4).note(3, 30).note(3, 31).bar().with([](Node b) { set_xbarx(b, 500); });
        v.node(ZONE).with([](Node z) { set_xzone_xpermil(z, 123); }).note(3, 32).note(3, 33).bar();
        v.node(ZONE).with([](Node z) { set_xzone_xpermil(z, 777); }).note(3, 20).note(3, 21).bar();
        v.note(3, 22).note(3, 23).bar().layout();
        StaffChain chain(0, 0);
        for (Node n : v.notes)
            chain.chord({n});
        pstaves = 1;
        insertion_point = v.notes[0];
        ASSERT_EQ(copy_measures(2, COPY_VOICE, ANNOS_NONE, c.chord_drags), 1) << c.what;
        Node zone = NIL;
        for (Node n = paste_list; n; n = next(n))
            if (raw_kind(n) == ZONE)
                zone = n;
        ASSERT_EQ(bool(zone), c.zone) << c.what;
        if (zone) {
            EXPECT_EQ(raw_kind(next(zone)), NOTE);
            EXPECT_EQ(xmod7(next(zone)), 32);
            const int left = system_left_x(0), right = system_right_x(0);
            ASSERT_LT(left, right);
            EXPECT_EQ(xzone_bar(zone), 1u);
            EXPECT_EQ(xzone_xpermil(zone), (500 + 5 - left) * 1000 / (right - left)) << c.what;
        }
        if (!c.chord_drags)
            continue;
        // Pasted from the third measure on, the copied drag replaces the one
        // standing there.
        insertion_point = v.notes[4];
        start_undo_group(0);
        paste_music();
        Node at = first_of_measure(v.head(), 3);
        ASSERT_EQ(xmod7(at), 32);
        Node there = findfirst(ZONE, at, ENDSYST);
        EXPECT_EQ(bool(there), c.zone) << c.what;
        EXPECT_TRUE(!there || !zone || xzone_xpermil(there) == xzone_xpermil(zone)) << c.what;
        forget_undo(1);
    }
    for (const Report &r : reports.reports)
        ADD_FAILURE() << r.message;
    PARTIALLY_FORMATTED = 0;
    pstaves = 0;
    page_pixels = {};
    clear_layout_records();
}
