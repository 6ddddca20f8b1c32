#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

#include "../model/undo_fixture.h"
#include "annotations/annotations_services.h"
#include "piano_fixture.h"
#include "documents/header.h"
#include "editing/editing_services.h"
#include "midi/midi_services.h"
#include "midi/piano_window.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_table.h"
#include "support/piece_builder.h"
#include "support/pool_fixture.h"
#include "support/program_fonts.h"
#include "support/test_frame.h"
#include "toolbox/dialogs.h"
#include "toolbox/quickdra.h"
#include "toolbox/events.h"

// Clicks on the keyboard: white and black keys of one octave, the ends of
// the keyboard, the octave shift and its limits, and the rest strip.
TEST_F(PianoWindowTest, KeysUnderTheMouse)
{
    struct Case {
        int16_t x, y, shift;
        bool hit;
        int16_t key;
    };
    const int16_t o4 = -90 + 63 * 4; // octave 4 starts here
    const Case cases[] = {
        {int16_t(o4 + 20), 20, 0, true, 52},   {int16_t(o4 + 20), 20, 12, true, 64},
        {int16_t(o4 + 20), 20, -12, true, 40},
        // Black keys above y 14; the same offsets lower are white keys.
        {int16_t(o4 + 6), 10, 0, true, 49},    {int16_t(o4 + 17), 10, 0, true, 51},
        {int16_t(o4 + 33), 10, 0, true, 54},   {int16_t(o4 + 43), 10, 0, true, 56},
        {int16_t(o4 + 58), 10, 0, true, 58},   {int16_t(o4 + 6), 20, 0, true, 48},
        {int16_t(o4 + 17), 20, 0, true, 50},   {int16_t(o4 + 33), 20, 0, true, 53},
        {int16_t(o4 + 43), 20, 0, true, 55},   {int16_t(o4 + 53), 20, 0, true, 57},
        {int16_t(o4 + 62), 20, 0, true, 59},
        // The ends of the keyboard, and a shift past the MIDI range.
        {18, 20, 0, true, 21},                 {18, 20, -36, true, 1},
        {480, 20, 0, true, 108},               {480, 20, 36, true, 125},
        {17, 20, 0, false, 0},
        // The rest strip below the keys and the area right of them.
        {100, 27, 0, true, REST_KEY},          {100, 31, 0, true, REST_KEY},
        {490, 5, 0, true, REST_KEY},           {517, 31, 0, true, REST_KEY},
        {517, 5, 0, true, REST_KEY},           {518, 5, 0, false, 0},
        {490, 32, 0, false, 0},
        {100, 32, 0, false, 0},
    };
    for (const Case &c : cases) {
        piano.octave_shift = c.shift;
        int16_t key = -99;
        bool hit = piano_key_at_point(c.x, c.y, &key);
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(key, c.key) << c.x << "," << c.y << " shift " << c.shift;
        }
    }
}

// A mark inverts a rectangle inside the key, so marking twice restores it;
// marks follow sounding keys, so the shift moves them and a key that is
// not on the shifted keyboard draws nothing.
TEST_F(PianoWindowTest, MarkingKeys)
{
    QImage plain = image();
    draw_piano_key(60, true);
    QImage marked = image();
    Rect r = changed(plain, marked);
    EXPECT_EQ(r.left, 227); // white key at x 225
    EXPECT_EQ(r.right, 233);
    EXPECT_EQ(r.top, 14);
    EXPECT_EQ(r.bottom, 24);
    draw_piano_key(60, false);
    EXPECT_EQ(image(), plain);

    draw_piano_key(61, true);
    r = changed(plain, image());
    EXPECT_EQ(r.left, 232); // black key at x 231
    EXPECT_EQ(r.right, 235);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.bottom, 6);
    draw_piano_key(61, true);

    piano.octave_shift = 12;
    draw_piano_key(120, true);
    r = changed(plain, image());
    EXPECT_EQ(r.left, 479); // on-screen key 108
    EXPECT_EQ(r.right, 485);
    EXPECT_EQ(r.top, 14);
    EXPECT_EQ(r.bottom, 24);
    draw_piano_key(120, true);
    draw_piano_key(121, true);
    EXPECT_EQ(image(), plain);
}

