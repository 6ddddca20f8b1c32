// Merging of rest-only measures. When a bar column is spaced, the measures
// after it are tried on every chain at once: as long as each staff holds
// only rests, the run grows; the first rest of each staff then stands for
// the run and the other rests leave the staff chains (they stay in their
// voices, so playback and editing still see them).
#include "engine/rest_measures.h"

#include <cstdlib>

#include "engine/chain_walk.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/in_force.h"
#include "model/lists.h"
#include "model/navigation.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_chains.h"
#include "model/view_state.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

constexpr int32_t NEAR = 50;

struct ChainRun {
    Node cursor = NIL, end = NIL;
    int count = 0;
    int16_t code = 0;
};

ChainRun runs[MAX_STAVES][CHAIN_LAYERS];

Node time_signature_in_force(Node note)
{
    Node ts = find_object(TIMESIG, note);
    return ts ? ts : findprev_until(TIMESIG, note, 0, 0);
}

// The measure's length under the time signature ts in force at note; -1
// when none is known (no signature, or a beat of 0 left by an edit).
int32_t measure_length(Node ts, Node note)
{
    if (!ts || xbeat(ts) == 0)
        return -1;
    if (param_array[PARAM_POLYTEMPO].changed)
        return int32_t(double(xval_float(PARAM_POLYTEMPO, note)) * 65536.0 * double(xbpm(ts)) / double(xbeat(ts)));
    return int32_t(xbpm(ts)) * 65536 / xbeat(ts);
}

// Takes a removable rest out of the staff chain; a rest alone in its staff
// chord also gives up the chord's records.
void take_out(Node n, int16_t p)
{
    if (!xrest(n)) {
        report_error(4, "Error in look_for_measures_of_rests; got a note on staff %hd!", p);
        return;
    }
    Node before = chain_prev(n);
    if (ends_staff_chord(n) && before && ends_staff_chord(before)) {
        Node d = ntdata_of(n);
        Node cd = next(d);
        if (!cd || kind(cd) != CDDATA) {
            report_error(4, "CDDATA logic error in spacing2");
        } else {
            Node cd2 = next(cd);
            if (!cd2 || kind(cd2) != CDDATA2) {
                report_error(4, "CDDATA2 logic error in spacing2");
            } else {
                set_xendscd(d, 0);
                removevc(cd2);
                removevc(cd);
            }
        }
    }
    removestf(n);
}

void merge_chain(int16_t p, int i, int n)
{
    ChainRun &r = runs[p][i];
    const int16_t code = r.code;
    Node end = r.cursor;
    Node f = chain_next(staff_data[p].pcur[i]);
    if (!f)
        return;
    if (code == MEASURE_UP_RESTS || code == MEASURE_DOWN_RESTS) {
        const int side = code == MEASURE_DOWN_RESTS ? STEM_UP : STEM_DOWN;
        while (f && xgrace(f) && stmdir(f) == side)
            f = chain_next(f);
        if (!f)
            return;
    }
    Node after = ends_staff_chord(f) ? NIL : chain_next(f);
    if (n < 2) {
        if (code != MEASURE_UP_RESTS)
            set_xrestchar(ntdata_of(f), 1);
        if (code != MEASURE_DOWN_RESTS && after && xrest(after))
            set_xrestchar(ntdata_of(after), 1);
    } else {
        set_xrestchar(ntdata_of(f), 2);
        if (Node cd = cddatptr(f))
            set_xrcmeas(cd, int16_t(n));
        if (after)
            set_xrestchar(ntdata_of(after), 2);
    }
    Node h = after ? after : f;
    if (h == end || !end)
        return;
    const int16_t ymid = staff_data[p].ymid, yspace = staff_data[p].yspace;
    for (Node m = chain_next(h); m;) {
        Node following = chain_next(m);
        const bool last = m == end;
        bool removable = code >= MEASURE_SEPARATE_REST || (code == MEASURE_UP_RESTS && stmdir(m) == STEM_UP) ||
                         (code == MEASURE_DOWN_RESTS && stmdir(m) == STEM_DOWN);
        if (removable) {
            take_out(m, p);
        } else if ((code == MEASURE_UP_RESTS || code == MEASURE_DOWN_RESTS) && xrest(m) && xdir(m) == 3) {
            int32_t off = int32_t(yspace) * xval_int(PARAM_STAFF_SPACES_OFFSET_RESTS, m, nullptr);
            set_xhdy(ntdata_of(m), int16_t(code == MEASURE_UP_RESTS ? ymid - off : ymid + off));
        }
        if (last)
            break;
        m = following;
    }
}

} // namespace

