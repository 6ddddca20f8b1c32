// One line per node for the debug dumps: the node's kind and the fields
// that matter when reading a list by eye. Nodes are named by pool index.
#include <cstdarg>
#include <cstdio>

#include "model/dumps.h"
#include "model/fields.h"
#include "model/searches.h"

// Appends to out, so a line can be built from several calls. One call adds at most 511 characters
// and cuts the rest. Variable arguments are not converted to fit the format, which is why callers
// cast each one to the type its conversion names.
void dump_add(std::string &out, const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

namespace {

// unsigned long, to match the %lx that prints every index.
unsigned long id(Node n) { return n.ix; }

// A text field up to its NUL or its end.
std::string text_of(const uint8_t *bytes, int count)
{
    std::string s;
    for (int i = 0; i < count && bytes[i]; ++i)
        s += char(bytes[i]);
    return s;
}

// Prints the note together with the layout results in its NTDATA, which gets no line of its own. d
// is NIL when the note has no NTDATA, so each read of a layout field is guarded by it; keep that
// guard on any field added.
void dump_note(Node n, std::string &out)
{
    const bool rest = xrest(n);
    const Node d = ntdata_of(n);
    dump_add(out, rest ? "REST   %lx " : "NOTE   %lx ", id(n));
    // The links to the next and previous note are shown only when set, so a missing pn or pb means
    // there is none.
    if (d && xpnext(d))
        dump_add(out, "pn%lx ", id(xpnext(d)));
    if (d && xpback(d))
        dump_add(out, "pb%lx ", id(xpback(d)));
    if (!rest)
        dump_add(out, "mod%hd ", int16_t(xmod7(n)));
    dump_add(out, "lg%hd ", int16_t(xlgval(n)));
    // Any other dot count prints nothing.
    if (xdots(n) == 1)
        out += "1dot ";
    else if (xdots(n) == 2)
        out += "2dots ";
    if (xendvcd(n))
        out += "vocCD ";
    if (d) {
        if (xendscd(d))
            out += "stfCD ";
        if (xtmpbeam(d))
            out += "tmpENDBEAM ";
        if (xendbeam(d))
            out += "ENDBEAM ";
        const Node pn = xpnext(d);
        const Node pd = pn ? ntdata_of(pn) : NIL;
        // Warns only when the note ends a beam, does not end its staff chord, and the note after
        // it by xpnext has the same stem direction. A next note with the opposite stem, or without
        // NTDATA, gives no warning.
        if (xendbeam(d) && !xendscd(d) && pd && xstmdir(pd) == xstmdir(d))
            out += ">>>ENDBEAM but not highest note of stmdir<<< ";
        dump_add(out, "x%hd y%hd ", int16_t(xhdx(d)), int16_t(xhdy(d)));
    }
    out += "\n           ";
    if (xaccplot(n)) {
        if (rest)
            out += "WARNING: PRINTING ACC FOR REST\n";
        // Indexed by the accidental: 4 prints SHARP. Slot 0 has no name, and the range test below
        // keeps it and values above 5 from being looked up; those print as numbers.
        static const char *const names[] = {nullptr, "FLAT2 ", "FLAT ", "NAT ", "SHARP ", "SHARP2 "};
        const unsigned acc = xacc(n);
        if (acc >= 1 && acc <= 5)
            out += names[acc];
        else
            dump_add(out, "acc'%hd' ", int16_t(acc));
        // A note with a tablature type shows its type and string in place of the accidental's
        // distance.
        if (d && xtabtyp(d))
            dump_add(out, "xtabtyp%hd xtabstr%hd", int16_t(xtabtyp(d)), int16_t(xtabstr(d)));
        else if (d)
            dump_add(out, "accx%hd ", int16_t(xaccx(d)));
    }
    static const char *const directions[] = {"BAD XDIR!!", "DOWN", "UP", "UPORDOWN"};
    // The mask keeps the index within the four names; 0 is the value reported as bad.
    dump_add(out, "%s ", directions[xdir(n) & 3]);
    if (d) {
        // Tests the top bit of byte 2 through the sign: 0x80 reads as -128 and prints TEMP, 0x7f
        // does not.
        if (int8_t(rec(d)[2]) < 0)
            out += "TEMP";
        // F is a forced stem and U an unforced one. Any direction other than 2 prints as DN.
        dump_add(out, "%c %s ", xforced(d) ? 'F' : 'U', xstmdir(d) == 2 ? "UP" : "DN");
        dump_add(out, "voc%hd ", int16_t(xvoice(n)));
        if (xtup_info(d))
            out += "TUPINFO ";
    }
    if (xgrace(n))
        out += "grace ";
    if (xtie(n))
        dump_add(out, "t%hd", int16_t(xtie(n)));
    if (xslur(n))
        dump_add(out, "z%hd", int16_t(xslur(n)));
    // One letter for each flag set, in table order, so xstacc with xferm prints "sf". Case
    // matters: e and c are xebeam and xcbeam, E and C are xesbeam and xcsbeam. The bool() casts
    // are needed because a braced initialiser refuses to narrow an integer to bool.
    const struct {
        bool set;
        char letter;
    } flags[] = {{bool(xmarc(n)), 'm'},  {bool(xstacc(n)), 's'}, {bool(xferm(n)), 'f'}, {bool(xebeam(n)), 'e'},
                 {bool(xcbeam(n)), 'c'}, {bool(xesbeam(n)), 'E'}, {bool(xcsbeam(n)), 'C'}};
    for (const auto &f : flags)
        if (f.set)
            out += f.letter;
    if (d && rest) {
        if (xrestchar(d) == 1) {
            out += " WHOLE REST";
        } else if (xrestchar(d) == 2) {
            // The measure count is kept in the chord record, not in the NTDATA. It is read only
            // when a CDDATA comes right after; otherwise 0 is printed.
            const Node cd = next(d);
            dump_add(out, " %hdMEAS REST", int16_t(cd && raw_kind(cd) == CDDATA ? xrcmeas(cd) : 0));
        }
    } else if (!d) {
        // With no layout results to show, the note's own length and time are printed instead.
        dump_add(out, " xlength %0lx xttn %0lx (no NTDATA)", (unsigned long)xlength(n), (unsigned long)xttn(n));
    }
}

void dump_keysig(Node n, std::string &out)
{
    dump_add(out, "KEYSIG %lx xkey %hd cnt%hd:", id(n), int16_t(xkey(n)), int16_t(xkeycnt(n)));
    // Limited by the node's room as well as by its count: a damaged count shows up in the cnt
    // printed above, but nothing past the array is read. The SPACC and MIDI dumps do the same.
    for (int i = 0; i < xkeycnt(n) && i < xkeynot_count; ++i)
        dump_add(out, "%hd, ", int16_t(xkeynot(n, i)));
}

void dump_spacc(Node n, std::string &out)
{
    dump_add(out, "SPACC %lx cnt%hd:", id(n), int16_t(xnumspacc(n)));
    for (int i = 0; i < int(xnumspacc(n)) && i < xspacc_count; ++i)
        dump_add(out, "%hd, ", int16_t(xspacc(n, i)));
}

void dump_midi(Node n, std::string &out)
{
    dump_add(out, "MIDI%lx OBSOLETE NODE time%lx bytes%hd", id(n), (unsigned long)uint32_t(xmiditime(n)),
        int16_t(xmidibytes(n)));
    for (int i = 0; i < int(xmidibytes(n)) && i < xmidi_count; ++i)
        dump_add(out, ", %02x", unsigned(xmidi(n, i)));
}

void dump_play(Node n, std::string &out)
{
    dump_add(out, "PLAY  %lx time %lx new %hd ", id(n), (unsigned long)xplay_time(n), int16_t(xplay_new(n)));
    // The operation decides which field has a meaning: the pitch for 1 and 2, the byte count for
    // 3, neither for 4. Any other value is printed as an error with its number.
    switch (xplay_operation(n)) {
    case 1: dump_add(out, "start note pitch %lx", (unsigned long)xplay_pitch(n)); break;
    case 2: dump_add(out, "stop note pitch %lx", (unsigned long)xplay_pitch(n)); break;
    case 3: dump_add(out, "send MIDI node %hd", int16_t(xplay_midibytes(n))); break;
    case 4: out += "stop all notes"; break;
    default: dump_add(out, "ERROR bad operation %hd", int16_t(xplay_operation(n))); break;
    }
}

// Spread over four lines, the later ones indented under the first. adj is the same field both
// times it appears.
void dump_tparam(Node n, std::string &out)
{
    dump_add(out, "TPARAM %lx adj%hd x%hd y%hd, font%hd, charset%hd, size%hd, face%hd, just%hd, box%hd,", id(n),
        int16_t(xadjacent(n)), int16_t(xtextx(n)), int16_t(xtexty(n)), int16_t(xtextfont(n)),
        int16_t(xcharset(n)), int16_t(xtextsize(n)), int16_t(xtextface(n)), int16_t(xjustified(n)),
        int16_t(xboxed(n)));
    dump_add(out, "\n          space%hd, adj%hd, fromstaff%hd", int16_t(xleavespace(n)), int16_t(xadjacent(n)),
        int16_t(xfromstaff(n)));
    dump_add(out, "\n          expand%hd, super%hd", int16_t(xexpand(n)), int16_t(xsuper(n)));
    dump_add(out, "\n          eocvar%hd, eocord%hd, drawmode%hd", int16_t(xeocvar(n)), int16_t(xeocord(n)),
        int16_t(xdrawmode(n)));
}

// The labels are short: hvlock holds xline_pagemargin and xline_fromstaff, and severypart holds
// xline_eachsys, xline_eachpage and xline_everypart, in that order. drawmd and drawmode are one
// field, so they agree.
void dump_line(Node n, std::string &out)
{
    dump_add(out, "LINE  %lx (%hd,%hd),(%hd,%hd) curve %hd (%hd,%hd),(%hd,%hd) wid %hd", id(n), int16_t(xstartx(n)),
        int16_t(xstarty(n)), int16_t(xendx(n)), int16_t(xendy(n)), int16_t(xcurve(n)), int16_t(xc1x(n)),
        int16_t(xc1y(n)), int16_t(xc2x(n)), int16_t(xc2y(n)), int16_t(xlinewidth(n)));
    dump_add(out, "\n          dashgap (%hd,%hd) hvlock (%hd,%hd) severypart (%hd,%hd,%hd) drawmd %hd ord %d",
        int16_t(xdashlth(n)), int16_t(xgaplth(n)), int16_t(xline_pagemargin(n)), int16_t(xline_fromstaff(n)),
        int16_t(xline_eachsys(n)), int16_t(xline_eachpage(n)), int16_t(xline_everypart(n)),
        int16_t(xline_drawmode(n)), int(xline_ord(n)));
    dump_add(out, "\n          metaline %hd", int16_t(xmetaline(n)));
    dump_add(out, "\n          eocvar%hd, drawmode%hd", int16_t(xline_eocvar(n)), int16_t(xline_drawmode(n)));
}

void dump_cddata(Node n, std::string &out)
{
    // A chord record is a pair, CDDATA with CDDATA2 straight after it, and the line mixes fields
    // of both. When the second is missing, c2 is NIL: its number and times print as 0 and its
    // other fields are left out.
    const Node c2 = next(n) && raw_kind(next(n)) == CDDATA2 ? next(n) : NIL;
    dump_add(out, "CHORD  %lx num %d wholec s%lx m%lx; ", id(n), c2 ? int(xchordNum(c2)) : 0,
        c2 ? (unsigned long)uint32_t(xswholec(c2)) : 0ul, c2 ? (unsigned long)uint32_t(xmwholec(c2)) : 0ul);
    dump_add(out, "uphiyloydn(%hd,%hd,%hd,%hd) ", int16_t(xuphiy(n)), int16_t(xuploy(n)), int16_t(xdownhiy(n)),
        int16_t(xdownloy(n)));
    // xorigin lies in the first node, yet it is printed only when the pair is complete.
    if (c2)
        dump_add(out, "org %hd idealx %hd mdist %hd ", int16_t(xorigin(n)), int16_t(xidealx(c2)), int16_t(xmindist(c2)));
    // All three are printed when one of them is not 0, so a 0 here is a real value beside the
    // others.
    if (xprehiy(n) || xpreloy(n) || xprex(n))
        dump_add(out, "prehiy%hd preloy%hd prex%hd ", int16_t(xprehiy(n)), int16_t(xpreloy(n)), int16_t(xprex(n)));
    if (xoppos(n))
        dump_add(out, "xop%hd ", int16_t(xoppos(n)));
    if (xslurstart(n))
        dump_add(out, "SLURSTART%d ", int(xslurstart(n)));
    if (xslurend(n))
        dump_add(out, "SLUREND%d ", int(xslurend(n)));
    if (xtup_start(n))
        out += "TUPSTART ";
    if (xtup_end(n))
        out += "TUPEND ";
    if (xtup_mark(n) == 1)
        out += "TUPMARKHERE ";
    else if (xtup_mark(n) == 2)
        out += "TUPMARKBEFORE ";
    if (c2 && xreloc_zone(c2))
        dump_add(out, " zone%hd", int16_t(xreloc_zone(c2)));
    if (c2 && xreloc_spring(c2))
        dump_add(out, " sprng%hd", int16_t(xreloc_spring(c2)));
}

void dump_undo(Node n, std::string &out)
{
    // An insertion names two nodes, the one before the new run and the last of the run; the others
    // name one. Every operation except 0 and 2 prints as a deletion, so an unexpected number does
    // not stand out here.
    switch (xundo_op(n)) {
    case 0: dump_add(out, "UNDO   %lx  insertAfter %lx lastInserted %lx", id(n), id(xundo_prev(n)), id(xundo_last(n))); break;
    case 2: dump_add(out, "UNDO   %lx  modify %lx", id(n), id(xundo_prev(n))); break;
    default: dump_add(out, "UNDO   %lx  deleteAfter %lx", id(n), id(xundo_prev(n))); break;
    }
}

void dump_param(Node n, std::string &out)
{
    int16_t ival;
    // Copied rather than read through a cast pointer, since the value bytes need not be aligned
    // for an int16_t. The dump does not know which type the parameter has, so it shows the value
    // both as a number and as a character.
    std::memcpy(&ival, xparam_value_bytes(n), 2);
    const uint8_t ch = xparam_value(n, 5); // the character of a character value
    // A zero byte is shown as a space, because a NUL in the buffer would end the text that
    // dump_add appends.
    dump_add(out, "PARAM  %lx xparam_index %hd xparam_small %hd ival %hd char %c", id(n), int16_t(xparam_index(n)),
        int16_t(xparam_small(n)), ival, ch ? char(ch) : ' ');
}

void dump_spring(Node n, std::string &out)
{
    // Length is preload divided by k, worked out in float before anything is cut to whole numbers:
    // k 2.5 and preload 10 print as 2 and 10 with length 4. A spring constant of 0 prints length 0
    // instead of dividing by it.
    const float k = xspringk(n), preload = xminforce(n);
    dump_add(out, "SPRING %lx  xspringnum %hd springk %ld xminforce %ld length %ld", id(n), int16_t(xspringnum(n)), long(k),
        long(preload), k != 0 ? long(preload / k) : 0l);
}

} // namespace

// Adds the node's context, "$$" and then the text for its kind. No newline is added at the end,
// though notes, TPARAM and LINE contain line breaks of their own.
void dump_node(Node n, std::string &out)
{
    dump_add(out, "%hd$$ ", int16_t(raw_context(n)));
    const int k = kind(n);
    switch (k) {
    case NOTE: dump_note(n, out); break;
    case NTDATA:
        // The note's line already shows these fields, so an NTDATA in its proper place adds only
        // the context prefix. It speaks up when the node before it is not a NOTE.
        if (!back(n) || kind(back(n)) != NOTE)
            dump_add(out, "NTDATA  %lx   WARNING: No NOTE node to go with this!", id(n));
        break;
    case CLEF: dump_add(out, "CLEF   %lx xclef%hd", id(n), int16_t(xclef(n))); break;
    case KEYSIG: dump_keysig(n, out); break;
    case SPACC: dump_spacc(n, out); break;
    case COLOR: dump_add(out, "COLOR %lx ", id(n)); break;
    // Printed as STMOD, the word to search for in a dump.
    case TSMOD: dump_add(out, "STMOD %lx ", id(n)); break;
    case TIMESIG: dump_add(out, "TIMESIG%lx bpm%hd beat%hd", id(n), int16_t(xbpm(n)), int16_t(xbeat(n))); break;
    case SPACE: dump_add(out, "SPACE%lx space%hd", id(n), int16_t(xspace(n))); break;
    case MIDI: dump_midi(n, out); break;
    case BAR:
        dump_add(out, "BAR    %lx double%hd unnumbered%hd x%d", id(n), int16_t(xdouble(n)), int16_t(xunnumbered(n)),
            int(xbarx(n)));
        break;
    case BARSEP: dump_add(out, "BARSEP    %lx", id(n)); break;
    case TEMPO:
        dump_add(out, ">>>>OBSOLETE NODE TYPE<<<< TEMPO  %lx lgval%hd bpm%hd", id(n), int16_t(xtempo_lgval(n)),
            int16_t(xtempo_bpm(n)));
        break;
    case RNOTE: dump_add(out, ">>>>THIS SHOULD NOT BE HERE!!<<<< RNOTE  %lx", id(n)); break;
    case PLAY: dump_play(n, out); break;
    case TPARAM: dump_tparam(n, out); break;
    // The text field may fill its whole room without a NUL, so it goes through text_of before it
    // meets %s.
    case TEXT: dump_add(out, "TEXT   %lx '%s'", id(n), text_of(xtext_bytes(n), xtext_count).c_str()); break;
    case FNAME:
        dump_add(out, "FNAME  %lx %d '%s'", id(n), int(xfontnumber(n)), text_of(xfontname_bytes(n), xfontname_count).c_str());
        break;
    case NIFFX: dump_add(out, "NIFFX  %lx x=%d", id(n), int(xniffx(n))); break;
    case NIFFT: dump_add(out, "NIFFT  %lx nwholec=%x", id(n), unsigned(xnwholec(n))); break;
    case LINE: dump_line(n, out); break;
    case PARAM: dump_param(n, out); break;
    case NTVIEW:
        dump_add(out, "NTVIEW  %lx ntview %hd xvhdx,y %hd,%hd xvrestchar %hd xvbarx %hd", id(n), int16_t(xview_index(n)),
            int16_t(xvhdx(n)), int16_t(xvhdy(n)), int16_t(xvrestchar(n)), int16_t(xvbarx(n)));
        break;
    case PVIEW:
        dump_add(out, "PVIEW  %lx pview %hd xvx/y1 %hd,%hd xvx/y2 %hd,%hd", id(n), int16_t(xview_index(n)),
            int16_t(xvx1(n)), int16_t(xvy1(n)), int16_t(xvx2(n)), int16_t(xvy2(n)));
        break;
    case CDDATA: dump_cddata(n, out); break;
    case CDDATA2:
        // Like NTDATA: dump_cddata has shown these fields already, so only a CDDATA2 without its
        // CDDATA in front is worth a line.
        if (!back(n) || kind(back(n)) != CDDATA)
            dump_add(out, "CDDATA2  %lx    WARNING: No CDDATA node to go with this!", id(n));
        break;
    case ENDSYST:
        dump_add(out, "ENDSYST%lx ", id(n));
        // The three flags are independent, and one node can print several of them.
        if (xendpage(n))
            out += "endpage ";
        if (xendpiece(n))
            out += "endpiece ";
        if (xstartpiece(n))
            out += "startpiece ";
        break;
    case PRINT:
        dump_add(out, "PRINT  %lx sstaff %hd layer %d dir %hd slines %hd list %hd", id(n), int16_t(xsstaff(n)),
            int(xlayer(n)), int16_t(xprintdir(n)), int16_t(xslines(n)), int16_t(xlist(n)));
        break;
    case BEAMING:
        // The uint32_t step keeps a value with its top bit set at eight hex digits where long is
        // wider.
        dump_add(out, "BEAMING%lx bvalue %lx, %lx, %lx, %lx, sbvalue %lx", id(n), (unsigned long)uint32_t(xbvalue(n, 0)),
            (unsigned long)uint32_t(xbvalue(n, 1)), (unsigned long)uint32_t(xbvalue(n, 2)),
            (unsigned long)uint32_t(xbvalue(n, 3)), (unsigned long)uint32_t(xsbvalue(n)));
        break;
    case SMOVE: dump_add(out, "SMOVE  %lx: move %hd", id(n), int16_t(xstaffmove(n))); break;
    case CMOVE: dump_add(out, "CMOVE  %lx: move %hd", id(n), int16_t(xchordmove(n))); break;
    case AMOVE: dump_add(out, "AMOVE  %lx: move %hd", id(n), int16_t(xaccmove(n))); break;
    case RMOVE: dump_add(out, "RMOVE  %lx: move %hd", id(n), int16_t(xrestmove(n))); break;
    case ZONE: dump_add(out, "ZONE  %lx: xzone_xpermil %hd", id(n), int16_t(xzone_xpermil(n))); break;
    case VINFO:
        dump_add(out, "VINFO  %lx: midichan %hd part name '%s' voiceOnPart %d", id(n), int16_t(xmidichan(n)),
            text_of(xpname_bytes(n), xpname_count).c_str(), int(xvoiceOnPart(n)));
        break;
    case PDATA:
        dump_add(out, "PDATA  %lx (%hd,%hd),(%hd,%hd) pstf (%hd,%hd) scr (%hd,%hd),(%hd,%hd)", id(n), int16_t(xx1(n)),
            int16_t(xy1(n)), int16_t(xx2(n)), int16_t(xy2(n)), int16_t(xy1pstaff(n)), int16_t(xy2pstaff(n)),
            int16_t(xscrx1(n)), int16_t(xscry1(n)), int16_t(xscrx2(n)), int16_t(xscry2(n)));
        break;
    case UNDO: dump_undo(n, out); break;
    case MARK: dump_add(out, "MARK   %lx", id(n)); break;
    case ROD:
        dump_add(out, "ROD    %lx  xrodleft %hd xrodright %hd xrodlength %hd xrodforce %ld", id(n), int16_t(xrodleft(n)),
            int16_t(xrodright(n)), int16_t(xrodlength(n)), long(xrodforce(n)));
        break;
    case SPRING: dump_spring(n, out); break;
    // A kind without a case above still shows up, by its number, so a newly added kind is not lost
    // from the dump.
    default: dump_add(out, "xkind = %hd", int16_t(k)); break;
    }
}
