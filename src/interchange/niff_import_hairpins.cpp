// Import callbacks for hairpins. A hairpin becomes one line annotation of
// the hairpin shape in front of the note where it starts, whose length and
// opening are completed where it ends: from where the file placed its two
// ends, else from the distance between their slices.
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
enum : uint32_t { FIRST_PIECE = 0 };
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

int16_t clamp16(double v)
{
    return int16_t(std::clamp<double>(v, INT16_MIN, INT16_MAX));
}

// How far the middle line of the note's staff lies under its top line, as
// the PRINT in force draws it.
int32_t middle_below_top(Node note)
{
    for (Node n = back(note); n; n = back(n))
        if (kind(n) == PRINT) {
            const int lines = xslines(n), size = xstaffsize(n);
            return (std::clamp(lines, 1, 12) - 1) * (size >= 1 && size <= 255 ? size : 50) / 2;
        }
    return 100;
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
    set_xline_resize(line, xline_resize(template_line_anno));
    set_xline_fromstaff(line, xline_fromstaff(template_line_anno));
    set_xlinewidth(line, xlinewidth(template_line_anno));
    set_xline_ord(line, FIRST_PIECE);
    const int16_t half = OPENING_WIDTH / 2;
    if (e.placed) {
        // Placed from the staff, as the file measured it.
        set_xline_fromstaff(line, 1);
        set_xstartx(line, clamp16(e.h * S.resize_factor));
        set_xstarty(line, clamp16(middle_below_top(note) - e.v * S.resize_factor));
    } else {
        set_xstartx(line, e.x);
        set_xstarty(line, int16_t(e.direction == CLOSING ? std::min(e.y + half, INT16_MAX + 0) : e.y));
    }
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
    open = {line, niff_voice(), e.id, S.page, S.system, slice_x(note), e.placed, e.h, e.v};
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
    if (!same_system || open->x < 0 || end_x < open->x)
        return; // nothing to measure it by: the default length stays
    // Each end stands off its note's slice by where the file placed it.
    const bool placed = open->placed && e.placed;
    const double length = (end_x - open->x + (placed ? e.h - open->h : 0)) * S.resize_factor;
    if (length >= 1)
        set_xendx(line, clamp16(length));
    if (placed)
        set_xendy(line, clamp16((open->v - e.v) * S.resize_factor));
    // The clip box follows the line's new size, or its legs would be cut.
    GE_default_line_clip(line);
}

RIFFIOSuccess hairpin_placement(NIFFIOTagContext *, niffAbsPlacement *p)
{
    S.hairpin_placed = true;
    S.hairpin_h = niff_page_units(p->horizontal);
    S.hairpin_v = niff_page_units(p->vertical);
    return RIFFIO_OK;
}

RIFFIOSuccess hairpin_start(NIFFIOChunkContext *, niffHairpin *)
{
    S.placement_given = false;
    S.hairpin_placed = false;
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
    e.x = DEFAULT_X;
    e.y = DEFAULT_Y;
    e.placed = S.hairpin_placed;
    e.h = S.hairpin_h;
    e.v = S.hairpin_v;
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
    NIFFIORegisterTagAbsPlacement(p, niffckidHairpin, hairpin_placement);
}
