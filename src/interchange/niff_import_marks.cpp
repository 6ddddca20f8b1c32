// Import callbacks for marks: dynamics, articulations, fingerings, texts
// and lyrics, each an annotation in front of the staff's last node, and the
// fonts texts name.
#include "interchange/niff_import.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/chain_passes.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "params/param_lookup.h"
#include "params/params_services.h"
#include "toolbox/fonts.h"

namespace {

NiffImport &S = niff_state;

constexpr int16_t UNPLACED = -1000;
constexpr int TEXT_CHARS = 21;
constexpr int FIRST_DYNAMIC_PARAM = 41;
constexpr int16_t PLAIN_FONT = -5, SYMBOL_FONT = -3;

struct MarkStyle {
    int16_t font = PLAIN_FONT;
    uint8_t charset = 0, size = 12, style = 0;
    int16_t x = 0, y = 0; // glyph offsets
};

// Puts nodes first..last in front of the staff's last node.
void put_in_front(Node first, Node last)
{
    Node anchor = S.last[niff_voice()];
    insertvc_list(first, last, back(anchor));
}

Node text_nodes_after(Node place, const char *text)
{
    const size_t length = std::strlen(text);
    size_t at = 0;
    do {
        Node t = newOrlan(TEXT, 0);
        const size_t n = std::min(length - at, size_t(TEXT_CHARS));
        for (size_t i = 0; i < n; ++i)
            set_xtext(t, int(i), uint8_t(text[at + i]));
        insertvc(t, place);
        place = t;
        at += n;
    } while (at < length);
    return place;
}

// A TPARAM (with PDATA unless it continues a composed mark) and its text,
// placed by the pending offsets.
Node make_annotation(const MarkStyle &style, const char *text, bool may_compose)
{
    Node head = newOrlan(TPARAM, 0);
    set_xtextfont(head, style.font);
    set_xcharset(head, style.charset);
    set_xtextsize(head, int8_t(std::min<int>(style.size, 127)));
    set_xtextface(head, style.style);
    set_xexpand(head, int8_t(std::clamp<int>(style.x, -128, 127)));
    set_xsuper(head, int8_t(std::clamp<int>(style.y, -128, 127)));
    Node before = back(S.last[niff_voice()]);
    const bool composed = may_compose && before && kind(before) == TEXT && !S.placement_given && !S.invisible;
    Node tail = head;
    if (composed) {
        set_xadjacent(head, 1);
    } else {
        if (!S.placement_given)
            S.mark_y = int16_t(std::clamp<int>(S.mark_y + 10 * style.size, INT16_MIN, INT16_MAX));
        set_xtextx(head, S.mark_x);
        set_xtexty(head, S.mark_y);
        Node pdata = newOrlan(PDATA, 0);
        set_xx1(pdata, UNPLACED);
        set_xy1(pdata, UNPLACED);
        set_xx2(pdata, UNPLACED);
        set_xy2(pdata, UNPLACED);
        insertvc(pdata, head);
        tail = pdata;
    }
    if (S.invisible)
        set_xhidden(head, 1);
    tail = text_nodes_after(tail, text);
    put_in_front(head, tail);
    return head;
}

// A further pair of a composed mark, right behind the pair before it.
Node add_composed_pair(Node after_text, const MarkStyle &style, char ch)
{
    Node head = newOrlan(TPARAM, 0);
    set_xtextfont(head, style.font);
    set_xcharset(head, style.charset);
    set_xtextsize(head, int8_t(std::min<int>(style.size, 127)));
    set_xtextface(head, style.style);
    set_xadjacent(head, 1);
    insertvc(head, after_text);
    const char text[2] = {ch, 0};
    return text_nodes_after(head, text);
}

MarkStyle style_of_param(int16_t param)
{
    const ParamChar c = xval_char(param, S.last[niff_voice()], nullptr);
    MarkStyle s;
    s.font = c.font;
    s.charset = c.charset;
    s.size = c.size;
    s.style = c.style;
    s.x = c.x;
    s.y = c.y;
    return s;
}

Node last_text_of(Node head)
{
    Node n = head;
    if (next(n) && kind(next(n)) == PDATA)
        n = next(n);
    while (next(n) && kind(next(n)) == TEXT)
        n = next(n);
    return n;
}

template <class Record> RIFFIOSuccess mark_start(NIFFIOChunkContext *, Record *)
{
    S.placement_given = false;
    return RIFFIO_OK;
}

RIFFIOSuccess mark_placement(NIFFIOTagContext *, niffAbsPlacement *p)
{
    const double scale = S.unit_factor * S.resize_factor;
    S.mark_x = int16_t(std::clamp<double>((p->horizontal - S.note_horizontal) * scale / 2, INT16_MIN, INT16_MAX));
    const double below = S.rhombic_breve ? 160 : 100;
    S.mark_y = int16_t(std::clamp<double>(-(p->vertical * scale) / 2 - below, INT16_MIN, INT16_MAX));
    S.placement_given = true;
    return RIFFIO_OK;
}

RIFFIOSuccess invisible(NIFFIOTagContext *)
{
    S.invisible = true;
    return RIFFIO_OK;
}

void done_with_mark()
{
    S.invisible = false;
}

RIFFIOSuccess dynamic_end(NIFFIOChunkContext *, niffDynamic *p)
{
    if (p->code < dynpppp || p->code > dynfz) {
        done_with_mark();
        return RIFFIO_OK;
    }
    static constexpr int composed_index[] = {3, 6, 6, 6}; // sp, sf, sfz, fz
    const int index = p->code <= dynffff ? p->code - 1 : composed_index[p->code - dynsp];
    MarkStyle style = style_of_param(int16_t(FIRST_DYNAMIC_PARAM + index));
    const ParamChar c = xval_char(int16_t(FIRST_DYNAMIC_PARAM + index), S.last[niff_voice()], nullptr);
    const char glyph[2] = {char(c.ch), 0};
    Node head = make_annotation(style, glyph, true);
    set_xniffid(head, uint16_t((S.part_id + 1) * 256 + (S.voice_id + 1)));
    MarkStyle letters = style;
    if (letters.font != SYMBOL_FONT)
        letters.font = PLAIN_FONT;
    Node tail = last_text_of(head);
    if (p->code == dynsp || p->code == dynsf || p->code == dynsfz) {
        // The first pair becomes the "s"; the dynamic itself follows it.
        Node copy = newOrlan(TPARAM, 0);
        for (int i = 2; i < 24; ++i)
            rec(copy)[i] = rec(head)[i];
        set_xadjacent(copy, 1);
        insertvc(copy, tail);
        tail = text_nodes_after(copy, glyph);
        set_xtextfont(head, letters.font);
        set_xtext(last_text_of(head), 0, 's');
    }
    if (p->code == dynfz || p->code == dynsfz)
        add_composed_pair(tail, letters, 'z');
    done_with_mark();
    return RIFFIO_OK;
}

RIFFIOSuccess articulation_end(NIFFIOChunkContext *, niffArticulation *p)
{
    Node note = niff_last_note();
    if (!note) {
        done_with_mark();
        return RIFFIO_OK;
    }
    switch (p->shape) {
    case artStrongAccent:
    case artMediumAccent: {
        const uint8_t accent = p->shape == artStrongAccent ? 2 : 1;
        // The note and the notes of its chord on its layer.
        for (Node n = note; n; n = back(n)) {
            if (kind(n) != NOTE)
                continue;
            if (n != note && xendvcd(n))
                break;
            if (xdir(n) == xdir(note))
                set_xaccent(n, accent);
        }
        break;
    }
    case artLightAccent: set_xmarc(note, 1); break;
    case artStaccato: set_xstacc(note, 1); break;
    case artFermata: set_xferm(note, 1); break;
    case artDownBow:
    case artUpBow:
    case artPlusSign: {
        const int16_t param = p->shape == artDownBow ? 646 : p->shape == artUpBow ? 647 : 648;
        const ParamChar c = xval_char(param, note, nullptr);
        const char glyph[2] = {char(c.ch), 0};
        make_annotation(style_of_param(param), glyph, true);
        break;
    }
    default: break;
    }
    done_with_mark();
    return RIFFIO_OK;
}

RIFFIOSuccess fingering_end(NIFFIOChunkContext *, niffFingering *p)
{
    if (p->shape > finger5) {
        done_with_mark();
        return RIFFIO_OK;
    }
    const char digit = char('0' + p->shape);
    if (!S.fingering) {
        MarkStyle style;
        style.size = 9;
        const char text[2] = {digit, 0};
        S.fingering = make_annotation(style, text, true);
        set_xfing(S.fingering, 1);
    } else {
        // At most ten digits, as typed fingerings.
        Node text = last_text_of(S.fingering);
        int at = 0;
        while (at < TEXT_CHARS && xtext(text, at))
            ++at;
        if (at < 10)
            set_xtext(text, at, uint8_t(digit));
    }
    done_with_mark();
    return RIFFIO_OK;
}

// The text at a string-table offset; false for none, an empty one or one
// longer than a text annotation holds.
bool text_at(int32_t offset, char (&text)[256], int16_t *charset)
{
    if (offset < 0 || offset >= S.strings_size || !S.strings)
        return false;
    *charset = 0;
    utf8_storage_to_cstring(S.strings + offset, S.strings_size - offset, text, sizeof text, charset);
    const size_t length = std::strlen(text);
    return length > 0 && length < 251;
}

// The style a text chunk's FontID names (face, size, bold, italic and
// underline), in the character set its text was found in. The program's own faces are named as an export names them,
// whether or not this machine has them installed.
MarkStyle text_style(int16_t charset)
{
    MarkStyle style;
    if (S.current_font >= 0 && S.current_font < S.font_count) {
        const NiffFontRow &row = S.fonts[S.current_font];
        if (row.name >= 0 && row.name < S.strings_size) {
            char name[64];
            const size_t n = std::min(strnlen(S.strings + row.name, size_t(S.strings_size - row.name)),
                                      sizeof name - 1);
            std::memcpy(name, S.strings + row.name, n);
            name[n] = '\0';
            const auto own = std::find_if(std::begin(niff_face_names), std::end(niff_face_names),
                                          [&name](const char *face) { return std::strcmp(face, name) == 0; });
            if (own != std::end(niff_face_names)) {
                style.font = int16_t(-(own - std::begin(niff_face_names)) - 1);
            } else {
                int16_t number = 0;
                GetFNum(name, &number);
                style.font = MacFontToOrlan(number);
            }
        }
        style.style = uint8_t(row.style & 7);
        if (row.size >= 20)
            style.size = uint8_t(std::min(row.size / 20, 127));
    }
    if (charset >= 2 && charset <= 255)
        style.charset = uint8_t(charset);
    return style;
}

// A lyric is laid out as the Lyrics preset lays one: centred under its
// note at a height kept from the staff, leaving room for itself, its
// hyphens centred and its extenders drawn. The placement came measured
// from the note's head; from the staff's middle line it is that much
// further by the head's distance from that line.
void make_lyric(Node head, Node note)
{
    if (resize_standard_staff)
        set_xtextsize(head, 9);
    set_xkeep_hyphen(head, 0);
    set_xkeep_underline(head, 0);
    set_xleavespace(head, 1);
    set_xjustified(head, 1);
    set_xtextx(head, 0);
    if (!note || xrest(note))
        return;
    // The head stands this many half spaces from the middle line (the
    // clef's own step).
    const int steps = int(xmod7(note)) - clefmod7(S.clef_code[niff_voice()], note);
    const int half_space = S.staff_size / 2;
    set_xtexty(head, int16_t(std::clamp<int>(xtexty(head) + steps * half_space, INT16_MIN, INT16_MAX)));
    set_xfromstaff(head, 1);
}

Node make_text_annotation(int32_t offset, bool lyric, int verse)
{
    char text[256];
    int16_t charset = 0;
    if (!text_at(offset, text, &charset))
        return NIL;
    const MarkStyle style = text_style(charset);
    if (lyric && !S.placement_given) {
        S.mark_x = -50;
        S.mark_y = int16_t(std::clamp(-150 - (verse + 1) * 10 * int(style.size), INT16_MIN + 0, INT16_MAX + 0));
        S.placement_given = true; // the lyric's own offset, not a stacked one
    }
    Node head = make_annotation(style, text, false);
    if (lyric)
        make_lyric(head, niff_last_note());
    return head;
}

// A text chunk that carries the ID of the text begun before it, while that
// text has runs to come, is its next style run.
bool continue_text_runs(int32_t offset)
{
    if (S.runs_left <= 0 || S.chunk_id < 0 || S.chunk_id != S.run_id || S.text_nodes > 1) {
        S.runs_left = 0;
        return false;
    }
    --S.runs_left;
    char text[256];
    int16_t charset = 0;
    if (!text_at(offset, text, &charset))
        return true;
    const MarkStyle style = text_style(charset);
    Node run = newOrlan(TPARAM, 0);
    set_xtextfont(run, style.font);
    set_xcharset(run, style.charset);
    set_xtextsize(run, int8_t(std::min<int>(S.run_lyric && resize_standard_staff ? 9 : style.size, 127)));
    set_xtextface(run, style.style);
    set_xadjacent(run, 1);
    insertvc(run, S.run_tail);
    S.run_tail = text_nodes_after(run, text);
    return true;
}

// A text or lyric chunk's end: a further run of the text before, or a new
// text whose NumberOfNodes announces the runs to follow.
void text_chunk_end(int32_t offset, bool lyric, int verse)
{
    if (!continue_text_runs(offset)) {
        Node head = make_text_annotation(offset, lyric, verse);
        if (head && S.text_nodes > 1 && S.chunk_id >= 0) {
            S.run_id = S.chunk_id;
            S.runs_left = S.text_nodes - 1;
            S.run_tail = last_text_of(head);
            S.run_lyric = lyric;
        }
    }
    done_with_mark();
    S.current_font = -1;
}

template <class Record> RIFFIOSuccess text_start(NIFFIOChunkContext *ctx, Record *record)
{
    S.chunk_id = -1;
    S.text_nodes = 0;
    return mark_start(ctx, record);
}

RIFFIOSuccess text_nodes(NIFFIOTagContext *, SHORT *count)
{
    S.text_nodes = *count;
    return RIFFIO_OK;
}

RIFFIOSuccess text_end(NIFFIOChunkContext *, niffText *p)
{
    text_chunk_end(p->value, false, 0);
    return RIFFIO_OK;
}

RIFFIOSuccess lyric_end(NIFFIOChunkContext *, niffLyric *p)
{
    text_chunk_end(p->text, true, p->lyricVerseID);
    return RIFFIO_OK;
}

RIFFIOSuccess font_end(NIFFIOChunkContext *, niffFontDescription *p)
{
    if (S.font_count < NIFF_FONTS_MAX)
        S.fonts[S.font_count++] = {p->fontNamePtr, p->size, p->style};
    niff_trace(-1, " font %d %dpt%s%s%s", int(p->fontNamePtr), int(p->size) / 20,
               p->style & fontstyleBold ? " bold" : "", p->style & fontstyleItalic ? " italic" : "",
               p->style & fontstyleUnderscored ? " underscored" : "");
    return RIFFIO_OK;
}

RIFFIOSuccess font_id(NIFFIOTagContext *, FONTIDX *index)
{
    // An index past the table names no font: the text keeps the plain one.
    S.current_font = *index < S.font_count ? int32_t(*index) : -1;
    return RIFFIO_OK;
}

} // namespace

