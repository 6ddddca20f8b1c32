// One annotation drawn straight onto the offscreen page while it is edited
// or dragged: normally, erased (in white) or in XOR, which a second XOR
// drawing takes away again. The formatted page is drawn by the engine.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotations/annotations_services.h"
#include "annotations/palette.h"
#include "editing/editing_services.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/plot.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "toolbox/quickdra.h"

namespace {

enum : int16_t { DRAW_XOR = -1, DRAW_NORMAL = 0, DRAW_ERASE = 1 };
constexpr int16_t PARAM_BOX_MARGIN_X = 303, PARAM_BOX_MARGIN_Y = 304, PARAM_BOX_LINE = 305;

// The engine draws a shape through copies of the line, each of which comes
// back here: those are drawn as plain lines.
int shape_depth = 0;
// Drawings in progress: the copies a shape or a fingering column is drawn
// with come back through anno_draw; only the outermost draws hyphens and
// shows again what its erasing took away.
int draw_depth = 0;
// While an erase shows again what it took away: the syllables whose hyphens
// it took away with it, which come back with the erased syllable's own
// drawing, where it will then stand.
const std::vector<Node> *hyphens_taken = nullptr;

bool holds(const std::vector<Node> *nodes, Node head)
{
    return nodes && std::find(nodes->begin(), nodes->end(), head) != nodes->end();
}

// Calls f(annotation head, its PDATA) for every annotation the page shows.
template <class F> void for_each_shown_anno(F f)
{
    for (int v = 0; v < voice_count; ++v) {
        if (voice_inactive(v) || !page_start[v])
            continue;
        for (Node n = next(page_start[v]); n; n = next(n)) {
            if (kind(n) == ENDSYST && xendpage(n))
                break;
            const int k = kind(n);
            Node pd = next(n);
            if ((k != TPARAM && k != LINE) || (k == TPARAM && xadjacent(n)) || !pd || raw_kind(pd) != PDATA ||
                xscrx1(pd) == -1000)
                continue;
            f(n, pd);
        }
    }
}

// The syllables whose hyphens run up to this one: they are centred in the
// gap before it, so they move when it moves or changes its width.
std::vector<Node> syllables_before(Node head)
{
    std::vector<Node> before;
    for_each_shown_anno([&](Node n, Node pd) {
        if (n == head || kind(n) != TPARAM || !xhyphen_w(pd))
            return;
        if (Node owner = anno_owner_note(n); owner && next_syllable_on_page(owner, n) == head)
            before.push_back(n);
    });
    return before;
}

// The hyphens of those syllables, drawn with the current pen.
void draw_hyphens_of(const std::vector<Node> &syllables)
{
    for (Node t : syllables)
        if (Node owner = anno_owner_note(t))
            draw_lyric_hyphen_on_page(owner, t);
}

// The pen of the offscreen page for one drawing, put back when done. An
// erase is drawn in white and takes every pixel its ink touches; a text or
// line drawn in white (its draw mode) clears what it covers as the
// formatted page's plot does.
class PagePen {
public:
    PagePen(int16_t mode, bool drawn_in_white)
    {
        GetPort(&saved_port_);
        SetPort(&offscreen_port);
        GetPenState(&pen_);
        fore_ = foreground_color;
        if (mode == DRAW_XOR) {
            PenMode(patXor);
            TextMode(srcXor);
        }
        colours_off_ = element_colours_off;
        if (mode == DRAW_NORMAL && drawn_in_white) {
            set_draw_modes(true, PLOT_SCREEN);
        } else if (mode == DRAW_ERASE) {
            foreground_color = {0xFFFF, 0xFFFF, 0xFFFF};
            restore_foreground_color();
            element_colours_off = true;
        }
    }
    ~PagePen()
    {
        SetPort(&offscreen_port);
        element_colours_off = colours_off_;
        foreground_color = fore_;
        restore_foreground_color();
        SetPenState(&pen_);
        TextMode(srcOr);
        SetPort(saved_port_);
    }
    PagePen(const PagePen &) = delete;
    PagePen &operator=(const PagePen &) = delete;

private:
    GrafPtr saved_port_ = nullptr;
    PenState pen_{};
    RGBColor fore_{};
    bool colours_off_ = false;
};

void draw_line(Node line, Node note, int16_t mode, int16_t pstaff)
{
    if (xmetaline(line) != 0 && shape_depth == 0) {
        ++shape_depth;
        draw_line_anno_shape(line, note, mode, pstaff);
        --shape_depth;
        return;
    }
    Node pd = next(line);
    const int32_t x1 = xscrx1(pd), y1 = xscry1(pd), x2 = xscrx2(pd), y2 = xscry2(pd);
    const auto colour = int16_t(xline_color(line));
    if (xcurve(line))
        offscreen_curve(x1, y1, x1 + xc1x(line), y1 + xc1y(line), x1 + xc2x(line), y1 + xc2y(line), x2, y2,
                        int16_t(xfattermid(line)), int16_t(xdashlth(line)), int16_t(xgaplth(line)), colour);
    else
        offscreen_line(x1, y1, x2, y2, xlinewidth(line), int16_t(xdashlth(line)), int16_t(xgaplth(line)), colour);
}

// The width of a run's characters on the page, page units.
int32_t run_width(const std::string &text, int16_t font, uint8_t charset, int16_t size, int16_t face)
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    TextFont2(font, charset);
    TextSize(size);
    TextFace(face);
    const int32_t w = StringWidth(text.c_str());
    SetPort(saved);
    return w * screen_scale;
}

