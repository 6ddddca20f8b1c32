// The passes that finish an imported piece: voices the file left without
// notes go, voices holding several rhythmic layers are split, every note
// gets its default playback data (which also replaces the NIFF ids the
// import kept in the pitch words), and then either the holes against the
// file's event times are filled or the measures are corrected.
#include "interchange/interchange_services.h"
#include "interchange/niff_import.h"
#include "interchange/post_import.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files.nif/niffio_parser.h"
#include "midi/midi_services.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"

namespace {

Node first_note(Node head)
{
    for (Node n = head; n; n = next(n))
        if (kind(n) == NOTE)
            return n;
    return NIL;
}

// Until the voices are split, voice v is the voice of staff v: its staff
// goes with it, and the staves below it move up one, so that no PRINT
// names a staff past the piece's last.
void remove_voice(int16_t v)
{
    removevc_list(piece_start[v], NIL);
    for (int16_t w = 0; w < voice_count; ++w)
        if (w != v)
            for (Node n = piece_start[w]; n; n = next(n))
                if (raw_kind(n) == PRINT && xsstaff(n) > v)
                    set_xsstaff(n, int16_t(xsstaff(n) - 1));
    for (int16_t w = v; w + 1 < voice_count; ++w)
        piece_start[w] = piece_start[w + 1];
    piece_start[voice_count - 1] = NIL;
    --voice_count;
}

// The distinct NIFF ids of the voice's notes in order of first appearance:
// at most four, and no more than the free voices take.
std::vector<uint16_t> voice_ids(int16_t v)
{
    std::vector<uint16_t> ids;
    for (Node n = piece_start[v]; n && ids.size() < 4 && voice_count + int(ids.size()) < MAX_VOICES; n = next(n))
        if (kind(n) == NOTE && std::find(ids.begin(), ids.end(), xpitch(n)) == ids.end())
            ids.push_back(uint16_t(xpitch(n)));
    return ids;
}

void name_from_part_id(int16_t v, uint16_t id)
{
    const int part = (id >> 8) - 1;
    if (part < 0 || part >= NIFF_PART_NAMES || !imported_part_names[part][0])
        return;
    uint8_t *bytes = xpname_bytes(next(piece_start[v]));
    std::memset(bytes, 0, xpname_count);
    std::memcpy(bytes, imported_part_names[part], std::min(std::strlen(imported_part_names[part]), size_t(xpname_count)));
}

// Voice v becomes one voice per NIFF id; gives the last of them.
int16_t split_by_ids(int16_t v)
{
    const std::vector<uint16_t> ids = voice_ids(v);
    for (size_t k = 0; k < ids.size(); ++k) {
        const bool last = k + 1 == ids.size();
        if (!last)
            insert_voice_copy(v);
        name_from_part_id(v, ids[k]);
        keep_voice_layer(next(piece_start[v]), 0, int16_t(ids[k]));
        if (k > 0)
            start_end_split_voices(piece_start[v - 1], piece_start[v]);
        if (!last)
            ++v;
    }
    return v;
}

// Voice v keeps its stem-up layer and a copy after it the stem-down one;
// gives the copy (v itself when the voice has one layer).
int16_t split_by_stems(int16_t v)
{
    Node layered = NIL;
    for (Node n = piece_start[v]; n && !layered; n = next(n))
        if (kind(n) == NOTE && xdir(n) != 3)
            layered = n;
    if (!layered || voice_count >= MAX_VOICES)
        return v;
    insert_voice_copy(v);
    keep_voice_layer(next(piece_start[v]), 2, 0);
    keep_voice_layer(next(piece_start[v + 1]), 1, 0);
    start_end_split_voices(piece_start[v], piece_start[v + 1]);
    return int16_t(v + 1);
}

// A voice split from its staff's voice whose stems the file drew all to one
// side had uniform stem directions: its PRINTs say so again, and its notes
// follow them.
void keep_uniform_stems(int16_t v)
{
    uint32_t dir = 0;
    for (Node n = piece_start[v]; n; n = next(n))
        if (kind(n) == NOTE && !xrest(n) && xdir(n) != 3) {
            if (dir && xdir(n) != dir)
                return;
            dir = xdir(n);
        }
    if (!dir)
        return;
    for (Node n = piece_start[v]; n; n = next(n))
        if (kind(n) == PRINT)
            set_xprintdir(n, dir);
        else if (kind(n) == NOTE)
            set_xdir(n, 3);
}

// The voices of each part numbered from 0 in voice order, as the split
// left them: a part's first voice is its voice 0, and the labels follow
// the order of the voices on their staves. The one numbering of the
// imported voices: the reading and the splits only name them.
void number_voices_by_order_in_part()
{
    for (int16_t v = 0; v < voice_count; ++v) {
        int16_t before = 0;
        for (int16_t w = 0; w < v; ++w)
            before += same_part(w, v) != 0;
        set_xvoiceOnPart(next(piece_start[v]), before);
    }
}

// The ids kept on dynamics for the split mean nothing in the piece.
void forget_annotation_ids()
{
    for (int16_t v = 0; v < voice_count; ++v)
        for (Node n = piece_start[v]; n; n = next(n))
            if (raw_kind(n) == TPARAM)
                set_xniffid(n, 0);
}

// A note tied over a bar line is written without the accidental its pitch
// keeps from the note before, and the bar line ended that accidental's
// reach; it takes the accidental back, unshown.
void carry_tied_accidentals(int16_t v)
{
    for (Node n = piece_start[v]; n; n = next(n)) {
        if (kind(n) != NOTE || xrest(n) || !xtie(n) || !xacc(n))
            continue;
        Node chord_end = n;
        while (chord_end && !(kind(chord_end) == NOTE && xendvcd(chord_end)))
            chord_end = next(chord_end);
        // The first note of the same step in the next chord.
        for (Node m = chord_end ? next(chord_end) : NIL; m; m = next(m)) {
            if (kind(m) != NOTE)
                continue;
            if (!xrest(m) && xmod7(m) == xmod7(n)) {
                if (!xaccplot(m))
                    set_xacc(m, xacc(n));
                break;
            }
            if (xendvcd(m))
                break;
        }
    }
}

} // namespace