const char *const niff_face_names[NIFF_FACES] = {"Vosk", "Pirn", "Sonata", "Geneva", "Times", "Symbol"};

void niff_breath_mark(int16_t param)
{
    const ParamChar c = xval_char(param, S.last[niff_voice()], nullptr);
    const char glyph[2] = {char(c.ch), 0};
    make_annotation(style_of_param(param), glyph, true);
    done_with_mark();
}

void register_niff_marks(NIFFIOPParser p)
{
    NIFFIORegisterChunkDynamic(p, mark_start<niffDynamic>,
                               dynamic_end);
    NIFFIORegisterChunkArticulation(
        p, mark_start<niffArticulation>,
        articulation_end);
    NIFFIORegisterChunkFingering(
        p, mark_start<niffFingering>, fingering_end);
    NIFFIORegisterChunkText(p, text_start<niffText>,
                            text_end);
    NIFFIORegisterChunkLyric(p, text_start<niffLyric>,
                             lyric_end);
    NIFFIORegisterTagNumberOfNodes(p, niffckidText, text_nodes);
    NIFFIORegisterTagNumberOfNodes(p, niffckidLyric, text_nodes);
    // A lyric is placed and hidden as a text is: the export writes it so.
    for (RIFFIOFOURCC chunk : {niffckidDynamic, niffckidText, niffckidLyric, niffckidFingering,
                               niffckidArticulation, niffckidRest})
        NIFFIORegisterTagAbsPlacement(p, chunk, mark_placement);
    for (RIFFIOFOURCC chunk : {niffckidRest, niffckidText, niffckidLyric})
        NIFFIORegisterTagInvisible(p, chunk, invisible);
    NIFFIORegisterChunkFontDescription(p, nullptr, font_end);
    NIFFIORegisterTagFontID(p, NIFFIO_FOURCC_WILDCARD, font_id);
}
