// The annotations of a note in an export: each TPARAM or LINE that lies in
// front of the note in its voice becomes a dynamic, an articulation, a
// repeat sign, a fingering, a lyric, a text or a hairpin, placed from the
// note and the staff's top line.
#include "interchange/niff_export.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/anno_drawing.h"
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

// Font, placement and visibility of a mark made from the annotation.
void mark_tags(Node head, Node note, bool hidden)
{
    if (auto f = niff_out.text_font.find(head.ix); f != niff_out.text_font.end())
        niff_need(NIFFIOtagFontID(f->second), "NIFFIOtagFontID");
    Node pdata = next(head);
    if (pdata && raw_kind(pdata) == PDATA && xx1(pdata) != -1000)
        niff_need(NIFFIOtagAbsPlacement(niff_units(xx1(pdata) - head_x(note)),
                                        niff_units(niff_out.staff_top - xy1(pdata))),
                  "NIFFIOtagAbsPlacement");
    if (hidden)
        niff_need(NIFFIOtagInvisible(), "NIFFIOtagInvisible");
}

STROFFSET text_offset(Node head)
{
    auto e = niff_out.text_entry.find(head.ix);
    return e == niff_out.text_entry.end() ? 0 : niff_out.offsets[e->second];
}

void export_text(Node head, Node note)
{
    std::string text;
    collect_text(text, head);
    const bool hidden = xhidden(head);
    if (xfing(head)) {
        for (char c : text)
            if (c >= '0' && c <= '5') {
                niff_need(NIFFIOchunkFingering(BYTE(c - '0')), "NIFFIOchunkFingering");
                mark_tags(head, note, hidden);
            }
        return;
    }
    const uint16_t dynamic = dynamic_index_of_text(note, head, nullptr);
    if (dynamic != NOT_A_DYNAMIC && dynamic < 14) {
        niff_need(NIFFIOchunkDynamic(BYTE(dynamic + 1)), "NIFFIOchunkDynamic");
        mark_tags(head, note, hidden);
        return;
    }
    if (const RepeatText *r = repeat_text(text, xtextfont(head))) {
        niff_need(NIFFIOchunkRepeatSign(r->graphical, r->logical), "NIFFIOchunkRepeatSign");
        mark_tags(head, note, hidden);
        return;
    }
    if (xkeep_hyphen(head) && xkeep_underline(head))
        niff_need(NIFFIOchunkLyric(text_offset(head), 0), "NIFFIOchunkLyric");
    else
        niff_need(NIFFIOchunkText(text_offset(head)), "NIFFIOchunkText");
    mark_tags(head, note, hidden);
}

// A hairpin's legs meet at its lower end: one whose end stands higher than
// its start opens (1), the other closes (2).
void export_niff_hairpin(Node line, Node note)
{
    const int voice = int(xvoice(note));
    const SHORT id = niff_out.next_id++;
    const bool opening = xendy(line) > xstarty(line);
    niff_need(NIFFIOchunkHairpin(opening ? 1 : 2), "NIFFIOchunkHairpin");
    niff_need(NIFFIOtagID(id), "NIFFIOtagID");
    niff_need(NIFFIOtagNumberOfNodes(2), "NIFFIOtagNumberOfNodes");
    niff_out.hairpin_id[voice] = id;
}

} // namespace

void export_niff_hairpin_end(Node note)
{
    const int voice = int(xvoice(note));
    if (auto h = niff_out.hairpin_id.find(voice); h != niff_out.hairpin_id.end()) {
        niff_need(NIFFIOchunkHairpin(0), "NIFFIOchunkHairpin");
        niff_need(NIFFIOtagID(h->second), "NIFFIOtagID");
        niff_out.hairpin_id.erase(h);
    }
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
