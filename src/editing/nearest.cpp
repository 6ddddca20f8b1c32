// Turning a point of the music window into the note or annotation nearest
// to it, and making a note the insertion point.
#include "editing/nearest.h"

#include "annotations/annotations_services.h"
#include "editing/selection.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "shell/menu_commands.h"
#include "shell/shell_services.h"

#include <algorithm>
#include <cstdlib>

// One switch: the Edit menu sets what the searches read.
int16_t &allow_any_selection = allow_any_alt_click;
// Which of several equally near annotations the next search returns, counted from 1;
// find_nearest_annotation moves it on after each call.
static int16_t anno_cycle = 1;

// Every search starts from this distance: a candidate must be nearer.
static constexpr int16_t FAR_AWAY = 30000;

// Half the horizontal plus half the vertical distance, each half rounded down: (0, 0) to (101, 50)
// gives 50 + 25 = 75. Points one unit apart on both axes measure 0.
int16_t approx_distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return int16_t((std::abs(x1 - x2) >> 1) + (std::abs(y1 - y2) >> 1));
}

// The window row page_origin.v + page_pixels.height becomes y 0, and rows above it count upward.
// The inputs are taken by value, so a caller may pass the same variables for input and output, as
// find_nearest_visnote does.
void window_to_page(int32_t h, int32_t v, int32_t *x, int32_t *y)
{
    *x = (h - page_origin.h) * screen_scale;
    *y = (page_pixels.height + page_origin.v - v) * screen_scale;
}

void page_to_window(int32_t x, int32_t y, int32_t *h, int32_t *v)
{
    *h = page_px(x) + page_origin.h;
    *v = page_py(y) + page_origin.v;
}

bool voice_takes_clicks(int v, int16_t all_voices)
{
    // The count is tested before the arrays are indexed, and a voice that passes has a page start,
    // so callers may go straight to next(page_start[v]).
    if (v >= voice_count || voice_inactive(v) || !page_start[v])
        return false;
    return all_voices || v == selected_voice;
}

Node find_nearest_visnote(int32_t x, int32_t y, int16_t screen, int16_t all_voices)
{
    if (screen) {
        window_to_page(x, y, &x, &y);
        // Only window points are shifted; a page point is compared as given.
        x -= 30;
        y -= 30;
    }
    Node best = NIL;
    int16_t best_distance = FAR_AWAY;
    // The comparison is strict, so of two equally near notes the one met first, in the lower voice
    // or earlier in the list, is kept.
    auto measure = [&](Node note, int32_t nx, int32_t ny) {
        int16_t d = approx_distance(int16_t(x), int16_t(y), int16_t(nx), int16_t(ny));
        if (d < best_distance) {
            best_distance = d;
            best = note;
        }
    };
    for (int v = 0; v < voice_count; ++v) {
        if (!voice_takes_clicks(v, all_voices))
            continue;
        // The loop leaves at the node that ends the page. A list that runs out before it is
        // reported, and the search goes on with the next voice, keeping the best note so far.
        for (Node n = next(page_start[v]);; n = next(n)) {
            if (!n) {
                report_error(4, "Bad voice list in find find_nearest_visnote");
                break;
            }
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            // The placement test comes first because the coordinates are read from the note's data
            // node.
            if (kind(n) != NOTE || !is_placed_note(n))
                continue;
            Node d = ntdata_of(n);
            // A note can be measured twice, at its own point and at its accidental, 5 page units
            // to the left for each unit of xaccx: 8 puts the second point 40 units left.
            measure(n, xscrhdx(d), xscrhdy(d));
            // A click on a shown accidental means its note.
            if (!xrest(n) && xaccplot(n) && xtabtyp(d) == 0 && xaccx(d) < 255)
                measure(n, xscrhdx(d) - 5 * int32_t(xaccx(d)), xscrhdy(d));
        }
    }
    return best;
}

bool anno_takes_clicks(Node anno)
{
    if (allow_any_selection)
        return true;
    if (kind(anno) == TPARAM && xeocvar(anno) != 0)
        return false;
    return !(kind(anno) == LINE && xline_eocvar(anno) != 0);
}

