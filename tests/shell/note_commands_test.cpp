// The Voice, Note, Stem, Modify Slur, Modify Tie, Hear, Modify Playback and
// Keyboard Shift commands through do_menu_item, on pieces built in code.
// Before each command the marks are set from the selection as the enabling
// pass sets them; each command is undone afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "documents/header.h"
#include "midi/midi_services.h"
#include "midi/playback.h"
#include "midi/recompute_dialog.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"
#include "shell/event_loop.h"
#include "shell/menu_bar.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_enabling.h"
#include "shell/shell_services.h"
#include "shell/menu_items.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/menus.h"

namespace {

// A field of a selected note by name; the hang flags live on the TSMOD
// before the note (none: 0).
int value_of(Node note, const char *field)
{
    const FieldDesc *d = field_by_name_entry(field_name_entry(field));
    if (d->kind == TSMOD) {
        Node ts = findfirst(TSMOD, note, 0);
        return ts ? int(field_get(ts, *d)) : 0;
    }
    return int(field_get(note, *d));
}

void set_value(Node note, const char *field, int value)
{
    const FieldDesc *d = field_by_name_entry(field_name_entry(field));
    if (d->kind == TSMOD) {
        Node ts = findfirst(TSMOD, note, 0);
        if (!ts) {
            ts = newOrlan(TSMOD, 0);
            insertvc(ts, back(note));
        }
        field_set(ts, *d, value);
        return;
    }
    field_set(note, *d, value);
}

class NoteCommands : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        events_started = true;
        for (int16_t w : {PERF_VOLUME_STEP, PERF_PITCH_STEP, PERF_LENGTH_STEP, PERF_START_STEP})
            set_perform_word(w, 10);
    }
    void TearDown() override
    {
        insertion_point = NIL;
        group_selected = 0;
        menus_reset();
        UndoTest::TearDown();
    }
    // Three quarters on a page; range selects the given notes, else the
    // first is the insertion point.
    VoiceBuilder &three_notes()
    {
        piece_ = std::make_unique<PieceBuilder>();
        VoiceBuilder &v = piece_->voice();
        v.note(3, 35).note(3, 36).note(3, 37);
        set_xendpage(v.end(), 1);
        for (Node n : v.notes) {
            set_xpitch(n, 60 << 8);
            set_xvolume(n, 100);
            set_xlength(n, 14000);
            set_xttn(n, 16384);
        }
        return v;
    }
    static void select_range(const std::vector<Node> &notes)
    {
        insertion_point = NIL;
        for (Node n : notes)
            set_xselected(n, 1);
        group_selected = 1;
    }
    // The command as the user chooses it, the marks set first from the
    // selection.
    static void choose(int16_t menu, int16_t item)
    {
        set_note_marks(true);
        do_menu_item(menu, item, LOOP_MODE);
    }
    // Undo as the Edit menu runs it, the selection kept for the next case.
    static void undo()
    {
        Node ip = insertion_point;
        int16_t group = group_selected;
        std::vector<Node> marked;
        for (int v = 0; v < voice_count; ++v)
            for (Node n = piece_start[v]; n; n = next(n))
                if (raw_kind(n) == NOTE && xselected(n))
                    marked.push_back(n);
        menu_undo_redo(1);
        insertion_point = ip;
        group_selected = group;
        for (Node n : marked)
            set_xselected(n, 1);
    }
    // The voice without the selection flags, which undo may change.
    static std::vector<NodeImage> image(Node head)
    {
        std::vector<NodeImage> v = snapshot(head);
        for (NodeImage &img : v)
            if (raw_kind(Node(img.ix)) == NOTE)
                img.bytes[15 - 8] &= uint8_t(~0x40);
        return v;
    }
    std::unique_ptr<PieceBuilder> piece_;
};

