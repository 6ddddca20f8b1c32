// The Font, Style and Bracket commands through do_menu_item on a piece
// built in code with one text and one line annotation: what each does to
// the templates and to the selected annotation, from its check mark; each
// change over a selection undone in one step; the dialogs' answers; and
// the Parameters dialog's forwarded commands changing only the templates.
#include <gtest/gtest.h>

#include <QFont>
#include <QStringList>

#include <iterator>
#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "annotations/annotations_services.h"
#include "documents/header.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/menu_dispatch.h"
#include "shell/menu_items.h"
#include "shell/template_changes.h"
#include "support/dialog_driver.h"
#include "support/piece_builder.h"
#include "support/test_frame.h"
#include "support/internal_reports.h"
#include "toolbox/console.h"
#include "toolbox/events.h"
#include "toolbox/fonts.h"
#include "toolbox/menus.h"

namespace {

// Lets the case tables below name a field as a string. The result of field_by_name is dereferenced
// at once, so the name has to be one it finds.
int field(Node n, const char *name) { return int(field_get(n, *field_by_name(name))); }
void set_field(Node n, const char *name, int value) { field_set(n, *field_by_name(name), value); }

// Builds one piece per test with a text annotation before the first note and a line annotation
// before the second. The tests put known values straight into the annotation and its template,
// choose a menu item, then compare both. Menus, fonts, mode and selection are globals, so SetUp
// and TearDown bracket the changes made to them.
class AnnotationStyleCommands : public UndoTest {
protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        rebuild_test_menus();
        events_started = true;
        refill_param_table();
        VoiceBuilder &v = piece.voice();
        // The chain becomes TPARAM, PDATA, note, LINE, PDATA, note. Two steps back from a note
        // pass its PDATA and reach its annotation, which is what text() and line() rely on; a node
        // inserted in between would break them, and the two kind checks below would catch it.
        v.node(TPARAM).node(PDATA).note(3).node(LINE).node(PDATA).note(3);
        notes = v.notes;
        ASSERT_EQ(raw_kind(text()), TPARAM);
        ASSERT_EQ(raw_kind(line()), LINE);
        ASSERT_TRUE(template_text_anno && template_line_anno);
        allow_any_alt_click = 0;
        // One test puts its own function in place of the font dialog; TearDown puts this one back.
        saved_runner = font_dialog_runner;
    }
    void TearDown() override
    {
        font_dialog_runner = saved_runner;
        // The font test leaves the font table holding just two names of its own, so the fonts are
        // set up anew for whatever test runs next.
        InitFonts();
        // These globals refer to nodes of this test's piece, so they are cleared before the base
        // class tears down.
        current_anno = previous_anno = NIL;
        allow_any_alt_click = 0;
        menus_reset();
        UndoTest::TearDown();
    }
    // The annotations of the two notes: Undo puts back copies, so they are
    // looked up each time.
    Node text() const { return back(back(notes[0])); }
    Node line() const { return back(back(notes[1])); }
    // The annotation is the current one, in its mode.
    static void select(Node anno)
    {
        // The mode has to match the annotation's kind: LINE gives LINE_MODE and any other kind
        // counts as text. After an Undo, call this again with a fresh text() or line(), since
        // current_anno still holds the earlier node.
        MODE = raw_kind(anno) == LINE ? LINE_MODE : TEXT_MODE;
        current_anno = anno;
    }
    // As the user chooses the item, its check mark as given.
    static void choose(int16_t menu, int16_t item, bool checked = false, int16_t code = FROM_MENU)
    {
        // The mark is set first because several commands read it to decide between on and off. It
        // stands for the state before the choice, so an unchecked Hairpin turns the shape on and a
        // checked one turns it off.
        CheckItem(menu_handles[menu], item, checked);
        do_menu_item(menu, item, code);
    }
    PieceBuilder piece;
    // The fixed points of the piece: the annotations are found by walking back from these notes,
    // also after Undo has replaced the annotation nodes.
    std::vector<Node> notes;
    FontDialogRunner saved_runner = nullptr;
};

