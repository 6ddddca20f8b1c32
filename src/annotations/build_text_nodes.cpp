// The edit text with its style runs becomes a text annotation's nodes: a
// head copied from the text template, its PDATA, TEXT nodes of at most 21
// characters, and a further TPARAM (xadjacent) at every change of font,
// charset, face, size or glyph offset.
#include "annotations/text_edit.h"

#include <algorithm>

#include "annotations/annotations_services.h"
#include "annotations/escape_table.h"
#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/params_services.h"

namespace {

constexpr int TEXT_CHARS = 21;
constexpr int FINGERING_CHARS = 10;

// The growing list: run is the TPARAM whose style covers what is being added, text the TEXT node
// taking characters.
struct Builder {
    Node head, run, text;
    int filled = 0; // characters in text

    // Closes the current node with a 0 before moving on, since next_text_char reads up to a 0 or
    // the node's last byte.
    void append_text_after(Node place)
    {
        set_xtext(text, filled, 0);
        Node t = newOrlan(TEXT, raw_context(head));
        insertvc(t, place);
        text = t;
        filled = 0;
    }
    void put(uint8_t c) { set_xtext(text, filled++, c); }
};

// size is the stored size from unscaled_text_size, not v.size, which is still the screen size.
// Glyph offsets are clamped to a signed byte, so 200 becomes 127.
void set_run_style(Node run, const ParamChar &v, int16_t size)
{
    set_xtextfont(run, v.font);
    set_xcharset(run, v.charset);
    set_xtextface(run, v.style);
    set_xtextsize(run, size);
    set_xexpand(run, std::clamp<int>(v.x, -128, 127));
    set_xsuper(run, std::clamp<int>(v.y, -128, 127));
}

ParamChar seed(const TextStyle &s)
{
    ParamChar v{};
    v.font = MacFontToOrlan(s.tsFont);
    v.charset = s.tsCharset;
    v.size = uint8_t(std::clamp<int>(s.tsSize, 1, 255));
    v.style = s.tsFace;
    return v;
}

} // namespace

// text_x and text_y must already hold the text's shown position; for a centred text, text_x is
// recomputed here. The returned head is not yet inserted at the note.
Node build_text_nodes(const std::string &chars, const std::function<TextStyle(int)> &style_at, Node note)
{
    if (chars.empty())
        return NIL;
    Builder b;
    b.head = copyOrlan(template_text_anno);
    set_xbackslash(b.head, 0);
    set_xeocvar(b.head, 0);
    set_xeocord(b.head, 0);
    set_xsuper(b.head, 0);
    set_xexpand(b.head, 0);
    const int context = raw_context(b.head);
    Node pd = newOrlan(PDATA, context);
    insertvc(pd, b.head);
    b.text = newOrlan(TEXT, context);
    insertvc(b.text, pd);
    b.run = b.head;
    const ParamChar first = seed(style_at(0));
    set_run_style(b.head, first, unscaled_text_size(first.size, note, b.head));

    match_text_escape(nullptr, nullptr, note);
    // Escapes are not interpreted here, and ten characters fit one TEXT node.
    if (xfing(b.head)) {
        // A fingering is stored as typed, at most its first characters.
        for (int i = 0; i < int(chars.size()) && i < FINGERING_CHARS; ++i)
            b.put(uint8_t(chars[size_t(i)]));
    } else {
        for (int i = 0; i < int(chars.size());) {
            ParamChar v = seed(style_at(i));
            const int16_t count = match_text_escape(chars.c_str() + i, &v, note);
            // Without progress i would stay put and the loop never end; the remaining characters
            // are not stored.
            if (count <= 0)
                break;
            // anno_text_font looks past a music font only when this flag is set.
            if (count > 1)
                set_xbackslash(b.head, 1);
            i += count;
            const int16_t size = unscaled_text_size(v.size, note, b.head);
            // A nonzero v.x always counts as a change, but xexpand is not compared, so following
            // characters with v.x 0 and otherwise equal style stay in the shifted run.
            const bool same = int16_t(xtextfont(b.run)) == v.font && xcharset(b.run) == v.charset &&
                              xtextface(b.run) == v.style && xtextsize(b.run) == size && v.x == 0 &&
                              xsuper(b.run) == v.y;
            bool new_run = false;
            if (!same) {
                Node before_text = back(b.text);
                const bool untouched = b.filled == 0 && (before_text == b.run || back(before_text) == b.run);
                if (!untouched) {
                    Node run = copyOrlan(b.run);
                    // This flag makes next_text_char and remove_anno_group treat the run as part
                    // of the same text.
                    set_xadjacent(run, 1);
                    insertvc(run, b.text);
                    b.run = run;
                    new_run = true;
                }
                set_run_style(b.run, v, size);
            }
            // A new run needs its own TEXT node behind it; a full node continues within the run,
            // so 25 characters in one style fill nodes of 21 and 4.
            if (b.filled == TEXT_CHARS || new_run)
                b.append_text_after(new_run ? b.run : b.text);
            // An escape may yield no character, and a stored 0 would end the node early.
            if (v.ch)
                b.put(v.ch);
        }
    }
    set_xtext(b.text, b.filled, 0);

    int16_t width = 0, ascent, descent, hyphen, ends_hyphen, begins_ul, ends_ul;
    text_width(note, b.head, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
    int16_t rx = 0, ry = 0;
    anno_refloc(note, b.head, &rx, &ry);
    if (xjustified(b.head) == 1) {
        const int16_t offset = xval_int(PARAM_CENTERING_X_OFFSET_CENTERED, note, nullptr);
        // With rx 300, offset 0 and width 80 the text starts at 260 and ends at 340.
        text_x = int16_t(rx + offset - width / 2);
        set_xtextx(b.head, offset);
    } else {
        set_xtextx(b.head, int16_t(text_x - rx));
    }
    set_xtexty(b.head, int16_t(text_y - ry));
    // uncue_text_y reads xtexty, so the shown offset is stored first. On a small staff with a
    // reduction of 2, -40 becomes -60, which cue_text_y raises back to -40.
    set_xtexty(b.head, uncue_text_y(note, b.head));
    set_xscrx1(pd, text_x);
    set_xscrx2(pd, int16_t(text_x + width));
    set_xscry1(pd, text_y);
    set_xscry2(pd, text_y);
    return b.head;
}

Node build_text_nodes(TEHandle te, Node note)
{
    if (!te || (*te)->teLength <= 0)
        return NIL;
    const std::string chars(*(*te)->hText, size_t((*te)->teLength));
    return build_text_nodes(
        chars,
        [te](int i) {
            TextStyle s{};
            int16_t height, ascent;
            TEGetStyle(int16_t(i), &s, &height, &ascent, te);
            return s;
        },
        note);
}