// Every box with the pixel exceptions of the wide labels, and which button
// a point hits.
TEST_F(PianoWindowTest, ButtonBoxes)
{
    struct Box {
        int16_t n, left, top, right, bottom;
    };
    const Box boxes[] = {
        {0, 18, 31, 37, 45},   {1, 18, 46, 37, 60},   {2, 38, 31, 57, 45},   {9, 98, 46, 116, 60},
        {10, 118, 31, 137, 45}, {11, 117, 46, 139, 60}, {12, 138, 31, 157, 45}, {13, 140, 46, 156, 60},
        {14, 157, 31, 180, 45}, {15, 158, 46, 177, 60}, {16, 181, 31, 197, 60}, {17, 198, 31, 217, 60},
        {30, 458, 31, 477, 60}, {31, 478, 31, 497, 45}, {32, 478, 46, 497, 60}, {33, 498, 31, 517, 45},
        {34, 498, 46, 517, 60},
    };
    // The window holds every box whole: none is cut at its right edge.
    const Rect &port = PianoWindow->portRect;
    for (int16_t n = 0; n < BUTTON_COUNT; ++n) {
        Rect r;
        boxnum_to_rect(n, &r);
        EXPECT_TRUE(r.left >= port.left && r.right <= port.right && r.top >= port.top && r.bottom <= port.bottom)
            << n << ": " << r.left << ".." << r.right << " in a window " << port.right - port.left << " wide";
    }
    for (const Box &b : boxes) {
        Rect r;
        boxnum_to_rect(b.n, &r);
        EXPECT_EQ(r.left, b.left) << b.n;
        EXPECT_EQ(r.top, b.top) << b.n;
        EXPECT_EQ(r.right, b.right) << b.n;
        EXPECT_EQ(r.bottom, b.bottom) << b.n;
    }
    Rect r;
    boxnum_to_rect(35, &r);
    EXPECT_TRUE(reports.contains("Logic error in boxnum_to_rect (pianowin.c)"));

    struct Hit {
        int16_t x, y, button;
    };
    const Hit hits[] = {
        {18, 31, 0},  {37, 45, 0},  {37, 46, 1},  {38, 40, 2},  {185, 40, 16}, {185, 55, 16},
        {480, 40, 31}, {480, 60, 32}, {500, 40, 33}, {500, 50, -1}, {530, 40, -1}, {17, 40, -1},
        {100, 30, -1}, {100, 61, -1},
    };
    for (const Hit &h : hits)
        EXPECT_EQ(button_at_point(h.x, h.y), h.button) << h.x << "," << h.y;
}

// Shift held collects a chord over several clicks; the next click without
// Shift enters it with its own key.
TEST_F(PianoWindowTest, ShiftCollectsAChordOverSeveralClicks)
{
    for (int16_t x : {228, 245}) {
        EventRecord e = mouse_down(x, 20, shiftKey);
        piano_event(&e);
    }
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(piano.held_count, 2);
    EventRecord e = mouse_down(264, 20);
    piano_event(&e);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], (std::vector<int16_t>{60, 64, 67}));
    EXPECT_EQ(piano.held_count, 0);
    const QRect keys(0, 0, PIANO_WIDTH, 26);
    QImage after = image().copy(keys);
    redraw_piano_keyboard();
    EXPECT_EQ(image().copy(keys), after) << "every mark is taken off";
}

// Held keys: a rest only alone, a key once, at most 88 keys; three
// adjacent keys become a rest when the context asks for it.
TEST_F(PianoWindowTest, HeldChords)
{
    struct Case {
        const char *what;
        std::vector<int16_t> keys;
        bool rest_option;
        std::vector<int16_t> expect;
    };
    const Case cases[] = {
        {"three adjacent keys", {60, 61, 62}, true, {REST_KEY}},
        {"in any order", {62, 60, 61}, true, {REST_KEY}},
        {"without the option", {60, 61, 62}, false, {60, 61, 62}},
        {"not adjacent", {60, 62, 64}, true, {60, 62, 64}},
        {"two adjacent", {60, 61}, true, {60, 61}},
        {"a key twice", {60, 60}, false, {60}},
        {"a rest after a key", {60, REST_KEY}, false, {60}},
        {"a rest alone", {REST_KEY}, false, {REST_KEY}},
    };
    for (const Case &c : cases) {
        entered.clear();
        set_option_word(1, OPT_THREE_KEYS_REST, c.rest_option);
        for (int16_t k : c.keys)
            add_held_note(k, false);
        EXPECT_TRUE(enter_held_chord()) << c.what;
        ASSERT_EQ(entered.size(), 1u) << c.what;
        EXPECT_EQ(entered[0], c.expect) << c.what;
    }
    entered.clear();
    for (int16_t k = 0; k < 128; ++k)
        add_held_note(k, false);
    EXPECT_EQ(piano.held_count, MAX_HELD_KEYS);
    enter_held_chord();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].size(), size_t(MAX_HELD_KEYS));
    EXPECT_EQ(entered[0].back(), 87);
    EXPECT_FALSE(enter_held_chord()) << "an empty table enters nothing";
}

