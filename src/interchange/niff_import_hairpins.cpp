// Import callbacks for hairpins. A hairpin becomes a line annotation of the
// hairpin shape in front of the note where it starts, and an ending piece in
// front of the note where it ends, so that it stretches with the music and
// runs on across systems and pages as a drawn hairpin does.
#include "interchange/niff_import.h"

#include <algorithm>

#include "engine/engine_services.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/view_state.h"

namespace {

NiffImport &S = niff_state;

enum : int16_t { HAIRPIN_END = 0, OPENING = 1, CLOSING = 2 };
enum : uint32_t { FIRST_PIECE = 0, ENDING_PIECE = 1 };
// Offsets, length and opening of a hairpin the file does not place.
constexpr int16_t DEFAULT_X = -50, DEFAULT_Y = -350, DEFAULT_LENGTH = 150, OPENING_WIDTH = 50;

// The position of the slice that holds a note; -1 when the file gave none.
int32_t slice_x(Node note)
{
    for (Node n = back(note); n; n = back(n)) {
        const int k = kind(n);
        if (k == NIFFX)
            return xniffx(n);
        if (k == NIFFT || k == ENDSYST)
            break;
    }
    return -1;
}

Node note_after(Node node)
{
    for (Node n = next(node); n; n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

Node new_pdata()
{
    Node pd = newOrlan(PDATA, 0);
    set_xx1(pd, -1000);
    set_xy1(pd, -1000);
    set_xx2(pd, -1000);
    set_xy2(pd, -1000);
    return pd;
}

// The piece with its PDATA in front of note.
void put_piece(Node line, Node note)
{
    Node pd = new_pdata();
    set_next(line, pd);
    set_back(pd, line);
    insertvc_list(line, pd, back(note));
}

// The legs meet at the start of an opening hairpin and at the end of a
// closing one; either way the open end is OPENING_WIDTH wide about the
// line's middle.
void start_hairpin(const NiffHairpinEvent &e)
{
    Node note = niff_last_note();
    if (!note) {
        niff_trace(-1, " hairpin without a note ignored");
        return;
    }
    Node line = newOrlan(LINE, 0);
    set_xmetaline(line, 1);
    set_xline_resize(line, 1);
    set_xline_fromstaff(line, xline_fromstaff(template_line_anno));
    set_xlinewidth(line, xlinewidth(template_line_anno));
    set_xline_ord(line, FIRST_PIECE);
    const int16_t half = OPENING_WIDTH / 2;
    set_xstartx(line, e.x);
    set_xstarty(line, int16_t(e.direction == CLOSING ? std::min(e.y + half, INT16_MAX + 0) : e.y));
    set_xendx(line, DEFAULT_LENGTH);
    set_xendy(line, e.direction == CLOSING ? int16_t(-half) : half);
    // The clip box a drawn line gets: without one the box would be the
    // start point alone (fitting the line to its end sets only the box's
    // x), and the legs would be cut to a level stroke or to nothing.
    GE_default_line_clip(line);
    put_piece(line, note);
    if (e.id < 0)
        return; // nothing can end it: it keeps its default length
    NiffOpenHairpin &open = S.hairpins[e.id % NIFF_OPEN_HAIRPINS];
    open = {line, niff_voice(), e.id, S.page, S.system, slice_x(note)};
}

void end_hairpin(const NiffHairpinEvent &e)
{
    NiffOpenHairpin *open = e.id >= 0 ? &S.hairpins[e.id % NIFF_OPEN_HAIRPINS] : nullptr;
    if (!open || !open->line || open->id != e.id || open->voice != niff_voice()) {
        niff_trace(-1, " end of hairpin %d that did not start here ignored", int(e.id));
        return;
    }
    Node line = open->line;
    open->line = NIL;
    Node note = niff_last_note();
    if (!note || note_after(line) == note)
        return; // ends on its own note: the default length stays
    const bool same_system = open->page == S.page && open->system == S.system;
    const int32_t end_x = slice_x(note);
    if (same_system && open->x >= 0 && end_x > open->x) {
        const double length = (end_x - open->x) * S.resize_factor;
        set_xendx(line, int16_t(std::clamp<double>(length, 1, INT16_MAX)));
    }
    // The ending piece pairs with the first by their equal end point; its
    // start is seen from its own note.
    Node ending = copyOrlan(line);
    set_next(ending, NIL);
    set_back(ending, NIL);
    set_xline_ord(ending, ENDING_PIECE);
    set_xstartx(ending, int16_t(std::clamp<int32_t>(int32_t(xstartx(line)) - xendx(line), INT16_MIN, INT16_MAX)));
    put_piece(ending, note);
}

RIFFIOSuccess hairpin_start(NIFFIOChunkContext *, niffHairpin *)
{
    S.placement_given = false;
    S.chunk_id = -1;
    return RIFFIO_OK;
}

RIFFIOSuccess hairpin_end(NIFFIOChunkContext *, niffHairpin *p)
{
    if (p->direction != HAIRPIN_END && p->direction != OPENING && p->direction != CLOSING) {
        niff_trace(-1, " hairpin direction %d ignored", int(p->direction));
        return RIFFIO_OK;
    }
    if (S.hairpin_event_count >= NIFF_HAIRPIN_EVENTS) {
        niff_trace(-1, " too many hairpins in one slice");
        return RIFFIO_OK;
    }
    NiffHairpinEvent &e = S.hairpin_events[S.hairpin_event_count++];
    e.direction = p->direction;
    e.id = S.chunk_id;
    e.x = S.placement_given ? S.mark_x : DEFAULT_X;
    e.y = S.placement_given ? S.mark_y : DEFAULT_Y;
    niff_trace(-1, " hairpin %s id=%d", p->direction == HAIRPIN_END ? "end" : "start", int(S.chunk_id));
    return RIFFIO_OK;
}

} // namespace

void niff_place_hairpins()
{
    // Ends first: a hairpin may start where the one before it ends.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < S.hairpin_event_count; ++i) {
            const NiffHairpinEvent &e = S.hairpin_events[i];
            if (pass == 0 && e.direction == HAIRPIN_END)
                end_hairpin(e);
            else if (pass == 1 && e.direction != HAIRPIN_END)
                start_hairpin(e);
        }
    S.hairpin_event_count = 0;
}

void register_niff_hairpins(NIFFIOPParser p)
{
    NIFFIORegisterChunkHairpin(p, hairpin_start, hairpin_end);
}