// One pass keeps both the first of the nearest annotations and the one whose rank equals
// anno_cycle. With three at the same distance, successive calls give the first, second, third and
// then the first again.
Node find_nearest_annotation(int32_t h, int32_t v, int16_t all_voices, int16_t *distance)
{
    int32_t x, y;
    window_to_page(h, v, &x, &y);
    Node nearest = NIL, cycled = NIL;
    int16_t best = FAR_AWAY, ties = 0;
    for (int voice = 0; voice < voice_count; ++voice) {
        if (!voice_takes_clicks(voice, all_voices))
            continue;
        for (Node n = next(page_start[voice]); n; n = next(n)) {
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            Node data = next(n);
            // What makes a node an annotation here is the PDATA directly after it, which holds its
            // two end points; an xscrx1 of -1000 leaves it out.
            if (!data || kind(data) != PDATA || !anno_takes_clicks(n) || xscrx1(data) == -1000)
                continue;
            int16_t d = std::min(approx_distance(int16_t(x), int16_t(y), xscrx1(data), xscry1(data)),
                                 approx_distance(int16_t(x), int16_t(y), xscrx2(data), xscry2(data)));
            // A nearer annotation restarts the count, so ties at a greater distance don't use up a
            // rank.
            if (d < best) {
                best = d;
                nearest = n;
                ties = 1;
                cycled = anno_cycle == 1 ? n : NIL;
            } else if (d == best && ++ties == anno_cycle) {
                cycled = n;
            }
        }
    }
    // With no candidate this is still FAR_AWAY, and the result is NIL.
    if (distance)
        *distance = best;
    // Repeated clicks at one place step through annotations lying on top of
    // each other.
    anno_cycle = cycled ? int16_t(anno_cycle + 1) : int16_t(2);
    return cycled ? cycled : nearest;
}

void select_nearest_note(int32_t x, int32_t y, int16_t screen, int16_t all_voices)
{
    Node n = find_nearest_visnote(x, y, screen, all_voices);
    // A click on the current insertion point doesn't restart its flashing, but the piano window is
    // still redrawn.
    if (n && n != insertion_point)
        set_selected_note(n, 0);
    draw_piano_window();
}

void set_selected_note(Node node, int16_t scroll)
{
    // The old note has to stop flashing while insertion_point still names it. A null node then
    // just leaves no insertion point.
    if (insertion_point)
        stop_flashing(insertion_point);
    insertion_point = node;
    if (!node)
        return;
    // show_selected_note reads the insertion point set above and sets the key spelling itself, so
    // the other branch does that only when nothing is scrolled.
    if (scroll)
        show_selected_note();
    else if (Node key = findprev_until(KEYSIG, node, 0, 0))
        set_key_spelling(key);
    // This follows the scrolling, so that the click point is worked out from the page origin as it
    // then stands.
    if (is_placed_note(node)) {
        int16_t voice = int16_t(xvoice(node));
        if (voice != selected_voice) {
            int16_t old = selected_voice;
            set_selected_voice(voice);
            if (voice_highlighting)
                highlight_voice(old, selected_voice);
            display_win_title(1, nullptr);
        }
        // Kept as the window point that finds this note again (the search
        // moves a window point by -30 page units).
        Node d = ntdata_of(node);
        page_to_window(xscrhdx(d) + 30, xscrhdy(d) + 30, &last_click_h, &last_click_v);
    }
    start_flashing(node);
    draw_piano_window();
}

void show_selected_note()
{
    Node n = insertion_point;
    if (!n || kind(n) != NOTE)
        return;
    if (Node key = findprev_until(KEYSIG, n, 0, 0))
        set_key_spelling(key);
    // The key spelling above is set even for a note without a place or with no music window; only
    // the scrolling needs both.
    if (!is_placed_note(n) || !MusicWindow)
        return;
    Node d = ntdata_of(n);
    int32_t h, v;
    page_to_window(xscrhdx(d), xscrhdy(d), &h, &v);
    Rect area = music_rect();
    // A note more than 20 pixels inside each edge counts as in view, and the window stays where it
    // is.
    if (h > area.left + 20 && h < area.right - 20 && v > area.top + 20 && v < area.bottom - 20)
        return;
    // The shift brings the note to the middle: in an area from 0 to 600, a note at 700 gives dh =
    // 300 - 700 = -400.
    int32_t dh = (area.left + area.right) / 2 - h, dv = (area.top + area.bottom) / 2 - v;
    scroll_music_window(&dh, &dv);
}