void draw_text(Node head, Node note, int16_t mode, int16_t pstaff)
{
    if (xfing(head)) {
        draw_metatext(head, note, mode, pstaff);
        return;
    }
    Node pd = next(head);
    int32_t x = xscrx1(pd);
    const int32_t y = xscry1(pd);
    // The lines the formatter draws with the text, in its order and from its
    // measure of the text.
    int16_t width = 0, ascent = 0, descent = 0, hyphen = 0, ends_hyphen = 0, begins_ul = 0, ends_ul = 0;
    text_width(note, head, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
    const int32_t right = xscrx1(pd) + width;
    if (xhidden(head)) {
        // The marker: the band cleared under it (in XOR there is nothing to
        // clear), then the dotted line.
        const int32_t my = y - TextMarker::drop;
        if (mode != DRAW_XOR)
            offscreen_erase_band(xscrx1(pd), my, right, my, TextMarker::band(int(xtextsize(head))));
        offscreen_line(xscrx1(pd), my, right, my, TextMarker::width, TextMarker::dash, TextMarker::gap, 0);
    }
    // A chord symbol's underline is a line at its own distance, not the
    // font's.
    const bool chord_underline = xchordsym(head) && (xtextface(head) & underline);
    if (chord_underline) {
        const int32_t uy = y - xval_int(PARAM_DIST_CHORD_SYMBOL_TEXT, note, nullptr);
        offscreen_line(xscrx1(pd), uy, right, uy, xval_int(PARAM_WIDTH_UNDERLINE_CHORD_SYMBOLS, note, nullptr), 0, 0,
                       0);
    }
    for (Node run = head; run && kind(run) == TPARAM; ) {
        // The next style run of the same text, past this run's TEXT nodes.
        Node n = next(run);
        while (n && (raw_kind(n) == PDATA || raw_kind(n) == TEXT))
            n = next(n);
        const bool next_adjacent = n && kind(n) == TPARAM && xadjacent(n);
        std::string text;
        collect_text(text, run);
        // A syllable's hyphen and extenders are the formatter's to draw,
        // between this syllable and the next: drawn here they would stand
        // beside the formatter's own.
        int16_t leading = 0, trailing = 0;
        strip_lyric_hyphen(head, run, next_adjacent, text);
        strip_lyric_underscores(head, run, next_adjacent, text, &leading, &trailing);
        const int16_t font = OrlanToMacFont(int16_t(xtextfont(run)));
        const int16_t size = scaled_size(anno_text_size(note, head, run));
        const auto charset = uint8_t(xcharset(run));
        const auto face = uint8_t(xtextface(run) & (chord_underline ? ~underline : 0xFF));
        offscreen_string(int16_t(x), int16_t(y), int16_t(xexpand(run)), int16_t(xsuper(run)), font, charset, size,
                         face, int16_t(xtext_color(head)), text.c_str());
        x += run_width(text, font, charset, size, face);
        run = next_adjacent ? n : NIL;
    }
    // The centred hyphens after a syllable go and come with it: a size or
    // font change moves them. So do those of the syllable before it, which
    // end where it starts: erased with it, and drawn with it where it then
    // stands (not when the page only shows it again after another erase).
    if (draw_depth == 1) {
        if (!holds(hyphens_taken, head))
            draw_lyric_hyphen_on_page(note, head);
        if (!hyphens_taken && mode != DRAW_XOR)
            draw_hyphens_of(syllables_before(head));
    }
    if (xboxed(head)) {
        // The box the formatter draws, so that erasing it leaves none of
        // the formatted page's lines behind.
        const int32_t mx = xval_int(PARAM_BOX_MARGIN_X, note, nullptr), my = xval_int(PARAM_BOX_MARGIN_Y, note, nullptr);
        const int32_t w = xval_int(PARAM_BOX_LINE, note, nullptr);
        const int32_t l = xscrx1(pd) - mx, r = right + mx, b = y - descent - my, t = y + ascent + my;
        offscreen_line(l, b, r, b, w, 0, 0, 0);
        offscreen_line(l, t, r, t, w, 0, 0, 0);
        offscreen_line(l, b, l, t, w, 0, 0, 0);
        offscreen_line(r, b, r, t, w, 0, 0, 0);
    }
}

struct PageBox {
    int32_t left, bottom, right, top;
    bool meets(const PageBox &o) const
    {
        return left <= o.right && o.left <= right && bottom <= o.top && o.bottom <= top;
    }
};

// Where a text shows on the page: its line from start to end, its fonts'
// height, its box, its hidden mark and its hyphens to the next syllable;
// a fingering column reaches up (or down) over its rows, its pairs set left
// of the start.
PageBox text_box(Node head, Node note)
{
    Node pd = next(head);
    int16_t width = 0, ascent = 0, descent = 0, hyphen = 0, ends_hyphen = 0, begins_ul = 0, ends_ul = 0;
    text_width(note, head, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
    PageBox b{xscrx1(pd), xscry1(pd) - descent, std::max<int32_t>(xscrx2(pd), xscrx1(pd) + width),
              xscry1(pd) + ascent};
    b.right = std::max(b.right, lyric_hyphens_end_on_page(note, head));
    if (xhidden(head)) {
        b.bottom -= TextMarker::drop + screen_scale;
        b.top = std::max(b.top, b.bottom + TextMarker::band(int(xtextsize(head))));
    }
    if (xboxed(head)) {
        const int32_t w = xval_int(PARAM_BOX_LINE, note, nullptr);
        const int32_t mx = xval_int(PARAM_BOX_MARGIN_X, note, nullptr) + w;
        const int32_t my = xval_int(PARAM_BOX_MARGIN_Y, note, nullptr) + w;
        b = {b.left - mx, b.bottom - my, b.right + mx, b.top + my};
    }
    if (xfing(head)) {
        std::string text;
        collect_text(text, head);
        const auto reach = int32_t(std::min<size_t>(text.size(), 10)) * (ascent + descent);
        b.left -= b.right - b.left;
        (xtexty(head) < 0 ? b.bottom : b.top) += xtexty(head) < 0 ? -reach : reach;
    }
    return b;
}

// Where a line shows: its ends and control points with its width; a
// shape (hairpin, bracket, tuplet number) reaches further from them.
constexpr int32_t SHAPE_REACH = 500;
PageBox line_box(Node line)
{
    Node pd = next(line);
    const int32_t x1 = xscrx1(pd), y1 = xscry1(pd), x2 = xscrx2(pd), y2 = xscry2(pd);
    PageBox b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (xcurve(line))
        for (const auto &[cx, cy] : {std::pair<int32_t, int32_t>{x1 + xc1x(line), y1 + xc1y(line)},
                                     std::pair<int32_t, int32_t>{x1 + xc2x(line), y1 + xc2y(line)}})
            b = {std::min(b.left, cx), std::min(b.bottom, cy), std::max(b.right, cx), std::max(b.top, cy)};
    const int32_t reach = int32_t(xlinewidth(line)) + screen_scale + (xmetaline(line) != 0 ? SHAPE_REACH : 0);
    return {b.left - reach, b.bottom - reach, b.right + reach, b.top + reach};
}

// Annotations off the page for a while (being dragged): an erase nearby
// does not draw them again where they were.
const std::vector<Node> *lifted = nullptr;

// Erasing an annotation in white takes away whatever else lay under it:
// the music there is plotted again from the page's elements, and every
// other shown annotation that reaches there is drawn again as it now
// stands, both only inside what the erase touched; the hyphens the erase
// took away with a syllable stay away.
void show_again_under(const Rect &touched, Node erased)
{
    const Rect r{std::max<int32_t>(touched.left, 0), std::max<int32_t>(touched.top, 0),
                 std::min<int32_t>(touched.right, page_pixels.width),
                 std::min<int32_t>(touched.bottom, page_pixels.height)};
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    plot_page_music(r);
    const int32_t s = screen_scale, h = page_pixels.height;
    const PageBox gone{r.left * s, (h - r.bottom) * s, r.right * s, (h - r.top) * s};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&offscreen_port);
    const Boolean clip_on = offscreen_port.clipOn;
    const Rect clip = offscreen_port.clip;
    ClipRect(&r);
    std::vector<Node> taken = kind(erased) == TPARAM ? syllables_before(erased) : std::vector<Node>{};
    taken.push_back(erased);
    hyphens_taken = &taken;
    for_each_shown_anno([&](Node n, Node) {
        if (n == erased || holds(lifted, n))
            return;
        Node owner = anno_owner_note(n);
        if (owner && (kind(n) == TPARAM ? text_box(n, owner) : line_box(n)).meets(gone))
            anno_draw(n, DRAW_NORMAL, 0);
    });
    hyphens_taken = nullptr;
    SetPort(&offscreen_port);
    offscreen_port.clipOn = clip_on;
    offscreen_port.clip = clip;
    SetPort(saved);
}

} // namespace

