/*
 * Builds whole pieces and print chains in the node pool for tests. PieceBuilder clears the global
 * voice tables and hands out one VoiceBuilder per voice; a VoiceBuilder sets up both end nodes at
 * once and inserts between them, so its list has its end node from the start. Note modifiers such
 * as dots and tuplet act on the newest note, while context and with act on last_, which may be
 * another node. StaffChain then links notes through their NTDATA into a staff's print chain.
 */
#include "support/piece_builder.h"

#include <cstring>
#include <stdexcept>

#include "model/fields.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"

VoiceBuilder::VoiceBuilder(int voice, const char *part_name, int staff, int layer)
    : voice_(voice), staff_(staff)
{
    head_ = newOrlan(ENDSYST, 0);
    set_xstartpiece(head_, 1);
    set_xendpage(head_, 1);
    set_xsys_voice(head_, uint32_t(voice));
    end_ = newOrlan(ENDSYST, 0);
    set_xendpiece(end_, 1);
    set_xendpage(end_, 1); // as in every stored or new piece: the last system ends a page
    set_xsys_voice(end_, uint32_t(voice));
    insertvc(end_, head_);
    last_ = head_;

    Node vi = append(VINFO);
    size_t len = std::min<size_t>(std::strlen(part_name), xpname_count);
    std::memcpy(xpname_bytes(vi), part_name, len);
    set_xhear_me(vi, 1);
    print(staff, layer);
}

Node VoiceBuilder::append(int kind)
{
    Node n = newOrlan(kind, 0);
    // Inserts before the end node rather than after last_, because ensure_ntdata can add a node
    // behind a note without moving last_.
    insertvc(n, back(end_));
    last_ = n;
    return n;
}

Node VoiceBuilder::last_note() const
{
    if (notes.empty())
        throw std::logic_error("piece builder: no note to modify yet");
    return notes.back();
}

VoiceBuilder &VoiceBuilder::add_note(int lgval, int mod7, bool rest, bool in_chord)
{
    // The previous note stops being the end of its voice chord, and the new one takes over that
    // mark. With no note yet, last_note throws before a node is made.
    if (in_chord)
        set_xendvcd(last_note(), 0);
    Node n = append(NOTE);
    set_xlgval(n, uint32_t(lgval));
    set_xmod7(n, mod7);
    set_xrest(n, rest);
    set_xacc(n, rest ? 0 : 3);
    set_xtupl(n, 1);
    set_xintimeof(n, 4);
    set_xdir(n, 3);
    set_xvolume(n, 100);
    set_xvoice(n, uint32_t(voice_));
    set_xendvcd(n, 1);
    notes.push_back(n);
    return *this;
}

VoiceBuilder &VoiceBuilder::note(int lgval, int mod7) { return add_note(lgval, mod7, false, false); }
VoiceBuilder &VoiceBuilder::rest(int lgval) { return add_note(lgval, 0, true, false); }
VoiceBuilder &VoiceBuilder::chord(int lgval, int mod7) { return add_note(lgval, mod7, false, true); }

VoiceBuilder &VoiceBuilder::dots(int count)
{
    set_xdots(last_note(), uint32_t(count));
    return *this;
}

VoiceBuilder &VoiceBuilder::tuplet(int tupl, int intimeof)
{
    set_xtupl(last_note(), uint32_t(tupl));
    set_xintimeof(last_note(), uint32_t(intimeof));
    return *this;
}

VoiceBuilder &VoiceBuilder::grace()
{
    set_xgrace(last_note(), 1);
    return *this;
}

VoiceBuilder &VoiceBuilder::cue()
{
    set_xcue(last_note(), 1);
    return *this;
}

VoiceBuilder &VoiceBuilder::whole_measure()
{
    set_xrestchar(ensure_ntdata(last_note()), 1);
    return *this;
}

VoiceBuilder &VoiceBuilder::multi_measure(int measures)
{
    Node d = ensure_ntdata(last_note());
    set_xrestchar(d, 2);
    Node cd = next(d);
    // Reuses a CDDATA that already follows; otherwise adds one together with its CDDATA2, keeping
    // the order NOTE, NTDATA, CDDATA, CDDATA2.
    if (!cd || raw_kind(cd) != CDDATA) {
        cd = newOrlan(CDDATA, 0);
        insertvc(cd, d);
        insertvc(newOrlan(CDDATA2, 0), cd);
        // True when the NTDATA was itself the last node appended; last_ then moves to the new
        // CDDATA2.
        if (last_ == d)
            last_ = next(cd);
    }
    set_xrcmeas(cd, int16_t(measures));
    return *this;
}

VoiceBuilder &VoiceBuilder::clef(int type)
{
    set_xclef(append(CLEF), uint32_t(type));
    return *this;
}

VoiceBuilder &VoiceBuilder::key(std::initializer_list<int> accidentals)
{
    Node k = append(KEYSIG);
    int i = 0;
    for (int a : accidentals)
        if (i < xkeynot_count)
            set_xkeynot(k, i++, uint32_t(a));
    // Counts what was stored, so accidentals beyond xkeynot_count are dropped and not counted.
    set_xkeycnt(k, i);
    return *this;
}

