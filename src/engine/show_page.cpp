// Walking every voice to a page: where the page starts in each voice, the
// PARAM changes in force there, the voice records and staff records reset
// for it, and a warning when voices disagree about what came before.
#include <cstdio>
#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/page_queries.h"
#include "engine/curves.h"
#include "engine/page_starts.h"
#include "model/alerts.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/list_edits.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "params/param_lookup.h"

int16_t beat_warnings_wanted = 1;

namespace {

// The last node of each kind seen on a forward walk, and the bar count in
// the way bar_number_at counts it backwards: numbered bars since the last
// restart.
struct RecordsWalk {
    PageStartRecords seen;
    int16_t restart_base = 0, count = 0;
    bool restarted = false;

    void pass(Node n, int k)
    {
        switch (k) {
        case PRINT: seen.print = n; break;
        case BEAMING: seen.beaming = n; break;
        case CLEF: seen.clef = n; break;
        case KEYSIG: seen.keysig = n; break;
        case TIMESIG: seen.timesig = n; break;
        case BAR:
            if (xrestart(n)) {
                restarted = true;
                restart_base = int16_t(xrestart_num(n));
                count = 0;
            } else if (!xunnumbered(n)) {
                ++count;
            }
            break;
        default: break;
        }
    }
    PageStartRecords at_here() const
    {
        PageStartRecords r = seen;
        r.bar_number = int16_t((restarted ? restart_base : option_word(current_context, OPT_FIRST_BAR_NUMBER)) +
                               count);
        return r;
    }
};

std::vector<PageStartRecords> last_records;

// The walk's state where a page starts in a voice, kept so that a later
// page is found from the nearest page start already walked to, not from
// the start of the piece: a page near the end of a long piece then costs
// what the first one does.
struct PageStart {
    Node endsyst;          // the ENDSYST that starts the page
    int64_t bars, beats;   // through the page before
    RecordsWalk records;
    Node param_chain;
    size_t params_seen;    // how many of the voice's first_params are before the page
};
struct VoiceStarts {
    Node piece_start = NIL;
    std::vector<PageStart> pages;     // [i] starts page i + 2
    std::vector<int16_t> first_params; // PARAM indices in the order first met
    std::bitset<PARAM_MAX + 1> met;
};
// What the starts were found under; any edit of the voices' structure,
// another context or a fresh pool drops them all.
struct StartsKey {
    uint32_t undo_edits = 0, list_edits = 0, pool = 0;
    int16_t context = -1;
    bool operator==(const StartsKey &) const = default;
};
StartsKey starts_key;
std::vector<VoiceStarts> voice_starts;

VoiceStarts &starts_of(int16_t voice)
{
    StartsKey now{undo_edit_count, list_edit_count, pool_generation, current_context};
    if (!(now == starts_key)) {
        voice_starts.clear();
        starts_key = now;
    }
    if (voice_starts.size() <= size_t(voice))
        voice_starts.resize(size_t(voice) + 1);
    VoiceStarts &vs = voice_starts[size_t(voice)];
    if (vs.piece_start != piece_start[voice]) {
        vs = VoiceStarts{};
        vs.piece_start = piece_start[voice];
    }
    return vs;
}

} // namespace

void forget_page_starts()
{
    voice_starts.clear();
    starts_key = StartsKey{};
}

const PageStartRecords &page_start_records(int voice)
{
    static const PageStartRecords none;
    return voice >= 0 && size_t(voice) < last_records.size() ? last_records[size_t(voice)] : none;
}

Node findpage(int16_t voice, int16_t page, int64_t *bars, int64_t *beats)
{
    return findpage(voice, page, bars, beats, nullptr);
}

Node findpage(int16_t voice, int16_t page, int64_t *bars, int64_t *beats, PageStartRecords *records)
{
    for (int p = 0; p <= page; ++p)
        bars[p] = beats[p] = 0;
    param_chain[voice] = NIL;
    Node head = piece_start[voice];
    set_xsys_voice(head, uint32_t(voice));
    RecordsWalk walk;
    if (records)
        *records = walk.at_here();
    if (page <= 1)
        return head;
    VoiceStarts &vs = starts_of(voice);
    // Go on from the last page start known at or before the page.
    int p = 1;
    Node last_endsyst = head;
    if (size_t known = std::min(vs.pages.size(), size_t(page - 1))) {
        const PageStart &at = vs.pages[known - 1];
        for (size_t i = 0; i < known; ++i) {
            bars[i + 1] = vs.pages[i].bars;
            beats[i + 1] = vs.pages[i].beats;
        }
        p = int(known) + 1;
        bars[p] = at.bars;
        beats[p] = at.beats;
        walk = at.records;
        param_chain[voice] = at.param_chain;
        for (size_t i = 0; i < at.params_seen; ++i)
            param_array[vs.first_params[i]].changed = 1;
        last_endsyst = at.endsyst;
        if (records)
            *records = walk.at_here();
        if (p == page)
            return last_endsyst;
    }
    for (Node n = next(last_endsyst); n; n = next(n)) {
        int k = kind(n);
        walk.pass(n, k);
        switch (k) {
        case PARAM: {
            int16_t index = xparam_index(n);
            if (index >= 1 && index <= PARAM_MAX) {
                set_xprev_param(n, param_chain[voice]);
                param_chain[voice] = n;
                param_array[index].changed = 1;
                if (!vs.met[size_t(index)]) {
                    vs.met[size_t(index)] = true;
                    vs.first_params.push_back(index);
                }
            } else {
                report_error(4, "Bad PARAM node in findpage: %lx pindex %hd voice %hd",
                             (unsigned long)node_number(n), index, voice);
            }
            break;
        }
        case BAR:
            ++bars[p];
            break;
        case NOTE:
            beats[p] += xttn(n);
            break;
        case ENDSYST:
            set_xsys_voice(n, uint32_t(voice));
            last_endsyst = n;
            if (records)
                *records = walk.at_here();
            if (xendpiece(n))
                return n;
            if (xendpage(n)) {
                ++p;
                bars[p] = bars[p - 1];
                beats[p] = beats[p - 1];
                if (vs.pages.size() == size_t(p - 2))
                    vs.pages.push_back(PageStart{n, bars[p], beats[p], walk, param_chain[voice],
                                                 vs.first_params.size()});
                if (p == page)
                    return n;
            }
            break;
        default:
            break;
        }
    }
    return last_endsyst;
}

