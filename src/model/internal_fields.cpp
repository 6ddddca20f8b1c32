// The Internal Fields dialog: a diagnostic and repair tool that shows every
// raw field of a note and puts an edited copy in its place.
#include "model/internal_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "editing/editing_services.h"
#include "model/changed_flags.h"
#include "model/cursors.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/lists.h"
#include "model/part_names.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/undo.h"
#include "model/view_state.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"

namespace {

// These numbers index the items of the INTERNAL_FIELDS_DIALOG template, so renumbering an item
// there has to be repeated here and in the two field tables and the check box table below.
enum : int16_t {
    ITEM_OK = 1,
    ITEM_CANCEL = 2,
    ITEM_NOTE = 3,
    ITEM_REST = 4,
    ITEM_IN_TIME_OF = 19,
    ITEM_PITCH = 41,
    ITEM_LENGTH = 43,
    ITEM_TTN = 45,
    ITEM_VOLUME = 58,
    ITEM_VOICE = 60,
    ITEM_END_CHORD = 48,
    ITEM_GRACE = 30,
};

// The integer fields, in the order OK reads them; notes_only fields are
// read only while "Note" is chosen.
struct IntField {
    // The name goes to get_long_item together with the bounds min and max. A setter runs only
    // after that call has reported the value valid.
    int16_t item;
    const char *name;
    int32_t min, max;
    bool notes_only;
    int32_t (*get)(Node);
    void (*set)(Node, int32_t);
};

// Pasting set_ before the accessor's name pairs each getter with its setter, so a field needs both
// xfoo and set_xfoo to be listed. The lambdas capture nothing, which lets them convert to the
// plain function pointers of IntField.
#define INT_FIELD(item, name, min, max, notes_only, field)                                                   \
    IntField{item, name, min, max, notes_only, [](Node n) { return int32_t(field(n)); },                     \
             [](Node n, int32_t v) { set_##field(n, v); }}

// The integer fields are split into two tables because "in time of" is a fractional item read
// between them; a single table would check the items in a different order.
const IntField fields_before_in_time_of[] = {
    INT_FIELD(6, "lgval", 0, 8, false, xlgval),
    INT_FIELD(8, "dots", 0, 2, false, xdots),
    // A signed byte: 128..255 would come back as negative steps.
    INT_FIELD(10, "mod7", 0, 127, true, xmod7),
    INT_FIELD(12, "tremolo", 0, 3, false, xtremolo),
    INT_FIELD(14, "tablature string", 0, 7, false, xstring),
    INT_FIELD(16, "accent", 0, 2, false, xaccent),
    INT_FIELD(18, "tupl", 1, 99, false, xtupl),
};
const IntField fields_after_in_time_of[] = {
    INT_FIELD(21, "acc (0 none, 1 --; 2 -; 3 nat; 4 +; 5 ++)", 0, 5, true, xacc),
    INT_FIELD(23, "slur (0 NONE, 1 DOWN, 2 UP, 3 UPORDOWN)", 0, 3, false, xslur),
    INT_FIELD(25, "tie (0 NONE, 1 DOWN, 2 UP, 3 UPORDOWN)", 0, 3, false, xtie),
    INT_FIELD(27, "dir (1 DOWN, 2 UP, 3 UPORDOWN)", 1, 3, false, xdir),
    INT_FIELD(39, "notehead", 0, 15, false, xnotehead),
};

// The value is a flag: read_fields hands set only 0 or 1.
struct CheckBox {
    int16_t item;
    uint32_t (*get)(Node);
    void (*set)(Node, uint32_t);
};
#define CHECK_BOX(item, field) CheckBox{item, [](Node n) { return uint32_t(field(n)); }, [](Node n, uint32_t v) { set_##field(n, v); }}

// One table serves three places: fill shows the flags, the dialog loop toggles a clicked box found
// here, and read_fields stores them. A box missing from it would end in the loop's "Unexpected
// item" report.
const CheckBox check_boxes[] = {
    CHECK_BOX(28, xaccplot), CHECK_BOX(29, xnostem),   CHECK_BOX(30, xgrace),  CHECK_BOX(31, xnoslash),
    CHECK_BOX(32, xferm),    CHECK_BOX(33, xhider),    CHECK_BOX(34, xhidet),  CHECK_BOX(35, xdashtie),
    CHECK_BOX(36, xdashslur), CHECK_BOX(37, xbstem),   CHECK_BOX(46, xgliss),  CHECK_BOX(47, xtrembeam),
    CHECK_BOX(48, xendvcd),  CHECK_BOX(49, xseparate), CHECK_BOX(50, xcsbeam), CHECK_BOX(51, xesbeam),
    CHECK_BOX(52, xcbeam),   CHECK_BOX(53, xebeam),    CHECK_BOX(54, xcue),    CHECK_BOX(55, xstacc),
    CHECK_BOX(56, xmarc),
};

// The cast holds only for items that are controls, here the two radio buttons and the check boxes;
// the text fields go through the set_..._item calls instead.
ControlHandle control(DialogPtr d, int16_t item) { return ControlHandle(get_item_handle(d, item)); }

void set_control(DialogPtr d, int16_t item, int16_t value) { SetCtlValue(control(d, item), value); }

// The cast drops the fraction, so half is added away from zero first: 2.5 becomes 3.0 and gives 3,
// -2.5 becomes -3.0 and gives -3.
int32_t round_half_away(double x) { return int32_t(x > 0 ? x + 0.5 : x - 0.5); }

// The number of voices of the note's part.
int voices_of_part(Node note)
{
    int count = 0;
    for (int v = 0; v < voice_count; ++v)
        if (same_part(int16_t(v), int16_t(xvoice(note))))
            ++count;
    return count;
}

// Shows the record's packed values in the units a user types. read_fields does the reverse
// conversions, so a scale changed here must change there too.
void fill(DialogPtr d, Node n)
{
    set_control(d, ITEM_NOTE, !xrest(n));
    set_control(d, ITEM_REST, xrest(n));
    for (const IntField &f : fields_before_in_time_of)
        set_long_item(d, f.item, f.get(n));
    // Stored in quarters: a raw 12 is shown as 3, a raw 1 as 0.25.
    set_float_item(d, ITEM_IN_TIME_OF, xintimeof(n) / 4.0);
    for (const IntField &f : fields_after_in_time_of)
        set_long_item(d, f.item, f.get(n));
    // The bits above the low byte hold the semitone, the low byte a fraction in steps of 1/200
    // semitone. Raw 15460 is 60 * 256 + 100 and is shown as 60.5.
    set_float_item(d, ITEM_PITCH, (xpitch(n) >> 8) + (xpitch(n) & 0xFF) / 200.0);
    set_hex_item(d, ITEM_LENGTH, int32_t(xlength(n)));
    set_hex_item(d, ITEM_TTN, int32_t(xttn(n)));
    // Stored in half units, so a raw 127 is shown as 63.5.
    set_float_item(d, ITEM_VOLUME, xvolume(n) / 2.0);
    // Voices count from 0 in the record and from 1 on screen.
    set_long_item(d, ITEM_VOICE, int32_t(xvoice(n)) + 1);
    for (const CheckBox &c : check_boxes)
        set_control(d, c.item, int16_t(c.get(n)));
}

// Checks and stores one table's fields in turn, stopping at the first invalid one. The fields
// before it are then already written to n, which is why n has to be a copy the caller can throw
// away.
bool read_ints(DialogPtr d, Node n, bool is_note, const IntField *first, const IntField *last)
{
    for (const IntField *f = first; f != last; ++f) {
        // With "Rest" chosen these fields are neither checked nor stored, so the copy keeps the
        // values it had.
        if (f->notes_only && !is_note)
            continue;
        bool valid = false;
        const int32_t v = get_long_item(d, f->item, f->name, f->min, f->max, &valid);
        if (!valid)
            return false;
        f->set(n, v);
    }
    return true;
}

// Reads every field into n in the order of the dialog's table; false after
// the first invalid field's message.
bool read_fields(DialogPtr d, Node n)
{
    // The radio button, not the record, decides whether this is a note, since the user may have
    // just switched it; both read_ints calls depend on the answer.
    const bool is_note = get_radio_button(d, ITEM_NOTE) != 0;
    set_xrest(n, !is_note);
    bool valid = false;
    if (!read_ints(d, n, is_note, std::begin(fields_before_in_time_of), std::end(fields_before_in_time_of)))
        return false;
    const double in_time_of = get_float_item(d, ITEM_IN_TIME_OF, "in time of", 0.25, 60, &valid);
    if (!valid)
        return false;
    // The accepted range 0.25 to 60 becomes 1 to 240 quarters, so zero is never stored.
    set_xintimeof(n, uint32_t(round_half_away(4 * in_time_of)));
    if (!read_ints(d, n, is_note, std::begin(fields_after_in_time_of), std::end(fields_after_in_time_of)))
        return false;
    double pitch = get_float_item(d, ITEM_PITCH, "pitch", 0, 127, &valid);
    if (!valid)
        return false;
    // Half of a 1/200 step, so that the truncations below round to the nearest step. 60.5 becomes
    // 60.5025, giving semitone 60 and fraction int(100.5) = 100; 60.998 becomes 61.0005 and
    // carries cleanly to semitone 61, fraction 0.
    pitch += 0.0025;
    const int semitone = int(pitch);
    const uint32_t word = uint32_t(semitone * 256 + int((pitch - semitone) * 200));
    const int32_t length = get_hex_item(d, ITEM_LENGTH, "length", 0, 0x7FFFFFFF, &valid);
    if (!valid)
        return false;
    const int32_t ttn = get_hex_item(d, ITEM_TTN, "ttn", 0, 0x7FFFFFFF, &valid);
    if (!valid)
        return false;
    const double volume = get_float_item(d, ITEM_VOLUME, "volume", 0, 100, &valid);
    if (!valid)
        return false;
    const int32_t voice = int32_t(xvoice(n)) + 1;
    // Both bounds are the note's present voice, so no other number passes. The returned value is
    // dropped and the voice is never written.
    get_long_item(d, ITEM_VOICE, "voice", voice, voice, &valid);
    if (!valid)
        return false;
    // xmodpitch is set only when the packed pitch really differs, so pressing OK on an untouched
    // pitch leaves the flag as it was. The volume below follows the same rule with xmodvol.
    if (word != xpitch(n)) {
        set_xpitch(n, word);
        set_xmodpitch(n, 1);
    }
    set_xlength(n, uint32_t(length));
    set_xttn(n, uint32_t(ttn));
    const uint32_t stored_volume = uint32_t(round_half_away(2 * volume));
    if (stored_volume != xvolume(n)) {
        set_xvolume(n, stored_volume);
        set_xmodvol(n, 1);
    }
    // Runs after the two modified flags are set and touches only the fields in check_boxes. The
    // end-of-chord and grace flags are stored here as well; refused_change judges them once the
    // dialog has closed.
    for (const CheckBox &c : check_boxes)
        c.set(n, uint32_t(get_check_box(d, c.item) != 0));
    return true;
}

// Reports the ZONE and NIFFX found for the note, then its derived records in up to four parts.
// Each later part needs the record before it, so the reports end early where NTDATA, CDDATA or
// CDDATA2 is absent.
void report_layout_of(Node note)
{
    char text[512];
    if (Node z = findfirst(ZONE, note, 0)) {
        std::snprintf(text, sizeof text, "ZONE %lx permil %d wholec %lx sys_wholec %lx bar %d", (unsigned long)z.ix,
                      int(xzone_xpermil(z)), (unsigned long)uint32_t(xzone_wholec(z)),
                      (unsigned long)uint32_t(xzone_sys_wholec(z)), int(xzone_bar(z)));
        report_error(2, "%s", text);
    }
    if (Node x = findfirst(NIFFX, note, 0)) {
        std::snprintf(text, sizeof text, "NIFFX %lx xniffx %d", (unsigned long)x.ix, int(xniffx(x)));
        report_error(2, "%s", text);
    }
    const Node d = ntdata_of(note);
    if (!d)
        return;
    report_error(2,
                 "(1 of 4) NOTE %lx. NTDATA:\rxforced %hd, xendbeam %hd,\rxcluster %hd, xtmpbeam %hd,\rxstmdir %hd, "
                 "xtmpdir %hd,\rxvoice %hd, xpback %lx,\rxpnext %lx,\rxhdx %hd, xhdy %hd",
                 (unsigned long)note.ix, int16_t(xforced(d)), int16_t(xendbeam(d)), int16_t(xcluster(d)),
                 int16_t(xtmpbeam(d)), int16_t(xstmdir(d)), int16_t(xtmpdir(d)), int16_t(xvoice(note)),
                 (unsigned long)xpback(d).ix, (unsigned long)xpnext(d).ix, int16_t(xhdx(d)), int16_t(xhdy(d)));
    report_error(2,
                 "(2 of 4) NTDATA: xaccxtab %hd,\rxrestchar %hd, xscrrestchar %hd,\rxtup_info %hd,\rxother_staff %hd, "
                 "xstemx %hd,\rxscrhdx %hd, xscrhdy %hd, xendscd %hd",
                 int16_t(xaccx(d)), int16_t(xrestchar(d)), int16_t(xscrrestchar(d)), int16_t(xtup_info(d)),
                 int16_t(xother_staff(d)), int16_t(xstemxoff(d)), int16_t(xscrhdx(d)), int16_t(xscrhdy(d)),
                 int16_t(xendscd(d)));
    // The chord record follows the NTDATA of the staff chord's last note.
    Node last = note;
    // Follows xpnext until a note whose NTDATA has xendscd set. The guard ends the walk after 64
    // steps, so a chain that never reaches such a note cannot hang the report.
    for (int guard = 0; guard < 64 && ntdata_of(last) && !xendscd(ntdata_of(last)) && xpnext(ntdata_of(last));
         ++guard)
        last = xpnext(ntdata_of(last));
    const Node ld = ntdata_of(last);
    const Node cd = ld ? next(ld) : NIL;
    // The node after the NTDATA may be of another kind, whose bytes must not be read as chord
    // fields.
    if (!cd || raw_kind(cd) != CDDATA)
        return;
    const Node c2 = next(cd) && raw_kind(next(cd)) == CDDATA2 ? next(cd) : NIL;
    report_error(2,
                 "(3 of 4) CDDATA %lx: xuphiy %hd,\rxuploy %hd, xdownhiy %hd,\rxdownloy %hd, xorigin %hd,\rxprehiy %hd, "
                 "xpreloy %hd,\rxprex %hd, xoppos %hd,\rxtup_start %hd, xtup_end %hd",
                 (unsigned long)cd.ix, int16_t(xuphiy(cd)), int16_t(xuploy(cd)), int16_t(xdownhiy(cd)),
                 int16_t(xdownloy(cd)), int16_t(xorigin(cd)), int16_t(xprehiy(cd)), int16_t(xpreloy(cd)),
                 int16_t(xprex(cd)), int16_t(xoppos(cd)), int16_t(xtup_start(cd)), int16_t(xtup_end(cd)));
    if (!c2)
        return;
    report_error(2,
                 "(4 of 4) CDDATA: xtup_mark %hd,\rxupbstem %hd, xdnbstem %hd,\rxnewmeas %hd, xrcmeas %hd,\rxswholec "
                 "%lx, xmwholec %lx,\rxbelowbeam %hd,%hd, xabovebeam %hd,%hd,\rxmindist %hd, xidealx %hd, xreloc_zone "
                 "%hd xreloc_spring %hd",
                 int16_t(xtup_mark(cd)), int16_t(xupbstem(cd)), int16_t(xdnbstem(cd)), int16_t(xnewmeas(cd)),
                 int16_t(xrcmeas(cd)), (unsigned long)uint32_t(xswholec(c2)), (unsigned long)uint32_t(xmwholec(c2)),
                 int16_t(xbelowbeam(c2, 0)), int16_t(xbelowbeam(c2, 1)), int16_t(xabovebeam(c2, 0)),
                 int16_t(xabovebeam(c2, 1)), int16_t(xmindist(c2)), int16_t(xidealx(c2)), int16_t(xreloc_zone(c2)),
                 int16_t(xreloc_spring(c2)));
}

// The copy may not change what makes a chord or a grace note: the notes
// around it were placed and timed by those flags.
bool refused_change(Node note, Node copy)
{
    // Only a difference counts, so an end-of-chord note may be edited freely as long as the flag
    // stays. A refusal drops the whole edit, not just the flag.
    if (xendvcd(copy) != xendvcd(note)) {
        report_error(2, xendvcd(copy) ? "You cannot set end-of-chord." : "You cannot remove end-of-chord.");
        return true;
    }
    if (xgrace(copy) != xgrace(note)) {
        report_error(2, xgrace(copy) ? "You cannot change non-grace notes to grace notes."
                                     : "You cannot change grace notes to non-grace notes.");
        return true;
    }
    return false;
}

} // namespace

// Edits copy in place and returns 0 also when the dialog cannot be created. After a failed OK
// followed by Cancel, copy may hold part of the input, so the caller must discard it on 0.
int16_t internal_fields_dialog(Node copy)
{
    set_cursor(ARROW_CURSOR);
    // Walks back from copy, so the caller must have set its back link although no list node points
    // to it.
    const Node print = findprev_until(PRINT, copy, 0, 0);
    char layer[64];
    if (print)
        std::snprintf(layer, sizeof layer, "Layer %d  Vop %d", int(int8_t(rec(print)[16])), voices_of_part(copy));
    else
        std::snprintf(layer, sizeof layer, "Layer ?  Vop %d", voices_of_part(copy));
    // ParamText supplies the text that replaces ^0 in static items, so it has to be set before the
    // dialog is drawn.
    ParamText(layer, "", "", "");
    DialogPtr d = GetNewDialog(INTERNAL_FIELDS_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    fill(d, copy);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == ITEM_CANCEL)
            break;
        // ModalDialog only reports the hit and leaves the controls unchanged, so the code switches
        // the radio pair here and flips check boxes below.
        if (item == ITEM_NOTE || item == ITEM_REST) {
            set_control(d, ITEM_NOTE, item == ITEM_NOTE);
            set_control(d, ITEM_REST, item == ITEM_REST);
        } else if (const CheckBox *c = std::find_if(std::begin(check_boxes), std::end(check_boxes),
                                                      [&](const CheckBox &b) { return b.item == item; });
                   c != std::end(check_boxes)) {
            set_control(d, item, !GetCtlValue(control(d, item)));
        } else if (item == ITEM_OK) {
            // After an invalid field the loop goes on with the dialog still open and the typed
            // text intact, so the user can correct it and press OK again.
            if (read_fields(d, copy)) {
                result = 1;
                break;
            }
        } else {
            report_error(4, "Unexpected item returned from internal fields dialog");
        }
    }
    DisposeDialog(d);
    return result;
}

// Works on a detached copy so that Cancel, a refusal or an unchanged OK leaves the list and the
// undo history alone. Only past those checks does the copy take the note's place.
int16_t internal_fields(bool report_layout)
{
    const Node note = insertion_point;
    if (!note || raw_kind(note) != NOTE)
        return 0;
    if (report_layout)
        report_layout_of(note);
    const Node copy = newOrlan(NOTE, raw_context(note));
    // Copies 22 bytes from offset 2; the first two stay as newOrlan set them. The comparison after
    // the dialog must cover the same range to detect an unchanged copy.
    std::memcpy(rec(copy) + 2, rec(note) + 2, 22);
    // The copy is read outside the list; it answers the PRINT and part
    // questions as the note would.
    set_back(copy, back(note));
    const int16_t ok = internal_fields_dialog(copy);
    // The borrowed link is cleared before the copy is either destroyed or inserted properly.
    set_back(copy, NIL);
    // The order matters: after Cancel, refused_change is not reached, so no message appears for an
    // edit the user gave up.
    if (!ok || refused_change(note, copy) ||
        (kind(copy) == kind(note) && std::memcmp(rec(copy) + 2, rec(note) + 2, 22) == 0)) {
        destroyOrlan(copy);
        return 0;
    }
    stop_flashing(note);
    // The old note marks the place for the copy, so it must still be linked here and is removed
    // only afterwards.
    insertvc_with_undo(copy, note);
    removevc_with_undo(note);
    // Moved at once, because the insertion point still named the note just taken out.
    insertion_point = copy;
    // The page's element list still names the old note: reformat now.
    set_OrlanDirty_and_PARTIALLY_FORMATTED(1, 1, 0);
    start_flashing(copy);
    return 1;
}
