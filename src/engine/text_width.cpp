// Measuring a text annotation, and the lyric conventions that change what
// is drawn of it: a final hyphen left to the hyphen pass, and underscores
// that stand for extender lines.
#include <string>
#include <unordered_map>
#include <vector>

#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/plot.h"
#include "model/fields.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/font_codes.h"
#include "toolbox/quickdra.h"

namespace {

// Fonts -1 and -2 are the music faces: their "-" and "_" are symbols.
bool music_face(Node piece) { return xtextfont(piece) == -1 || xtextfont(piece) == -2; }

// The space and hyphen widths and the metrics of the face last set in the
// current port, measured once per face: lyrics change face rarely.
struct FaceMeasures {
    int16_t font = -32768, size = 0, style = 0;
    uint8_t charset = 0;
    int16_t space = 0, hyphen = 0;
    FontInfo info{};
};

// The port must already be set to this face: the arguments only decide whether the kept values
// still hold, while StringWidth and GetFontInfo measure whatever the port has. The reference
// points at the one kept record, which the next change of face overwrites.
const FaceMeasures &face_measures(int16_t font, uint8_t charset, int16_t size, int16_t style)
{
    static FaceMeasures last;
    static GrafPort *last_port = nullptr;
    GrafPtr port;
    GetPort(&port);
    if (port != last_port || last.font != font || last.charset != charset || last.size != size ||
        last.style != style) {
        last = {font, size, style, charset, StringWidth(" "), StringWidth("-"), {}};
        GetFontInfo(&last.info);
        last_port = port;
    }
    return last;
}

// Widths of texts already measured, by port and face: a page is formatted
// again after every edit, and syllables and dynamics repeat. Bounded, and
// emptied whole when full.
int16_t measured_width(const std::string &text, int16_t font, uint8_t charset, int16_t size, int16_t style)
{
    // As with face_measures, the caller sets the face in the port first. Widths belong to one
    // port, so a change of port empties the table.
    static std::unordered_map<std::string, int16_t> widths;
    static GrafPort *widths_port = nullptr;
    GrafPtr port;
    GetPort(&port);
    if (port != widths_port || widths.size() > 4096) {
        widths.clear();
        widths_port = port;
    }
    std::string key;
    key.reserve(text.size() + 8);
    // The face takes a fixed eight bytes ahead of the text, so no face and text can combine into
    // the key of another pair.
    const int16_t face[] = {font, int16_t(charset), size, style};
    key.append(reinterpret_cast<const char *>(face), sizeof face);
    key += text;
    auto [it, fresh] = widths.try_emplace(key, 0);
    if (fresh)
        it->second = StringWidth(text.c_str());
    return it->second;
}

} // namespace

// Leaves text empty when no TEXT node follows. Each node gives up to 21 characters; a zero ends
// that node's share only, and reading goes on with the next node.
void collect_text(std::string &text, Node tparam)
{
    text.clear();
    // A style run has no PDATA of its own.
    Node n = next(tparam);
    if (n && raw_kind(n) == PDATA)
        n = next(n);
    if (!n || raw_kind(n) != TEXT) {
        report_error(4, "Illegal TPARAM node: no following TEXT node (collect_text in drawanno)");
        return;
    }
    // The chain's length is the document's: the text grows as it needs.
    for (; n && raw_kind(n) == TEXT; n = next(n))
        for (int i = 0; i < 21; ++i) {
            char c = char(xtext(n, i));
            if (!c)
                break;
            text += c;
        }
}

// Collects the TPARAM nodes that continue head's annotation. A TPARAM without xadjacent belongs to
// another annotation and ends the walk, as does a node of any other kind.
std::vector<Node> annotation_style_runs(Node head)
{
    std::vector<Node> runs;
    for (Node n = next(head); n; n = next(n)) {
        const int k = raw_kind(n);
        if (k == TEXT || k == PDATA)
            continue;
        if (k != TPARAM || !xadjacent(n))
            break;
        runs.push_back(n);
    }
    return runs;
}

void collect_annotation_text(std::string &text, Node head)
{
    collect_text(text, head);
    std::string piece;
    for (Node run : annotation_style_runs(head)) {
        collect_text(piece, run);
        text += piece;
    }
}

// Takes off one hyphen, and only from the annotation's last piece, so "la--" keeps one. The result
// tells the caller to reserve the hyphen's width separately.
int16_t strip_lyric_hyphen(Node head, Node piece, bool next_adjacent, std::string &text)
{
    if (next_adjacent || xkeep_hyphen(head) || xpagemargin(head) || music_face(piece))
        return 0;
    if (text.empty() || text.back() != '-')
        return 0;
    text.pop_back();
    return 1;
}