void look_for_measures_of_rests(int16_t bar_flags[MAX_STAVES][CHAIN_LAYERS])
{
    for (int p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            runs[p][i] = {staff_data[p].pcur[i], NIL, 0, 0};
    int n = 0;
    bool go_on = true;
    while (go_on) {
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (int i = 0; i < CHAIN_LAYERS; ++i) {
                ChainRun &r = runs[p][i];
                Node note = bar_flags[p][0] && r.cursor ? chain_next(r.cursor) : NIL;
                if (i >= 1 && note) {
                    // Higher layers take part only with a chord inside
                    // layer 0's measure.
                    if (Node n0 = runs[p][0].cursor ? chain_next(runs[p][0].cursor) : NIL) {
                        int32_t t = chord_time(note), t0 = chord_time(n0), r0 = find_meas_time_left(n0);
                        if (!(t0 - NEAR <= t && t < t0 + r0 - NEAR))
                            note = NIL;
                    }
                }
                if (i >= 1 && !note) {
                    r.end = r.cursor;
                    continue;
                }
                Node last = NIL;
                int16_t code = MEASURE_MUSIC;
                if (note && !(i >= 1 && n > 0))
                    code = is_whole_rest(note, &last);
                if (!(code == MEASURE_RESTS || (code == MEASURE_RESTS_AFTER_ITEMS && r.count == 0)))
                    go_on = false;
                if (i >= 1)
                    go_on = false;
                if (code != MEASURE_RESTS && (r.count != 0 || code == MEASURE_MUSIC))
                    continue;
                ++r.count;
                r.code = code;
                r.end = last;
            }
        if (go_on)
            ++n;
        if (n > 0 && !go_on)
            break;
        for (int p = first_pstaff; p <= last_pstaff; ++p)
            for (int i = 0; i < CHAIN_LAYERS; ++i)
                if (runs[p][i].end)
                    runs[p][i].cursor = runs[p][i].end;
    }
    for (int16_t p = first_pstaff; p <= last_pstaff; ++p)
        for (int i = 0; i < CHAIN_LAYERS; ++i)
            if (runs[p][i].count != 0)
                merge_chain(p, i, n);
}

int16_t is_whole_rest(Node note, Node *last_out)
{
    *last_out = NIL;
    if (!note) {
        report_error(4, "logic error in 'is_whole_rest'");
        return MEASURE_MUSIC;
    }
    bool music[3] = {}, separate[3] = {}, anno[3] = {}; // by side: 1 down, 2 up
    bool start_items = false, inside_items = false, leading = true;
    int notes[3] = {};
    int32_t total = 0, by_side[3] = {};
    for (Node x = note;;) {
        Node F, L;
        total += staff_chord_durashn(x, &F, &L);
        if (!F || !L)
            break;
        if (stmdir(F) == STEM_DOWN)
            by_side[STEM_DOWN] += durashn(F, 1);
        if (stmdir(L) == STEM_UP)
            by_side[STEM_UP] += durashn(L, 1);
        for (Node m = F;; m = chain_next(m)) {
            const int side = stmdir(m) == STEM_UP ? STEM_UP : STEM_DOWN;
            ++notes[side];
            if (!xrest(m))
                music[side] = true;
            else if (xseparate(m))
                separate[side] = true;
            // Music on both sides leaves no side of rests: nothing further
            // in the measure can change that.
            if (music[STEM_UP] && music[STEM_DOWN])
                return MEASURE_MUSIC;
            if (check_for_clef_etc(m, 0))
                (leading ? start_items : inside_items) = true;
            if (check_for_anno_etc(m))
                (leading ? start_items : anno[side]) = true;
            if (m == L || !chain_next(m))
                break;
        }
        leading = leading && xgrace(L);
        *last_out = L;
        Node after = chain_next(L);
        if (!after)
            break;
        Node cd = chord_cd(after);
        if (!leading && cd && xnewmeas(cd))
            break;
        x = after;
    }

    const int up = STEM_UP, down = STEM_DOWN;
    // Music or an annotation can leave rests only on the other side, and
    // only when both sides fill one measure, so their lengths agree. Most
    // measures end here, before the time signature in force is looked for
    // (a walk back through the system, or the piece when there is none).
    if (inside_items || ((music[up] || music[down] || anno[up] || anno[down]) &&
                         std::abs(by_side[up] - by_side[down]) > 2 * NEAR))
        return MEASURE_MUSIC;
    Node ts = time_signature_in_force(note);
    const int32_t m = measure_length(ts, note);
    // Without a measure length (no time signature, or a beat of 0) nothing
    // can fill the measure, even a rest measured by that same missing length.
    if (m < 0 || xno_cwr(ts))
        return MEASURE_MUSIC;
    if (std::abs(by_side[up] - m) <= NEAR && std::abs(by_side[down] - m) <= NEAR) {
        if (!music[up] && !anno[up] && !music[down] && !anno[down] && (!separate[up] || notes[up] == 1) &&
            (!separate[down] || notes[down] == 1))
            return separate[up] || separate[down] ? MEASURE_SEPARATE_REST
                                                  : start_items ? MEASURE_RESTS_AFTER_ITEMS : MEASURE_RESTS;
        if (!music[up] && !anno[up] && (!separate[up] || notes[up] == 1))
            return MEASURE_UP_RESTS;
        if (!music[down] && !anno[down] && (!separate[down] || notes[down] == 1))
            return MEASURE_DOWN_RESTS;
        return MEASURE_MUSIC;
    }
    if (std::abs(total - m) > NEAR || music[up] || music[down] || anno[up] || anno[down])
        return MEASURE_MUSIC;
    if (separate[up] || separate[down])
        return notes[up] + notes[down] == 1 && m >= 32718 ? MEASURE_SEPARATE_REST : MEASURE_MUSIC;
    return start_items ? MEASURE_RESTS_AFTER_ITEMS : MEASURE_RESTS;
}

int16_t check_for_clef_etc(Node node, int16_t flag)
{
    const uint64_t run = run_kinds(node);
    auto in_run = [&](int k) { return (run & kind_bit(k)) != 0; };
    if (flag == 0)
        return in_run(CLEF) || in_run(TIMESIG) || in_run(KEYSIG) || in_run(SPACE);
    if (in_run(TIMESIG) || in_run(SPACE))
        return 1;
    if (!in_run(CLEF) && !in_run(KEYSIG))
        return 0;
    if (find_time_in_system(node) != 0)
        return 1;
    Node e = findprev_until(ENDSYST, node, 0, 0);
    if (!e || xstartpiece(e))
        return 0;
    return findfirst(CLEF, e, ENDSYST) || findfirst(KEYSIG, e, ENDSYST);
}

int16_t check_for_anno_etc(Node node)
{
    if (run_kinds(node) & (kind_bit(LINE) | kind_bit(TPARAM)) || xferm(node))
        return 1;
    return MODE == 1 && !current_anno && node == insertion_point;
}