// The list holds 15 codes; grid cells give codes 6..65.
TEST_F(PianoWindowTest, SpecialAccidentalList)
{
    EXPECT_FALSE(add_pending_code(10)) << "no list without the template";
    template_spacc = newOrlan(SPACC, 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(add_pending_code(int16_t(6 + i)));
    EXPECT_FALSE(add_pending_code(40));
    EXPECT_EQ(xnumspacc(template_spacc), 15u);
    EXPECT_EQ(xspacc(template_spacc, 14), 20u);

    struct Cell {
        int16_t x, y, code;
    };
    const Cell cells[] = {{18, 65, 6}, {31, 65, 7}, {18 + 13 * 29, 70, 35}, {18, 81, 36}, {411, 90, 65}, {15, 61, 6}};
    for (const Cell &c : cells) {
        clear_pending_codes();
        EXPECT_TRUE(click_pending_grid(c.x, c.y)) << c.x << "," << c.y;
        ASSERT_EQ(xnumspacc(template_spacc), 1u);
        EXPECT_EQ(int(xspacc(template_spacc, 0)), c.code) << c.x << "," << c.y;
    }
    EXPECT_FALSE(click_pending_grid(412, 70));
    EXPECT_FALSE(click_pending_grid(100, 60));

    // The template's accidental follows the list.
    struct Apply {
        std::vector<int16_t> codes;
        bool special;
        uint32_t acc;
    };
    const Apply applies[] = {{{}, false, 0}, {{4}, false, 4}, {{7}, true, 3}, {{2, 4}, true, 3}};
    for (const Apply &a : applies) {
        clear_pending_codes();
        for (int16_t code : a.codes)
            add_pending_code(code);
        EXPECT_EQ(apply_pending_code(), a.special);
        EXPECT_EQ(xacc(template_note), a.acc);
    }
}

// The note-value buttons step their dots; the mark buttons cycle.
TEST_F(PianoWindowTest, ButtonsCycleTheTemplate)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    insertion_point = flashing_node = v.notes[0];
    struct Press {
        int16_t button;
        uint32_t lgval, dots;
    };
    set_xlgval(template_note, 3);
    set_xdots(template_note, 0);
    const Press presses[] = {
        {19, 3, 1}, {19, 3, 2}, {19, 3, 0}, // quarter: dotted, double-dotted, plain
        {23, 7, 0}, {23, 7, 1}, {23, 7, 0}, // 64th: one dot at most
        {16, 0, 0}, {16, 0, 0},             // breve: never dotted
        {20, 4, 0}, {20, 4, 1}, {19, 3, 0}, // another value clears the dots
    };
    for (const Press &p : presses) {
        set_xgrace(template_note, 1);
        piano_button(p.button, false);
        EXPECT_EQ(xlgval(template_note), p.lgval) << p.button;
        EXPECT_EQ(xdots(template_note), p.dots) << p.button;
        EXPECT_EQ(xgrace(template_note), 0u);
    }
    const char *labels[] = {"( )", "(  ", "  )", "( )"};
    const uint32_t parens[] = {3, 2, 1, 0};
    set_xparen(template_note, 0);
    EXPECT_STREQ(paren_label(0), "( )");
    for (int i = 0; i < 4; ++i) {
        piano_button(8, false);
        EXPECT_EQ(xparen(template_note), parens[i]);
        EXPECT_STREQ(paren_label(int16_t(xparen(template_note))), labels[i]);
    }
    // Tuplet without a double click: the stored pair, then none again.
    piano_button(15, false);
    EXPECT_EQ(xtupl(template_note), 3u);
    EXPECT_EQ(xintimeof(template_note), 8u);
    piano_button(15, false);
    EXPECT_EQ(xtupl(template_note), 1u);
    EXPECT_EQ(xintimeof(template_note), 4u);
    // Grace drops the tuplet, the octave buttons stop at +-36.
    piano_button(15, false);
    piano_button(14, false);
    EXPECT_EQ(xgrace(template_note), 1u);
    EXPECT_EQ(xtupl(template_note), 1u);
    for (int i = 0; i < 5; ++i)
        piano_button(31, false);
    EXPECT_EQ(piano.octave_shift, 36);
    for (int i = 0; i < 7; ++i)
        piano_button(32, false);
    EXPECT_EQ(piano.octave_shift, -36);
    // "Add" while a note flashes is a one-shot flag, drawn inverted.
    piano_button(12, false);
    EXPECT_EQ(piano.add_to_chord, 1);
    EXPECT_GT(dark_share(12), 0.5);
}

