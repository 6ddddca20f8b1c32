// The music window of an untitled piece under the offscreen platform:
// scrolling within the bars' range, the page-area pace, double clicks, the
// rubber band with its autoscroll, and the title following the selected
// voice. Mouse drags and the clock come from scripts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QStyleHints>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "editing/drag_select.h"
#include "editing/editing_services.h"
#include "editing/nearest.h"
#include "engine/ge_list.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/fields.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "shell/music_window.h"
#include "shell/prefs.h"
#include "shell/shell_services.h"
#include "shell/views.h"
#include "support/piece_builder.h"
#include "support/reader_fixture.h"
#include "support/test_frame.h"
#include "toolbox/controls.h"
#include "toolbox/events.h"
#include "toolbox/globals.h"
#include "toolbox/widgets.h"

// The insertion point's blink: 0 while it is drawn inverted.
extern int16_t flash_state;

namespace {

uint32_t fake_ticks = 5000;
uint32_t fake_clock() { return fake_ticks; }

// A drag: the mouse positions (window points) the button is held at, one
// per look, with the clock advancing one tick per look.
std::vector<Point> drag_path;
size_t drag_step = 0;
bool scripted_still_down()
{
    ++fake_ticks;
    return drag_step < drag_path.size();
}
void scripted_mouse(Point *pt)
{
    *pt = drag_path[std::min(drag_step, drag_path.size() - 1)];
    ++drag_step;
}

class MusicWindowClicks : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_TRUE(start_frame_without_views());
        ASSERT_EQ(open_new_piece_window(77), 1);
        ASSERT_TRUE(MusicWindow);
        tick_count_source = fake_clock;
        saved_input = drag_input;
        drag_input = {scripted_still_down, scripted_mouse};
        kept_flash = QGuiApplication::styleHints()->cursorFlashTime();
        kept_double = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setCursorFlashTime(1000);      // 30 ticks
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(500); // 30 ticks
        size_music_window(300, 260);
    }
    void TearDown() override
    {
        drag_input = saved_input;
        tick_count_source = nullptr;
        QGuiApplication::styleHints()->setCursorFlashTime(kept_flash);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kept_double);
        insertion_point = flashing_node = NIL;
        close_all_views_unsaved();
        ReaderTest::TearDown();
    }
    static int32_t bar_value(ControlHandle bar)
    {
        GrafPtr saved;
        GetPort(&saved);
        SetPort(MusicWindow);
        int32_t v = GetCtlValue(bar);
        SetPort(saved);
        return v;
    }
    // A mouse event at a window point, as the toolbox reports it.
    static EventRecord mouse_event(int16_t what, int32_t h, int32_t v, uint16_t modifiers = 0)
    {
        QPoint global = MusicWindow->hwnd->mapToGlobal(QPoint(h, v));
        return {what, reinterpret_cast<uintptr_t>(MusicWindow), fake_ticks, {global.x(), global.y()}, modifiers};
    }
    // Replaces the piece's voices by built ones whose notes sit at window points.
    void place_at_window(Node note, int32_t h, int32_t v)
    {
        Node d = ensure_ntdata(note);
        set_xscrhdx(d, int16_t((h - page_origin.h) * screen_scale));
        set_xscrhdy(d, int16_t((page_pixels.height + page_origin.v - v) * screen_scale));
        set_xaccx(d, 255);
    }

    // The title the document window shows (on its frame in the document area).
    static QString title()
    {
        QWidget *w = MusicWindow->hwnd;
        return w->parentWidget() ? w->parentWidget()->windowTitle() : w->windowTitle();
    }

    DragInput saved_input{};
    int kept_flash = 0, kept_double = 0;
};

} // namespace

