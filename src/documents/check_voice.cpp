// The repair pass run over each voice after a document is read: chord ends
// where a chord cannot go on, old layouts of bar lines, accidentals and
// tempo marks rebuilt, derived layout nodes dropped, and every field that
// later code uses as an index brought into its range.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documents/header.h"
#include "documents/reader.h"
#include "engine/engine_services.h"
#include "midi/midi_services.h"
#include "model/fields.h"
#include "model/fixed_text.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "params/params_services.h"

namespace {

bool ends_chord_run(int k)
{
    switch (k) {
    case BAR: case CLEF: case KEYSIG: case TIMESIG: case SPACE: case PRINT: case ENDSYST: case SMOVE:
    case BEAMING:
        return true;
    default:
        return false;
    }
}

void check_print(Node print, int16_t v)
{
    int16_t staff = xsstaff(print);
    if (staff != -1 && (staff < 0 || staff > MAX_VOICES - 1)) {
        report_error(2,
                     "Illegal PRINT node on voice %hd: staff number %hd not in range 0..%hd; using staff "
                     "number %hd instead.",
                     v, staff, int16_t(MAX_VOICES - 1), v);
        set_xsstaff(print, v);
    }
    for (Node p = back(print); p && kind(p) != NOTE; p = back(p))
        if (kind(p) == PRINT) {
            report_error(2, "Two PRINT nodes with no intervening notes on voice %hd; first PRINT node deleted.", v);
            removevc(p);
            break;
        }
}

// The staff of the PRINT before this one as a context sees it, where the
// formatter takes the staff a switch comes from; -2 when there is none.
int staff_before_in(Node print, int context)
{
    for (Node p = back(print); p; p = back(p)) {
        const int k = effective_kind_in(raw_kind(p), raw_context(p), context);
        if (k == PRINT)
            return xsstaff(p);
        if (k == ENDSYST && xstartpiece(p))
            break;
    }
    return -2;
}

// A staff switch says the voice came to this PRINT's staff from the next
// one, and the beams follow it there. One that the PRINT before does not
// bear out in any context would send a beam to a staff that may not be in
// the system; the formatter derives the switch again when it meets the PRINT.
bool switch_without_staff_change(Node print)
{
    const int value = xlhrh(print), staff = xsstaff(print);
    if (value == 0)
        return false;
    if (staff == -1 || (value != 1 && value != 2))
        return true;
    const int came_from = value == 1 ? staff - 1 : staff + 1;
    for (int c = 1; c <= MAX_CONTEXTS; ++c)
        if (effective_kind_in(PRINT, raw_context(print), c) == PRINT && staff_before_in(print, c) == came_from)
            return false;
    return true;
}

// Before 323 the bracket mode of a system lived in the bar lines.
void spread_bar_mode(Node bar)
{
    int mode = option_word(1, OPT_SETTING_30) == 0 ? 2 : (xxxbetween(bar) == 0 ? 1 : 0);
    for (Node p = back(bar); p; p = back(p)) {
        int k = kind(p);
        if (k == PRINT)
            set_xfirst_bracket(p, mode);
        if (k == ENDSYST)
            set_xbracket(p, mode);
        if (k == BAR || k == ENDSYST)
            break;
    }
}

void spacc_from_note_bits(Node note)
{
    int bits = rec(note)[11] & 0x3F;
    if (bits == 0)
        return;
    Node spacc = newOrlan(SPACC, raw_context(note));
    set_xnumspacc(spacc, 1);
    set_xspacc(spacc, 0, uint32_t(bits + 5));
    insertvc(spacc, back(note));
    rec(note)[11] &= 0xC0;
}

void drop_empty_spacc(Node note)
{
    for (Node p = back(note); p && kind(p) != NOTE && kind(p) != ENDSYST; p = back(p))
        if (kind(p) == SPACC && xnumspacc(p) == 0) {
            removevc(p);
            return;
        }
}

// A special accidental list names at least one code: the program never
// stores an empty one, and the drawing takes a list in front of a note in
// place of its spelled accidental. Returns whether any was dropped.
bool drop_every_empty_spacc(Node head)
{
    bool dropped = false;
    for (Node n = head; n;) {
        Node after = next(n);
        if (raw_kind(n) == SPACC && xnumspacc(n) == 0) {
            removevc(n);
            dropped = true;
        }
        n = after;
    }
    return dropped;
}

Node text_after(Node place, Node tparam, const char *text)
{
    insertvc(tparam, place);
    Node t = newOrlan(TEXT, raw_context(tparam));
    copy_fixed_text(reinterpret_cast<char *>(xtext_bytes(t)), xtext_count, text);
    insertvc(t, tparam);
    return t;
}

// Before 333 a tempo was its own node; now it is a text: the note symbol,
// then " = bpm". Returns the node the walk goes on after.
Node tempo_to_text(Node tempo)
{
    Node a = template_text_anno ? copyOrlan(template_text_anno) : newOrlan(TPARAM, 0);
    set_xcontext(a, raw_context(tempo));
    set_xtextx(a, -50);
    set_xtexty(a, 300);
    set_xtextfont(a, -1);
    set_xcharset(a, 0);
    set_xtextsize(a, 12);
    set_xtextface(a, 0);
    set_xdrawmode(a, 0);
    set_xjustified(a, 0);
    set_xpagemargin(a, 0);
    set_xadjacent(a, 0);
    set_xfromstaff(a, 1);
    set_xhidden(a, 1);
    static const char symbols[] = " qwerty";
    int lg = xtempo_lgval(tempo);
    char symbol[2] = {symbols[lg >= 0 && lg < 7 ? lg : 0], '\0'};
    Node after = text_after(tempo, a, symbol);
    Node b = copyOrlan(a);
    set_xtextfont(b, -5);
    set_xadjacent(b, 1);
    char number[24];
    std::snprintf(number, sizeof number, " = %hd", int16_t(xtempo_bpm(tempo)));
    after = text_after(after, b, number);
    removevc(tempo);
    return after;
}

void old_part_name(Node vinfo)
{
    set_xvoiceOnPart(vinfo, 0);
    uint8_t *name = xpname_bytes(vinfo);
    for (int i = 0; i < xpname_count && name[i]; ++i)
        if (name[i] == '-')
            name[i] = ' ';
}

void barseps_before(Node bar, Node head)
{
    insertvc(newOrlan(BARSEP, current_context), back(bar));
    for (Node p = head; p; p = next(p))
        if (raw_kind(p) == PRINT)
            insertvc(newOrlan(BARSEP, raw_context(p)), back(bar));
}

Node vinfo_of(Node head)
{
    for (Node n = next(head); n && raw_kind(n) != NOTE && raw_kind(n) != ENDSYST; n = next(n))
        if (raw_kind(n) == VINFO)
            return n;
    return NIL;
}

// Part names are 16 bytes that need not end in a NUL.
bool same_part_name(Node a, Node b) { return std::memcmp(xpname_bytes(a), xpname_bytes(b), xpname_count) == 0; }

// The formatter takes a voice's staff in its first system from the run after
// its head: in every context in which the voice has a staff at all, the
// first PRINT seen there is copied to the start when a note or a system end
// comes before it (a damaged file, or one whose first PRINT was dropped as
// a duplicate across an empty system).
void print_at_start(Node head, int16_t v)
{
    for (int c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c) {
        bool at_start = true;
        Node first = NIL;
        for (Node n = next(head); n && !first; n = next(n)) {
            int k = effective_kind_in(raw_kind(n), raw_context(n), c);
            if (k == PRINT)
                first = n;
            else if (k == NOTE || k == ENDSYST)
                at_start = false;
        }
        if (!first || at_start)
            continue;
        report_error(2,
                     "Warning: voice %hd has no PRINT node before its first note in notation context %hd; its "
                     "first PRINT node has been copied to its start.",
                     v, int16_t(c));
        Node copy = copyOrlan(first);
        set_xcontext(copy, c);
        Node info = vinfo_of(head);
        insertvc(copy, info ? info : head);
    }
}

bool power_of_two_beat(int beat) { return beat >= 1 && beat <= 64 && (beat & (beat - 1)) == 0; }

// A character or string value starts with its font code; a code below the
// program's own faces names no face at all.
bool font_value_without_face(Node param)
{
    int number = xparam_index(param);
    if (number < 1 || number > PARAM_MAX)
        return false;
    int type = param_array[number].type;
    if (type != PARAM_CHAR && type != PARAM_CHAR_PAIR && type != PARAM_STRING && type != PARAM_STRING_PAIR)
        return false;
    ParamValue value;
    std::memcpy(&value, xparam_value_bytes(param), sizeof value);
    return value.c.font < LOWEST_FONT_CODE;
}

void set_value_font(Node param, int16_t font)
{
    ParamValue value;
    std::memcpy(&value, xparam_value_bytes(param), sizeof value);
    value.c.font = font;
    std::memcpy(xparam_value_bytes(param), &value, sizeof value);
}

// The height of the tallest page of the piece's contexts, in page units.
int32_t tallest_page()
{
    int32_t most = 0;
    for (int c = 1; c <= context_count && c <= MAX_CONTEXTS; ++c)
        most = std::max(most, int32_t(option_word(c, OPT_PAGE_HEIGHT)) * 72);
    return most;
}

// Fields other code indexes tables with, whatever context the node is in.
// Returns whether anything was out of range.
bool clamp_index_fields(Node n, int16_t v)
{
    bool changed = false;
    auto clamp = [&](bool bad, auto set) {
        if (bad) {
            set();
            changed = true;
        }
    };
    switch (raw_kind(n)) {
    case NOTE:
        // Duration codes run from 0 (double whole) to 8 (128th); the heads,
        // rests and flags are looked up by them.
        clamp(xlgval(n) > 8, [&] { set_xlgval(n, 8); });
        clamp(xnotehead(n) > 9, [&] { set_xnotehead(n, 0); });
        clamp(xtupl(n) == 0, [&] { set_xtupl(n, 1); });
        // Spelled accidentals run from double flat (1) to double sharp (5).
        clamp(xacc(n) > 5, [&] {
            set_xacc(n, 3);
            set_xaccplot(n, 0);
        });
        break;
    case CLEF: clamp(xclef(n) > 11, [&] { set_xclef(n, 0); }); break;
    // An annotation that replaces a note's element names it by its purpose
    // and its ordinal from 1; without an ordinal it replaces nothing and
    // stays a plain annotation.
    // Drawing modes are normal, in white, and cleared, which only an
    // annotation replacing an element can be.
    case TPARAM:
        clamp(xeocvar(n) != 0 && xeocord(n) == 0, [&] { set_xeocvar(n, 0); });
        clamp(xdrawmode(n) > 2 || (xdrawmode(n) == 2 && xeocvar(n) == 0), [&] { set_xdrawmode(n, 0); });
        clamp(xjustified(n) > 2, [&] { set_xjustified(n, 0); });
        clamp(xtextfont(n) < LOWEST_FONT_CODE, [&] { set_xtextfont(n, FONT_CODE_FOR_NO_FACE); });
        break;
    case PARAM: clamp(font_value_without_face(n), [&] { set_value_font(n, FONT_CODE_FOR_NO_FACE); }); break;
    case LINE:
        clamp(xline_eocvar(n) != 0 && xline_ord(n) == 0, [&] { set_xline_eocvar(n, 0); });
        // A plain line is a whole or first piece, an ending or a continuation.
        clamp(xline_eocvar(n) == 0 && xline_ord(n) > 2, [&] { set_xline_ord(n, 0); });
        clamp(xline_drawmode(n) > 2 || (xline_drawmode(n) == 2 && xline_eocvar(n) == 0),
              [&] { set_xline_drawmode(n, 0); });
        break;
    // A voice's part is found in every context: one hidden in some of them
    // leaves the voice without a part there.
    case VINFO: clamp(raw_context(n) != 0, [&] { set_xcontext(n, 0); }); break;
    case SPACC:
        clamp(xnumspacc(n) > 15, [&] { set_xnumspacc(n, 15); });
        for (int i = 0; i < xspacc_count; ++i)
            clamp(xspacc(n, i) > 65, [&] { set_xspacc(n, i, 0); });
        break;
    case MIDI: clamp(xmidibytes(n) > 12, [&] { set_xmidibytes(n, 12); }); break;
    case PRINT:
        // Earlier builds gave a voice on no staff no staff size; it is given
        // a new voice's size without a word, as nothing of it is lost.
        if (xsstaff(n) == -1 && xstaffsize(n) == 0)
            set_xstaffsize(n, 50);
        // Every staff of a system holds a voice, so no staff number reaches
        // the count of voices; the system's staves are counted without it.
        clamp(xsstaff(n) >= voice_count, [&] { set_xsstaff(n, v); });
        clamp(xlayer(n) < 0 || xlayer(n) > 7, [&] { set_xlayer(n, 0); });
        clamp(xstaffsize(n) < 1 || xstaffsize(n) > 255, [&] { set_xstaffsize(n, 50); });
        clamp(switch_without_staff_change(n), [&] { set_xlhrh(n, 0); });
        break;
    case KEYSIG: clamp(xkeycnt(n) < 0, [&] { set_xkeycnt(n, 0); }); break;
    case ENDSYST:
        clamp(xsys_voice(n) > 63, [&] { set_xsys_voice(n, uint32_t(v)); });
        // Only the voice's head starts the piece: walks back for what is in
        // force stop at a start, and one inside the voice would hide
        // everything before it from the systems after it.
        clamp(xstartpiece(n) && n != piece_start[v], [&] { set_xstartpiece(n, 0); });
        break;
    // A staff is dragged on the page: moved further than the tallest page
    // it stands where no extent of its notes can be kept.
    case SMOVE: {
        const int32_t most = tallest_page();
        clamp(std::abs(int32_t(xstaffmove(n))) > most,
              [&] { set_xstaffmove(n, int16_t(xstaffmove(n) < 0 ? -most : most)); });
        break;
    }
    case TIMESIG:
        clamp(!power_of_two_beat(xbeat(n)), [&] { set_xbeat(n, 4); });
        clamp(xbpm(n) < 1, [&] { set_xbpm(n, 4); });
        break;
    }
    return changed;
}

} // namespace

