// The beam buffer: per page staff, print layer, stem direction and grace
// flag, the first and last note of the beam being built while the system
// drawing walks the columns. A beam is drawn once its last chord arrives;
// a chord beamed to nothing is drawn at once.
#include <cstdio>
#include <cstring>

#include "engine/chord_drawing.h"
#include "engine/engine_services.h"
#include "engine/spacing.h"
#include "model/fields.h"
#include "model/dumps.h"
#include "model/layout_records.h"
#include "model/report_error.h"
#include "model/staff_chains.h"

namespace {
// A slot is empty exactly when first is NIL. The last member is the last note of the newest chord
// taken in, the point from which beam_next looks for the continuation.
struct Slot {
    Node first, last;
};
// Directions are 1 (down) and 2 (up); index 0 is never used.
Slot buffer[MAX_STAVES][CHAIN_LAYERS][3][2];
// Set to 1 when an ordinary beam was opened or extended and still waits for more chords. Grace
// beams never touch it, which is why it has no grace index and why fix_beam_buffer moves only
// slots with grace 0.
int16_t continuing[MAX_STAVES][CHAIN_LAYERS][3];

bool system_staff(int p) { return p >= first_pstaff && p <= last_pstaff && p >= 0 && p < MAX_STAVES; }
bool real_dir(int d) { return d == STEM_DOWN || d == STEM_UP; }

void empty(Slot &s) { s.first = s.last = NIL; }
} // namespace

// Zero bytes have to read as NIL for the slots to count as empty. Rows of staves outside
// first_pstaff to last_pstaff keep their contents.
void clear_beam_buffer()
{
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        if (p < 0 || p >= MAX_STAVES)
            continue;
        std::memset(buffer[p], 0, sizeof buffer[p]);
        std::memset(continuing[p], 0, sizeof continuing[p]);
    }
}

// Takes one finished chord, from its first to its last note. It extends the open beam in the
// matching slot, completes it, or prints it and starts afresh. Stem direction and grace come from
// the first note, the end of the beam from the last.
void beam_buffer_endchord(Node note, Node last, int16_t pstaff, int16_t layer)
{
    if (pstaff == -1)
        report_error(4, "bad pstaff in endchord (spacing2)");
    int dir = stem_dir_of(note);
    int grace = xgrace(note) ? 1 : 0;
    // A chord the buffer has no slot for cannot join a beam: it is drawn
    // on its own rather than written outside the table.
    if (pstaff < 0 || pstaff >= MAX_STAVES || layer < 0 || layer >= CHAIN_LAYERS || !real_dir(dir)) {
        // A pstaff of -1 has had its own message above, so it is not reported twice.
        if (pstaff != -1)
            report_error(4, "endchord: no beam slot for pstaff %hd, layer %hd, dir %d", pstaff, layer, dir);
        printcd(note, last, pstaff, layer);
        return;
    }
    Slot &slot = buffer[pstaff][layer][dir][grace];
    int16_t &cont = continuing[pstaff][layer][dir];
    bool ends = xendbeam(ntdata_of(last));
    if (slot.first) {
        int16_t code = 3;
        // The chord belongs to the open beam only if the note after the beam's last one is exactly
        // this chord's first note. The code that beam_next may write is of no use here; only
        // fix_beam_buffer acts on it.
        if (beam_next(slot.last, &code) == note) {
            if (ends) {
                printbeam(slot.first, last, pstaff, layer);
                empty(slot);
                if (!grace)
                    cont = 0;
            } else {
                // Only the far end moves; first stays at the start of the beam, since printbeam
                // needs both ends.
                slot.last = last;
                if (!grace)
                    cont = 1;
            }
            return;
        }
        // The open beam does not reach this chord.
        printbeam(slot.first, slot.last, pstaff, layer);
        // With the slot emptied, control falls through and the chord is treated as if no beam had
        // been open.
        empty(slot);
        if (!grace)
            cont = 0;
    }
    // An ending chord with no beam before it has nothing to join, so it is printed as a single
    // chord and leaves the slot empty.
    if (ends) {
        printcd(note, last, pstaff, layer);
        return;
    }
    slot = {note, last};
    if (!grace)
        cont = 1;
}