// Over a group selection with duration edits off the rhythm buttons are
// empty boxes that ignore clicks, yet the template shows the selection's
// value and tuplet; with duration edits on the value button is inverted.
TEST_F(PianoWindowTest, AvailabilityFollowsTheSelectionAndDurationEdits)
{
    PieceBuilder piece;
    selected_notes(piece, [](Node n) { set_xtupl(n, 3), set_xintimeof(n, 8), set_xdots(n, 1); });
    set_xlgval(template_note, 3);
    draw_piano_window();
    EXPECT_EQ(xlgval(template_note), 4u);
    EXPECT_EQ(xdots(template_note), 1u);
    EXPECT_EQ(xtupl(template_note), 3u);
    EXPECT_EQ(xintimeof(template_note), 8u);
    for (int16_t n : {12, 14, 15, 16, 19, 20, 24}) {
        EXPECT_FALSE(button_usable(n)) << n;
        EXPECT_EQ(dark_share(n), 0.0) << n << " is an empty box";
    }
    for (int16_t n : {2, 11, 13, 25, 29, 31, 32})
        EXPECT_TRUE(button_usable(n)) << n;
    piano_button(19, false);
    EXPECT_EQ(xlgval(template_note), 4u) << "an empty box ignores the click";

    duration_edits = 1;
    draw_piano_window();
    EXPECT_TRUE(button_usable(20));
    EXPECT_FALSE(button_usable(14));
    EXPECT_GT(dark_share(20), 0.5) << "the eighth button shows the selection";
    EXPECT_LT(dark_share(19), 0.5);
    EXPECT_GT(dark_share(15), 0.5) << "so does the tuplet button";
}

TEST_F(PianoWindowTest, ASelectionOfBrevesInvertsNoValueButton)
{
    PieceBuilder piece;
    selected_notes(piece, [](Node n) { set_xlgval(n, 0); });
    duration_edits = 1;
    draw_piano_window();
    EXPECT_EQ(xlgval(template_note), 0u);
    for (int16_t n = 16; n <= 24; ++n)
        EXPECT_LT(dark_share(n), 0.5) << n;
}

// With "No Changes to Notes" every button is an empty box and the window
// says why.
TEST_F(PianoWindowTest, NoChangesToNotes)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3);
    insertion_point = flashing_node = v.notes[0];
    set_option_word(1, OPT_EDIT_GUARD, 1);
    set_xlgval(template_note, 3);
    draw_piano_window();
    for (int16_t n = 0; n < BUTTON_COUNT; ++n)
        EXPECT_FALSE(button_usable(n)) << n;
    for (int16_t n = 22; n <= 29; ++n)
        EXPECT_EQ(dark_share(n), 0.0) << n;
    piano_button(20, false);
    EXPECT_EQ(xlgval(template_note), 3u);
    // The message runs through the lower boxes of columns 1 to 4.
    double text = 0;
    for (int16_t n = 3; n <= 9; n += 2)
        text += dark_share(n);
    EXPECT_GT(text, 0.0);
}

// A mark button over a selection sets the field on every selected note as
// one undoable change.
TEST_F(PianoWindowTest, AButtonOverASelectionAssignsWithUndo)
{
    PieceBuilder piece;
    VoiceBuilder &v = selected_notes(piece);
    draw_piano_window();
    piano_button(4, false);
    for (Node n : v.notes)
        EXPECT_EQ(xstacc(n), 1u);
    EXPECT_EQ(xstacc(template_note), 1u);
    menu_undo_redo(1);
    for (Node n : v.notes)
        EXPECT_EQ(xstacc(n), 0u);
}

