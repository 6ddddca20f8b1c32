// Page > Insert Measures... and the New Piece dialog: the measures asked
// for, checked, then made by make_measures.
#include <cstring>

#include "editing/editing_services.h"
#include "editing/measures.h"
#include "model/alerts.h"
#include "model/chords.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/fixed_text.h"
#include "model/report_error.h"
#include "model/view_state.h"
#include "shell/symbol_dialog_support.h"
#include "toolbox/dialog_templates.h"

namespace {

// The two dialogs share this numbering, and 19 means two things: the new-systems radio button when
// inserting, the part name field for a new piece. Code that handles a clicked item must therefore
// know which dialog is open. The radio pairs have adjacent numbers, and 4 to 7 must stay
// contiguous because measures_dialog enables them in one loop.
enum : int16_t {
    INSERT_DIALOG = 7803,
    NEW_PIECE_DIALOG = 7804,
    OK = 1,
    CANCEL = 2,
    BEFORE_NOTE = 4,
    END_OF_SYSTEM = 5,
    CURRENT_STAFF = 6,
    ALL_STAVES = 7,
    MEASURES = 9,
    BEATS = 11,
    BEAT_VALUE = 12,
    PER_SYSTEM = 14,
    PER_PAGE = 16,
    ON_CURRENT_SYSTEM = 18,
    NEW_SYSTEMS = 19,
    PART_NAME = 19, // New Piece
    SINGLE_STAFF = 21,
    GRAND_STAFF = 22,
};

using K = ItemKind;
// Items without a constant (8, 10, 13 and 15) are labels that the code never reads or sets. Each
// rectangle is left, top, width and height, so an added row means moving the buttons and raising
// the dialog's height in measure_dialogs.
constexpr DialogItemTemplate insert_items[] = {
    {8, K::static_text, {14, 12, 180, 20}, "Number of measures:", item_plain},
    {MEASURES, K::edit_text, {200, 10, 60, 22}, "", item_plain},
    {10, K::static_text, {14, 42, 180, 20}, "Time signature:", item_plain},
    {BEATS, K::edit_text, {200, 40, 40, 22}, "", item_plain},
    {BEAT_VALUE, K::edit_text, {250, 40, 40, 22}, "", item_plain},
    {BEFORE_NOTE, K::radio_button, {14, 72, 200, 22}, "Before Current Note", item_plain},
    {END_OF_SYSTEM, K::radio_button, {14, 96, 200, 22}, "At End of System", item_plain},
    {CURRENT_STAFF, K::radio_button, {230, 72, 180, 22}, "Current Staff Only", item_plain},
    {ALL_STAVES, K::radio_button, {230, 96, 180, 22}, "All Staves", item_plain},
    {ON_CURRENT_SYSTEM, K::radio_button, {14, 128, 340, 22}, "Insert All Measures on Current System", item_plain},
    {NEW_SYSTEMS, K::radio_button, {14, 152, 340, 22}, "Start New Systems or Pages:", item_plain},
    {13, K::static_text, {40, 180, 160, 20}, "Measures per system:", item_plain},
    {PER_SYSTEM, K::edit_text, {200, 178, 60, 22}, "", item_plain},
    {15, K::static_text, {40, 208, 160, 20}, "Systems per page:", item_plain},
    {PER_PAGE, K::edit_text, {200, 206, 60, 22}, "", item_plain},
    {CANCEL, K::push_button, {230, 244, 80, 26}, "Cancel", item_plain},
    {OK, K::push_button, {320, 244, 80, 26}, "OK", item_plain},
};
// The number fields keep the item numbers they have in insert_items, which lets read_fields and
// the filling code serve both dialogs. Here 18 is only a label.
constexpr DialogItemTemplate new_piece_items[] = {
    {8, K::static_text, {14, 12, 180, 20}, "Number of measures:", item_plain},
    {MEASURES, K::edit_text, {200, 10, 60, 22}, "", item_plain},
    {10, K::static_text, {14, 42, 180, 20}, "Time signature:", item_plain},
    {BEATS, K::edit_text, {200, 40, 40, 22}, "", item_plain},
    {BEAT_VALUE, K::edit_text, {250, 40, 40, 22}, "", item_plain},
    {13, K::static_text, {14, 72, 180, 20}, "Measures per system:", item_plain},
    {PER_SYSTEM, K::edit_text, {200, 70, 60, 22}, "", item_plain},
    {15, K::static_text, {14, 102, 180, 20}, "Systems per page:", item_plain},
    {PER_PAGE, K::edit_text, {200, 100, 60, 22}, "", item_plain},
    {18, K::static_text, {14, 132, 180, 20}, "Name of first part:", item_plain},
    {PART_NAME, K::edit_text, {200, 130, 160, 22}, "", item_plain},
    {SINGLE_STAFF, K::radio_button, {14, 162, 160, 22}, "Single Staff", item_plain},
    {GRAND_STAFF, K::radio_button, {200, 162, 160, 22}, "Grand Staff", item_plain},
    {CANCEL, K::push_button, {190, 200, 80, 26}, "Cancel", item_plain},
    {OK, K::push_button, {280, 200, 80, 26}, "OK", item_plain},
};
constexpr DialogTemplate measure_dialogs[] = {
    {INSERT_DIALOG, "Insert Measures", 420, 284, OK, CANCEL, insert_items},
    {NEW_PIECE_DIALOG, "New Piece", 380, 240, OK, CANCEL, new_piece_items},
};

// Subtracting one flips the lowest set bit and the zeros below it, so the AND is zero only when a
// single bit was set: 8 & 7 is 0, but 12 & 11 is 8. The test for v > 0 keeps zero out, which would
// otherwise pass.
bool power_of_two(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Reads the fields in order; false (the dialog stays) at the first bad one.
bool read_fields(DialogPtr d, MeasureRequest *r)
{
    // One number field: where it is, what to call it in messages, its inclusive limits and the
    // local that receives it. Every max must fit in 16 bits, since the value is narrowed when
    // stored.
    struct Field {
        int16_t item;
        const char *name;
        int32_t min, max;
        int16_t *value;
    };
    // The values gather in locals first, so a bad field halfway down leaves the request exactly as
    // it was.
    int16_t count = 0, beats = 0, value = 0, per_system = 0, per_page = 0;
    const Field fields[] = {
        {MEASURES, "number of measures", 1, 900, &count},
        {BEATS, "number of beats per measure", 1, 100, &beats},
        {BEAT_VALUE, "beat value", 1, 64, &value},
        {PER_SYSTEM, "measures per system", 1, 900, &per_system},
        {PER_PAGE, "systems per page", 1, 64, &per_page},
    };
    for (const Field &f : fields) {
        bool valid = false;
        const int32_t v = get_long_item(d, f.item, f.name, f.min, f.max, &valid);
        if (!valid)
            return false;
        // The limits 1 to 64 alone would admit 3 or 12; after this test only 1, 2, 4, 8, 16, 32
        // and 64 remain.
        if (f.item == BEAT_VALUE && !power_of_two(v)) {
            report_error(2, "The beat value must be a power of two (2, 4, 8, 16).");
            return false;
        }
        *f.value = int16_t(v);
    }
    r->count = count;
    r->beats = beats;
    r->beat_value = value;
    r->per_system = per_system;
    r->per_page = per_page;
    return true;
}

} // namespace

// The request supplies the opening answers and receives the new ones. It is written only on an
// accepted OK; a return of 0, for Cancel or a dialog that could not be made, leaves it unchanged.
int16_t measures_dialog(MeasureRequest *r, bool insertion_point_given)
{
    // The templates must be registered before GetNewDialog asks for one of them by number.
    add_dialog_templates(measure_dialogs);
    ArrowWhileOpen arrow;
    DialogPtr d = GetNewDialog(r->new_piece ? NEW_PIECE_DIALOG : INSERT_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    set_long_item(d, MEASURES, r->count);
    set_long_item(d, BEATS, r->beats);
    set_long_item(d, BEAT_VALUE, r->beat_value);
    set_long_item(d, PER_SYSTEM, r->per_system);
    set_long_item(d, PER_PAGE, r->per_page);
    if (r->new_piece) {
        SetIText(get_item_handle(d, PART_NAME), r->part_name);
        choose_radio(d, SINGLE_STAFF, GRAND_STAFF, r->grand_staff ? GRAND_STAFF : SINGLE_STAFF);
    } else {
        // Each call names the first and last item of a group and the one to switch on.
        choose_radio(d, BEFORE_NOTE, END_OF_SYSTEM, r->before_note ? BEFORE_NOTE : END_OF_SYSTEM);
        choose_radio(d, CURRENT_STAFF, ALL_STAVES, r->all_staves ? ALL_STAVES : CURRENT_STAFF);
        choose_radio(d, ON_CURRENT_SYSTEM, NEW_SYSTEMS, r->on_current_system ? ON_CURRENT_SYSTEM : NEW_SYSTEMS);
        // Position and staff choices have a meaning only relative to an insertion point, so
        // without one they are disabled. The choice between the current system and new systems
        // stays available.
        for (int16_t item = BEFORE_NOTE; item <= ALL_STAVES; ++item)
            enable_item(d, item, insertion_point_given);
    }
    SelIText(d, MEASURES, 0, 32767);
    DrawDialog(d);
    int16_t result = 0;
    for (;;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == OK) {
            // A rejected field returns to ModalDialog with the dialog still open and the user's
            // entries in place.
            if (!read_fields(d, r))
                continue;
            if (r->new_piece) {
                char name[64] = {};
                GetIText(get_item_handle(d, PART_NAME), name, sizeof name);
                // Clearing the whole field first and copying at most one byte less than its size
                // keeps a zero at the end, and no tail of a longer earlier name survives.
                std::memset(r->part_name, 0, sizeof r->part_name);
                copy_fixed_text(r->part_name, sizeof r->part_name - 1, name);
                r->grand_staff = control_value(d, GRAND_STAFF) ? 1 : 0;
            } else {
                // The controls themselves hold the radio choices while the dialog is open; they
                // reach the request only here.
                r->before_note = control_value(d, BEFORE_NOTE) ? 1 : 0;
                r->all_staves = control_value(d, ALL_STAVES) ? 1 : 0;
                r->on_current_system = control_value(d, ON_CURRENT_SYSTEM) ? 1 : 0;
            }
            result = 1;
            break;
        }
        // Item 0 closes the dialog just as Cancel does.
        if (item == CANCEL || item == 0)
            break;
        // The dialog kind has to be tested along with the item: a click in the part name field is
        // item 19 as well, and must not be taken for the new-systems button.
        const bool insert = !r->new_piece;
        if (insert && (item == BEFORE_NOTE || item == END_OF_SYSTEM))
            choose_radio(d, BEFORE_NOTE, END_OF_SYSTEM, item);
        else if (insert && (item == CURRENT_STAFF || item == ALL_STAVES))
            choose_radio(d, CURRENT_STAFF, ALL_STAVES, item);
        else if (insert && (item == ON_CURRENT_SYSTEM || item == NEW_SYSTEMS))
            choose_radio(d, ON_CURRENT_SYSTEM, NEW_SYSTEMS, item);
        else if (!insert && (item == SINGLE_STAFF || item == GRAND_STAFF))
            choose_radio(d, SINGLE_STAFF, GRAND_STAFF, item);
        else if (item != MEASURES && item != BEATS && item != BEAT_VALUE && item != PER_SYSTEM &&
                 item != PER_PAGE && item != PART_NAME && item != special_edit_item)
            report_error(4, "Unexpected item");
    }
    DisposeDialog(d);
    return result;
}

namespace {

// Whether a note that ends a chord stands between note and its bar line.
bool not_first_in_measure(Node note)
{
    // Starting before the first note of the note's own chord keeps that chord from counting.
    // Walking back, a bar line or system boundary met first means the measure starts here, and so
    // does running out of nodes.
    for (Node p = back(voice_chord_first(note)); p; p = back(p)) {
        const int k = kind(p);
        if (k == BAR || k == ENDSYST)
            return false;
        if (k == NOTE && xendvcd(p))
            return true;
    }
    return false;
}

} // namespace

// Returns 1 only once make_measures has succeeded; until then part_name and timesig are untouched.
// For a new piece part_name must have room for 17 bytes, while timesig may be NIL in either use.
int16_t insert_measures(Node timesig, int16_t new_piece, char *part_name)
{
    if (!new_piece && current_context != 1) {
        report_error(2, "Measure insertion is possible only from notation context '%s'.", ncontext_name[1]);
        return 0;
    }
    // The dialog works on a copy, so Cancel leaves the remembered answers as they were.
    MeasureRequest r = measure_request;
    r.new_piece = new_piece;
    // Measures inserted into a piece are offered in its meter there; a new
    // piece's dialog opens with every answer of the last one.
    if (!new_piece && timesig && xbpm(timesig) > 0 && xbeat(timesig) > 0) {
        r.beats = int16_t(xbpm(timesig));
        r.beat_value = int16_t(xbeat(timesig));
    }
    if (!measures_dialog(&r, insertion_point != NIL))
        return 0;
    // The answers are remembered before the questions below, so a user who declines one finds the
    // same entries next time.
    measure_request = r;
    if (!new_piece) {
        // The dialog can be accepted without an insertion point, but an insertion then has nowhere
        // to go.
        if (!insertion_point)
            return 0;
        if (!r.all_staves &&
            !really_alert("Are you sure you want to insert measures on one staff only?  If you want voices to start "
                          "and stop printing, you should use the Parts and Voices... menu option instead.",
                          0))
            return 0;
        // The position within the measure matters only when inserting before the note, so the
        // end-of-system choice skips this question.
        if (r.before_note && not_first_in_measure(insertion_point) &&
            !really_alert("You do not have the first note in the measure selected.  Are you sure you want to insert "
                          "measures here?",
                          0))
            return 0;
    }
    if (!make_measures(r))
        return 0;
    if (new_piece) {
        // strncpy writes no terminator when the name has 16 characters or more, hence the explicit
        // zero after it.
        std::strncpy(part_name, r.part_name, 16);
        part_name[16] = '\0';
        // The caller's time signature takes over the meter chosen in the dialog.
        if (timesig) {
            set_xbpm(timesig, r.beats);
            set_xbeat(timesig, r.beat_value);
        }
    }
    return 1;
}