namespace {

bool beats_differ(int64_t a, int64_t b) { return std::llabs(a - b) > BEAT_TOLERANCE; }

// Tells the user that a voice disagrees with the reference voice about the
// bars or beats before the page, and asks whether to go on warning.
void warn_timing(int16_t page, int voice, int ref, const std::vector<int64_t> &ref_bars,
                 const std::vector<int64_t> &ref_beats, const std::vector<int64_t> &bars,
                 const std::vector<int64_t> &beats)
{
    std::string label = voice_label(int16_t(voice));
    std::string ref_label = voice_label(int16_t(ref));
    char text[1024];
    int p = 1;
    if (bars[page] == ref_bars[page]) {
        while (p < page && !beats_differ(ref_beats[p], beats[p]))
            ++p;
        std::snprintf(text, sizeof text,
                      "'%s' has a different number of beats before this page than '%s'.  The "
                      "timing problem first appears on page %d; you may want to go to that page "
                      "and try to correct it (possibly with the help of Recompute Playback or "
                      "Enable Duration Edits).",
                      label.c_str(), ref_label.c_str(), p);
    } else {
        while (p < page && bars[p] == ref_bars[p])
            ++p;
        std::snprintf(text, sizeof text,
                      "'%s' has %d barlines before this page, but '%s' has %d.  The barline "
                      "problem first appears on page %d; you may want to go to that page and use "
                      "the Systems... menu option to try and correct it.",
                      label.c_str(), int(bars[page]), ref_label.c_str(), int(ref_bars[page]), p);
    }
    std::string message = std::string(text) + "\r\r" +
                          "Click Yes now if you want to see more of these warnings, click No to "
                          "avoid them during this editing session.";
    beat_warnings_wanted = yesno_alert(message.c_str(), 0);
}

// The voice's records for the start of the page, from what findpage saw.
void start_voice_records(int v, const PageStartRecords &found)
{
    VDATA &vd = voice_data[v];
    vd.print = found.print;
    if (!vd.print)
        vd.print = findnext_until(PRINT, piece_start[v], 0, 0);
    vd.beaming_start = found.beaming;
    if (!vd.beaming_start)
        vd.beaming_start = default_beaming_node;
    vd.clef = found.clef;
    vd.keysig = found.keysig;
    vd.timesig = found.timesig;
    vd.lhrh_dir = STEM_UNSET;
    vd.lhrh_passive = 0;
    vd.rl_cursor = NIL;
    vd.rl_time = 0;
    vd.beaming = NIL;
}

void reset_staff_records()
{
    for (SDATA &sd : staff_data) {
        sd.yspace = 50;
        sd.nlines = 5;
        sd.ymid = 0;
        sd.sysstart = 0;
        for (int l = 0; l < CHAIN_LAYERS; ++l) {
            sd.pcur[l] = NIL;
            sd.spcnext[l] = 0;
            sd.layer_hold[l] = 0;
            sd.drawaux[l] = 0;
            sd.measure_start_x[l] = 0;
        }
    }
}

} // namespace

void show_page(int16_t page)
{
    if (page > page_count) {
        report_error(2, "Vorn cannot show page %hd: you have only %hd pages.", page, page_count);
        page = page_count;
    }
    if (page < 1)
        page = 1;
    size_t n = size_t(page) + 1;
    std::vector<int64_t> ref_bars(n), ref_beats(n), bars(n), beats(n);
    int ref = -1;
    bool warned = false;
    last_records.assign(size_t(std::max<int16_t>(voice_count, 0)), PageStartRecords{});
    for (int v = 0; v < voice_count; ++v) {
        if (!piece_start[v] || !findnext_until(PRINT, piece_start[v], 0, 0))
            continue;
        PageStartRecords &found = last_records[size_t(v)];
        if (ref < 0) {
            ref = v;
            page_start[v] = findpage(int16_t(v), page, ref_bars.data(), ref_beats.data(), &found);
        } else {
            page_start[v] = findpage(int16_t(v), page, bars.data(), beats.data(), &found);
            if (beat_warnings_wanted && !warned && beats_differ(ref_beats[page], beats[page]) &&
                ref_bars[page] && bars[page]) {
                warn_timing(page, v, ref, ref_bars, ref_beats, bars, beats);
                warned = true;
            }
        }
        start_voice_records(v, found);
    }
    reset_staff_records();
    clear_slur_buffer();
    first_pstaff = last_pstaff = pstaves = 0;
    curxloc = 0;
    syswc = 0;
    if (ref >= 0)
        first_bar_of_page = last_records[size_t(ref)].bar_number;
}