TEST_F(MusicWindowClicks, ScrollingStopsAtBothEndsOfEachBar)
{
    const Rect area = music_rect();
    const int32_t vrange = page_pixels.height - (area.bottom - area.top) + 1;
    const int32_t hrange = page_pixels.width - (area.right - area.left) + 1;
    ASSERT_GT(vrange, 0);
    ASSERT_GT(hrange, 0);
    const Point origin0 = page_origin;

    struct Case {
        int32_t dh, dv;           // asked for
        int32_t used_h, used_v;   // given
    } cases[] = {
        {0, 16, 0, 0},                   // already at the top
        {-16, -16, -16, -16},            // one arrow step each
        {0, -100000, 0, -(vrange - 16)}, // past the end: to the bar's maximum
        {100000, 0, 16, 0},              // back past the start: to 0
        {0, 100000, 0, vrange},
    };
    for (const Case &c : cases) {
        const Point before = page_origin;
        int32_t dh = c.dh, dv = c.dv;
        scroll_music_window(&dh, &dv);
        EXPECT_EQ(dh, c.used_h) << c.dh << ", " << c.dv;
        EXPECT_EQ(dv, c.used_v) << c.dh << ", " << c.dv;
        EXPECT_EQ(page_origin.h - before.h, dh) << "the picture moves by the amount used";
        EXPECT_EQ(page_origin.v - before.v, dv);
        EXPECT_EQ(origin0.h - page_origin.h, bar_value(G->hScrollControl));
        EXPECT_EQ(origin0.v - page_origin.v, bar_value(G->vScrollControl));
    }
}

TEST_F(MusicWindowClicks, ThePageAreaRepeatsAtTheBlinkPaceAndArrowsAtEveryCall)
{
    const int32_t top = page_origin.v;
    std::vector<int32_t> moved;
    for (uint32_t t : {0, 10, 29, 30, 31}) {
        fake_ticks = 9000 + t;
        repeating_scroll_proc(G->vScrollControl, inPageDown);
        moved.push_back(top - page_origin.v);
    }
    EXPECT_EQ(moved, (std::vector<int32_t>{80, 80, 80, 160, 160}));
    repeating_scroll_proc(G->vScrollControl, inUpButton);
    repeating_scroll_proc(G->vScrollControl, inUpButton);
    EXPECT_EQ(top - page_origin.v, 128);
    repeating_scroll_proc(G->vScrollControl, 99);
    EXPECT_TRUE(reported("repeating_scroll_proc: Unrecognized control part 99"));
}

TEST_F(MusicWindowClicks, ADoubleClickIsNearInPlaceAndInTime)
{
    struct Case {
        int32_t dh, dv;
        uint32_t later;
        uint16_t up_modifiers;
        bool is_double;
    } cases[] = {
        {5, 0, 10, 0, true},
        {3, -2, 30, 0, true},
        {6, 0, 10, 0, false},           // 6 pixels apart
        {0, 0, 31, 0, false},           // too late
        {32768, 32768, 10, 0, false},   // far apart never wraps to near
        {0, 0, 10, cmdKey, false},      // a Ctrl mouse-up is not remembered
    };
    for (const Case &c : cases) {
        fake_ticks = 20000;
        // A mouse-up far away and long ago that a remembered one replaces.
        EventRecord old = mouse_event(mouseUp, 0, 0);
        old.when = 0;
        remember_mouse_up(old.when, &old);
        EventRecord up = mouse_event(mouseUp, 100, 100, c.up_modifiers);
        remember_mouse_up(up.when, &up);
        EXPECT_EQ(is_double_click(100 + c.dh, 100 + c.dv, fake_ticks + c.later), c.is_double)
            << c.dh << ", " << c.dv << " after " << c.later;
    }
}

TEST_F(MusicWindowClicks, TwoClicksFivePixelsApartTurnNoteEntryOnAndSixDoNot)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).page();
    place_at_window(v.notes[0], 120, 120);
    for (int apart : {5, 6}) {
        note_entry_mode = 0;
        fake_ticks += 1000; // long after any earlier click
        for (int h : {100, 100 + apart}) {
            drag_path = {};
            drag_step = 0;
            G->msg.message = WM_LBUTTONDOWN;
            EventRecord down = mouse_event(mouseDown, h, 100);
            content_click(&down);
            EventRecord up = mouse_event(mouseUp, h, 100);
            remember_mouse_up(up.when, &up);
            fake_ticks += 2;
        }
        EXPECT_EQ(insertion_point, v.notes[0]);
        EXPECT_EQ(note_entry_mode, apart == 5 ? 1 : 0) << apart << " pixels apart";
    }
}

