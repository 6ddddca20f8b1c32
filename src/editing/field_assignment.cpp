// Field assignment over the selection. A field is named by its entry of
// field_name_table and compared by address; it is written only into nodes
// of the kind its descriptor names, since the same bytes mean other things
// in other kinds.
#include "editing/field_assignment.h"

#include <cstdlib>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "editing/selection_checks.h"
#include "editing/selection_walk.h"
#include "editing/spelling.h"
#include "engine/engine_services.h"
#include "model/accidentals_in_force.h"
#include "model/changed_flags.h"
#include "model/chords.h"
#include "model/durations.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"

namespace {

bool is_beam_field(FieldName field)
{
    const SelectionFields &f = selection_fields();
    return field == f.xcbeam || field == f.xebeam || field == f.xcsbeam || field == f.xesbeam ||
           field == f.xtrembeam;
}

const FieldDesc &desc() { return *field_by_name_entry(gselect_field_name); }

// The field's descriptor allows this node: its own kind, or any kind for
// fields such as xcontext. xfattermid exists on curved lines only.
bool field_fits(Node n)
{
    const FieldDesc &d = desc();
    if (d.kind != ANY_KIND && d.kind != raw_kind(n))
        return false;
    if (gselect_field_name == field_name_entry("xfattermid"))
        return xcurve(n);
    return true;
}

bool any_hang_flag(Node ts)
{
    return xhangRslur(ts) || xhangLslur(ts) || xleftonlyslur(ts) || xhangRtie(ts) || xhangLtie(ts) ||
           xleftonlytie(ts) || xsplitslur(ts);
}

// A hang flag lives on the TSMOD before the note, which exists only while
// one of its flags is set.
void assign_hang_flag(Node note)
{
    Node ts = findfirst(TSMOD, note, 0);
    if (!ts) {
        if (!gselect_value)
            return;
        ts = newOrlan(TSMOD, 0);
        insertvc_with_undo(ts, back(note));
    } else {
        modifyvc_with_undo(ts);
    }
    field_set(ts, desc(), gselect_value);
    if (!any_hang_flag(ts))
        removevc_with_undo(ts);
}

// A note's accidental is its pitch: the accidentals shown after it in the
// measure and its playback pitch follow the new spelling.
void assign_accidental(Node note)
{
    // Only a real accidental spells a note; anything else would leave it
    // unspellable, so the note keeps the one it has.
    if (gselect_value < 1 || gselect_value > 5)
        return;
    adjust_accidental_plotting(103, note, note, 0);
    field_set(note, desc(), gselect_value);
    set_xaccplot(note, 0);
    adjust_accidental_plotting(102, note, note, 0);
    set_xpitch(note, node_playback_pitch(note, keysig_toplay(note)));
}

// Tie or slur: a direction only turns an existing one; 0 and 3 remove or
// make it. Returns whether the note changed between tied and untied.
bool assign_tie(Node note, bool slur)
{
    uint32_t old = slur ? xslur(note) : xtie(note);
    if (gselect_value != 0 && gselect_value != 3 && !old)
        return false;
    uint32_t now = uint32_t(std::abs(gselect_value)) & 3;
    if (slur)
        set_xslur(note, now);
    else
        set_xtie(note, now);
    return (old != 0) != (now != 0);
}

// The first note after an annotation, up to the system's end.
Node note_after(Node anno)
{
    for (Node n = next(anno); n && kind(n) != ENDSYST; n = next(n))
        if (is_note(n))
            return n;
    return NIL;
}

// The PVIEW nodes directly before an annotation: its places in the views.
void free_views_before(Node anno)
{
    for (Node p = back(anno); p && raw_kind(p) == PVIEW; p = back(anno)) {
        removevc(p);
    }
}

// The TEXT nodes and continuation TPARAMs (style runs) after a text head.
template <typename F> void for_each_text_piece(Node head, F f)
{
    for (Node n = next(head); n; n = next(n)) {
        int k = raw_kind(n);
        if (k == TPARAM && !xadjacent(n))
            break;
        if (k != TPARAM && k != TEXT && k != PDATA)
            break;
        if (k != PDATA)
            f(n);
    }
}

// Moves an annotation to another context. Out of the shown context it
// leaves the view and the range selection; its place data is derived and
// made again by formatting.
void assign_context(Node anno)
{
    Node d = next(anno);
    bool has_pdata = d && raw_kind(d) == PDATA;
    if (gselect_value != 0 && gselect_value != current_context) {
        if (has_pdata) {
            set_xanno_selected(d, 0);
            removevc(d);
        }
        free_views_before(anno);
    } else if (gselect_value == current_context) {
        free_views_before(anno);
    }
    rec(anno)[1] = uint8_t(int8_t(gselect_value));
    if (raw_kind(anno) == TPARAM)
        for_each_text_piece(anno, [](Node n) {
            modifyvc_with_undo(n);
            rec(n)[1] = uint8_t(int8_t(gselect_value));
        });
    if (kind(anno) == NA && anno == current_anno) {
        current_anno = NIL;
        anno_update_palette();
    }
}

// A line whose note is placed keeps its drawn place: its offsets are
// measured again from the note's reference point.
void reanchor_line(Node line)
{
    Node d = next(line), note = note_after(line);
    if (!d || raw_kind(d) != PDATA || !note || !is_placed_note(note))
        return;
    int16_t rx = 0, ry = 0;
    anno_refloc(note, line, &rx, &ry);
    set_xstartx(line, int16_t(xscrx1(d) - rx));
    set_xstarty(line, int16_t(xscry1(d) - ry));
}

// A text whose note is placed keeps its shown place: its offsets are
// measured again from the note's reference point, the stored y without the
// raise a small staff gives it.
void reanchor_text(Node text)
{
    Node d = next(text), note = note_after(text);
    if (!d || raw_kind(d) != PDATA || !note || !is_placed_note(note))
        return;
    int16_t width = 0, ascent, descent, hyphen, ends_hyphen, begins_ul, ends_ul;
    text_width(note, text, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
    int16_t rx = 0, ry = 0;
    anno_refloc(note, text, &rx, &ry);
    if (xjustified(text) == 0) {
        set_xtextx(text, int16_t(xscrx1(d) - rx));
    } else if (xjustified(text) == 1) {
        const int16_t offset = xval_int(PARAM_CENTERING_X_OFFSET_CENTERED, note, nullptr);
        set_xtextx(text, offset);
        set_xscrx1(d, int16_t(offset + rx - width / 2));
    }
    set_xtexty(text, int16_t(xscry1(d) - ry));
    set_xtexty(text, uncue_text_y(note, text));
    set_xscrx2(d, int16_t(xscrx1(d) + width));
    // A size or font change makes the hyphen after a syllable wider or
    // narrower; a kept hyphen stands in the text and has none centred.
    set_xhyphen_w(d, ends_hyphen ? hyphen : 0);
}

} // namespace

void assign_to_vchord(Node note)
{
    if (!is_beam_field(gselect_field_name)) {
        report_error(4, "Unrecognized field-name in assign_to_vchord (gselect)");
        return;
    }
    const int32_t length = durashn(note, 1);
    const bool rest = xrest(note);
    const uint32_t dir = xdir(note);
    for (Node n = voice_chord_first(note); n; n = next(n)) {
        if (!is_note(n))
            continue;
        bool other_stems = xdir(n) < 3 && dir < 3 && xdir(n) != dir;
        if (bool(xrest(n)) == rest && durashn(n, 1) == length && !other_stems) {
            if (n != note) // the given note's copy is recorded already
                modifyvc_with_undo(n);
            field_set(n, desc(), gselect_value);
        }
        if (xendvcd(n))
            break;
    }
}

int16_t do_note_field_assignment(Node note)
{
    const SelectionFields &f = selection_fields();
    const FieldName field = gselect_field_name;
    if (field != f.xselected)
        modifyvc_with_undo(note);
    if (is_beam_field(field)) {
        assign_to_vchord(note);
    } else if (field == f.xtie) {
        if (assign_tie(note, false))
            adjust_accidental_plotting(102, note, note, 0);
    } else if (field == f.xslur) {
        assign_tie(note, true);
    } else if (field == f.xselected) {
        if (gselect_value)
            report_error(4, "Attempted to set xselected TRUE via do_note_field_assignment");
        set_xselected(note, 0);
    } else if (is_hang_flag(field)) {
        assign_hang_flag(note);
    } else if (field == field_name_entry("xacc") && raw_kind(note) == NOTE && !xrest(note)) {
        assign_accidental(note);
    } else if (is_selection_note_field(field) && field_fits(note)) {
        field_set(note, desc(), gselect_value);
    } else {
        report_error(4, "unrecognized gselect_field_name in do_note_field_assignment");
    }
    return 0;
}

int16_t do_anno_field_assignment(Node anno)
{
    const SelectionFields &f = selection_fields();
    const FieldName field = gselect_field_name;
    Node d = next(anno);
    if (field == f.xanno_selected) {
        if (gselect_value)
            report_error(4, "Attempted to set xanno_selected in do_anno_field_assignment");
        if (d && raw_kind(d) == PDATA)
            set_xanno_selected(d, 0);
        return 0;
    }
    const int k = raw_kind(anno);
    if (k != TPARAM && k != LINE) {
        report_error(4, "Pointer %lx is kind %hd in  do_anno_field_assignment", static_cast<unsigned long>(anno.ix),
                     int16_t(kind(anno)));
        anno_draw(anno, 0, 0);
        return 0;
    }
    if (!is_selection_anno_field(field)) {
        report_error(4, "unrecognized gselect_field_name in do_anno_field_assignment");
        return 0;
    }
    // A text field over a line, or a line field over a text, is not theirs.
    if (!field_fits(anno))
        return 0;
    selection_mark_anno(anno, 0);
    anno_draw(anno, 1, field == f.xcontext);
    modifyvc_with_undo(anno);
    if (field == f.xcontext) {
        assign_context(anno);
        // Still shown here (every context, or this one): drawn again.
        if (kind(anno) != NA) {
            anno_draw(anno, 0, 0);
            selection_mark_anno(anno, 1);
        }
        return 0;
    }
    field_set(anno, desc(), gselect_value);
    if (k == TPARAM) {
        for_each_text_piece(anno, [](Node n) {
            if (raw_kind(n) == TPARAM) {
                modifyvc_with_undo(n);
                field_set(n, desc(), gselect_value);
            }
        });
        reanchor_text(anno);
    } else {
        reanchor_line(anno);
    }
    anno_draw(anno, 0, 0);
    selection_mark_anno(anno, 1);
    return 0;
}

void format_pending_page()
{
    if (!PARTIALLY_FORMATTED || voice_count <= 0 || !MusicWindow)
        return;
    const bool interruptible = !interrupt_disabled();
    if (interruptible)
        disable_interrupt();
    reformat_page(current_page, 0);
    if (interruptible)
        enable_interrupt();
}

void place_waiting_insertion_point()
{
    if (insertion_point && !flashing_node && !group_selected && MODE == MUSIC_MODE)
        format_pending_page();
}

void assign_field_to_selection(const char *const *field, int16_t value, int16_t whole, int16_t with_partner)
{
    const SelectionFields &f = selection_fields();
    if (!field_by_name_entry(field)) {
        report_error(4, "Not a field name in assign_field_to_selection");
        return;
    }
    // Any other context number shows the annotation in no context at all.
    if (field == f.xcontext && value != 0 && value != -1 && (value < 1 || value > context_count)) {
        report_error(4, "Context %hd does not exist: there are %hd contexts", value, context_count);
        return;
    }
    gselect_field_name = field;
    gselect_value = value;
    if (MODE == MUSIC_MODE) {
        for_each_selected(do_note_field_assignment);
    } else {
        // An annotation keeps its shown place, measured again from its note
        // on the formatted page: a command that sets several fields made
        // the page wait after the first.
        if (field != f.xanno_selected)
            format_pending_page();
        for_each_selected_redraw(do_anno_field_assignment, 1, with_partner);
    }
    if (field != f.xselected && field != f.xanno_selected && voice_count)
        set_OrlanDirty_and_PARTIALLY_FORMATTED(whole, 1, 0);
}
