// The hyphen pass: once every syllable of the system stands, the hyphens
// that join a syllable to the next are centred in the gap between them, one
// more for each stretch of the gap wider than the hyphen distance.
#include <cstdlib>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "engine/ge_list.h"
#include "model/fields.h"
#include "model/layout_records.h"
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
int next_syllable_start(Node note, int y)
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
            if (pd && !xadjacent(t) && raw_kind(pd) == PDATA && std::abs(xy1(pd) - y) <= same_line)
                found = pd;
        }
        if (found)
            return xx1(found);
        if (MODE == TEXT_MODE && n == insertion_point)
            return xhdx(ntdata_of(n));
    }
    return system_right_x(first_pstaff);
}

} // namespace

void draw_lyric_hyphen(Node note, Node tparam, int16_t staff)
{
    Node pd = next(tparam);
    const int y = xy1(pd), end_x = xx2(pd), hyphen_width = xhyphen_w(pd);
    const int16_t vis = hidden_text_visibility(tparam, note);
    if (vis == -1)
        return;
    Node last = tparam;
    for (Node t = findnext(TPARAM, tparam); t && xadjacent(t); t = findnext(TPARAM, t))
        last = t;
    const int gap = next_syllable_start(note, y) - end_x;
    // The hyphen distance is the user's: one that is not positive gives a
    // single hyphen rather than a division by it.
    const int every = xval_int(PARAM_CENTERED_HYPHENS_MAX_DIST, note, nullptr);
    const int count = every > 0 ? gap / every + 1 : 1;
    for (int i = 1; i <= count; ++i)
        GE_string({.drawmode = int(xdrawmode(tparam)), .x = end_x + (i * gap) / (count + 1) - hyphen_width / 2,
                   .y = y, .gexpand = xexpand(last), .gsuper = xsuper(last), .pstaff = staff,
                   .font = OrlanToMacFont(int16_t(xtextfont(last))), .charset = int(xcharset(last)),
                   .size = anno_text_size(note, tparam, last), .style = int(xtextface(last)),
                   .colour = int(xtext_color(last)), .text = "-", .gpslayout = int(xpslayout(tparam)), .code = vis},
                  note);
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