// In note mode a click sets the next note back to a plain eighth: no dots,
// and none of the marks, tie, slur, tuplet or spelling chosen for it (the
// grace choice stays); so does a click that ends a Shift-click's range.
// Clicked on a note, a rest, a rest of another voice, or with Ctrl.
TEST_F(MusicWindowClicks, AClickInNoteModeSetsTheNextNoteBackToAPlainEighth)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("Flute"), &b = piece.voice("Oboe");
    a.note(3).note(3).page();
    b.note(3).page();
    set_xrest(a.notes[1], 1);
    set_xrest(b.notes[0], 1);
    set_xvoice(b.notes[0], 1);
    place_at_window(a.notes[0], 60, 60);
    place_at_window(a.notes[1], 100, 60);
    place_at_window(b.notes[0], 160, 60);
    const struct {
        const char *what;
        Node clicked;
        uint16_t modifiers;
        bool range_first;
    } cases[] = {
        {"a note", a.notes[0], 0, false},
        {"a rest", a.notes[1], 0, false},
        {"a rest of another voice", b.notes[0], 0, false},
        {"with Ctrl", a.notes[0], cmdKey, false},
        {"ending a Shift-click's range", a.notes[1], 0, true},
    };
    auto click = [&](Node at, uint16_t modifiers) {
        const Node d = ntdata_of(at);
        int32_t h, v;
        page_to_window(xscrhdx(d), xscrhdy(d), &h, &v);
        drag_path = {};
        drag_step = 0;
        fake_ticks += 1000; // no double click
        G->msg.message = WM_LBUTTONDOWN;
        EventRecord down = mouse_event(mouseDown, h + 2, v + 2, modifiers);
        content_click(&down);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_selected_note(a.notes[1], 0);
        // A dotted half grace note with an accent, staccato, a tie, a slur,
        // a triplet and a flat.
        set_xgrace(template_note, 1);
        set_xacc(template_note, 2);
        set_xlgval(template_note, 2);
        set_xdots(template_note, 1);
        set_xaccent(template_note, 1);
        set_xstacc(template_note, 1);
        set_xtie(template_note, 3);
        set_xslur(template_note, 3);
        set_xtupl(template_note, 3);
        set_xintimeof(template_note, 2);
        if (c.range_first) {
            click(a.notes[0], shiftKey);
            ASSERT_EQ(group_selected, 1);
        }
        click(c.clicked, c.modifiers);
        EXPECT_EQ(insertion_point, c.clicked);
        EXPECT_EQ(group_selected, 0);
        EXPECT_EQ(MODE, MUSIC_MODE);
        EXPECT_EQ(xlgval(template_note), 4u);
        for (const char *field : {"xdots", "xaccent", "xstacc", "xtie", "xslur", "xacc"})
            EXPECT_EQ(field_get(template_note, *field_by_name(field)), 0) << field;
        EXPECT_EQ(xtupl(template_note), 1u);
        EXPECT_EQ(xintimeof(template_note), 4u);
        // A range's start forgets the grace choice, a plain click keeps it.
        EXPECT_EQ(xgrace(template_note), c.range_first ? 0u : 1u);
    }
}

TEST_F(MusicWindowClicks, TheRubberBandSelectsNotesAndScrollsNoFasterThanAnEighthOfTheBlink)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).page();
    const Rect area = music_rect();
    place_at_window(v.notes[0], 40, 40);
    place_at_window(v.notes[1], 80, 80);
    place_at_window(v.notes[2], 250, 40);

    // From (30, 30) to (100, 100) and back to (100, 100): a drag, no scroll.
    drag_path = {{60, 60}, {100, 100}, {100, 100}};
    drag_step = 0;
    fake_ticks = 30000;
    EXPECT_EQ(click_select(30, 30, fake_ticks, 0, 0), 3);
    EXPECT_EQ(group_selected, 1);
    EXPECT_TRUE(xselected(v.notes[0]));
    EXPECT_TRUE(xselected(v.notes[1]));
    EXPECT_FALSE(xselected(v.notes[2]));
    EXPECT_EQ(insertion_point, NIL) << "a range has no insertion point";
    end_group_select(0);
    EXPECT_FALSE(xselected(v.notes[0]));

    // Held against the bottom edge for 12 looks of one tick each: with an
    // eighth of a 30-tick blink (3 ticks) between steps, 4 steps of 16.
    const Point before = page_origin;
    drag_path.assign(12, Point{100, area.bottom - 2});
    drag_step = 0;
    Rect band;
    EXPECT_EQ(track_drag_rect(100, 100, fake_ticks, &band), 3);
    EXPECT_EQ(before.v - page_origin.v, 4 * AUTOSCROLL_STEP);
    EXPECT_EQ(page_origin.h, before.h);

    // A press released at once is a click, and so is a drag under 3 pixels.
    drag_path = {{102, 101}};
    drag_step = 0;
    EXPECT_EQ(click_select(100, 100, fake_ticks, 0, 0), 1);
    drag_path = {{100, 100}};
    drag_step = 0;
    EXPECT_EQ(click_select(100, 100, fake_ticks - 10, 0, 0), 1);
    drag_path = {{102, 102}, {102, 102}, {102, 102}, {102, 102}};
    drag_step = 0;
    EXPECT_EQ(click_select(100, 100, fake_ticks - 10, 0, 0), 1);
}