void anno_draw(Node head, int16_t mode, int16_t pstaff)
{
    if (!head || !offscreen_bits)
        return;
    const int k = kind(head);
    if (k == TPARAM && xadjacent(head)) {
        report_error(4, "Ajacent TPARAM for anno_draw!");
        return;
    }
    Node pd = next(head);
    if ((k != TPARAM && k != LINE) || !pd || raw_kind(pd) != PDATA)
        return;
    Node note = anno_owner_note(head);
    if (!note)
        return;
    if (k == TPARAM && xhidden(head)) {
        const int16_t where = hidden_text_visibility(head, note);
        if (where != 1 && where != 2)
            return;
    }
    const int drawmode = k == TPARAM ? int(xdrawmode(head)) : int(xline_drawmode(head));
    ++draw_depth;
    Rect erased{0, 0, 0, 0};
    {
        std::optional<DrawnArea> drawn;
        if (draw_depth == 1 && mode == DRAW_ERASE)
            drawn.emplace();
        {
            PagePen pen(mode, drawmode == 1);
            if (k == LINE)
                draw_line(head, note, mode, pstaff);
            else
                draw_text(head, note, mode, pstaff);
        }
        if (drawn)
            erased = drawn->area();
    }
    --draw_depth;
    if (erased.right > erased.left)
        show_again_under(erased, head);
}

void lift_annotations(const std::vector<Node> *heads)
{
    lifted = heads;
}
