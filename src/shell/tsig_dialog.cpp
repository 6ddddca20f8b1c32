// Dialog 7801: a time signature's numbers, its display (numbers, cut time,
// common time) and whether its whole-measure rests are printed.
#include "engine/staff_items.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "shell/symbol_dialog_support.h"
#include "shell/symbol_dialogs.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/quickdra.h"

namespace {

// Items 1 to 7 are the shared WHERE_ items, so this dialog's own begin at 8. NORMAL, CUT_TIME and
// COMMON_TIME must stay consecutive and in this order, because the stored type is the item number
// minus NORMAL: 11 - 10 = 1 for cut time.
enum : int16_t {
    TSIG_DIALOG = 7801,
    NUMERATOR = 8,
    DENOMINATOR = 9,
    NORMAL = 10,
    CUT_TIME = 11,
    COMMON_TIME = 12,
    PREVIEW = 13,
    NO_WHOLE_RESTS = 14,
};

using K = ItemKind;
// Each box reads left, top, width, height. The ^0 in item 15 is filled from the ParamText call in
// tsig_dialog.
constexpr DialogItemTemplate tsig_items[] = {
    {15, K::static_text, {14, 10, 300, 20}, "Time Signature for ^0", item_plain},
    {NUMERATOR, K::edit_text, {14, 40, 50, 22}, "", item_plain},
    {DENOMINATOR, K::edit_text, {14, 70, 50, 22}, "", item_plain},
    {NORMAL, K::radio_button, {80, 36, 140, 22}, "Normal", item_plain},
    {CUT_TIME, K::radio_button, {80, 60, 140, 22}, "Cut Time", item_plain},
    {COMMON_TIME, K::radio_button, {80, 84, 140, 22}, "Common Time", item_plain},
    {PREVIEW, K::user_item, {240, 30, 100, 80}, "", item_plain},
    {NO_WHOLE_RESTS, K::check_box, {14, 118, 380, 22}, "Do not print  whole measure rests in this time signature.",
     item_plain},
    {WHERE_BEFORE_NOTE, K::radio_button, {14, 150, 180, 22}, "Before Current Note", item_plain},
    {WHERE_END_OF_SYSTEM, K::radio_button, {14, 174, 180, 22}, "At End of System", item_plain},
    {WHERE_CURRENT_STAFF, K::radio_button, {214, 150, 180, 22}, "Current Staff Only", item_plain},
    {WHERE_ALL_STAVES, K::radio_button, {214, 174, 180, 22}, "All Staves", item_plain},
    {WHERE_DELETE, K::push_button, {14, 210, 80, 26}, "Delete", item_plain},
    {WHERE_CANCEL, K::push_button, {224, 210, 80, 26}, "Cancel", item_plain},
    {WHERE_OK, K::push_button, {314, 210, 80, 26}, "OK", item_plain},
    // Present only so that an edit of a field ends each modal pass; never seen.
    {special_edit_item, K::static_text, {14, 500, 80, 20}, "edit special", item_plain},
};
constexpr DialogTemplate tsig_dialogs[] = {
    {TSIG_DIALOG, "Time Signature", 410, 250, WHERE_OK, WHERE_CANCEL, tsig_items}};

// What the preview shows.
struct Shown {
    int32_t top = 4, bottom = 4;
    int16_t type = 0;
};
// Kept at file level because the draw callback is a plain function pointer that receives only the
// dialog and can capture nothing. tsig_dialog sets it afresh at each opening.
Shown shown;

// The signature as the page engraves it, on a staff of normal size: the
// numbers stand on the middle line and two spaces below it.
void draw_preview(DialogPtr d)
{
    GrafPtr saved;
    GetPort(&saved);
    PreviewStaff s = preview_staff(d, PREVIEW, PAGE_STAFF_SPACE / PAGE_UNITS_PER_PIXEL);
    SetPort(d);
    // The fields accept 1 to 99, so two numbers need at most four digits, as in 12/16.
    TimesigGlyph glyphs[4];
    const int count = timesig_glyphs(shown.top, shown.bottom, shown.type, NIL, nullptr, 0, PAGE_STAFF_SPACE, glyphs);
    // The glyphs share one left start, 30 pixels into the box; their own offsets come from
    // timesig_glyphs.
    for (int i = 0; i < count; ++i)
        preview_page_char(s, int16_t(glyphs[i].param), int16_t(s.box.left + 30), glyphs[i].dx, glyphs[i].y);
    SetPort(saved);
}

void show_numbers(DialogPtr d)
{
    set_long_item(d, NUMERATOR, shown.top);
    set_long_item(d, DENOMINATOR, shown.bottom);
}

} // namespace

