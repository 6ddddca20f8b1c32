// Hidden text: the classes a hidden text is of, the settings that show them
// on screen and in print, and the dialog that sets them; breath marks; and
// Align Annotations.
#include "anno_builders.h"
#include "anno_fixture.h"

#include <string>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "params/param_lookup.h"
#include "shell/prefs.h"
#include "support/dialog_driver.h"
#include "support/test_frame.h"

namespace {

// Checks how hidden texts are sorted into classes and shown by the bits of prefs.disp_flags for
// the screen and prefs.print_flags for print, and how the dialog sets those bits. Further tests
// cover the recognition of breath marks and left alignment of a selected group. Most texts are
// built with add_text() ahead of a note, and glyph_text() turns one into a music character where
// the class depends on it. The tests write to the global prefs and MODE, which TearDown() puts
// back.
class HiddenTextTest : public AnnoTest {
protected:
    void SetUp() override
    {
        AnnoTest::SetUp();
        saved = prefs;
    }
    void TearDown() override
    {
        prefs = saved;
        MODE = MUSIC_MODE;
        AnnoTest::TearDown();
    }
    // A text whose characters are those of a character parameter.
    static void glyph_text(Node head, int16_t param, Node note)
    {
        const ParamChar v = xval_char(param, note, nullptr);
        set_xtextfont(head, v.font);
        // The text node is two steps from the head, after its PDATA. Only the first character is
        // replaced, so a text of "xx" remains two characters long.
        set_xtext(next(next(head)), 0, v.ch);
    }
    Prefs saved;
};

TEST_F(HiddenTextTest, EachClassShowsByItsOwnBit)
{
    struct Case {
        const char *text;
        int16_t glyph; // a character parameter the text is made of (0: text)
        bool fingering;
        uint8_t bit;
    } cases[] = {
        {"", 46, false, HIDDEN_DYNAMIC}, // the mf glyph
        {"program 17", 0, false, HIDDEN_MIDI},
        {"3", 0, true, HIDDEN_FING},
        {"rit.", 0, false, HIDDEN_OTHER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PieceBuilder piece;
        VoiceBuilder &v = piece.voice();
        Node t = add_text(v, c.text);
        v.note(3);
        Node note = v.notes[0];
        if (c.glyph)
            glyph_text(t, c.glyph, note);
        // The fingering class comes from this flag; the digit alone is ordinary text.
        set_xfing(t, c.fingering);
        // Not hidden: shown everywhere whatever the settings.
        prefs.disp_flags = prefs.print_flags = 0;
        EXPECT_EQ(hidden_text_visibility(t, note), 1);
        set_xhidden(t, 1);
        // The answers are 1 for shown everywhere, 2 for screen only, 3 for print only and -1 for
        // nowhere. The last row turns on the other bits of the low seven and leaves out the text's
        // own, so a text that answered to another class's bit would fail there.
        struct Setting {
            uint8_t disp, print;
            int16_t visibility;
        } settings[] = {
            {0, 0, -1},
            {c.bit, 0, 2},
            {0, c.bit, 3},
            {c.bit, c.bit, 1},
            {uint8_t(0x7F & ~c.bit), uint8_t(0x7F & ~c.bit), -1},
        };
        for (const Setting &s : settings) {
            prefs.disp_flags = s.disp;
            prefs.print_flags = s.print;
            EXPECT_EQ(hidden_text_visibility(t, note), s.visibility) << int(s.disp) << " " << int(s.print);
            // With 1 as its last argument the check answers for the screen alone: the row {0,
            // c.bit} is visible in print, yet the check gives 0.
            EXPECT_EQ(hidden_text_check(t, note, 1), s.disp != 0 && s.disp == c.bit);
        }
    }
    // A node that is not a text gets 0 and a report.
    EXPECT_EQ(hidden_text_check(newOrlan(LINE, 0), NIL, 1), 0);
    EXPECT_TRUE(reports.contains("Bad call to hidden_text_check!"));
}

TEST_F(HiddenTextTest, TheDialogsItemsSetTheirClassesBits)
{
    ASSERT_TRUE(start_frame_without_views());
    // Items 4-10 in the order the dialog lists the classes.
    const uint8_t bits[] = {HIDDEN_TEMPO, HIDDEN_DYNAMIC, HIDDEN_PEDAL, HIDDEN_MIDI,
                            HIDDEN_PARAM, HIDDEN_FING,    HIDDEN_OTHER};
    for (int16_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        prefs.disp_flags = prefs.print_flags = 0;
        {
            DialogDriver driver;
            // Screen items start at 4 and print items at 12, so the MIDI class (i = 3) has items 7
            // and 15. Clicking the print item twice turns it on and off again, which must leave
            // print_flags at 0.
            driver.click(int16_t(4 + i)).click(int16_t(12 + i)).click(int16_t(12 + i)).click(1);
            hidden_text_dialog();
        }
        EXPECT_EQ(prefs.disp_flags, bits[i]);
        EXPECT_EQ(prefs.print_flags, 0);
        {
            // The dialog opens again with the screen bit already set, and one click now turns the
            // print bit on.
            DialogDriver driver;
            driver.click(int16_t(12 + i)).click(1);
            hidden_text_dialog();
        }
        EXPECT_EQ(prefs.print_flags, bits[i]);
    }
    DialogDriver driver;
    // The loop ended with the last class set in both fields. Items 4 and 13 would add the tempo
    // bit for the screen and the dynamic bit for print if Cancel stored them.
    driver.click(4).click(13).click(2);
    hidden_text_dialog();
    EXPECT_EQ(prefs.disp_flags, HIDDEN_OTHER) << "Cancel keeps the settings";
    EXPECT_EQ(prefs.print_flags, HIDDEN_OTHER);
}

TEST_F(HiddenTextTest, BreathMarksAreOneCharacterOfTheirParameter)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    Node single = add_text(v, "x"), twice = add_text(v, "x"), longer = add_text(v, "xx"), plain = add_text(v, ",");
    v.note(3);
    Node note = v.notes[0];
    glyph_text(single, 670, note);
    glyph_text(twice, 671, note);
    // This text has the right font and first character but a second character after it, so it is
    // no breath mark.
    glyph_text(longer, 670, note);
    EXPECT_EQ(breath_mark_kind(note, single), 670);
    EXPECT_EQ(breath_mark_kind(note, twice), 671);
    EXPECT_EQ(breath_mark_kind(note, longer), 0);
    EXPECT_EQ(breath_mark_kind(note, plain), 0);
}

TEST_F(HiddenTextTest, AlignLeftLeavesACentredTextAndSaysSoOnce)
{
    ASSERT_TRUE(start_frame_without_views());
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    // The third text, at x 1000, is the leftmost of the four and gives the edge to align to.
    Node a = add_text(v, "a", 1500, 700), centred = add_text(v, "b", 1200, 900), c = add_text(v, "c", 1000, 500),
         centred2 = add_text(v, "d", 1100, 300);
    v.note(3).layout();
    place_note(v.notes[0], 1000, 500);
    // A text's own x counts from its note: 1500 on the page less the note's 1000 is 500.
    set_xtextx(a, 500);
    set_xjustified(centred, 1);
    set_xjustified(centred2, 1);
    for (Node h : {a, centred, c, centred2})
        set_xanno_selected(pdata_of(h), 1);
    group_selected = 1;
    MODE = LINE_MODE;
    insertion_point = v.notes[0];
    {
        DialogDriver driver;
        driver.click(6).click(1);
        start_undo_group(1);
        align_annotations_dialog();
    }
    EXPECT_EQ(int16_t(xscrx1(pdata_of(a))), 1000);
    // The right edge moves by the same 500 as the left, so the text keeps its width of 200.
    EXPECT_EQ(int16_t(xscrx2(pdata_of(a))), 1200);
    EXPECT_EQ(int16_t(xtextx(a)), 0);
    EXPECT_EQ(int16_t(xscrx1(pdata_of(c))), 1000);
    EXPECT_EQ(int16_t(xscrx1(pdata_of(centred))), 1200);
    EXPECT_EQ(int16_t(xscrx1(pdata_of(centred2))), 1100);
    int said = 0;
    for (const Report &r : reports.reports)
        said += r.message.find("Centered annotation control") != std::string::npos;
    // Two centred texts were passed over, but they share one message.
    EXPECT_EQ(said, 1);
    menu_undo_redo(1);
    EXPECT_EQ(int16_t(xtextx(a)), 500);
}

} // namespace