// Every toggle flips the field of one note, and again back; over a mixed
// selection its grey mark reads as checked, so the field is cleared on
// every note. Each command is undone in one step.
TEST_F(NoteCommands, TogglesReadTheirOwnMark)
{
    const struct {
        int16_t menu, item;
        const char *field;
    } toggles[] = {
        {NOTE_MENU, note_item::SHOW_ACCIDENTAL, "xaccplot"}, {NOTE_MENU, note_item::TABLATURE_THUMB, "xthumb"},
        {NOTE_MENU, note_item::HIDE_TUPLET, "xhidet"},       {NOTE_MENU, note_item::HIDE_REST, "xhider"},
        {STEM_MENU, stem_item::NO_STEM, "xnostem"},          {STEM_MENU, stem_item::BETWEEN_STAVES, "xbstem"},
        {SLUR_MENU, slur_item::NEAR_NOTEHEAD, "xcrawlslur"}, {SLUR_MENU, slur_item::SPLIT, "xsplitslur"},
        {SLUR_MENU, slur_item::DASHED, "xdashslur"},         {SLUR_MENU, slur_item::PITCH_BEND, "xbendslur"},
        {TIE_MENU, tie_item::DASHED, "xdashtie"},            {TIE_MENU, tie_item::PITCH_BEND, "xbendtie"},
    };
    for (const auto &t : toggles) {
        VoiceBuilder &v = three_notes();
        const std::string what = std::string(t.field);
        insertion_point = v.notes[0];
        const auto plain = image(v.head());
        choose(t.menu, t.item);
        EXPECT_EQ(value_of(v.notes[0], t.field), 1) << what << " on";
        choose(t.menu, t.item);
        EXPECT_EQ(value_of(v.notes[0], t.field), 0) << what << " off again";
        undo();
        EXPECT_EQ(value_of(v.notes[0], t.field), 1) << what << " off undone";
        undo();
        EXPECT_EQ(image(v.head()), plain) << what << " on undone";

        set_value(v.notes[0], t.field, 1);
        select_range({v.notes[0], v.notes[1]});
        const auto mixed = image(v.head());
        choose(t.menu, t.item);
        EXPECT_EQ(value_of(v.notes[0], t.field), 0) << what << " mixed";
        EXPECT_EQ(value_of(v.notes[1], t.field), 0) << what << " mixed";
        undo();
        EXPECT_EQ(image(v.head()), mixed) << what << " mixed undone";
        group_selected = 0;
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Fields whose values are not 1 and 0: stem directions, the inverted
// Slashed Stem, the two beam levels and Default Beaming, and the curve
// directions (-3 back to automatic turns only an existing curve).
TEST_F(NoteCommands, ItemsWithTheirOwnValues)
{
    struct Case {
        const char *what;
        int16_t menu, item;
        std::vector<std::pair<const char *, int>> before, after;
    };
    const Case cases[] = {
        {"Stem Up", STEM_MENU, stem_item::UP, {{"xdir", 3}}, {{"xdir", 2}}},
        {"Stem Up again", STEM_MENU, stem_item::UP, {{"xdir", 2}}, {{"xdir", 3}}},
        {"Stem Down", STEM_MENU, stem_item::DOWN, {{"xdir", 2}}, {{"xdir", 1}}},
        {"Stem Down again", STEM_MENU, stem_item::DOWN, {{"xdir", 1}}, {{"xdir", 3}}},
        {"Slashed Stem off", STEM_MENU, stem_item::SLASHED, {{"xgrace", 1}, {"xnoslash", 0}}, {{"xnoslash", 1}}},
        {"Slashed Stem on", STEM_MENU, stem_item::SLASHED, {{"xgrace", 1}, {"xnoslash", 1}}, {{"xnoslash", 0}}},
        {"Continue Beam", STEM_MENU, stem_item::CONTINUE_BEAM, {{"xebeam", 1}}, {{"xcbeam", 1}, {"xebeam", 0}}},
        {"Continue Beam off", STEM_MENU, stem_item::CONTINUE_BEAM, {{"xcbeam", 1}}, {{"xcbeam", 0}, {"xebeam", 0}}},
        {"End Beam", STEM_MENU, stem_item::END_BEAM, {{"xcbeam", 1}}, {{"xcbeam", 0}, {"xebeam", 1}}},
        {"Continue Subbeam", STEM_MENU, stem_item::CONTINUE_SUBBEAM, {{"xesbeam", 1}},
         {{"xcsbeam", 1}, {"xesbeam", 0}}},
        {"End Subbeam", STEM_MENU, stem_item::END_SUBBEAM, {{"xcsbeam", 1}}, {{"xcsbeam", 0}, {"xesbeam", 1}}},
        {"Default Beaming", STEM_MENU, stem_item::DEFAULT_BEAMING, {{"xcbeam", 1}, {"xesbeam", 1}},
         {{"xcbeam", 0}, {"xebeam", 0}, {"xcsbeam", 0}, {"xesbeam", 0}}},
        {"On Top", SLUR_MENU, slur_item::ON_TOP, {{"xslur", 3}}, {{"xslur", 2}}},
        {"On Top again", SLUR_MENU, slur_item::ON_TOP, {{"xslur", 2}}, {{"xslur", 3}}},
        {"On Bottom without a slur", SLUR_MENU, slur_item::ON_BOTTOM, {}, {{"xslur", 0}}},
        {"Curves Down", TIE_MENU, tie_item::CURVES_DOWN, {{"xtie", 3}}, {{"xtie", 1}}},
        {"Curves Down again", TIE_MENU, tie_item::CURVES_DOWN, {{"xtie", 1}}, {{"xtie", 3}}},
    };
    for (const Case &c : cases) {
        VoiceBuilder &v = three_notes();
        for (const auto &[field, value] : c.before)
            set_value(v.notes[0], field, value);
        insertion_point = v.notes[0];
        const auto before = image(v.head());
        choose(c.menu, c.item);
        for (const auto &[field, value] : c.after)
            EXPECT_EQ(value_of(v.notes[0], field), value) << c.what << ": " << field;
        undo();
        EXPECT_EQ(image(v.head()), before) << c.what << " undone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Tremolo Beam checks every selected note before it changes any: one
// message for a selection of unsuitable notes, and nothing changed. A pair
// of sixteenths 2 in the time of 16 takes it.
TEST_F(NoteCommands, TremoloBeamOnlyOnTremoloPairs)
{
    VoiceBuilder &v = three_notes();
    select_range(v.notes);
    const auto plain = image(v.head());
    choose(STEM_MENU, stem_item::TREMOLO_BEAM);
    EXPECT_EQ(image(v.head()), plain);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].level, 2);
    EXPECT_NE(reports.reports[0].message.find("Tremolo beaming can only be used on pairs of beamed notes"),
              std::string::npos);
    reports.reports.clear();

    piece_ = std::make_unique<PieceBuilder>();
    VoiceBuilder &pair = piece_->voice();
    pair.note(5, 35).tuplet(2, 16).note(5, 37).tuplet(2, 16);
    set_xendpage(pair.end(), 1);
    select_range(pair.notes);
    choose(STEM_MENU, stem_item::TREMOLO_BEAM);
    EXPECT_EQ(xtrembeam(pair.notes[0]), 1u);
    EXPECT_EQ(xtrembeam(pair.notes[1]), 1u);
    choose(STEM_MENU, stem_item::TREMOLO_BEAM);
    EXPECT_EQ(xtrembeam(pair.notes[0]), 0u) << "turning it off checks nothing";
    EXPECT_TRUE(reports.reports.empty());
}

// Where a slur or tie hangs: Only Left hangs it left and not right, Hangs
// Right ends Only Left, Hangs Left turned off ends it too; each of these
// computes the notes' playback lengths again (the scrambled length is
// recomputed).
TEST_F(NoteCommands, HangRulesAndTheirRecomputation)
{
    struct Case {
        const char *what;
        int16_t menu, item;
        std::vector<std::pair<const char *, int>> before, after;
    };
    const Case cases[] = {
        {"slur Only Left", SLUR_MENU, slur_item::ONLY_LEFT, {{"xhangRslur", 1}},
         {{"xleftonlyslur", 1}, {"xhangRslur", 0}, {"xhangLslur", 1}}},
        {"slur Hangs Right", SLUR_MENU, slur_item::HANGS_RIGHT, {{"xleftonlyslur", 1}},
         {{"xhangRslur", 1}, {"xleftonlyslur", 0}}},
        {"slur Hangs Left off", SLUR_MENU, slur_item::HANGS_LEFT, {{"xhangLslur", 1}, {"xleftonlyslur", 1}},
         {{"xhangLslur", 0}, {"xleftonlyslur", 0}}},
        {"tie Only Left", TIE_MENU, tie_item::ONLY_LEFT, {{"xhangRtie", 1}},
         {{"xleftonlytie", 1}, {"xhangRtie", 0}, {"xhangLtie", 1}}},
        {"tie Hangs Right", TIE_MENU, tie_item::HANGS_RIGHT, {{"xleftonlytie", 1}},
         {{"xhangRtie", 1}, {"xleftonlytie", 0}}},
        {"tie Hangs Left off", TIE_MENU, tie_item::HANGS_LEFT, {{"xhangLtie", 1}, {"xleftonlytie", 1}},
         {{"xhangLtie", 0}, {"xleftonlytie", 0}}},
    };
    for (const Case &c : cases) {
        VoiceBuilder &v = three_notes();
        set_xslur(v.notes[0], 3);
        set_xtie(v.notes[0], 3);
        for (const auto &[field, value] : c.before)
            set_value(v.notes[0], field, value);
        set_xlength(v.notes[0], 1);
        insertion_point = v.notes[0];
        const auto before = image(v.head());
        choose(c.menu, c.item);
        for (const auto &[field, value] : c.after)
            EXPECT_EQ(value_of(v.notes[0], field), value) << c.what << ": " << field;
        EXPECT_NE(xlength(v.notes[0]), 1u) << c.what << ": playback recomputed";
        undo();
        EXPECT_EQ(image(v.head()), before) << c.what << " undone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// A Modify Slur or Modify Tie item is a step of Undo of its own: undoing
// it leaves the command before it in place.
TEST_F(NoteCommands, SlurAndTieItemsAreUndoneOnTheirOwn)
{
    for (int16_t menu : {SLUR_MENU, TIE_MENU}) {
        VoiceBuilder &v = three_notes();
        insertion_point = v.notes[0];
        choose(STEM_MENU, stem_item::NO_STEM);
        choose(menu, menu == SLUR_MENU ? int(slur_item::DASHED) : int(tie_item::DASHED));
        undo();
        EXPECT_EQ(value_of(v.notes[0], menu == SLUR_MENU ? "xdashslur" : "xdashtie"), 0) << menu;
        EXPECT_EQ(xnostem(v.notes[0]), 1u) << menu << ": the Stem command stays";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty());
}

// Modify Playback and Play Octave over a range: every selected note
// changes, the unselected one keeps its data; Level... and Pitch... set the
// typed value, and the template note keeps its own after OK and Cancel.
TEST_F(NoteCommands, PerformanceDataOfTheSelection)
{
    struct Case {
        const char *what;
        int16_t menu, item;
        std::string typed; // for the number dialog; "cancel" cancels it
        std::function<uint32_t(Node)> field;
        uint32_t expect;
    };
    auto volume = [](Node n) { return uint32_t(xvolume(n)); };
    auto pitch = [](Node n) { return uint32_t(xpitch(n)); };
    auto length = [](Node n) { return uint32_t(xlength(n)); };
    const Case cases[] = {
        {"Softer", MODIFY_MENU, modify_item::SOFTER, "", volume, 90},
        {"Louder", MODIFY_MENU, modify_item::LOUDER, "", volume, 110},
        {"Level 50", MODIFY_MENU, modify_item::LEVEL, "50", volume, 100},
        {"Level 12.3", MODIFY_MENU, modify_item::LEVEL, "12.3", volume, 25},
        {"Level cancelled", MODIFY_MENU, modify_item::LEVEL, "cancel", volume, 100},
        {"Lower", MODIFY_MENU, modify_item::LOWER, "", pitch, 59 * 256 + 190},
        {"Higher", MODIFY_MENU, modify_item::HIGHER, "", pitch, 60 * 256 + 10},
        {"Pitch 61.5", MODIFY_MENU, modify_item::PITCH, "61.5", pitch, 61 * 256 + 100},
        {"Pitch 59.99", MODIFY_MENU, modify_item::PITCH, "59.99", pitch, 59 * 256 + 198},
        {"Shorter", MODIFY_MENU, modify_item::SHORTER, "", length, 14000 * 100 / 110},
        {"Longer", MODIFY_MENU, modify_item::LONGER, "", length, 14000 * 110 / 100},
        {"Play Octave Higher", HEAR_MENU, hear_item::OCTAVE_HIGHER, "", pitch, 72 * 256},
        {"Play Octave Lower", HEAR_MENU, hear_item::OCTAVE_LOWER, "", pitch, 48 * 256},
    };
    for (const Case &c : cases) {
        VoiceBuilder &v = three_notes();
        select_range({v.notes[0], v.notes[1]});
        set_xvolume(template_note, 7);
        set_xpitch(template_note, 9);
        const auto before = image(v.head());
        const uint32_t unselected = c.field(v.notes[2]);
        {
            DialogDriver driver;
            if (c.typed == "cancel")
                driver.click(NUMBER_CANCEL);
            else if (!c.typed.empty())
                driver.type(NUMBER_FIELD, c.typed).click(NUMBER_OK);
            choose(c.menu, c.item);
            EXPECT_EQ(driver.pending(), 0u) << c.what;
        }
        EXPECT_EQ(c.field(v.notes[0]), c.expect) << c.what;
        EXPECT_EQ(c.field(v.notes[1]), c.expect) << c.what;
        EXPECT_EQ(c.field(v.notes[2]), unselected) << c.what << ": not selected";
        EXPECT_EQ(xvolume(template_note), 7u) << c.what;
        EXPECT_EQ(xpitch(template_note), 9u) << c.what;
        undo();
        EXPECT_EQ(image(v.head()), before) << c.what << " undone";
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Recompute Playback acts on the selection; with Shift held at the click on
// the menu bar, its text reads "Recompute All Playback..." and it acts on
// every note, though Shift is let go before the item is chosen.
TEST_F(NoteCommands, RecomputeAllFollowsShiftAtTheMenuBarClick)
{
    for (bool shift_at_click : {false, true}) {
        SCOPED_TRACE(shift_at_click ? "Shift at the click" : "no Shift");
        VoiceBuilder &v = three_notes();
        select_range({v.notes[0]});
        for (Node n : v.notes)
            set_xpitch(n, 50 << 8);
        menu_bar_menu_shown(shift_at_click);
        adjust_menus(LOOP_MODE);
        QAction *item = menu_item_action(menu_handles[HEAR_MENU], hear_item::RECOMPUTE_PLAYBACK);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().remove('&').toStdString(),
                  shift_at_click ? "Recompute All Playback..." : "Recompute Playback...");
        // The chosen item's menu closes before the item is triggered.
        menu_bar_menu_hidden();
        G->msg.message = 0;
        item->trigger();
        ASSERT_EQ(G->msg.message, uint32_t(WM_COMMAND));
        const ToolboxMsg chosen = G->msg;
        EventRecord event = G->event;
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu_bar_clicked_with_shift()) << "the click is over";
        G->msg = chosen;
        DialogDriver driver;
        driver.click(RP_OK);
        do_mouse_down(&event, nullptr);
        EXPECT_EQ(driver.pending(), 0u);
        // Middle C, D and E; an unselected note keeps its pitch without Shift.
        EXPECT_EQ(xpitch(v.notes[0]) >> 8, 60u);
        EXPECT_EQ(xpitch(v.notes[1]) >> 8, shift_at_click ? 62u : 50u);
        EXPECT_EQ(xpitch(v.notes[2]) >> 8, shift_at_click ? 64u : 50u);
        forget_undo(1);
    }
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Earlier and Later move the start of a selected chord by the step, taking
// the time from the chord before it.
TEST_F(NoteCommands, EarlierAndLaterOverASelection)
{
    VoiceBuilder &v = three_notes();
    select_range({v.notes[1]});
    const int32_t step = 10 * 4096 / 100;
    choose(MODIFY_MENU, modify_item::LATER);
    EXPECT_EQ(xttn(v.notes[0]), uint32_t(16384 + step));
    EXPECT_EQ(xttn(v.notes[1]), uint32_t(16384 - step));
    undo();
    choose(MODIFY_MENU, modify_item::EARLIER);
    EXPECT_EQ(xttn(v.notes[0]), uint32_t(16384 - step));
    EXPECT_EQ(xttn(v.notes[1]), uint32_t(16384 + step));
    undo();
    EXPECT_EQ(xttn(v.notes[0]), 16384u);
    EXPECT_TRUE(reports.reports.empty());
}

// The seven Keyboard Shift items set the shift from three octaves up to
// three down, and the matching item is checked.
TEST_F(NoteCommands, KeyboardShiftItems)
{
    const int16_t shifts[] = {36, 24, 12, 0, -12, -24, -36};
    for (int16_t item = shift_item::UP_3; item <= shift_item::DOWN_3; ++item) {
        choose(SHIFT_MENU, item);
        EXPECT_EQ(keyboard_shift(), shifts[item - 1]) << item;
        set_note_marks(true);
        for (int16_t other = shift_item::UP_3; other <= shift_item::DOWN_3; ++other) {
            int16_t mark = 0;
            GetItemMark(menu_handles[SHIFT_MENU], other, &mark);
            EXPECT_EQ(mark != 0, other == item) << item << " / " << other;
        }
    }
    choose(SHIFT_MENU, shift_item::NORMAL);
    EXPECT_TRUE(reports.reports.empty());
}

// Previous and Next Note (and Part or Voice) leave playback running; every
// other Voice, Note, Stem and Hear item stops it first.
TEST_F(NoteCommands, MovingLeavesPlaybackRunning)
{
    VoiceBuilder &v = three_notes();
    const struct {
        int16_t menu, item;
        bool keeps_playing;
    } cases[] = {
        {NOTE_MENU, note_item::NEXT, true},      {NOTE_MENU, note_item::PREVIOUS, true},
        {VOICE_MENU, voice_item::NEXT, true},    {NOTE_MENU, note_item::SHOW_ACCIDENTAL, false},
        {STEM_MENU, stem_item::NO_STEM, false},  {MODIFY_MENU, modify_item::SOFTER, false},
        {SLUR_MENU, slur_item::DASHED, false},   {HEAR_MENU, hear_item::OCTAVE_LOWER, false},
    };
    for (const auto &c : cases) {
        insertion_point = v.notes[1];
        playback.playing = true;
        playback.live = false;
        choose(c.menu, c.item);
        EXPECT_EQ(is_hearing() != 0, c.keeps_playing) << c.menu << "/" << c.item;
        playback.playing = false;
    }
}

// Switches of the Voice and Note menus: note entry, voice highlighting (with
// no voice selected only the switch changes) and the special-accidental
// template.
TEST_F(NoteCommands, Switches)
{
    VoiceBuilder &v = three_notes();
    insertion_point = v.notes[0];
    choose(VOICE_MENU, voice_item::NOTE_ENTRY);
    EXPECT_EQ(note_entry_mode, 1);
    choose(VOICE_MENU, voice_item::NOTE_ENTRY);
    EXPECT_EQ(note_entry_mode, 0);

    selected_voice = NO_VOICE;
    choose(VOICE_MENU, voice_item::HIGHLIGHT);
    EXPECT_EQ(voice_highlighting, 1);
    set_note_marks(true);
    int16_t mark = 0;
    GetItemMark(menu_handles[VOICE_MENU], voice_item::HIGHLIGHT, &mark);
    EXPECT_NE(mark, 0);
    choose(VOICE_MENU, voice_item::HIGHLIGHT);
    EXPECT_EQ(voice_highlighting, 0);

    ASSERT_EQ(template_spacc, NIL);
    choose(NOTE_MENU, note_item::SPECIAL_ACCIDENTALS);
    ASSERT_NE(template_spacc, NIL);
    EXPECT_EQ(kind(template_spacc), SPACC);
    choose(NOTE_MENU, note_item::SPECIAL_ACCIDENTALS);
    EXPECT_EQ(template_spacc, NIL);
    EXPECT_TRUE(reports.reports.empty()) << reports.reports[0].message;
}

// Over a range of notes the enabling pass offers the commands on notes; a
// mixed stem direction shows Stem Up with the grey check.
TEST_F(NoteCommands, ARangeEnablesTheNoteCommands)
{
    VoiceBuilder &v = three_notes();
    set_xdir(v.notes[0], 2);
    select_range({v.notes[0], v.notes[1]});
    adjust_menus(LOOP_MODE);
    const struct {
        int16_t menu, item;
        bool enabled;
    } cases[] = {
        {STEM_MENU, stem_item::DOWN, true},           {STEM_MENU, stem_item::TREMOLO_BEAM, true},
        {SLUR_MENU, slur_item::ONLY_LEFT, true},      {TIE_MENU, tie_item::DASHED, true},
        {NOTE_MENU, note_item::HIDE_REST, true},      {MODIFY_MENU, modify_item::PITCH, true},
        {HEAR_MENU, hear_item::OCTAVE_LOWER, true},   {STEM_MENU, stem_item::SWING_EIGHTH_BEAM, true},
        {NOTE_MENU, note_item::TRANSPOSE, true},      {VOICE_MENU, voice_item::RECORD, false},
        {HEAR_MENU, hear_item::TUNING, false},        {STEM_MENU, stem_item::BEAMING_RULE, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menu_item_enabled(c.menu, c.item), c.enabled) << c.menu << "/" << c.item;
    int16_t mark = 0;
    GetItemMark(menu_handles[STEM_MENU], stem_item::UP, &mark);
    EXPECT_EQ(mark, '?');
    GetItemMark(menu_handles[STEM_MENU], stem_item::DOWN, &mark);
    EXPECT_EQ(mark, 0);
}

// An item number a menu does not have is an internal error naming the menu.
TEST_F(NoteCommands, UnknownItemsAreReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    const struct {
        int16_t menu;
        const char *text;
    } cases[] = {
        {VOICE_MENU, "Item 40 in Voice menu unrecognized!"},
        {NOTE_MENU, "Item 40 in Note menu unrecognized!"},
        {TABSTRING_MENU, "Item 40 in Tab String submenu unrecognized!"},
        {STEM_MENU, "Item 40 in Stem menu unrecognized!"},
        {SLUR_MENU, "Item 40 in Slur menu unrecognized!"},
        {TIE_MENU, "Item 40 in Tie menu unrecognized!"},
        {HEAR_MENU, "Item 40 in Hear menu unrecognized!"},
        {MODIFY_MENU, "Item 40 in Modify submenu unrecognized!"},
        {SHIFT_MENU, "Item 40 in Shift submenu unrecognized!"},
    };
    for (const auto &c : cases) {
        reports.reports.clear();
        do_menu_item(c.menu, 40, LOOP_MODE);
        ASSERT_EQ(reports.reports.size(), 1u) << c.text;
        EXPECT_EQ(reports.reports[0].level, 4) << c.text;
        EXPECT_EQ(reports.reports[0].message, c.text);
    }
}

} // namespace