// A blink copies the note's neighbourhood of the page to the window where
// the scrolled page shows it, inverted pixels included, and touches nothing
// else: not the rest of the page, not the rulers a note beside them reaches.
// Note entry's frame is the blink here: it needs no font.
TEST_F(MusicWindowClicks, ABlinkCopiesOnlyTheNotesNeighbourhoodWhereThePageShows)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).page();
    const int16_t kept_rulers = prefs.rulers;
    show_rulers(1, 1);
    int32_t dh = -48, dv = -64;
    scroll_music_window(&dh, &dv);
    ASSERT_EQ(dh, -48);
    ASSERT_EQ(dv, -64);
    const Rect area = music_rect();
    ASSERT_GT(area.left, 0) << "no ruler to keep";
    const QRect content(area.left, area.top, area.right - area.left, area.bottom - area.top);
    QImage &window = *MusicWindow->image;
    const QImage &page = *offscreen_port.image;
    constexpr QRgb marker = 0xFF123456;
    note_entry_mode = 1;

    for (const Point at : {Point{area.left + 80, area.top + 70}, Point{area.left + 1, area.top + 70}}) {
        place_at_window(v.notes[0], at.h, at.v);
        window.fill(marker);
        start_flashing(v.notes[0]);
        const QImage unflashed = page.copy();
        flash_tick();
        ASSERT_EQ(flash_state, 0) << "the first blink is due at once";
        Rect head;
        OrlanRect(v.notes[0], &head);
        const QRect shown = QRect(head.left + page_origin.h, head.top + page_origin.v, head.right - head.left,
                                  head.bottom - head.top)
                                .adjusted(-4, -4, 4, 4)
                                .intersected(content);
        int copied = 0, flashed = 0, misplaced = 0, missing = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                const QRgb now = window.pixel(x, y);
                const QPoint p(x - page_origin.h, y - page_origin.v);
                const bool matches = page.rect().contains(p) && now == page.pixel(p);
                if (now != marker) {
                    ++copied;
                    misplaced += !content.contains(x, y) || !matches;
                }
                if (shown.contains(x, y)) {
                    missing += !matches;
                    flashed += matches && now != unflashed.pixel(p);
                }
            }
        EXPECT_EQ(misplaced, 0) << at.h << ": copied outside the page or from another place of it";
        EXPECT_EQ(missing, 0) << at.h << ": the note's frame does not show the page";
        EXPECT_GT(flashed, 0) << at.h << ": the window does not show the blink";
        EXPECT_LT(copied * 20, content.width() * content.height()) << at.h << ": " << copied << " pixels copied";
        stop_flashing(v.notes[0]);
    }
    note_entry_mode = 0;
    show_rulers(kept_rulers, 1);
}

TEST_F(MusicWindowClicks, SelectingANoteOfAnotherVoiceRewritesTheTitle)
{
    PieceBuilder piece;
    VoiceBuilder &a = piece.voice("Flute"), &b = piece.voice("Oboe");
    a.note(3).page();
    b.note(3).page();
    set_xvoice(b.notes[0], 1);
    place_at_window(a.notes[0], 60, 60);
    place_at_window(b.notes[0], 160, 60);
    set_selected_note(a.notes[0], 0);
    const QString first = title();
    select_nearest_note(160 + 3, 60 + 3, 1, 1);
    EXPECT_EQ(selected_voice, 1);
    const QString second = title();
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.contains("Oboe")) << second.toStdString();
}