void check_voice_after_read(int16_t v)
{
    const Node head = piece_start[v];
    bool clamped = false;
    // The program makes every note in all contexts: chords, beams, ties and
    // slurs are followed note to note, and a note hidden in some context
    // leaves them ending nowhere there. Done first, so that the chord
    // repairs below see every note.
    for (Node n = head; n; n = next(n))
        if (raw_kind(n) == NOTE && raw_context(n) != 0) {
            set_xcontext(n, 0);
            clamped = true;
        }
    Node prev_note = NIL;
    for (Node n = head; n; n = next(n)) {
        const int k = kind(n);
        if (k == NOTE) {
            if (xacc(n) == 0) {
                set_xacc(n, 3);
                set_xaccplot(n, 0);
            }
            if (prev_note && !xendvcd(prev_note) && xgrace(prev_note) != xgrace(n)) {
                report_error(2, "Warning:  Voice %hd has grace/nongrace in same chord; chord boundary added.", v);
                set_xendvcd(prev_note, 1);
            }
        }
        if (ends_chord_run(k) && prev_note && !xendvcd(prev_note)) {
            report_error(2, "Warning: %s node in the middle of a chord; chord boundary added (voice %hd).",
                         node_kind_name(n), v);
            set_xendvcd(prev_note, 1);
        }
        if (k == PRINT)
            check_print(n, v);
        if (k == KEYSIG && xkeycnt(n) > 14) {
            report_error(2, "Bad KEYSIG on voice %hd: %hd accidentals (max is %hd).", v, int16_t(xkeycnt(n)),
                         int16_t(14));
            set_xkeycnt(n, 14);
        }
        if (k == LINE && xc1x(n) == 0 && xc2x(n) == 0)
            GE_default_line_clip(n);
        if (file_version < 323 && k == BAR)
            spread_bar_mode(n);
        if (file_version < 330 && k == NOTE)
            spacc_from_note_bits(n);
        if (file_version == 330 && k == NOTE)
            drop_empty_spacc(n);
        if (file_version < 336 && k == NOTE) {
            format_param_anno(n);
            format_midi_anno(n);
        }
        if (file_version < 338 && k == VINFO)
            old_part_name(n);
        if (file_version < 340 && k == BAR && xxxbetween(n) == 0)
            barseps_before(n, head);
        if (k == NOTE)
            prev_note = n;
        if (file_version < 333 && k == TEMPO) {
            n = tempo_to_text(n);
        } else if (k == NTDATA || k == CDDATA || k == CDDATA2 || k == PDATA) {
            Node before = back(n);
            removevc(n);
            n = before;
        }
    }
    print_at_start(head, v);
    // A text annotation is its head and its text, in one context: a head
    // without its text goes, one whose text is in another context follows it.
    for (Node n = head; n;) {
        Node after = next(n);
        if (raw_kind(n) == TPARAM && !(after && raw_kind(after) == TEXT)) {
            removevc(n);
            clamped = true;
        } else if (raw_kind(n) == TPARAM && raw_context(after) != raw_context(n)) {
            set_xcontext(n, raw_context(after));
            clamped = true;
        }
        // Only a text can be continued in another style.
        if (raw_kind(n) == TPARAM && xadjacent(n) && !(back(n) && raw_kind(back(n)) == TEXT)) {
            set_xadjacent(n, 0);
            clamped = true;
        }
        n = after;
    }
    // The voice starts at its first system end in every context: the
    // brackets and the systems are found by walking back to it.
    if (head && raw_kind(head) == ENDSYST && raw_context(head) != 0) {
        set_xcontext(head, 0);
        clamped = true;
    }
    clamped = drop_every_empty_spacc(head) || clamped;
    for (Node n = head; n; n = next(n))
        clamped = clamp_index_fields(n, v) || clamped;
    if (clamped)
        report_error(2, "Warning: voice %hd has fields out of their range; they have been set to usable values.", v);

    if (file_version < 328)
        for (int c = 1; c <= MAX_CONTEXTS; ++c)
            set_option_word(c, OPT_SETTING_4, 1);
    Node info = vinfo_of(head);
    if (file_version < 338 && info)
        for (int earlier = 0; earlier < v; ++earlier) {
            Node other = vinfo_of(piece_start[earlier]);
            if (other && same_part_name(other, info))
                set_xvoiceOnPart(info, xvoiceOnPart(info) + 1);
        }
    // Done once per document: a second pass would shrink the value again.
    if (file_version == CURRENT_FILE_FORMAT_NUMBER && v == 0)
        for (int c = 1; c <= MAX_CONTEXTS; ++c)
            if (option_word(c, OPT_MIN_LINE_WIDTH) > 100)
                set_option_word(c, OPT_MIN_LINE_WIDTH, int8_t(uint16_t(option_word(c, OPT_MIN_LINE_WIDTH)) >> 8));
}