void strip_lyric_underscores(Node head, Node piece, bool next_adjacent, std::string &text, int16_t *leading,
                             int16_t *trailing)
{
    *leading = *trailing = 0;
    if (xkeep_underline(head) || xpagemargin(head) || music_face(piece))
        return;
    // Only the first piece can lose a leading underscore and only the last a trailing one. The
    // blanks between underscore and syllable go too: "_ la" and "la _" both become "la". A lone
    // "_" counts as leading, which leaves nothing for the trailing test.
    if (!xadjacent(piece) && !text.empty() && text.front() == '_') {
        size_t k = 1;
        while (k < text.size() && text[k] == ' ')
            ++k;
        text.erase(0, k);
        *leading = 1;
    }
    if (!next_adjacent && !text.empty() && text.back() == '_') {
        size_t k = text.size() - 1;
        while (k > 0 && text[k - 1] == ' ')
            --k;
        text.erase(k);
        *trailing = 1;
    }
}

void text_width(Node note, Node tparam, int16_t *width, int16_t *ascent, int16_t *descent, int16_t *hyphen_width,
                int16_t *ends_with_hyphen, int16_t *begins_with_underscore, int16_t *ends_with_underscore)
{
    text_width_pieces(note, tparam, width, ascent, descent, hyphen_width, ends_with_hyphen, begins_with_underscore,
                      ends_with_underscore, nullptr);
}

// Sums the widths of all pieces and keeps the greatest ascent and descent. tparam must be the
// annotation's first piece. drawn may be null; otherwise it receives each piece's text as it is to
// be drawn, after the hyphen and underscores are stripped.
void text_width_pieces(Node note, Node tparam, int16_t *width, int16_t *ascent, int16_t *descent,
                       int16_t *hyphen_width, int16_t *ends_with_hyphen, int16_t *begins_with_underscore,
                       int16_t *ends_with_underscore, std::vector<DrawnPiece> *drawn)
{
    *width = *ascent = *descent = *hyphen_width = 0;
    *ends_with_hyphen = *begins_with_underscore = *ends_with_underscore = 0;
    if (drawn)
        drawn->clear();
    if (xadjacent(tparam)) {
        report_error(4, "text_width has bad xadjacent text");
        return;
    }
    // Measuring changes the port's font, size and face, so it is done in a port of its own and the
    // caller's is put back at the end. The error return above comes before the switch and has
    // nothing to restore.
    GrafPort *port = text_measure_port();
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    int32_t total = 0;
    std::string text;
    for (Node piece = tparam, following = NIL; piece; piece = following) {
        if (piece != tparam && !xadjacent(piece))
            break;
        // Looked up before the piece is measured, because stripping depends on whether another
        // piece follows.
        following = findnext(TPARAM, piece);
        const bool next_adjacent = following && xadjacent(following);
        collect_text(text, piece);
        const int16_t text_size = anno_text_size(note, tparam, piece);
        const int16_t font = OrlanToMacFont(int16_t(xtextfont(piece)));
        const int16_t size = scaled_size(text_size);
        TextFont2(font, uint8_t(xcharset(piece)));
        TextSize(size);
        TextFace(int16_t(xtextface(piece)));
        const FaceMeasures &face = face_measures(font, uint8_t(xcharset(piece)), size, int16_t(xtextface(piece)));
        const FontInfo fi = face.info;
        // A fingering is measured by one character but drawn whole.
        const bool fingering = xfing(piece) && !text.empty();
        // The whole text has to be stored now, as the next step cuts it to one character. The
        // underscore flags found here are dropped; those reported come from the measured text.
        if (drawn && fingering) {
            drawn->push_back({piece, text_size, text});
            int16_t leading = 0, trailing = 0;
            strip_lyric_hyphen(tparam, piece, next_adjacent, drawn->back().text);
            strip_lyric_underscores(tparam, piece, next_adjacent, drawn->back().text, &leading, &trailing);
        }
        // With text "12", a positive xtexty measures "2", otherwise "1".
        if (fingering)
            text = xtexty(piece) > 0 ? text.substr(text.size() - 1) : text.substr(0, 1);
        *ends_with_hyphen = strip_lyric_hyphen(tparam, piece, next_adjacent, text);
        *hyphen_width = int16_t(screen_scale * (*ends_with_hyphen ? face.hyphen : face.space));
        // Underscores go after the hyphen, so "la_-" loses both and sets both flags. The hyphen
        // results are overwritten by each piece, leaving the last one's, while the underscore
        // flags are gathered with OR because a leading one is found on the first piece alone.
        int16_t leading = 0, trailing = 0;
        strip_lyric_underscores(tparam, piece, next_adjacent, text, &leading, &trailing);
        *begins_with_underscore = int16_t(*begins_with_underscore | leading);
        *ends_with_underscore = int16_t(*ends_with_underscore | trailing);
        if (drawn && !fingering)
            drawn->push_back({piece, text_size, text});
        if (!text.empty())
            total += int32_t(screen_scale) *
                     measured_width(text, font, uint8_t(xcharset(piece)), size, int16_t(xtextface(piece)));
        // A piece stripped to nothing adds no width but still counts for the height.
        if (fi.ascent * screen_scale > *ascent)
            *ascent = int16_t(fi.ascent * screen_scale);
        if (fi.descent * screen_scale > *descent)
            *descent = int16_t(fi.descent * screen_scale);
    }
    *width = int16_t(total > 32767 ? 32767 : total);
    SetPort(saved);
}
