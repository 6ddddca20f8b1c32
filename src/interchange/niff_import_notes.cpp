// Import callbacks for time slices, measures, notes, rests and the chunks
// that shape them (stems, beams, tuplets, dots, ties, slurs, tremolos,
// accidentals).
#include "interchange/niff_import.h"

#include <algorithm>
#include <iterator>
#include <cstdint>

#include "editing/measures.h"
#include "engine/chain_passes.h"
#include "model/accidentals_in_force.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/view_state.h"

namespace {

NiffImport &S = niff_state;

constexpr const char *value_names[] = {"0", "1", "2", "4", "8", "16", "32", "64", "128", "256"};
constexpr const char *rest_shape_names[] = {"?",   "breve", "whole", "half", "quarter", "8th", "16th", "32nd",
                                            "64th", "128th", "256th", "mult4", "multHz", "multSlant", "comma",
                                            "slashes"};

const char *value_name(int lgval)
{
    return lgval >= 0 && lgval < int(std::size(value_names)) ? value_names[lgval] : "?";
}

// Values past a 128th have no note head or flag to draw: a file that asks
// for a shorter one gets the 128th.
constexpr int SHORTEST_VALUE = 8;
int note_value(int lgval)
{
    return std::min(lgval, SHORTEST_VALUE);
}

// A file's times stay well below where layout's time runs out, even a
// measure's start and an event's offset in it added.
constexpr int64_t LATEST_FILE_TIME = RL_TIME_DONE / 4;

int32_t ticks_of(const RATIONAL &r, bool *valid)
{
    *valid = r.denominator != 0;
    if (!*valid)
        return 0;
    return int32_t(std::clamp<int64_t>(int64_t(r.numerator) * 65536 / r.denominator, -LATEST_FILE_TIME,
                                       LATEST_FILE_TIME));
}

void clear_pending_note()
{
    S.beams_left = S.beams_right = S.flags = 0;
    S.grace = S.slashed = S.small = S.invisible = S.tie = false;
    S.stem_dir = 3;
    S.tuplet_count = 1;
    S.tuplet_value = 4;
    S.custom_graphic = -1;
}

// The first note of the chord that ends at last.
Node chord_start(Node last)
{
    Node first = last;
    for (Node n = back(last); n; n = back(n)) {
        const int k = kind(n);
        if (k == NOTE) {
            if (xendvcd(n))
                break;
            first = n;
        } else if (k == BAR || k == ENDSYST) {
            break;
        }
    }
    return first;
}

// Before the first note of a slice: the PRINT in force must name the staff
// of the voice the notes go to. Until the voices are split, voice and staff
// are one: voice 63 carries every staff from the 64th on, on the last staff
// a page holds (a PRINT naming staff 64 or more could never be formatted),
// and notation outside the staves stays on the staff before; naming the
// staff the file was at would put the voice on a staff the piece has not.
void print_for_staff()
{
    const int16_t v = niff_voice();
    const int16_t staff = v;
    if (S.staff_printed[v] == staff)
        return;
    if (S.print[v]) {
        set_xsstaff(S.print[v], staff);
    } else {
        Node print = newOrlan(PRINT, current_context);
        set_xsstaff(print, staff);
        set_xprintdir(print, 3);
        set_xslines(print, 5);
        set_xstaffsize(print, S.staff_size);
        niff_append(print);
        S.print[v] = print;
    }
    S.staff_printed[v] = staff;
}

// The NOTE joins the voice: in the chord of the previous note when it
// belongs to the same slice, with its stem layer.
void place_in_chord(Node note)
{
    const int16_t v = niff_voice();
    const bool same_slice = S.last_note_slice[v] == S.slice;
    Node previous = same_slice ? niff_last_note() : NIL;
    if (!same_slice)
        print_for_staff();
    niff_append(note);
    set_xendvcd(note, 1);
    set_xdir(note, uint8_t(S.stem_dir));
    if (previous) {
        if (xgrace(previous) == xgrace(note))
            set_xendvcd(previous, 0);
        if (xrest(previous) && !xrest(note) && xdir(note) < 3)
            set_xdir(previous, uint8_t(3 - xdir(note)));
        else if (xrest(note) && !xrest(previous) && xdir(previous) != 3 && xdir(previous) != 0)
            set_xdir(note, uint8_t(3 - xdir(previous)));
        if (xdir(previous) != xdir(note))
            S.mixed_directions = true;
    }
    S.last_note_slice[v] = S.slice;
    S.notes_in_measure = true;
    S.chord_unsettled = true;
    ++S.notes_made;
}

void set_niff_id(Node note, bool from_chunk)
{
    const int32_t id = from_chunk ? (S.part_id + 1) * 256 + (S.voice_id + 1) : 0;
    set_xpitch(note, uint16_t(id));
}

void set_tuplet(Node note)
{
    set_xtupl(note, uint8_t(std::clamp<int>(S.tuplet_count, 1, 255)));
    set_xintimeof(note, uint8_t(std::clamp<int>(S.tuplet_value, 1, 255)));
}

// ---- time slices ----
RIFFIOSuccess time_slice(NIFFIOChunkContext *, niffTimeSlice *p)
{
    niff_place_hairpins();
    bool valid = false;
    const int32_t t = ticks_of(p->startTime, &valid);
    if (!valid) {
        niff_trace(-1, " startTime %d/0 ignored", int(p->startTime.numerator));
        return RIFFIO_OK;
    }
    const int16_t v = niff_voice();
    const bool measure = p->type == tsMeasureStart;
    S.measure_slice = measure;
    S.slice_bar = NIL;
    int32_t time = t;
    if (measure) {
        S.event_offset = 0;
    } else {
        S.event_offset = t;
        time = niff_event_time(v);
    }
    niff_trace(-1, " %s%g", measure ? "tsMeasureStart=" : "tsEvent=",
               double(p->startTime.numerator) * 4 / p->startTime.denominator);
    niff_new_time_slice(time);
    S.event_slice = !measure;
    const bool staff_start = !S.staff_sliced;
    S.staff_sliced = true;
    if (measure) {
        if (S.system_start_time < 0)
            S.system_start_time = t;
        if (t < S.measure_start[v]) {
            // Once per import: a file can have this fault in every slice.
            if (!S.reported_backwards)
                report_error(2,
                             "Your NIFF file has incorrect tsMeasureStart times.\r\rA tsMeasureStart occurs at a "
                             "startTime before the previous tsMeasureStart startTime.\r\rPage %d system %d.",
                             int(S.page), int(S.system));
            S.reported_backwards = true;
            niff_trace(-1, " (backwards, page %d system %d)", int(S.page), int(S.system));
            S.measure_start[v] = t;
        } else if (staff_start) {
            // A staff begins a measure: the measure before it ended with
            // the voice's previous system.
            S.measure_start[v] = t;
        } else if (t != S.measure_start[v]) {
            niff_new_measure(t, niff_last_note());
        }
        S.barlines = 0;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess slice_placement(NIFFIOTagContext *, niffAbsPlacement *p)
{
    if (p->horizontal < 0)
        return RIFFIO_OK;
    const int32_t dx = niff_page_units(p->horizontal);
    Node x = newOrlan(NIFFX, current_context);
    set_xniffx(x, int16_t(std::clamp<int32_t>(S.measure_x + dx, INT16_MIN, INT16_MAX)));
    niff_append(x);
    if (S.measure_slice)
        S.measure_x += dx;
    return RIFFIO_OK;
}

// ---- notes and rests ----
int16_t accidental_for(Node note)
{
    const int16_t step = int16_t(xmod7(note));
    if (Node source = accidental_source_note(step, note); source && source != note)
        return int16_t(xacc(source));
    Node keysig = S.keysig[niff_voice()];
    for (int16_t acc : {2, 3, 4})
        if (acc_implied_by_keysig(keysig, step, acc))
            return acc;
    return 3;
}

RIFFIOSuccess note_end(NIFFIOChunkContext *, niffNotehead *p)
{
    S.stem_before_notes = false;
    Node note = newOrlan(NOTE, 0);
    set_niff_id(note, true);
    const int shape = std::clamp<int>(p->shape, 1, 4);
    const int beams = std::max(S.beams_left, S.beams_right);
    set_xlgval(note, uint8_t(note_value((shape + S.flags - 1 + beams) & 15)));
    set_xcbeam(note, S.beams_right > 0);
    set_xcsbeam(note, S.beams_right >= 2);
    set_xebeam(note, S.beams_right > 0 ? S.flags > 0 : (S.beams_left > 0 || S.flags > 0));
    set_xesbeam(note, (S.beams_right < 2 && S.beams_left > 1) || S.flags > 0);
    set_xcue(note, S.small && !S.grace);
    set_xgrace(note, S.grace);
    set_xnoslash(note, !S.slashed);
    set_tuplet(note);
    const int clef_offset = clefmod7(S.clef_code[niff_voice()], S.last[niff_voice()]);
    set_xmod7(note, int8_t(std::clamp<int>(p->staffStep + clef_offset - 5, -128, 127)));
    place_in_chord(note);

    if (S.tremolo && S.tremolo_two) {
        set_xtrembeam(note, 1);
        set_xtupl(note, uint8_t(std::min(2 * xtupl(note), 255u)));
        const int lgval = note_value((S.tremolo_beams + S.tremolo_strokes + 3) & 15);
        set_xlgval(note, uint8_t(lgval));
        // A power below zero or past a byte has no meaning here: the
        // written value stays.
        const int power = shape <= 3 ? lgval - (shape - 1) : S.tremolo_strokes;
        if (power >= 0 && power < 8)
            set_xintimeof(note, uint8_t(std::min<int>(xintimeof(note) << power, 255)));
        if (S.tremolo_first) {
            set_xcbeam(note, 1);
            set_xcsbeam(note, 1);
        } else {
            set_xebeam(note, 1);
            set_xesbeam(note, 1);
        }
    } else {
        set_xtremolo(note, uint8_t(S.tremolo ? std::min(S.tremolo_beams, 3) : 0));
    }
    if (S.rhombic_breve) {
        const int relative = S.custom_graphic < 0 ? -1 : S.custom_graphic - S.custom_graphic_base;
        set_xacc(note, relative == 0 || relative == 2 || relative == 4   ? 2
                       : relative == 1 || relative == 3 || relative == 5 ? 4
                                                                         : 3);
        set_xaccplot(note, 0);
        set_xnotehead(note, 9);
    } else {
        set_xacc(note, uint8_t(accidental_for(note)));
    }
    S.custom_graphic = -1;
    niff_trace(-1, " ##%d%c%s", int(xmod7(note)) / 7, "cdefgab"[((xmod7(note) % 7) + 7) % 7],
               value_name(int(xlgval(note))));
    return RIFFIO_OK;
}

RIFFIOSuccess note_placement(NIFFIOTagContext *, niffAbsPlacement *p)
{
    S.note_horizontal = p->horizontal;
    return RIFFIO_OK;
}

RIFFIOSuccess note_custom_graphic(NIFFIOTagContext *, SHORT *number)
{
    S.custom_graphic = *number;
    return RIFFIO_OK;
}

RIFFIOSuccess rest_chunk(niffRest *p);

RIFFIOSuccess rest_end(NIFFIOChunkContext *, niffRest *p)
{
    const RIFFIOSuccess result = rest_chunk(p);
    S.rest_small = false;
    return result;
}

RIFFIOSuccess rest_chunk(niffRest *p)
{
    const int numeral = S.rest_numeral;
    S.rest_numeral = 0;
    S.dotted_rest = NIL;
    if (p->shape == restVocalComma || p->shape == restVocal2Slashes) {
        // A breath mark, not a rest.
        niff_breath_mark(p->shape == restVocalComma ? 670 : 671);
        return RIFFIO_OK;
    }
    const bool measure_rest = p->shape == restWhole || p->shape == restMult4measures || p->shape == restMultHzBar;
    if (!measure_rest && !(p->shape == restBreve || (p->shape >= restHalf && p->shape <= rest128th))) {
        niff_trace(-1, " $shape=%d dur=%d/%d", int(p->shape), int(p->duration.numerator),
                   int(p->duration.denominator));
        return RIFFIO_OK;
    }
    const int measures = p->shape == restMultHzBar ? std::clamp(numeral, 1, 1000) : 1;
    Node rest = niff_make_rest(p->shape, true);
    clear_pending_note();
    if (!measure_rest) {
        // Its dots: those its duration has; 'augd' chunks may follow.
        bool valid = false;
        const int32_t ticks = ticks_of(p->duration, &valid);
        const int32_t plain = 131072 >> std::min<int>(xlgval(rest), 16);
        set_xdots(rest, valid && ticks == plain * 7 / 4 ? 2 : valid && ticks == plain * 3 / 2 ? 1 : 0);
        S.dotted_rest = rest;
        S.rest_dots = uint8_t(xdots(rest));
        S.rest_augds = 0;
    }
    // A multi-measure rest stands for its measures; each comes back as a
    // measure of its own, or the piece would lose them.
    for (int m = 1; m < measures; ++m) {
        const int16_t v = niff_voice();
        const int top = S.time_top[v], bottom = S.time_bottom[v];
        const int64_t t = int64_t(S.measure_start[v]) + (top > 0 && bottom > 0 ? top * 65536 / bottom : 65536);
        if (t > INT32_MAX / 2)
            break;
        niff_new_time_slice(int32_t(t));
        niff_new_measure(int32_t(t), niff_last_note());
        niff_make_rest(restWhole, true);
    }
    return RIFFIO_OK;
}

RIFFIOSuccess rest_numeral(NIFFIOTagContext *, SHORT *count)
{
    S.rest_numeral = *count;
    return RIFFIO_OK;
}

// ---- stems, beams, tuplets, dots, ties, slurs, tremolos ----
RIFFIOSuccess stem_start(NIFFIOChunkContext *)
{
    clear_pending_note();
    S.stem_before_notes = true;
    return RIFFIO_OK;
}

RIFFIOSuccess stem_placement(NIFFIOTagContext *, niffLogicalPlacement *p)
{
    S.stem_dir = p->vertical == logplaceVDefault ? 3 : p->vertical == logplaceVAbove ? 2 : 1;
    niff_trace(-1, "=%s", S.stem_dir == 3 ? "default" : S.stem_dir == 2 ? "up" : "down");
    return RIFFIO_OK;
}

// A rest's side: the stem layer of the voice it belongs to.
RIFFIOSuccess rest_placement(NIFFIOTagContext *, niffLogicalPlacement *p)
{
    S.stem_dir = p->vertical == logplaceVDefault ? 3 : p->vertical == logplaceVAbove ? 2 : 1;
    return RIFFIO_OK;
}

RIFFIOSuccess grace_note(NIFFIOTagContext *, RATIONAL *)
{
    S.grace = true;
    return RIFFIO_OK;
}

RIFFIOSuccess slashed_stem(NIFFIOTagContext *)
{
    S.slashed = true;
    return RIFFIO_OK;
}

RIFFIOSuccess small_size(NIFFIOTagContext *ctx)
{
    const RIFFIOFOURCC chunk = ctx && ctx->pchunkParent ? ctx->pchunkParent->fccId : niffckidStem;
    if (chunk == niffckidClef)
        S.clef_small = true;
    else if (chunk == niffckidRest)
        S.rest_small = true;
    else if (chunk == niffckidStem || chunk == niffckidNotehead)
        S.small = true;
    else
        niff_trace(-1, " SmallSize outside a clef, rest, stem or note ignored");
    return RIFFIO_OK;
}

RIFFIOSuccess number_of_flags(NIFFIOTagContext *, BYTE *flags)
{
    S.flags = *flags;
    return RIFFIO_OK;
}

RIFFIOSuccess beam_end(NIFFIOChunkContext *, niffBeam *p)
{
    S.beams_left = p->beamPartsToLeft;
    S.beams_right = p->beamPartsToRight;
    niff_trace(-1, " beamL,R=(%d,%d)", int(S.beams_left), int(S.beams_right));
    return RIFFIO_OK;
}

RIFFIOSuccess tuplet_start(NIFFIOChunkContext *)
{
    S.tuplet_count = 1;
    S.tuplet_value = 4;
    S.tuplet_given = false;
    S.chunk_id = -1;
    return RIFFIO_OK;
}

RIFFIOSuccess tuplet_desc(NIFFIOTagContext *, niffTupletDesc *p)
{
    const RATIONAL ab = p->transformRatioAB, cd = p->transformRatioCD;
    if (cd.denominator == 0 || ab.numerator <= 0) {
        niff_trace(-1, " TupletDesc %d/%d*%d/%d ignored", int(ab.numerator), int(ab.denominator),
                   int(cd.numerator), int(cd.denominator));
        return RIFFIO_OK;
    }
    const int64_t value = 4 * int64_t(cd.numerator) * ab.denominator / cd.denominator;
    if (value <= 0 || value > 255) {
        niff_trace(-1, " TupletDesc value %lld ignored", static_cast<long long>(value));
        return RIFFIO_OK;
    }
    S.tuplet_count = int16_t(std::min<int>(ab.numerator, 255));
    S.tuplet_value = int16_t(value);
    S.tuplet_given = true;
    niff_trace(-1, "=%d/%d*%d/%d=%dinTimeOf%s", int(ab.numerator), int(ab.denominator), int(cd.numerator),
               int(cd.denominator), int(S.tuplet_count), value_name(int(S.tuplet_value)));
    return RIFFIO_OK;
}

RIFFIOSuccess tuplet_end(NIFFIOChunkContext *)
{
    if (S.chunk_id >= 0) {
        int16_t *slot = S.tuplet_by_id[S.chunk_id % 64];
        if (S.tuplet_given) {
            slot[0] = S.tuplet_count;
            slot[1] = S.tuplet_value;
        } else if (slot[0] > 0) {
            S.tuplet_count = slot[0];
            S.tuplet_value = slot[1];
        }
    }
    // Between a stem and its notes the ratio waits for them; the note
    // before belongs to another chord.
    if (Node note = niff_last_note(); note && !S.stem_before_notes)
        set_tuplet(note);
    return RIFFIO_OK;
}

RIFFIOSuccess aug_dot_end(NIFFIOChunkContext *)
{
    Node note = niff_last_note();
    if (!note)
        return RIFFIO_OK;
    if (xrest(note)) {
        // A rest's duration has told its dots already; a rest of whole
        // measures has the rests that fill them, and no dots to add.
        if (note == S.dotted_rest && S.rest_augds < 3)
            set_xdots(note, uint8_t(std::max<int>(S.rest_dots, ++S.rest_augds)));
    } else if (xtrembeam(note)) {
        set_xintimeof(note, uint8_t(xintimeof(note) * 3 / 2 > 255 ? 255 : xintimeof(note) * 3 / 2));
    } else if (xdots(note) < 3) {
        set_xdots(note, uint8_t(xdots(note) + 1));
    }
    return RIFFIO_OK;
}

RIFFIOSuccess tie_nodes(NIFFIOTagContext *, SHORT *)
{
    if (Node note = niff_last_note())
        set_xtie(note, 3);
    return RIFFIO_OK;
}

RIFFIOSuccess slur_start(NIFFIOChunkContext *)
{
    S.slur_start = S.slur_piece = false;
    S.chunk_id = -1;
    return RIFFIO_OK;
}

// A slur's start, or the piece that carries it on at a system's start.
RIFFIOSuccess slur_opens(NIFFIOTagContext *)
{
    S.slur_start = true;
    return RIFFIO_OK;
}

RIFFIOSuccess slur_nodes(NIFFIOTagContext *ctx, SHORT *)
{
    return slur_opens(ctx);
}

// The piece at a system's end says the slur goes on into the next system:
// it stays open to the staff's end, so that the staff's last chord is
// slurred on.
RIFFIOSuccess slur_runs_on(NIFFIOTagContext *)
{
    S.slur_piece = true;
    return RIFFIO_OK;
}

RIFFIOSuccess slur_end(NIFFIOChunkContext *)
{
    if (S.slur_start) {
        (S.stem_dir == 1 ? S.open_slur_down : S.open_slur_up) = S.chunk_id;
    } else if (S.chunk_id >= 0 && !S.slur_piece) {
        if (S.open_slur_up == S.chunk_id)
            S.open_slur_up = -1;
        if (S.open_slur_down == S.chunk_id)
            S.open_slur_down = -1;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess tremolo_start(NIFFIOChunkContext *, niffTremolo *p)
{
    S.tremolo = true;
    S.tremolo_two = false;
    S.tremolo_first = false;
    S.tremolo_beams = p->attachedBeamParts;
    S.tremolo_strokes = p->unattachedBeamParts;
    return RIFFIO_OK;
}

RIFFIOSuccess tremolo_id(NIFFIOTagContext *, SHORT *id)
{
    S.chunk_id = *id;
    S.tremolo_two = true;
    return RIFFIO_OK;
}

RIFFIOSuccess tremolo_nodes(NIFFIOTagContext *, SHORT *)
{
    S.tremolo_first = true;
    return RIFFIO_OK;
}

RIFFIOSuccess accidental_end(NIFFIOChunkContext *, niffAccidental *p)
{
    Node note = niff_last_note();
    if (!note || xrest(note) || S.rhombic_breve)
        return RIFFIO_OK;
    if (p->shape >= 1 && p->shape <= 5) {
        set_xacc(note, p->shape);
        set_xaccplot(note, 1);
    }
    return RIFFIO_OK;
}

// The rests of a measure of the meter in force in voice v, as the program
// fills a new measure (two dotted quarters in 6/8, a whole and a quarter in
// 5/4); one whole rest where no meter is known or none fills the measure.
int measure_fill(int16_t v, MeasureRest *fill)
{
    const int top = S.time_top[v], bottom = S.time_bottom[v];
    if (top > 0 && bottom > 0 && bottom <= 64 && (bottom & (bottom - 1)) == 0) {
        const int n = make_measure_rests(int16_t(top), int16_t(bottom), fill);
        int32_t length = 0;
        for (int i = 0; i < n; ++i)
            length += (131072 >> fill[i].lgval) * (fill[i].dots ? 3 : 2) / 2;
        if (n > 0 && length == top * 65536 / bottom)
            return n;
    }
    fill[0] = {1, 0};
    return 1;
}

Node one_rest(int lgval, int dots, bool from_chunk)
{
    Node rest = newOrlan(NOTE, 0);
    set_xrest(rest, 1);
    set_niff_id(rest, from_chunk);
    set_xlgval(rest, uint8_t(std::clamp(lgval, 0, 15)));
    set_xdots(rest, uint8_t(dots));
    set_xcbeam(rest, S.beams_right > 0);
    set_xcsbeam(rest, S.beams_right >= 2);
    set_xebeam(rest, S.beams_right == 0 && S.beams_left > 0);
    set_xesbeam(rest, S.beams_right < 2 && S.beams_left > 1);
    set_xcue(rest, from_chunk && S.rest_small);
    set_xhider(rest, S.invisible);
    set_xtupl(rest, 1);
    set_xintimeof(rest, 4);
    place_in_chord(rest);
    return rest;
}

} // namespace

Node niff_make_rest(int32_t shape, bool from_chunk)
{
    S.stem_before_notes = false;
    const bool measure_rest = !from_chunk || shape == restWhole || shape == restMult4measures ||
                              shape == restMultHzBar;
    MeasureRest fill[16] = {{int16_t(shape - 1), 0}};
    const int count = measure_rest ? measure_fill(niff_voice(), fill) : 1;
    const int16_t pending_dir = S.stem_dir;
    if (!from_chunk)
        S.stem_dir = 3;
    Node rest = NIL;
    for (int i = 0; i < count; ++i) {
        // Each rest of a measure's fill is a chord of its own.
        if (i > 0) {
            niff_settle_chord();
            ++S.slice;
        }
        rest = one_rest(fill[i].lgval, fill[i].dots, from_chunk);
    }
    S.stem_dir = pending_dir;
    S.invisible = false;
    niff_trace(-1, " ##r%s", rest_shape_names[std::clamp<int>(shape, 0, int(std::size(rest_shape_names)) - 1)]);
    return rest;
}

// Once per chord, by the flag of the chord's own measure: a slice of the
// next measure must not settle it again by that measure's flag.
void niff_settle_chord()
{
    Node last = niff_last_note();
    if (!last || !S.chord_unsettled)
        return;
    S.chord_unsettled = false;
    const bool slur_open = S.open_slur_up >= 0 || S.open_slur_down >= 0;
    for (Node n = chord_start(last); n; n = next(n)) {
        if (kind(n) == NOTE) {
            if (!S.mixed_directions) {
                set_xdir(n, 3);
                set_xslur(n, slur_open ? 3 : 0);
            } else {
                const bool open = xdir(n) == 1 ? S.open_slur_down >= 0 : S.open_slur_up >= 0;
                set_xslur(n, open ? 3 : 0);
            }
        }
        if (n == last)
            break;
    }
}

int32_t niff_event_time(int16_t v)
{
    return int32_t(std::clamp<int64_t>(int64_t(S.measure_start[v]) + S.event_offset, INT32_MIN, INT32_MAX));
}

void niff_new_time_slice(int32_t ticks)
{
    ++S.slice;
    niff_settle_chord();
    S.mark_x = -50;
    S.mark_y = -150;
    S.fingering = NIL;
    S.tremolo = S.tremolo_two = S.tremolo_first = false;
    S.time = ticks;
    Node marker = newOrlan(NIFFT, current_context);
    set_xnwholec(marker, ticks);
    niff_append(marker);
}

void niff_new_measure(int32_t time, Node last_note)
{
    const int16_t v = niff_voice();
    (void)last_note;
    if (!S.notes_in_measure && S.measure_start[v] != time)
        niff_make_rest(0, false);
    ++S.bar;
    niff_trace(-1, " ##page=%d,sys=%d,staff=%d,partID=%d,bar=%d", int(S.page), int(S.system), int(S.staff),
               int(S.part_id), int(S.bar));
    Node bar = newOrlan(BAR, 0);
    niff_append(bar);
    if (S.end_repeat) {
        set_xleftdots(bar, 1);
        S.end_repeat = false;
    }
    S.slice_bar = bar;
    S.measure_start[v] = time;
    S.mixed_directions = false;
    S.notes_in_measure = false;
    S.barlines = 0;
}

void register_niff_notes(NIFFIOPParser p)
{
    NIFFIORegisterChunkTimeSlice(p, time_slice, nullptr);
    NIFFIORegisterTagAbsPlacement(p, niffckidTimeSlice, slice_placement);
    NIFFIORegisterChunkNotehead(p, nullptr, note_end);
    NIFFIORegisterTagAbsPlacement(p, niffckidNotehead, note_placement);
    NIFFIORegisterTagCustomGraphicTag(p, niffckidNotehead, note_custom_graphic);
    NIFFIORegisterChunkRest(p, nullptr, rest_end);
    NIFFIORegisterTagRestNumeral(p, niffckidRest, rest_numeral);
    NIFFIORegisterChunkStem(p, stem_start, nullptr);
    NIFFIORegisterTagLogicalPlacement(p, niffckidStem, stem_placement);
    NIFFIORegisterTagLogicalPlacement(p, niffckidRest, rest_placement);
    NIFFIORegisterTagGraceNote(p, niffckidStem, grace_note);
    NIFFIORegisterTagSlashedStem(p, NIFFIO_FOURCC_WILDCARD, slashed_stem);
    NIFFIORegisterTagSmallSize(p, NIFFIO_FOURCC_WILDCARD, small_size);
    NIFFIORegisterTagNumberOfFlags(p, NIFFIO_FOURCC_WILDCARD, number_of_flags);
    NIFFIORegisterChunkBeam(p, nullptr, beam_end);
    NIFFIORegisterChunkTuplet(p, tuplet_start, tuplet_end);
    NIFFIORegisterTagTupletDesc(p, niffckidTuplet, tuplet_desc);
    NIFFIORegisterChunkAugDot(p, nullptr, aug_dot_end);
    NIFFIORegisterTagNumberOfNodes(p, niffckidTie, tie_nodes);
    NIFFIORegisterChunkSlur(p, slur_start, slur_end);
    NIFFIORegisterTagNumberOfNodes(p, niffckidSlur, slur_nodes);
    NIFFIORegisterTagMultiNodeStartOfSyst(p, niffckidSlur, slur_opens);
    NIFFIORegisterTagMultiNodeEndOfSyst(p, niffckidSlur, slur_runs_on);
    NIFFIORegisterChunkTremolo(p, tremolo_start, nullptr);
    NIFFIORegisterTagID(p, niffckidTremolo, tremolo_id);
    NIFFIORegisterTagNumberOfNodes(p, niffckidTremolo, tremolo_nodes);
    NIFFIORegisterChunkAccidental(p, nullptr, accidental_end);
}