TEST_F(AnnotationStyleCommands, FaceItemsToggleTheirBitAndPlainClearsAll)
{
    using namespace style_item;
    // The face is a set of bits: bold 1, italic 2, underline 4. Starting from 6 (italic and
    // underline), Italic leaves 4; Underline, Bold, Plain, Italic go 4, 5, 0, 2. Both choices in
    // the Bold, Bold case are made with the item unchecked, so the toggle has to come from the
    // stored bit and not from the check mark.
    const struct {
        int start;
        std::vector<int16_t> items;
        int face;
    } cases[] = {
        {0, {BOLD}, 1},
        {0, {BOLD, BOLD}, 0},
        {0, {BOLD, ITALIC, UNDERLINE}, 7},
        {6, {ITALIC}, 4},
        {15, {PLAIN}, 0},
        {0, {UNDERLINE, BOLD, PLAIN, ITALIC}, 2},
    };
    for (const auto &c : cases) {
        select(text());
        set_xtextface(template_text_anno, uint32_t(c.start));
        set_xtextface(text(), uint32_t(c.start));
        // Ends up as the face just before the last item, which is what a single Undo must restore.
        // For Bold, Bold from 0 it is 1, the face after the first Bold.
        int before_last = c.start;
        for (int16_t item : c.items) {
            before_last = int(xtextface(text()));
            choose(STYLE_MENU, item);
        }
        EXPECT_EQ(int(xtextface(template_text_anno)), c.face) << c.start << " " << c.items.size();
        EXPECT_EQ(int(xtextface(text())), c.face) << c.start << " " << c.items.size();
        menu_undo_redo(1);
        EXPECT_EQ(int(xtextface(text())), before_last) << "one undo takes back the last item";
    }
}