int16_t tsig_dialog(Node timesig, int16_t *all_staves, int16_t *here, int16_t exists_before, int16_t exists_at_end)
{
    add_dialog_templates(tsig_dialogs);
    // A record without a usable signature, such as one whose numerator Delete set to -1, starts as
    // a plain 4/4. The defaults go into the record at once, so they remain there even after
    // Cancel.
    if (xbpm(timesig) <= 0 || xbeat(timesig) <= 0) {
        set_xbpm(timesig, 4);
        set_xbeat(timesig, 4);
        set_xtimetype(timesig, 0);
        set_xno_cwr(timesig, 0);
    }
    // A type above 2 has no radio button and is shown as Normal.
    shown = Shown{xbpm(timesig), xbeat(timesig), int16_t(xtimetype(timesig) <= 2 ? xtimetype(timesig) : 0)};
    ArrowWhileOpen arrow;
    ParamText(symbol_voice_text(), "", "", "");
    DialogPtr d = GetNewDialog(TSIG_DIALOG, nullptr, nullptr);
    if (!d)
        return 0;
    arrow.restored = true;
    show_numbers(d);
    choose_radio(d, NORMAL, COMMON_TIME, int16_t(NORMAL + shown.type));
    set_control(d, NO_WHOLE_RESTS, xno_cwr(timesig) ? 1 : 0);
    // Selects the whole numerator, so the first digit typed replaces it.
    SelIText(d, NUMERATOR, 0, 32767);
    setup_where_radios(d, 1, all_staves, here, exists_before, 0);
    // The numbers as typed so far; a field being typed may hold no number yet.
    auto read_numbers = [&](bool report) {
        // Each number is stored only if it was accepted, so the preview keeps the last good one:
        // with 6/8 shown and the numerator emptied, it still draws 6/8. When reporting, a refused
        // numerator returns before the denominator is read, so one OK does not complain about
        // both.
        bool a = false, b = false;
        int32_t top = get_long_item(d, NUMERATOR, report ? "numerator" : nullptr, 1, 99, &a);
        if (report && !a)
            return false;
        int32_t bottom = get_long_item(d, DENOMINATOR, report ? "denominator" : nullptr, 1, 99, &b);
        if (a)
            shown.top = top;
        if (b)
            shown.bottom = bottom;
        return a && b;
    };
    // The callbacks capture locals by reference, which holds because the dialog runs to its end
    // before this function returns. The placement choices go straight to the caller's all_staves
    // and here.
    return run_symbol_dialog({
        .dialog = d,
        .scope = all_staves,
        .place = here,
        .delete_for_before = exists_before,
        .delete_for_end = exists_at_end,
        .name = "tsig",
        .ok =
            [&] {
                // Nothing is written to the record until both numbers are accepted; a refusal
                // keeps the dialog open.
                if (!read_numbers(true))
                    return false;
                set_xbpm(timesig, int16_t(shown.top));
                set_xbeat(timesig, int16_t(shown.bottom));
                set_xtimetype(timesig, uint32_t(chosen_radio(d, NORMAL, COMMON_TIME, NORMAL) - NORMAL));
                set_xno_cwr(timesig, control_value(d, NO_WHOLE_RESTS) ? 1 : 0);
                return true;
            },
        .on_delete =
            [&] {
                // The result is 1 as for OK, so the caller can tell a deletion only by the
                // negative numerator. The other fields keep their values.
                set_xbpm(timesig, -1);
                return int16_t(1);
            },
        .own_item =
            [&](int16_t item) {
                switch (item) {
                case NUMERATOR:
                case DENOMINATOR:
                    read_numbers(false);
                    // A typed number puts the display back to Normal: changing the 4 of a common
                    // time signature to 3 gives an ordinary 3/4.
                    shown.type = 0;
                    choose_radio(d, NORMAL, COMMON_TIME, NORMAL);
                    break;
                case NORMAL:
                case CUT_TIME:
                case COMMON_TIME:
                    shown.type = int16_t(item - NORMAL);
                    choose_radio(d, NORMAL, COMMON_TIME, item);
                    if (item != NORMAL) {
                        // The signs imply their numbers, 2/2 for cut time and 4/4 for common time,
                        // so both fields are overwritten. Going back to Normal leaves the numbers
                        // as they are.
                        shown.top = shown.bottom = item == CUT_TIME ? 2 : 4;
                        show_numbers(d);
                    }
                    break;
                case NO_WHOLE_RESTS:
                    toggle_control(d, item);
                    break;
                // Needs no action beyond the redraw below, but must be accepted here, since an
                // unknown item counts as an internal error.
                case special_edit_item:
                    break;
                default:
                    return false;
                }
                draw_preview(d);
                return true;
            },
        .draw = draw_preview,
    });
}
