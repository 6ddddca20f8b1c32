// The hyphen pass: once every syllable of the system stands, the hyphens
// that join a syllable to the next are centred in the gap between them, one
// more for each stretch of the gap wider than the hyphen distance.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

namespace {

// Text editing mode, in which a syllable being typed starts at its note.
constexpr int16_t TEXT_MODE = 1;

// Where the next syllable of the same lyric line starts: along the chain
// from the chord's last note; the system's right edge when none follows.
// On the screen the places shown are read, which an edit since the last
// format may have moved.
int next_syllable_start(Node note, int y, bool screen, Node *syllable = nullptr)
{
    const int same_line = 3 * screen_scale;
    for (Node n = chain_next(chord_last(note)); n; n = chain_next(n)) {
        // The first syllable on the line in the run before n: walking back,
        // the last one met.
        Node found = NIL;
        for (Node t = back(n); t; t = back(t)) {
            const int k = kind(t);
            if (k == ENDSYST || k == NOTE)
                break;
            Node pd = k == TPARAM ? next(t) : NIL;
            if (pd && !xadjacent(t) && raw_kind(pd) == PDATA &&
                std::abs((screen ? xscry1(pd) : xy1(pd)) - y) <= same_line)
                found = pd;
        }
        if (found) {
            if (syllable)
                *syllable = back(found);
            return screen ? xscrx1(found) : xx1(found);
        }
        if (MODE == TEXT_MODE && n == insertion_point)
            return screen ? xscrhdx(ntdata_of(n)) : xhdx(ntdata_of(n));
    }
    return system_right_x(first_pstaff);
}

// The syllable's last style piece, whose style its hyphens take.
Node last_piece(Node tparam)
{
    Node last = tparam;
    for (Node t = findnext(TPARAM, tparam); t && xadjacent(t); t = findnext(TPARAM, t))
        last = t;
    return last;
}

// The place (x, y) of each hyphen after the syllable.
template <typename Put> void for_each_hyphen(Node note, Node tparam, bool screen, Put put)
{
    Node pd = next(tparam);
    const int y = screen ? xscry1(pd) : xy1(pd), end_x = screen ? xscrx2(pd) : xx2(pd);
    const int hyphen_width = xhyphen_w(pd);
    const int gap = next_syllable_start(note, y, screen) - end_x;
    // The hyphen distance is the user's: one that is not positive gives a
    // single hyphen rather than a division by it.
    const int every = xval_int(PARAM_CENTERED_HYPHENS_MAX_DIST, note, nullptr);
    const int count = every > 0 ? gap / every + 1 : 1;
    for (int i = 1; i <= count; ++i)
        put(end_x + (i * gap) / (count + 1) - hyphen_width / 2, y);
}

} // namespace

void draw_lyric_hyphen(Node note, Node tparam, int16_t staff)
{
    const int16_t vis = hidden_text_visibility(tparam, note);
    if (vis == -1)
        return;
    Node last = last_piece(tparam);
    for_each_hyphen(note, tparam, false, [&](int x, int y) {
        GE_string({.drawmode = int(xdrawmode(tparam)), .x = x, .y = y, .gexpand = xexpand(last),
                   .gsuper = xsuper(last), .pstaff = staff, .font = OrlanToMacFont(int16_t(xtextfont(last))),
                   .charset = int(xcharset(last)), .size = anno_text_size(note, tparam, last),
                   .style = int(xtextface(last)), .colour = int(xtext_color(last)), .text = "-",
                   .gpslayout = int(xpslayout(tparam)), .code = vis},
                  note);
    });
}

void draw_lyric_hyphen_on_page(Node note, Node tparam)
{
    Node pd = next(tparam);
    if (!pd || raw_kind(pd) != PDATA || !xhyphen_w(pd) || PARTIALLY_FORMATTED || !is_placed_note(note))
        return;
    Node last = last_piece(tparam);
    for_each_hyphen(note, tparam, true, [&](int x, int y) {
        offscreen_string(int16_t(x), int16_t(y), int16_t(xexpand(last)), int16_t(xsuper(last)),
                         OrlanToMacFont(int16_t(xtextfont(last))), uint8_t(xcharset(last)),
                         scaled_size(anno_text_size(note, tparam, last)), int16_t(xtextface(last)),
                         int16_t(xtext_color(last)), "-");
    });
}

int32_t lyric_hyphens_end_on_page(Node note, Node tparam)
{
    Node pd = next(tparam);
    if (!pd || raw_kind(pd) != PDATA)
        return 0;
    if (!xhyphen_w(pd) || !is_placed_note(note))
        return xscrx2(pd);
    return std::max<int32_t>(xscrx2(pd), next_syllable_start(note, xscry1(pd), true));
}

Node next_syllable_on_page(Node note, Node tparam)
{
    Node pd = next(tparam), syllable = NIL;
    if (pd && raw_kind(pd) == PDATA && is_placed_note(note))
        next_syllable_start(note, xscry1(pd), true, &syllable);
    return syllable;
}

int16_t draw_lyric_hyphens()
{
    if (!hyphens_pending)
        return 1;
    // Reused from run to run: a page has thousands.
    static std::vector<Node> texts;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
                if (format_poll())
                    return 0;
                // One walk back over the run gathers its texts waiting for
                // hyphens; they are drawn in list order.
                texts.clear();
                for (Node t = back(n); t; t = back(t)) {
                    const int kt = kind(t);
                    if (kt == ENDSYST || kt == NOTE)
                        break;
                    Node pd = kt == TPARAM ? next(t) : NIL;
                    if (pd && !xadjacent(t) && raw_kind(pd) == PDATA && xhyphen_w(pd))
                        texts.push_back(t);
                }
                for (auto t = texts.rbegin(); t != texts.rend(); ++t)
                    draw_lyric_hyphen(n, *t, k);
            }
    return 1;
}