// A command whose answer comes from a dialog is one step of Undo like any
// other: Undo takes back the colour alone, not the command before it, and
// Redo brings back one command at a time.
TEST_F(AnnotationStyleCommands, EachColourIsOneStepOfUndoAndRedo)
{
    // The dialog item of the colour button with index 0, so index 3 is clicked as item 8.
    constexpr int16_t FIRST_COLOR_BUTTON = 5;
    struct Step {
        int16_t item;
        int16_t color; // the colour button's index for Annotation Color...
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"Bold, then a colour", {{style_item::BOLD, 0}, {style_item::ANNOTATION_COLOR, 3}}},
        {"two colours", {{style_item::ANNOTATION_COLOR, 3}, {style_item::ANNOTATION_COLOR, 5}}},
        {"a colour, then Italic", {{style_item::ANNOTATION_COLOR, 4}, {style_item::ITALIC, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the steps left by the previous case, so that the undo and redo loops below walk
        // through this case's commands alone.
        forget_undo(1);
        select(text());
        set_xtextface(text(), 0);
        set_xtext_color(text(), 0);
        set_xtextface(template_text_anno, 0);
        // What the text is after each step, the first entry before any.
        std::vector<std::pair<int, int>> states{{0, 0}};
        for (const Step &step : c.steps) {
            // The click is queued before the command runs, because the dialog is answered while
            // do_menu_item is still at work. For Bold or Italic nothing is queued, and nothing may
            // be pending afterwards either way.
            DialogDriver driver;
            if (step.item == style_item::ANNOTATION_COLOR)
                driver.click(int16_t(FIRST_COLOR_BUTTON + step.color));
            choose(STYLE_MENU, step.item);
            EXPECT_EQ(driver.pending(), 0u);
            select(text());
            states.emplace_back(int(xtextface(text())), int(xtext_color(text())));
        }
        // Walks back through the recorded states. With two steps there are three entries: the
        // first Undo must give states[1], the second states[0]. A colour merged with the command
        // before it would jump straight to states[0] and fail at once.
        for (size_t k = states.size() - 1; k > 0; --k) {
            do_menu_item(EDIT_MENU, edit_item::UNDO, LOOP_MODE);
            EXPECT_EQ(std::make_pair(int(xtextface(text())), int(xtext_color(text()))), states[k - 1])
                << "after undoing step " << k;
        }
        for (size_t k = 1; k < states.size(); ++k) {
            do_menu_item(EDIT_MENU, edit_item::REDO, LOOP_MODE);
            EXPECT_EQ(std::make_pair(int(xtextface(text())), int(xtext_color(text()))), states[k])
                << "after redoing step " << k;
        }
    }
}

TEST_F(AnnotationStyleCommands, FlagItemsFollowTheirCheckMarks)
{
    // The mark does not mean the same for the four items: a checked Cue Size Adjust, Center Hyphen
    // or Extend Underline stores 1, while a checked Chord Symbol stores 0, as the choice turns it
    // off.
    const struct {
        int16_t item;
        const char *field;
        bool checked;
        int value;
    } cases[] = {
        {style_item::CUE_SIZE_ADJUST, "xcue_same_size", true, 1},
        {style_item::CUE_SIZE_ADJUST, "xcue_same_size", false, 0},
        {style_item::CENTER_HYPHEN, "xkeep_hyphen", true, 1},
        {style_item::CENTER_HYPHEN, "xkeep_hyphen", false, 0},
        {style_item::EXTEND_UNDERLINE, "xkeep_underline", true, 1},
        {style_item::EXTEND_UNDERLINE, "xkeep_underline", false, 0},
        {style_item::CHORD_SYMBOL, "xchordsym", true, 0},
        {style_item::CHORD_SYMBOL, "xchordsym", false, 1},
    };
    // Through a range selection this time.
    for (const auto &c : cases) {
        MODE = TEXT_MODE;
        // The range consists of the PDATA node right after the text's TPARAM, marked as selected;
        // current_anno plays no part in setting it up. It is marked again for each case because
        // the Undo at the end of the previous one may have replaced the nodes.
        set_xanno_selected(next(text()), 1);
        group_selected = 1;
        // Starting from the opposite value means the command has to write the field to pass, and
        // gives the Undo check a value to return to.
        set_field(text(), c.field, !c.value);
        set_field(template_text_anno, c.field, !c.value);
        choose(STYLE_MENU, c.item, c.checked);
        EXPECT_EQ(field(template_text_anno, c.field), c.value) << c.field << c.checked;
        EXPECT_EQ(field(text(), c.field), c.value) << c.field << c.checked;
        menu_undo_redo(1);
        EXPECT_EQ(field(text(), c.field), !c.value) << c.field << " undone";
    }
}

TEST_F(AnnotationStyleCommands, LineShapesFollowTheirChecksAndEndAnyAltClick)
{
    // An unchecked item sets its own shape, 1 to 5, and a checked one goes back to shape 0.
    const struct {
        int16_t menu, item;
        bool checked;
        int shape;
    } cases[] = {
        {STYLE_MENU, style_item::HAIRPIN, false, 1},       {STYLE_MENU, style_item::HAIRPIN, true, 0},
        {STYLE_MENU, style_item::TUPLET_BRACKET, false, 2}, {STYLE_MENU, style_item::TUPLET_BRACKET, true, 0},
        {BRACKET_MENU, bracket_item::NORMAL, false, 3},     {BRACKET_MENU, bracket_item::RIGHT_ONLY, false, 4},
        {BRACKET_MENU, bracket_item::LEFT_ONLY, false, 5},  {BRACKET_MENU, bracket_item::LEFT_ONLY, true, 0},
    };
    for (const auto &c : cases) {
        select(line());
        // No item here produces 7, so finding it again after the Undo shows that the old shape was
        // restored and not merely cleared.
        set_xmetaline(line(), 7);
        allow_any_alt_click = 1;
        choose(c.menu, c.item, c.checked);
        EXPECT_EQ(int(xmetaline(line())), c.shape) << c.menu << " " << c.item << " " << c.checked;
        EXPECT_EQ(int(xmetaline(template_line_anno)), c.shape);
        EXPECT_EQ(allow_any_alt_click, 0);
        menu_undo_redo(1);
        EXPECT_EQ(int(xmetaline(line())), 7) << "undone";
    }
}

TEST_F(AnnotationStyleCommands, DashesComeInPairsOrNotAtAll)
{
    // A dash length of 0 ends the questions, so that case has one answer. A gap of 0 after a dash
    // of 5 clears both lengths, as a dash without a gap is not kept. Cancel at either question
    // leaves both at 9, even when a dash of 4 was already accepted.
    const struct {
        std::vector<const char *> answers; // nullptr: Cancel
        int dash, gap;
    } cases[] = {
        {{"5", "3"}, 5, 3},
        {{"5", "0"}, 0, 0},
        {{"0"}, 0, 0},
        {{nullptr}, 9, 9},
        {{"4", nullptr}, 9, 9},
    };
    select(line());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        // 9 is in none of the answers, so an untouched length can be told from one that was
        // written.
        for (Node n : {line(), template_line_anno}) {
            set_xdashlth(n, 9);
            set_xgaplth(n, 9);
        }
        {
            // Answers are used up in the order they are queued, one per question: a text is typed
            // and confirmed, a null clicks Cancel.
            DialogDriver driver;
            for (const char *answer : c.answers) {
                if (answer)
                    driver.type(NUMBER_FIELD, answer).click(NUMBER_OK);
                else
                    driver.click(NUMBER_CANCEL);
            }
            choose(STYLE_MENU, style_item::DASHED_LINES);
            EXPECT_EQ(driver.pending(), 0u) << "one question for no dashes, two otherwise";
        }
        EXPECT_EQ(int(xdashlth(line())), c.dash) << "case " << i;
        EXPECT_EQ(int(xgaplth(line())), c.gap) << "case " << i;
        EXPECT_EQ(int(xdashlth(template_line_anno)), c.dash);
        EXPECT_EQ(int(xgaplth(template_line_anno)), c.gap);
    }
}

TEST_F(AnnotationStyleCommands, LineWidthRoundsToTenthsAndWarnsBelowTheMinimum)
{
    // Widths and the minimum are in tenths: 1.26 is 12.6 tenths and is stored as 13, 0.04 becomes
    // 0. The warning compares the rounded width, so 0.17 becomes 2 and warns against a minimum of
    // 3, yet 2 is still stored. A width of 0 with a minimum of 0 gives no warning.
    const struct {
        const char *answer;
        int16_t minimum;
        int width;
        bool warned;
    } cases[] = {
        {"0.04", 2, 0, true},
        {"0.04", 0, 0, false},
        {"1.26", 2, 13, false},
        {"0.17", 3, 2, true},
        {"25", 0, 250, false},
    };
    select(line());
    for (const auto &c : cases) {
        set_option_word(current_context, OPT_MIN_LINE_WIDTH, c.minimum);
        reports.reports.clear();
        DialogDriver driver;
        driver.type(NUMBER_FIELD, c.answer).click(NUMBER_OK);
        choose(STYLE_MENU, style_item::LINE_WIDTH);
        EXPECT_EQ(int(xlinewidth(line())), c.width) << c.answer;
        EXPECT_EQ(int(xlinewidth(template_line_anno)), c.width) << c.answer;
        bool warned = false;
        // The rfind from position 0 tests for a prefix. Only the fixed start and the reason are
        // matched, leaving the numbers in the message open.
        for (const Report &r : reports.reports)
            warned |= r.level == 2 && r.message.rfind("You selected line width ", 0) == 0 &&
                      r.message.find("since that is the minimum specified in the Layout... menu option.") !=
                          std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.answer << " minimum " << c.minimum;
    }
    // The option belongs to the current context and not to the annotation, so the last minimum is
    // taken out again.
    set_option_word(current_context, OPT_MIN_LINE_WIDTH, 0);
}

TEST_F(AnnotationStyleCommands, FontItemsSetTheSizeAndTheFont)
{
    select(text());
    // The first six items are fixed sizes, item n standing for entry n - 1 of font_point_sizes.
    // The last of them leaves 24, the size the Undo further down must bring back.
    for (int16_t item = 1; item <= 6; ++item) {
        choose(FONT_MENU, item);
        EXPECT_EQ(int(xtextsize(text())), font_point_sizes[item - 1]);
        EXPECT_EQ(int(xtextsize(template_text_anno)), font_point_sizes[item - 1]);
    }
    {
        DialogDriver driver;
        driver.type(NUMBER_FIELD, "36").click(NUMBER_OK);
        choose(FONT_MENU, font_item::POINT_SIZE);
    }
    EXPECT_EQ(int(xtextsize(text())), 36);
    menu_undo_redo(1);
    EXPECT_EQ(int(xtextsize(text())), 24) << "undone";
    select(text());

    // Two installed fonts the program knows by number.
    fill_font_table({"Times New Roman", "Arial"});
    // The font items are made when the menu is built, so the menus are rebuilt after the table
    // changes. Two fonts take the items FIRST_FONT and FIRST_FONT + 1, with Arial first although
    // the table was filled the other way round.
    rebuild_test_menus();
    ASSERT_EQ(last_font_item, font_item::FIRST_FONT + 1);
    const struct {
        int16_t item;
        const char *name;
        int16_t number;
    } fonts[] = {{font_item::FIRST_FONT, "Arial", 3}, {font_item::FIRST_FONT + 1, "Times New Roman", -5}};
    for (const auto &f : fonts) {
        char name[256] = {};
        GetItem(menu_handles[FONT_MENU], f.item, name);
        EXPECT_STREQ(name, f.name);
        choose(FONT_MENU, f.item);
        // The stored font is the program's own code, so the font number goes through the same
        // conversion before the comparison.
        EXPECT_EQ(int(xtextfont(text())), MacFontToOrlan(f.number)) << f.name;
        EXPECT_EQ(int(xtextfont(template_text_anno)), MacFontToOrlan(f.number)) << f.name;
    }
}

// The chooser offers sizes a signed byte cannot hold; Cancel changes
// nothing.
TEST_F(AnnotationStyleCommands, TheFontChooserKeepsSizesInRange)
{
    // Static so that the lambda below can read them without a capture.
    static int chosen_size;
    static bool answer;
    font_dialog_runner = [](QWidget *, const QFont &initial, QFont *chosen) {
        *chosen = initial;
        chosen->setPointSize(chosen_size);
        chosen->setBold(true);
        return answer;
    };
    // The cases depend on their order. Sizes are held between 2 and 100, so 150 gives 100 and 1
    // gives 2. The cancelled 60 expects the template still at 40, left there by the case before
    // it.
    const struct {
        int size;
        bool ok;
        int stored;
    } cases[] = {{150, true, 100}, {1, true, 2}, {40, true, 40}, {60, false, 40}};
    select(text());
    for (const auto &c : cases) {
        chosen_size = c.size;
        answer = c.ok;
        set_xtextface(text(), 0);
        // The chooser's item comes two places after the last font, so its number moves with the
        // number of fonts in the menu.
        choose(FONT_MENU, int16_t(last_font_item + 2));
        EXPECT_EQ(int(xtextsize(template_text_anno)), c.stored) << c.size;
        EXPECT_EQ(int(xtextsize(text())), c.ok ? c.stored : 12) << c.size;
        EXPECT_EQ(int(xtextface(text())), c.ok ? 1 : 0) << "bold, from the weight";
        // Sets the text apart from the template again, so that the cancelled case can expect 12 on
        // the text and 40 on the template.
        if (c.ok)
            set_xtextsize(text(), 12);
    }
}

TEST_F(AnnotationStyleCommands, FingeringTakesTheFingeringCharacterAndFlags)
{
    select(text());
    // These start at values Fingering must change, so the zeros expected below cannot be there by
    // chance.
    set_xboxed(template_text_anno, 1);
    set_xleavespace(template_text_anno, 1);
    set_xjustified(template_text_anno, 2);
    set_xpagemargin(template_text_anno, 1);
    set_xline_pagemargin(template_line_anno, 1);
    set_xboxed(text(), 1);
    choose(STYLE_MENU, style_item::FINGERING);
    // The expected font, size and style are looked up from the parameters, so the test follows the
    // fingering default instead of repeating its values.
    const ParamChar c = xval_char(PARAM_DEFAULT_FONT_INFO_FINGERINGS, NIL, nullptr);
    const Node t = template_text_anno;
    EXPECT_EQ(int(xfing(t)), 1);
    EXPECT_EQ(int(xtextfont(t)), c.font);
    EXPECT_EQ(int(xcharset(t)), c.charset);
    EXPECT_EQ(int(xtextsize(t)), c.size);
    EXPECT_EQ(int(xtextface(t)), c.style);
    const struct {
        const char *field;
        int value;
    } flags[] = {{"xleavespace", 0}, {"xkeep_hyphen", 1}, {"xkeep_underline", 1}, {"xchordsym", 0},
                 {"xjustified", 0},  {"xboxed", 0},       {"xfromstaff", 1},      {"xpagemargin", 0}};
    for (const auto &f : flags) {
        EXPECT_EQ(field(t, f.field), f.value) << f.field;
        EXPECT_EQ(field(text(), f.field), f.value) << f.field << " on the selected text";
    }
    // The line template changes too, though the selected annotation is a text.
    EXPECT_EQ(int(xline_fromstaff(template_line_anno)), 1);
    EXPECT_EQ(int(xline_pagemargin(template_line_anno)), 0);
    EXPECT_EQ(int(xfing(text())), 1);
    EXPECT_EQ(int(xtextsize(text())), c.size);

    // The command writes many fields on the text, and one Undo must take them back together: xfing
    // returns to 0 and xboxed to the 1 set above.
    menu_undo_redo(1);
    EXPECT_EQ(int(xfing(text())), 0) << "one undo";
    EXPECT_EQ(int(xboxed(text())), 1);
    select(text());

    // Checked: fingering off, the rest of the template as it was.
    set_xboxed(t, 1);
    // Turning fingering off clears only its own flag and does not reverse the others. The box,
    // which the first choice had removed, is set again beforehand to show that it is left alone.
    choose(STYLE_MENU, style_item::FINGERING, true);
    EXPECT_EQ(int(xfing(t)), 0);
    EXPECT_EQ(int(xboxed(t)), 1);
}

// A command key the Parameters dialog forwards changes the templates only.
TEST_F(AnnotationStyleCommands, ForwardedFromTheParametersDialogOnlyTheTemplatesChange)
{
    const struct {
        int16_t menu, item;
        bool on_line;
        const char *field;
    } cases[] = {
        {STYLE_MENU, style_item::BOLD, false, "xtextface"},
        {STYLE_MENU, style_item::CHORD_SYMBOL, false, "xchordsym"},
        {STYLE_MENU, style_item::FINGERING, false, "xfing"},
        {FONT_MENU, 3, false, "xtextsize"},
        {STYLE_MENU, style_item::HAIRPIN, true, "xmetaline"},
    };
    for (const auto &c : cases) {
        const Node anno = c.on_line ? line() : text();
        select(anno);
        const Node t = c.on_line ? template_line_anno : template_text_anno;
        const int before = field(t, c.field), on_anno = field(anno, c.field);
        // An unchanged count shows that a forwarded command records nothing for Undo, in keeping
        // with the piece itself staying as it was.
        const int32_t undo_nodes = undo_node_count;
        choose(c.menu, c.item, false, FROM_PARAMETERS_DIALOG);
        // Only a difference is asked for, so the template must not already hold what the command
        // sets.
        EXPECT_NE(field(t, c.field), before) << c.field;
        EXPECT_EQ(field(anno, c.field), on_anno) << c.field;
        EXPECT_EQ(undo_node_count, undo_nodes) << c.field;
    }
}

TEST_F(AnnotationStyleCommands, UnknownItemsAreReported)
{
    // Provokes its reports on purpose and checks their texts below.
    InternalReportsExpected provoked;
    // Item 17 of the Style menu is known but only opens the Bracket submenu, so choosing it
    // directly is reported with a text of its own. The report for SYMBOL_MENU calls it the Clef
    // menu.
    const struct {
        int16_t menu, item;
        const char *message;
    } cases[] = {
        {FONT_MENU, 8, "Item 8 in Font menu unrecognized!"},
        {STYLE_MENU, 6, "Item 6 in Style menu unrecognized!"},
        {STYLE_MENU, 17, "Item 'Bracket' in Style menu should be submenu!"},
        {BRACKET_MENU, 4, "Item 4 in Bracket menu unrecognized!"},
        {SYMBOL_MENU, 4, "Item 4 in Clef menu unrecognized!"},
    };
    for (const auto &c : cases) {
        reports.reports.clear();
        // Calls the dispatcher directly and not through choose(), so no check mark is set on these
        // items first.
        do_menu_item(c.menu, c.item, LOOP_MODE);
        ASSERT_EQ(reports.reports.size(), 1u) << c.message;
        EXPECT_EQ(reports.reports[0].level, 4);
        EXPECT_EQ(reports.reports[0].message, c.message);
    }
}

} // namespace