// The key spelling from a key signature: sharp keys spell black keys as
// sharps, flat keys as flats; a damaged count reads 14 codes at most.
TEST_F(PianoWindowTest, KeySpellingFromTheKeySignature)
{
    auto keysig = [](std::vector<int> codes, int count) {
        Node k = newOrlan(KEYSIG, 1);
        for (size_t i = 0; i < codes.size(); ++i)
            set_xkeynot(k, int(i), uint32_t(codes[i]));
        set_xkeycnt(k, count);
        return k;
    };
    struct Case {
        const char *what;
        Node keysig;
        std::vector<int16_t> expect;
    };
    std::vector<int> flats7 = {0, 1, 2, 3, 4, 5, 6}, sharps7 = {7, 8, 9, 10, 11, 12, 13};
    std::vector<int> all14 = flats7;
    all14.insert(all14.end(), sharps7.begin(), sharps7.end());
    const Case cases[] = {
        {"no key signature", NIL, {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"two sharps", keysig({7, 8}, 2), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"seven sharps", keysig(sharps7, 7), {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"four flats", keysig({0, 1, 2, 3}, 4), {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1}},
        {"seven flats", keysig(flats7, 7), {0, 1, 0, 1, 1, 0, 1, 0, 1, 2, 1, 1}},
        {"count 255", keysig(all14, 255), {1, 1, 0, 0, 1, 1, 1, 1, 0, 2, 0, 1}},
        {"count 20", keysig(all14, 20), {1, 1, 0, 0, 1, 1, 1, 1, 0, 2, 0, 1}},
    };
    for (const Case &c : cases) {
        key_spelling_set = 0;
        set_key_spelling(c.keysig);
        EXPECT_EQ(std::vector<int16_t>(key_spelling, key_spelling + 12), c.expect) << c.what;
    }
    // The same signature again leaves a spelling chosen since alone.
    key_spelling[0] = 2;
    set_key_spelling(cases[6].keysig);
    EXPECT_EQ(key_spelling[0], 2);
}

// The window opens at the stored point when it lies inside the frame, else
// at the frame's bottom-left corner.
TEST_F(PianoWindowTest, PlacementInTheFrame)
{
    const Rect frame{100, 50, 1100, 850}; // menu bar 30, border 4
    const Point corner{101, 850 - 4 - 60};
    struct Case {
        Point stored, expect;
    };
    const Case cases[] = {
        {{300, 400}, {300, 400}}, {{101, 83}, {101, 83}},   {{582, 786}, {582, 786}},
        {{100, 400}, corner},     {{583, 400}, corner},     {{300, 82}, corner},
        {{300, 787}, corner},     {{0, 0}, corner},
    };
    for (const Case &c : cases) {
        Point p = piano_window_place(frame, 30, 4, c.stored);
        EXPECT_EQ(p.h, c.expect.h) << c.stored.h << "," << c.stored.v;
        EXPECT_EQ(p.v, c.expect.v) << c.stored.h << "," << c.stored.v;
    }
}

// The text mode is the last one any window set: at start, before a page
// has been drawn, it paints a character's whole cell, and a music-font
// cell is taller than a button. The window looks the same whichever mode
// was left, its keys and boxes whole around the labels.
TEST_F(PianoWindowTest, LabelsDrawTheirInkAlone)
{
    auto drawn_after = [](int16_t mode) {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(PianoWindow);
        TextMode(mode);
        SetPort(saved);
        draw_piano_keyboard();
        draw_piano_window();
        return image();
    };
    const QImage after_page = drawn_after(srcOr);
    const QImage at_start = drawn_after(srcCopy);
    const Rect r = changed(after_page, at_start);
    EXPECT_EQ(r.right, 0) << "differs in " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
}

// The window as drawn offscreen, with a held chord and the rest key, kept
// for a look: keys along the top, the button row below.
TEST_F(PianoWindowTest, RenderKeptAsAnArtifact)
{
    add_held_note(60, false);
    add_held_note(64, false);
    QImage picture = image();
    EXPECT_EQ(picture.width(), PIANO_WIDTH);
    EXPECT_EQ(picture.height(), PIANO_HEIGHT);
    // The keyboard: key borders are drawn, a white key's middle is light.
    EXPECT_LT(qGray(picture.pixel(225, 20)), 100);
    EXPECT_GT(qGray(picture.pixel(240, 8)), 150);
    QString dir = qEnvironmentVariable("VORN_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    EXPECT_TRUE(picture.save(dir + "/piano-window.png"));
    enter_held_chord();
}

namespace {
// The window drawn again as the screen's update event asks.
void update_piano_window()
{
    QCoreApplication::processEvents();
    EventRecord e{};
    e.what = updateEvt;
    e.message = reinterpret_cast<uintptr_t>(PianoWindow);
    piano_event(&e);
}
} // namespace

// Special accidentals switched on and off after the window opened (the
// Note menu's item): the window as the screen shows it takes the list's
// height and draws the palette of symbols below the buttons, and a code
// chosen shows in the list.
TEST_F(PianoWindowTest, GrowsForSpecialAccidentalsSwitchedOnLater)
{
    auto dark = [](const Rect &r) {
        const QImage picture = image();
        int count = 0;
        for (int y = r.top; y < r.bottom && y < picture.height(); ++y)
            for (int x = r.left; x < r.right && x < picture.width(); ++x)
                count += qGray(picture.pixel(x, y)) < 100;
        return count;
    };
    const Rect grid{15, 62, 411, 96}, list{418, 64, 500, 77};
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        if (on) {
            template_spacc = newOrlan(SPACC, 0);
        } else {
            destroyOrlan(template_spacc);
            template_spacc = NIL;
        }
        size_palette_window();
        update_piano_window();
        const int want = on ? PIANO_HEIGHT_WITH_CODES : PIANO_HEIGHT;
        EXPECT_EQ(PianoWindow->portRect.bottom - PianoWindow->portRect.top, want);
        EXPECT_EQ(PianoWindow->hwnd->height(), want + PianoWindow->portOffset.bottom - PianoWindow->portOffset.top)
            << "the window on the screen";
        EXPECT_EQ(image().height(), want);
        if (!on)
            continue;
        EXPECT_GT(dark(grid), 100) << "the symbols to choose from";
        const int empty_list = dark(list);
        EXPECT_TRUE(add_pending_code(20)) << "the list has room to show the code";
        EXPECT_GT(dark(list), empty_list + 5) << "the code chosen";
    }
}

// The second symbol of the grid is tall: shown in the list it reaches
// below the list's frame, over the room of "Clear" and "Apply". Once a
// note takes the list, and again after the window is drawn anew and after
// Clear, nothing of it is left there: the strip and the room below it look
// as they did before the symbol was chosen.
TEST_F(PianoWindowTest, AnEmptiedListLeavesNothingBelowItsStrip)
{
    // The symbols in the program's own music font, as a user sees them.
    load_program_fonts();
    look_up_platform_fonts();
    template_spacc = newOrlan(SPACC, 0);
    size_palette_window();
    update_piano_window();
    // The entry of a note takes the list, as entering a played chord does.
    enter_played_chord = [](PlayedKey *records, int16_t count, int16_t mode, int16_t advance) {
        clear_pending_codes();
        return record_chord(records, count, mode, advance);
    };
    // The strip and the room below it, against the empty list first shown.
    const Rect strip_and_below{416, 62, PIANO_WIDTH, PIANO_HEIGHT_WITH_CODES};
    const QImage empty_list = image();
    auto leftovers = [&] {
        const QImage picture = image();
        int marked = 0;
        for (int y = strip_and_below.top; y < strip_and_below.bottom; ++y)
            for (int x = strip_and_below.left; x < strip_and_below.right; ++x)
                marked += picture.pixel(x, y) != empty_list.pixel(x, y);
        return marked;
    };
    EventRecord grid = mouse_down(18 + 13 + 4, 70);
    piano_event(&grid);
    ASSERT_EQ(xnumspacc(template_spacc), 1u);
    EXPECT_EQ(xspacc(template_spacc, 0), 7u) << "the grid's second symbol";
    EXPECT_GT(leftovers(), 0) << "the symbol shown in the list";
    EventRecord key = mouse_down(237, 20);
    piano_event(&key);
    ASSERT_EQ(entered.size(), 1u) << "the note entered";
    EXPECT_EQ(xnumspacc(template_spacc), 0u) << "the list emptied";
    EXPECT_EQ(leftovers(), 0) << "after the note";
    update_piano_window();
    EXPECT_EQ(leftovers(), 0) << "after the window is drawn again";
    clear_pending_codes();
    EXPECT_EQ(leftovers(), 0) << "after Clear";
}
