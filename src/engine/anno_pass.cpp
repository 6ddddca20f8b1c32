// The annotation passes of a system, after its music is drawn: the first
// draws every ordinary annotation, the second those that replace a music
// element (they need the music's elements to exist).
#include "annotations/annotations_services.h"
#include "engine/anno_drawing.h"
#include "engine/chain_walk.h"
#include "engine/format_page.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/navigation.h"
#include "model/view_state.h"
#include "params/staff_geometry.h"

int16_t hyphens_pending = 0;
int16_t replacing_annos_pending = 0;

namespace {

constexpr int16_t SCORE_CONTEXT = 1;
constexpr uint32_t CONTINUATION_PIECE = 2;

// Line annotations begun in an earlier system that run on through this
// one get a piece at each voice's first note of the system.
void continue_lines_into_system()
{
    if (!first_chain_note(first_pstaff))
        return;
    for (int v = 0; v < voice_count; ++v) {
        Node start = voice_data[v].sys_start;
        if (!start || voice_inactive(v))
            continue;
        // The system's end is known unless the first note lies past it (a
        // voice without notes here); walking on to it would visit every
        // node of the system once more.
        Node end = voice_data[v].sys_end;
        bool note_in_system = end != start;
        Node note = start;
        while (note && kind(note) != NOTE) {
            note = next(note);
            if (note == end)
                note_in_system = false;
        }
        if (!note || !ntdata_of(note))
            continue;
        if (!note_in_system)
            for (end = note; end && kind(end) != ENDSYST;)
                end = next(end);
        continue_open_lines(int16_t(v), start, note, end);
    }
}

// Every-part annotations are drawn once, with the voice that starts each
// chord of the system's first staff, except in the score.
bool other_part_copy(bool every_part, Node note, int voice_filter)
{
    return every_part && int(xvoice(note)) != voice_filter && current_context != SCORE_CONTEXT;
}

void draw_run_annotations(Node note, int16_t staff, int voice_filter, bool first_chord)
{
    // One walk back over the run finds its first text and tells whether
    // it holds a line at all; most runs hold none.
    Node first_text = NIL;
    bool has_line = false;
    for (Node p = back(note); p; p = back(p)) {
        const int k = kind(p);
        if (k == ENDSYST || k == NOTE)
            break;
        if (k == TPARAM)
            first_text = p;
        else if (k == LINE)
            has_line = true;
    }
    for (Node t = first_text; t;) {
        replacing_annos_pending = int16_t(replacing_annos_pending | (xeocvar(t) ? 1 : 0));
        Node before = back(t);
        Node after = t;
        if (!xeocvar(t) && !xadjacent(t) && !other_part_copy(xeverypart(t), note, voice_filter))
            after = drawtext(t, note, staff, 1, first_chord);
        t = after == t ? findnext(TPARAM, t) : findnext(TPARAM, before);
    }
    for (Node l = has_line ? findfirst(LINE, note, 0) : NIL; l;) {
        Node before = back(l);
        Node line = l;
        replacing_annos_pending = int16_t(replacing_annos_pending | (xline_eocvar(l) ? 1 : 0));
        if (!xline_eocvar(l) && !other_part_copy(xline_everypart(l), note, voice_filter)) {
            if (pair_line_pieces(&line, note) && line)
                line = draw_line_anno(line, note, staff, 1);
            if (line && kind(line) == LINE && xline_ord(line) == CONTINUATION_PIECE)
                delete_endline(&line);
        }
        l = line == l ? findnext(LINE, l) : findnext(LINE, before);
    }
}

// The system's extent, from the bottom of its first staff to the top of
// its last; the same for every chord, so found once per system.
struct SystemExtent {
    int16_t high, low;
};

void set_system_extent(Node note, const SystemExtent &extent)
{
    if (Node cd = chord_cd(note)) {
        set_xprehiy(cd, extent.high);
        set_xpreloy(cd, extent.low);
    }
}

} // namespace

int16_t draw_anno_system()
{
    continue_lines_into_system();
    hyphens_pending = 0;
    replacing_annos_pending = 0;
    int voice_filter = -1;
    const SystemExtent extent{staff_bottom_y(first_pstaff, false), staff_top_y(last_pstaff, false)};
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer) {
            bool first_chord = true, chord_starts = true;
            for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
                if (format_poll())
                    return 0;
                if (chord_starts && k == first_pstaff)
                    voice_filter = int(xvoice(n));
                draw_run_annotations(n, k, voice_filter, first_chord);
                set_system_extent(n, extent);
                chord_starts = ends_staff_chord(n);
                if (chord_starts)
                    first_chord = false;
            }
        }
    return 1;
}

int16_t draw_anno_system_2()
{
    if (!replacing_annos_pending)
        return 1;
    for (int16_t k = first_pstaff; k <= last_pstaff; ++k)
        for (int layer = 0; layer < CHAIN_LAYERS; ++layer)
            for (Node n = chain_first(k, layer); n; n = chain_next(n)) {
                if (format_poll())
                    return 0;
                for (Node t = findfirst(TPARAM, n, 0); t;) {
                    Node before = back(t), after = t;
                    if (!xadjacent(t) && xeocvar(t))
                        after = drawtext(t, n, k, 1, 0);
                    t = after == t ? findnext(TPARAM, t) : findnext(TPARAM, before);
                }
                for (Node l = findfirst(LINE, n, 0); l;) {
                    Node before = back(l), after = l;
                    if (xline_eocvar(l))
                        after = draw_line_anno(l, n, k, 1);
                    l = after == l ? findnext(LINE, l) : findnext(LINE, before);
                }
            }
    return 1;
}