// With Allow Any Alt-click on, a rubber band in an annotation mode turns
// the engraved symbols wholly inside it into annotations of their notes and
// selects them; a symbol reaching out of it stays as it is.
TEST_F(MusicWindowClicks, ABandAroundEngravedSymbolsMakesThemAnnotations)
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).page();
    Node note = v.notes[0];
    place_at_window(note, 60, 60);
    auto page_x = [](int h) { return (h - page_origin.h) * screen_scale; };
    auto page_y = [](int v) { return (page_pixels.height + page_origin.v - v) * screen_scale; };
    GEinit(0);
    auto stroke = [&](int h1, int v1, int h2, int v2) {
        return GE_line({.x1 = page_x(h1), .y1 = page_y(v1), .x2 = page_x(h2), .y2 = page_y(v2), .width = 10,
                        .code = GP_GLISSANDO},
                       note);
    };
    Node inside = stroke(40, 50, 90, 50), across = stroke(40, 70, 150, 70);
    GE_list_complete();

    allow_any_selection = 1;
    PARTIALLY_FORMATTED = 0;
    start_undo_group(1);
    drag_path = {{60, 60}, {100, 100}, {100, 100}};
    drag_step = 0;
    fake_ticks = 40000;
    EXPECT_EQ(click_select(30, 30, fake_ticks, 1, 0), 3);
    allow_any_selection = 0;
    EXPECT_EQ(gremove(inside), 1u);
    EXPECT_EQ(gremove(across), 0u);
    Node line = back(note);
    while (line && raw_kind(line) != LINE && raw_kind(line) != NOTE)
        line = back(line);
    ASSERT_TRUE(line && raw_kind(line) == LINE);
    EXPECT_EQ(xline_eocvar(line), uint32_t(GP_GLISSANDO));
    EXPECT_EQ(xline_ord(line), 1u);
    EXPECT_EQ(xanno_selected(next(line)), 1u) << "the new annotation is taken by the band";
    EXPECT_EQ(MODE, LINE_MODE);
    EXPECT_NE(PARTIALLY_FORMATTED, 0);
    end_group_select(0);
    change_MODE(MUSIC_MODE);
}

// However little room the frame leaves after the cascade of open views
// (22 pixels less height for each view after the first), the window keeps
// the smallest size it may be grown from.
TEST_F(MusicWindowClicks, ACrowdedFrameStillLeavesTheSmallestWindow)
{
    FrameWindow *frame = frame_window();
    ASSERT_TRUE(frame);
    const QSize kept = frame->size();
    frame->resize(400, 160);
    QCoreApplication::processEvents();
    const int room = frame->mdi()->viewport()->height();
    // Four views leave room - 3 x 22 - 2 pixels: less than 80.
    ASSERT_LT(room - 3 * 22 - 2, 80);
    ASSERT_GT(room - 2, 80);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(deactivate_view(), 1);
        ASSERT_EQ(open_new_piece_window(78 + i), 1);
    }
    ASSERT_EQ(count_views(), 4);
    size_music_window(0, 0);
    EXPECT_EQ(MusicWindow->hwnd->height(), 80);
    EXPECT_GE(MusicWindow->hwnd->width(), 80);
    frame->resize(kept);
    QCoreApplication::processEvents();
}

// With voice highlighting on and no voice selected nothing is dimmed, and a
// redraw still copies the fresh page to the window.
TEST_F(MusicWindowClicks, RedrawShowsThePageWhenNoVoiceIsHighlighted)
{
    voice_highlighting = 1;
    selected_voice = NO_VOICE;
    ASSERT_TRUE(MusicWindow->image);
    MusicWindow->image->fill(Qt::black);
    redraw_music_window();
    voice_highlighting = 0;
    const Rect area = music_rect();
    EXPECT_EQ(MusicWindow->image->pixel(area.left + 4, area.top + 4) & 0xFFFFFF, 0xFFFFFFu)
        << "the window still shows what was there before the redraw";
}