// Follows beams that go on in a neighbouring staff. Each continuing beam is moved to the slot
// where beam_buffer_endchord will look when the next chord arrives; left in the old slot, it would
// not be found.
void fix_beam_buffer()
{
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        if (p < 0 || p >= MAX_STAVES)
            continue;
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            for (int d = STEM_DOWN; d <= STEM_UP; ++d) {
                if (continuing[p][layer][d] != 1)
                    continue;
                Slot &src = buffer[p][layer][d][0];
                if (!src.first) {
                    report_error(4, "new_note_in_beam logic error in fix_beam_buffer: pstaff %hd, layer %d, dir %hd",
                                 int16_t(p), layer, int16_t(d));
                    continue;
                }
                // The value 3 is set beforehand and means that the beam stays in its slot;
                // beam_next changes it when the next note lies elsewhere.
                int16_t code = 3;
                beam_next(src.last, &code);
                if (code == 3)
                    continue;
                // The code gives both the neighbour and the stem direction of the new slot. From
                // staff 3, code 2 leads to staff 4 with stems up, and code 1 to staff 2 with stems
                // down.
                int q = code == 2 ? p + 1 : p - 1;
                if (!system_staff(q) || !real_dir(code)) {
                    report_error(4, "fix_beam_buffer: nextpstaff %hd out of range %hd..%hd", int16_t(q),
                                 first_pstaff, last_pstaff);
                    // The beam cannot follow its notes: draw what there is.
                    printbeam(src.first, src.last, int16_t(p), int16_t(layer));
                    empty(src);
                    continue;
                }
                Slot &target = buffer[q][layer][code][0];
                // A beam already in the target slot is printed before it is overwritten. Its flag
                // has to go too, or the loop, on reaching staff q later, would take the moved beam
                // for one continuing there and move it again.
                if (target.first) {
                    printbeam(target.first, target.last, int16_t(q), int16_t(layer));
                    empty(target);
                    continuing[q][layer][code] = 0;
                }
                target = src;
                empty(src);
            }
        }
    }
    // The flags describe only the chords taken since the last call. The open beams themselves stay
    // in the buffer.
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        if (p >= 0 && p < MAX_STAVES)
            std::memset(continuing[p], 0, sizeof continuing[p]);
}

// Reports beams still open, grace beams included, without printing or removing them.
void check_beams_terminated()
{
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        if (p < 0 || p >= MAX_STAVES)
            continue;
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (int d = STEM_DOWN; d <= STEM_UP; ++d)
                for (int g = 0; g < 2; ++g)
                    if (buffer[p][layer][d][g].first)
                        report_error(4, "Unterminated beam: pstaff %hd, dir %hd, grace %hd", int16_t(p),
                                     int16_t(d), int16_t(g));
    }
}

void dump_beam_buffer()
{
    open_dump_file("\nContents of the beam buffer:\n");
    char line[128];
    for (int p = first_pstaff; p <= last_pstaff; ++p) {
        if (!system_staff(p))
            continue;
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (int dir = STEM_DOWN; dir <= STEM_UP; ++dir)
                for (int grace = 0; grace < 2; ++grace) {
                    const Slot &s = buffer[p][layer][dir][grace];
                    if (!s.first)
                        continue;
                    std::snprintf(line, sizeof line, "Beam: pstaff %hd, layer %d, dir %hd, grace %hd; first %lx last %lx\n",
                                  int16_t(p), layer, int16_t(dir), int16_t(grace), (unsigned long)s.first.ix,
                                  (unsigned long)s.last.ix);
                    open_dump_file(line);
                }
    }
}