VoiceBuilder &VoiceBuilder::time(int bpm, int beat)
{
    Node t = append(TIMESIG);
    set_xbpm(t, bpm);
    set_xbeat(t, beat);
    return *this;
}

VoiceBuilder &VoiceBuilder::beaming(std::initializer_list<int32_t> values)
{
    Node b = append(BEAMING);
    int i = 0;
    for (int32_t v : values)
        if (i < xbvalue_count)
            set_xbvalue(b, i++, v);
    return *this;
}

VoiceBuilder &VoiceBuilder::bar()
{
    set_xbarx(append(BAR), -30000);
    return *this;
}

VoiceBuilder &VoiceBuilder::print(int staff, int layer, int lhrh)
{
    Node p = append(PRINT);
    set_xsstaff(p, staff);
    set_xlayer(p, layer);
    set_xlhrh(p, lhrh);
    set_xslines(p, 5);
    set_xstaffsize(p, 50);
    set_xprintdir(p, 3);
    return *this;
}

VoiceBuilder &VoiceBuilder::system()
{
    set_xsys_voice(append(ENDSYST), uint32_t(voice_));
    return *this;
}

VoiceBuilder &VoiceBuilder::page()
{
    system();
    set_xendpage(last_, 1);
    return *this;
}

VoiceBuilder &VoiceBuilder::node(int kind)
{
    append(kind);
    return *this;
}

VoiceBuilder &VoiceBuilder::context(int context)
{
    // The context is stored as a signed byte in byte 1 of the record; -1 becomes 255.
    rec(last_)[1] = uint8_t(int8_t(context));
    return *this;
}

VoiceBuilder &VoiceBuilder::with(const std::function<void(Node)> &change)
{
    change(last_);
    return *this;
}

VoiceBuilder &VoiceBuilder::layout()
{
    for (Node n : notes)
        ensure_ntdata(n);
    return *this;
}

// Finds the note's layout node or makes one with defaults. It must directly follow the note, which
// is how a repeated call finds the same node again.
Node ensure_ntdata(Node note)
{
    Node d = next(note);
    if (d && raw_kind(d) == NTDATA)
        return d;
    d = newOrlan(NTDATA, 0);
    set_xscrhdx(d, -1000);
    set_xscrhdy(d, -1000);
    set_xstsize(d, 50);
    set_xstmdir(d, 3);
    insertvc(d, note);
    return d;
}

void clear_layout_records()
{
    for (VDATA &vd : voice_data)
        vd = VDATA{};
    // This also drops the chain heads that StaffChain stores in staff_data, so clear the records
    // before building chains.
    for (SDATA &sd : staff_data)
        sd = SDATA{};
}

PieceBuilder::PieceBuilder()
{
    for (int v = 0; v < MAX_VOICES; ++v)
        piece_start[v] = page_start[v] = NIL;
    voice_count = 0;
}

VoiceBuilder &PieceBuilder::voice(const char *part_name, int staff, int layer)
{
    int v = int(voices_.size());
    if (v >= MAX_VOICES)
        throw std::logic_error("piece builder: more than 64 voices");
    // Voices are held by pointer, so references returned earlier stay valid while voices_ grows.
    voices_.push_back(std::make_unique<VoiceBuilder>(v, part_name, staff, layer));
    piece_start[v] = page_start[v] = voices_.back()->head();
    voice_count = int16_t(v + 1);
    return *voices_.back();
}

StaffChain::StaffChain(int staff, int layer)
{
    // The chain begins with a dummy note whose NTDATA ends a chord and a beam. chord() can then
    // link its first note like any other, through next(last_).
    head_ = newOrlan(NOTE, 0);
    set_xendvcd(head_, 1);
    set_xvoice(head_, 54);
    Node d = newOrlan(NTDATA, 0);
    set_xendscd(d, 1);
    set_xendbeam(d, 1);
    insertvc(d, head_);
    staff_data[staff].ppnt[layer] = head_;
    last_ = head_;
}

StaffChain &StaffChain::chord(std::initializer_list<Node> notes, int stmdir)
{
    return chord(std::vector<Node>(notes), stmdir);
}

StaffChain &StaffChain::chord(const std::vector<Node> &notes, int stmdir)
{
    Node d = NIL;
    for (Node n : notes) {
        d = ensure_ntdata(n);
        set_xstmdir(d, uint32_t(stmdir));
        set_xendscd(d, 0);
        // Links run through the NTDATA: the previous one's xpnext names this note, and this one's
        // xpback names the previous note. Chording a and b gives head to a to b, with xendscd 0 on
        // a and 1 on b.
        Node prev = next(last_);
        set_xpnext(prev, n);
        set_xpback(d, last_);
        set_xpnext(d, NIL);
        last_ = n;
    }
    // d is the last note's NTDATA, or NIL for an empty list, which leaves the chain as it was.
    if (d) {
        set_xendscd(d, 1);
        if (!next(d) || raw_kind(next(d)) != CDDATA) {
            Node cd = newOrlan(CDDATA, 0);
            insertvc(cd, d);
            insertvc(newOrlan(CDDATA2, 0), cd);
        }
    }
    return *this;
}

StaffChain &StaffChain::end_beam()
{
    set_xendbeam(next(last_), 1);
    return *this;
}
