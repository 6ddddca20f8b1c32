// The annotations of a note in an export: each TPARAM or LINE that lies in
// front of the note in its voice becomes a dynamic, an articulation, a
// repeat sign, a fingering, a lyric, a text or a hairpin, placed from the
// note and the staff's top line.
#include "interchange/niff_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/searches.h"

namespace {

struct RepeatText {
    const char *text;
    int16_t font; // 0 any font
    SHORT graphical;
    BYTE logical;
};
constexpr RepeatText repeat_texts[] = {
    {"%", -1, 1, 1},          {"%", -3, 1, 1},
    {"#", -1, 2, 1},          {"$", -1, 2, 1},
    {"\xDE", -3, 2, 1},       {":", -1, 6, 3},
    {"!", -1, 8, 4},          {"\xD4", -3, 8, 4},
    {"D.C.", 0, 11, 6},       {"D", -3, 11, 4},
    {"D.C. al Fine", 0, 12, 6}, {"D.C. al Segno", 0, 13, 6},
    {"D.C. al Segno e poi la Coda", 0, 14, 6}, {"D.S.", 0, 15, 6},
    {"d", -3, 15, 6},         {"D.S. al Fine", 0, 16, 6},
    {"Fine", 0, 17, 6},       {"Coda", 0, 18, 6},
};

const RepeatText *repeat_text(const std::string &text, int16_t font)
{
    for (const RepeatText &r : repeat_texts)
        if (text == r.text && (r.font == 0 || r.font == font))
            return &r;
    return nullptr;
}

int16_t head_x(Node note)
{
    Node d = ntdata_of(note);
    return d ? xhdx(d) : 0;
}

// The import places a mark from its note's head, the vertical offset read
// as measured down from this far under the head; a mark written from
// anywhere else (the staff's top line) comes back that much off its place,
// onto the next staff when it stands under its own.
constexpr int32_t MARK_REFERENCE_BELOW_HEAD = 100;

int32_t mark_reference_y(Node note)
{
    Node d = ntdata_of(note);
    return (d ? xhdy(d) : niff_out.staff_top) - MARK_REFERENCE_BELOW_HEAD;
}

void font_tag(Node tparam)
{
    if (auto f = niff_out.text_font.find(tparam.ix); f != niff_out.text_font.end())
        niff_need(NIFFIOtagFontID(f->second), "NIFFIOtagFontID");
}

// Font, placement and visibility of a mark made from the annotation.
void mark_tags(Node head, Node note, bool hidden)
{
    font_tag(head);
    Node pdata = next(head);
    if (pdata && raw_kind(pdata) == PDATA && xx1(pdata) != -1000)
        niff_need(NIFFIOtagAbsPlacement(niff_units(xx1(pdata) - head_x(note)),
                                        niff_units(mark_reference_y(note) - xy1(pdata))),
                  "NIFFIOtagAbsPlacement");
    if (hidden)
        niff_need(NIFFIOtagInvisible(), "NIFFIOtagInvisible");
}

STROFFSET text_offset(Node tparam)
{
    auto e = niff_out.text_entry.find(tparam.ix);
    return e == niff_out.text_entry.end() ? 0 : niff_out.offsets[e->second];
}

// The characters a dynamic's mark stands for: one glyph, s or z beside a
// glyph, or s, f and z.
size_t dynamic_length(uint16_t index)
{
    return index < 10 ? 1 : index == 12 ? 3 : 2;
}

// A lyric's verse: its place among the lyrics of its note, from the top.
BYTE lyric_verse(Node head, Node note)
{
    int verse = 0;
    for (Node n = back(note); n && kind(n) != NOTE && kind(n) != ENDSYST; n = back(n))
        if (n != head && kind(n) == TPARAM && !xadjacent(n) && is_lyric(n) &&
            (xtexty(n) < xtexty(head) || (xtexty(n) == xtexty(head) && n.ix < head.ix)))
            ++verse;
    return BYTE(std::min(verse, 255));
}

// A text goes out as a text or a lyric chunk in its head's font and, when
// it is written in several styles, one more text chunk per style run, each
// with its own string and font; the runs carry the head's ID, and the head
// the count of its chunks, so a reader joins them again.
void export_text_runs(Node head, Node note, bool hidden)
{
    if (is_lyric(head))
        niff_need(NIFFIOchunkLyric(text_offset(head), lyric_verse(head, note)), "NIFFIOchunkLyric");
    else
        niff_need(NIFFIOchunkText(text_offset(head)), "NIFFIOchunkText");
    mark_tags(head, note, hidden);
    const std::vector<Node> runs = annotation_style_runs(head);
    if (runs.empty())
        return;
    const SHORT id = niff_out.next_id++;
    niff_need(NIFFIOtagID(id), "NIFFIOtagID");
    niff_need(NIFFIOtagNumberOfNodes(SHORT(std::min<size_t>(runs.size() + 1, 32767))), "NIFFIOtagNumberOfNodes");
    for (Node run : runs) {
        niff_need(NIFFIOchunkText(text_offset(run)), "NIFFIOchunkText");
        font_tag(run);
        niff_need(NIFFIOtagID(id), "NIFFIOtagID");
    }
}

void export_text(Node head, Node note)
{
    std::string text, whole;
    collect_text(text, head);
    collect_annotation_text(whole, head);
    const bool hidden = xhidden(head);
    if (xfing(head)) {
        for (char c : text)
            if (c >= '0' && c <= '5') {
                niff_need(NIFFIOchunkFingering(BYTE(c - '0')), "NIFFIOchunkFingering");
                mark_tags(head, note, hidden);
            }
        return;
    }
    // A dynamic with words beside it is a text: the mark would lose them.
    const uint16_t dynamic = dynamic_index_of_text(note, head, nullptr);
    if (dynamic != NOT_A_DYNAMIC && dynamic < 14 && whole.size() == dynamic_length(dynamic)) {
        niff_need(NIFFIOchunkDynamic(BYTE(dynamic + 1)), "NIFFIOchunkDynamic");
        mark_tags(head, note, hidden);
        return;
    }
    if (const RepeatText *r = whole == text ? repeat_text(text, xtextfont(head)) : nullptr) {
        niff_need(NIFFIOchunkRepeatSign(r->graphical, r->logical), "NIFFIOchunkRepeatSign");
        mark_tags(head, note, hidden);
        return;
    }
    export_text_runs(head, note, hidden);
}

// The note in front of which a line stands.
Node owner_note(Node line)
{
    Node n = next(line);
    while (n && kind(n) != NOTE)
        n = next(n);
    return n;
}

// The note a hairpin's line reaches. A resizable straight line anchored
// at a later note by its ending piece ends at that piece's note. Any other
// ends at the first visible note of a later chord of its voice and system
// whose distance from the start note passes the line's length, as a line
// is anchored when it is fitted; a line reaching past them all ends at the
// last of them. NIL when the start note has no later chord in its system.
Node hairpin_end_note(Node line, Node note)
{
    if (!xcurve(line) && xline_resize(line) && !xline_eocvar(line))
        if (Node ending = line_partner(line))
            if (Node end = owner_note(ending); end && end != note)
                return end;
    const int32_t x = head_x(note);
    const Node chord = chord_last(note);
    Node last = NIL;
    for (Node m = next(note); m && kind(m) != ENDSYST; m = next(m)) {
        if (!formatter_vis_noterest(m) || chord_last(m) == chord)
            continue;
        if (head_x(m) - x > xendx(line))
            return m;
        last = m;
    }
    return last;
}

// Where one end of a drawn hairpin stands: across from the head of the
// note its chunk is written at, and down from the staff's top line (both
// ends from one line, so that their heights give the opening whatever the
// notes' pitches).
void hairpin_placement(Node note, int32_t x, int32_t y)
{
    niff_need(NIFFIOtagAbsPlacement(niff_units(x - head_x(note)), niff_units(niff_out.staff_top - y)),
              "NIFFIOtagAbsPlacement");
}

bool drawn(Node pdata)
{
    return pdata && raw_kind(pdata) == PDATA && xx1(pdata) != -1000;
}

// A hairpin's legs meet at the lower end of its line: when its end stands
// higher than its start (its end offset, taken from the start, is positive)
// they meet at the start and it opens (1), else it closes (2). Where the
// hairpin stands does not matter. Its end is written at the note its line
// reaches, each end placed where it is drawn.
void export_niff_hairpin(Node line, Node note)
{
    const SHORT id = niff_out.next_id++;
    const bool opening = xendy(line) > 0;
    const Node end = hairpin_end_note(line, note);
    niff_need(NIFFIOchunkHairpin(opening ? 1 : 2), "NIFFIOchunkHairpin");
    niff_need(NIFFIOtagID(id), "NIFFIOtagID");
    niff_need(NIFFIOtagNumberOfNodes(end ? 2 : 1), "NIFFIOtagNumberOfNodes");
    if (Node pd = next(line); drawn(pd))
        hairpin_placement(note, xx1(pd), xy1(pd));
    if (end)
        niff_out.hairpin_end.emplace(end.ix, NiffExport::HairpinEnd{id, line, niff_out.system_time});
}

} // namespace

void export_niff_hairpin_end(Node note)
{
    const auto [from, to] = niff_out.hairpin_end.equal_range(note.ix);
    for (auto h = from; h != to; ++h) {
        niff_need(NIFFIOchunkHairpin(0), "NIFFIOchunkHairpin");
        niff_need(NIFFIOtagID(h->second.id), "NIFFIOtagID");
        // The end's place means something only in the system of the start
        // (the line was drawn there).
        if (Node pd = next(h->second.line); drawn(pd) && h->second.system_time == niff_out.system_time)
            hairpin_placement(note, xx2(pd), xy2(pd));
    }
    niff_out.hairpin_end.erase(from, to);
}

void export_niff_annotations(Node note)
{
    Node start = note;
    while (back(start) && kind(back(start)) != NOTE && kind(back(start)) != ENDSYST)
        start = back(start);
    for (Node n = start; n && n != note; n = next(n)) {
        const int k = kind(n);
        if (k == TPARAM && !xadjacent(n))
            export_text(n, note);
        else if (k == LINE && xmetaline(n) == 1 && xline_ord(n) == 0)
            export_niff_hairpin(n, note);
    }
}