// Every NOTE of voice 0 asks for its measure to be corrected once: each
// measure is corrected as many times as it holds notes. Corrections delete
// notes and insert rests but never a bar line or system end, so the walk
// holds on to the measure's start and finds the measure's first note again
// before each call.
void correct_piece_measures()
{
    cache_systems(true);
    begin_correction_report();
    for (Node start = piece_start[0]; start && !(kind(start) == ENDSYST && xendpiece(start));) {
        auto measure_first_note = [start] {
            for (Node n = next(start); n && kind(n) != BAR && kind(n) != ENDSYST; n = next(n))
                if (kind(n) == NOTE)
                    return n;
            return NIL;
        };
        int notes = 0;
        for (Node n = next(start); n && kind(n) != BAR && kind(n) != ENDSYST; n = next(n))
            notes += kind(n) == NOTE;
        for (int i = 0; i < notes; ++i)
            if (Node note = measure_first_note())
                scan_correct(note);
        Node n = next(start);
        while (n && kind(n) != BAR && kind(n) != ENDSYST)
            n = next(n);
        start = n;
    }
    cache_systems(false);
    end_correction_report();
}

namespace {

// The formatter lays a system out with the staves its voices' first PRINTs
// after the system start name, and draws each voice on the staff of the
// PRINT in force at that start. A damaged file can leave a voice a system
// that holds no PRINT of the staff in force while the first PRINT after its
// start names another (the one that hides the voice from the next system
// on, when its staff was left out there): that system would be laid out
// without the staff the voice is drawn on. The PRINT in force is restated
// at such a system's start.
void restate_print_at_system_starts(int16_t v)
{
    Node in_force = NIL;
    for (Node n = piece_start[v]; n; n = next(n)) {
        if (kind(n) == PRINT)
            in_force = n;
        if (kind(n) != ENDSYST || n == piece_start[v] || xendpiece(n) || !in_force || xsstaff(in_force) < 0)
            continue;
        const Node after = findnext(PRINT, n);
        if (!after || xsstaff(after) == xsstaff(in_force))
            continue;
        bool named = false;
        for (Node m = next(n); m && kind(m) != ENDSYST; m = next(m))
            named = named || (kind(m) == PRINT && xsstaff(m) == xsstaff(in_force));
        if (!named)
            insertvc(copyOrlan(in_force), n);
    }
}

// The systems of each page of the voice, page by page.
std::vector<int> systems_per_page(Node head)
{
    std::vector<int> pages;
    for (Node n = head; n && !(kind(n) == ENDSYST && xendpiece(n)); n = next(n)) {
        if (kind(n) != ENDSYST)
            continue;
        if (xendpage(n) || pages.empty())
            pages.push_back(1);
        else
            ++pages.back();
    }
    return pages;
}

// The formatter moves every voice on a system at a time and lays each
// system out with the staves of the PRINTs the voices have in force there.
// A damaged file can leave a voice fewer systems on a page, or fewer
// pages, than the others (a page whose staves could not be read): its
// staff would then be missing from the systems it lacks while its PRINT
// still names it. Such a voice gets the systems and pages it lacks, empty,
// at the end of each page, its staff in force as before.
void give_voices_the_same_systems()
{
    std::vector<std::vector<int>> pages(size_t(std::max<int16_t>(voice_count, 0)));
    std::vector<int> most;
    for (int16_t v = 0; v < voice_count; ++v) {
        pages[size_t(v)] = systems_per_page(piece_start[v]);
        const std::vector<int> &own = pages[size_t(v)];
        if (most.size() < own.size())
            most.resize(own.size(), 0);
        for (size_t p = 0; p < own.size(); ++p)
            most[p] = std::max(most[p], own[p]);
    }
    for (int16_t v = 0; v < voice_count; ++v) {
        const std::vector<int> &own = pages[size_t(v)];
        size_t page = 0;
        for (Node n = next(piece_start[v]); n; n = next(n)) {
            if (kind(n) != ENDSYST || !(xendpage(n) || xendpiece(n)))
                continue;
            // n ends page `page`: the systems it lacks go in front of n.
            Node after = back(n);
            for (int s = page < own.size() ? own[page] : 0; page < most.size() && s < most[page]; ++s)
                after = niff_new_system_start(false, after);
            ++page;
            if (!xendpiece(n))
                continue;
            for (; page < most.size(); ++page) {
                after = niff_new_system_start(true, after);
                for (int s = 1; s < most[page]; ++s)
                    after = niff_new_system_start(false, after);
            }
            break;
        }
    }
}

// A rest that fills a measure is measured by the time signature in force.
// A voice whose staff the file gave no time signature before such a rest
// (one read outside its system, say) takes the first one of another voice
// at its start, after its key, as the voices share their meter.
void give_rest_a_time_signature(int16_t v)
{
    Node key = NIL, rest = NIL;
    for (Node n = piece_start[v]; n && !rest; n = next(n)) {
        if (kind(n) == TIMESIG)
            return;
        if (!key && kind(n) == KEYSIG)
            key = n;
        if (kind(n) == NOTE && xrest(n))
            rest = n;
    }
    if (!key || !rest)
        return;
    for (int16_t w = 0; w < voice_count; ++w)
        if (Node time = w != v ? findnext(TIMESIG, piece_start[w]) : NIL) {
            insertvc(copyOrlan(time), key);
            return;
        }
}

} // namespace

void insert_voice_copy(int16_t v)
{
    if (v < 0 || v >= voice_count || voice_count >= MAX_VOICES)
        return;
    for (int16_t w = voice_count; w > v + 1; --w)
        piece_start[w] = piece_start[w - 1];
    ++voice_count;
    Node head = copyOrlan(piece_start[v]);
    set_next(head, NIL);
    set_back(head, NIL);
    if (next(piece_start[v]))
        copyvc_list(next(piece_start[v]), NIL, head);
    piece_start[v + 1] = head;
}

void finish_import()
{
    // The passes edit through the recording operations; what they record
    // is no command of the user's, and taking back a part of it would leave
    // the split voices half restored. The new piece starts with no history.
    struct ForgetHistory {
        ~ForgetHistory() { forget_undo(1); }
    } forget_history;
    start_undo_group(1);
    // A piece keeps one voice even when no staff of the file held a note.
    for (int16_t v = 0; v < voice_count;) {
        if (!first_note(piece_start[v]) && voice_count > 1) {
            remove_voice(v);
            continue;
        }
        if (first_note(piece_start[v])) {
            const int16_t first = v;
            v = map_voice_ids ? split_by_ids(v) : split_by_stems(v);
            for (int16_t w = first; w <= v && v > first; ++w)
                keep_uniform_stems(w);
        }
        ++v;
    }
    number_voices_by_order_in_part();
    forget_annotation_ids();
    give_voices_the_same_systems();
    for (int16_t v = 0; v < voice_count; ++v) {
        restate_print_at_system_starts(v);
        give_rest_a_time_signature(v);
        carry_tied_accidentals(v);
        Node first = first_note(piece_start[v]);
        if (!first)
            continue;
        Node end = first;
        while (next(end) && !(kind(end) == ENDSYST && xendpiece(end)))
            end = next(end);
        Node last = NIL;
        for (Node n = end; n && n != back(first); n = back(n))
            if (kind(n) == NOTE) {
                last = n;
                break;
            }
        set_default_performance(first, last, 1, 1, 42, 0);
    }
    if (!correct_measures) {
        const int32_t pickup = find_NIFF_pickup_time();
        cache_systems(true);
        for (int16_t v = 0; v < voice_count; ++v)
            fill_NIFF_time_gaps(piece_start[v], pickup);
        cache_systems(false);
        return;
    }
    correct_piece_measures();
    if (current_niff_parser && NIFFIOParserGetTracing(current_niff_parser)) {
        const char *path = niff_file_spec.name;
        const char *slash = std::strrchr(path, '/');
        scan_correct_stats(slash ? slash + 1 : path);
    }
}
