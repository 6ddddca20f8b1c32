// The helper dialogs: each composes a ready-made text (a title, a
// composer's name, a tempo mark, a dynamic, a fret grid, a chord symbol, a
// General MIDI program change) and types it into a new text annotation at
// the insertion point, with the text template set up for it. The caller
// finishes the text.
#include <string>
#include <vector>

#include "annotations/anno_copy.h"
#include "annotations/annotations_services.h"
#include "annotations/helper_tables.h"
#include "annotations/text_edit.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "model/dialog_items.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "params/symbol_metrics.h"
#include "toolbox/controls.h"
#include "toolbox/dialog_templates.h"
#include "toolbox/dialogs.h"
#include "toolbox/fonts.h"

namespace {

// Item 5 has two meanings: the check box in the Title and Composer dialogs, the second combo box
// in the others. run_dialog tells them apart by the helper, not by the item number.
enum : int16_t { H_OK = 1, H_CANCEL = 2, PREVIEW = 3, FIRST_FIELD = 4, DELETE_BOX = 5 };

// Indexed by helper number, in step with the titles below.
const int16_t dialog_ids[HELPER_COUNT] = {3568, 3562, 141, 1422, 143, 144, 145};
const char *const titles[HELPER_COUNT] = {"Title", "Composer", "Tempo", "Dynamic", "Fret Grid", "Chord Symbol",
                                          "General MIDI"};

// The remembered choices of each helper, for the life of the program.
std::vector<int16_t> remembered[HELPER_COUNT];

// Filled with the table's initial choices on first use. The reference leads to the stored vector
// itself, so what run_dialog writes is still there the next time, even after Cancel.
std::vector<int16_t> &choices_of(int16_t which)
{
    std::vector<int16_t> &c = remembered[which];
    if (c.empty())
        for (const HelperCombo &combo : helper_combos(which))
            c.push_back(combo.initial);
    return c;
}

using K = ItemKind;
// A combo box begins at 14 + 150 = 164 and ends at 164 + 260 = 424, inside the width of 470.
constexpr int16_t ROW = 30, LABEL_W = 150, FIELD_W = 260, WIDTH = 470;

// Templates are built once, from the tables; the items live as long as the
// program.
std::vector<DialogItemTemplate> item_lists[HELPER_COUNT];
std::vector<DialogTemplate> templates;

// Non-empty templates mean that the dialogs are already built and registered, so a second call
// adds nothing. The height follows the rows: with two combos these stand at 12 and 42, the preview
// at 72 and the buttons at 102, which makes the dialog 142 high.
void build_templates()
{
    if (!templates.empty())
        return;
    for (int16_t w = 0; w < HELPER_COUNT; ++w) {
        auto &items = item_lists[w];
        int16_t y = 12;
        if (w == HELPER_TITLE || w == HELPER_COMPOSER) {
            items.push_back({FIRST_FIELD, K::edit_text, {14, y, WIDTH - 28, 24}, "", item_plain});
            y += ROW;
            items.push_back({DELETE_BOX, K::check_box, {14, y, WIDTH - 28, 22},
                             w == HELPER_TITLE ? "Delete" : "Delete existing Composer's Name", item_plain});
            y += ROW;
        } else {
            const auto combos = helper_combos(w);
            for (size_t i = 0; i < combos.size(); ++i) {
                items.push_back({-1, K::static_text, {14, y, LABEL_W, 22}, "", item_plain});
                // Combo i has item number FIRST_FIELD + i, and run_dialog subtracts FIRST_FIELD
                // again to find the choice it changes.
                items.push_back({int16_t(FIRST_FIELD + i), K::combo_box, {14 + LABEL_W, y, FIELD_W, 24}, "",
                                 item_plain});
                y += ROW;
            }
            items.push_back({PREVIEW, K::static_text, {14, y, WIDTH - 28, 22}, "", item_plain});
            y += ROW;
        }
        items.push_back({H_OK, K::push_button, {WIDTH - 94, y, 80, 26}, "OK", item_plain});
        items.push_back({H_CANCEL, K::push_button, {WIDTH - 184, y, 80, 26}, "Cancel", item_plain});
        templates.push_back({dialog_ids[w], titles[w], WIDTH, int16_t(y + 40), H_OK, H_CANCEL, items});
    }
    add_dialog_templates(templates);
}

ControlHandle control(DialogPtr dialog, int16_t item)
{
    return reinterpret_cast<ControlHandle>(get_item_handle(dialog, item));
}

// The list is emptied first because the same combo is refilled when the General MIDI class
// changes. The selection is set last, once the strings it refers to are there.
void fill_combo(DialogPtr dialog, int16_t item, std::span<const HelperChoice> choices, int16_t chosen)
{
    ControlHandle c = control(dialog, item);
    ResetComboBox(c);
    for (const HelperChoice &choice : choices)
        AddComboString(c, choice.name);
    SetCtlValue(c, chosen);
}

// Uses the same composition as the final answer, so the preview shows the text that OK will type.
void show_preview(DialogPtr dialog, int16_t which)
{
    const std::string text = (which == HELPER_FRET_GRID ? "Pirn Font:  " : "Text:  ") +
                             compose_helper_text(which, choices_of(which));
    SetIText(get_item_handle(dialog, PREVIEW), text.c_str());
}

// The choices shown, the General MIDI instruments following their class.
void show_choices(DialogPtr dialog, int16_t which)
{
    const auto combos = helper_combos(which);
    const auto &chosen = choices_of(which);
    for (size_t i = 0; i < combos.size(); ++i) {
        auto list = combos[i].choices;
        // The second list depends on the choice in the first, so it is looked up from the class
        // chosen now and not taken from the table.
        if (which == HELPER_GENERAL_MIDI && i == 1)
            list = gm_instruments(chosen[0]);
        fill_combo(dialog, int16_t(FIRST_FIELD + i), list, chosen[i]);
    }
    show_preview(dialog, which);
}

// Only nodes of kind NOTE count, so annotations and other nodes before the note do not matter. A
// null or non-note insertion point is refused.
bool first_note_of_piece(Node note)
{
    if (!note || !is_note(note))
        return false;
    for (Node n = back(note); n; n = back(n))
        if (kind(n) == NOTE)
            return false;
    return true;
}

// What the dialog gave: the text, and for Title and Composer whether the
// earlier one goes.
struct HelperAnswer {
    std::string text;
    bool delete_existing = false;
};

// Returns true only for OK, and fills the answer only then. Title and Composer have a typed field
// and a check box; the other helpers have combos and a preview that follows each change.
bool run_dialog(int16_t which, HelperAnswer *answer)
{
    build_templates();
    DialogPtr dialog = GetNewDialog(dialog_ids[which], nullptr, nullptr);
    if (!dialog) {
        report_error(4, "Could not load helper %d!", int(which));
        return false;
    }
    const bool named = which == HELPER_TITLE || which == HELPER_COMPOSER;
    if (!named)
        show_choices(dialog, which);
    DrawDialog(dialog);
    bool ok = false, delete_existing = false;
    const int16_t combos = int16_t(helper_combos(which).size());
    for (bool done = false; !done;) {
        int16_t item = 0;
        ModalDialog(nullptr, &item);
        if (item == H_OK) {
            ok = done = true;
        } else if (item == H_CANCEL) {
            done = true;
        } else if (named && item == DELETE_BOX) {
            // The state is kept here and pushed to the control, so the box shows what the answer
            // will say.
            delete_existing = !delete_existing;
            SetCtlValue(control(dialog, DELETE_BOX), delete_existing);
        } else if (!named && item >= FIRST_FIELD && item < FIRST_FIELD + combos) {
            auto &chosen = choices_of(which);
            chosen[size_t(item - FIRST_FIELD)] = GetCtlValue(control(dialog, item));
            if (which == HELPER_GENERAL_MIDI && item == FIRST_FIELD) {
                // The old instrument number belonged to the previous class, so it goes back to 1
                // before both lists are filled again.
                chosen[1] = 1;
                show_choices(dialog, which);
            }
            show_preview(dialog, which);
        }
    }
    if (ok) {
        // The field is read while the dialog still exists; DisposeDialog comes after this.
        if (named) {
            char text[256] = {};
            GetIText(get_item_handle(dialog, FIRST_FIELD), text, sizeof text);
            answer->text = text;
        } else {
            answer->text = compose_helper_text(which, choices_of(which));
        }
        answer->delete_existing = delete_existing;
    }
    DisposeDialog(dialog);
    return ok;
}

// The new text is built from this template, so settings left over from an earlier text are
// overwritten here. Tempo, Dynamic, Chord Symbol and General MIDI set only the size and keep the
// font the template has.
void prepare_template(int16_t which)
{
    Node t = template_text_anno;
    set_xleavespace(t, 0);
    set_xjustified(t, which == HELPER_TITLE ? 1 : 0);
    set_xtextface(t, 0);
    set_xcharset(t, 0);
    set_xdrawmode(t, 0);
    set_xfromstaff(t, 1);
    set_xpagemargin(t, which == HELPER_TITLE || which == HELPER_COMPOSER);
    set_xboxed(t, 0);
    set_xhidden(t, 0);
    set_xchordsym(t, which == HELPER_CHORD);
    switch (which) {
    case HELPER_TITLE: set_xtextfont(t, TIMES_FONT), set_xtextsize(t, 32); break;
    case HELPER_COMPOSER: set_xtextfont(t, TIMES_FONT), set_xtextsize(t, 10); break;
    case HELPER_FRET_GRID: set_xtextfont(t, PIRN_FONT), set_xtextsize(t, 24); break;
    default: set_xtextsize(t, 12); break;
    }
    // The two templates keep one context, as the palette shows one.
    const int8_t context = int8_t(which == HELPER_TITLE || which == HELPER_COMPOSER ? current_context : 0);
    set_xcontext(t, context);
    set_xcontext(template_line_anno, context);
}

// Clears, in the first system of every voice, the texts that look like an
// earlier title (centred) or composer's name (not centred).
void delete_existing(int16_t which)
{
    // The earlier texts are told by where they show on the formatted page.
    format_pending_page();
    const bool title = which == HELPER_TITLE;
    // Worked out in 32 bits, since the scaled page width may not fit an int16_t.
    const int32_t page_width = int32_t(screen_scale) * page_pixels.width;
    for (int v = 0; v < voice_count && v < MAX_VOICES; ++v) {
        if (voice_inactive(v) || !piece_start[v])
            continue;
        for (Node n = next(piece_start[v]); n && kind(n) != ENDSYST;) {
            Node pd = next(n);
            // A candidate is a text tied to the page margin, above y 0, without a box or
            // leave-space, not adjacent, and with a font outside the range from SONATA_FONT to
            // VOSK_FONT. It also needs screen data, because its right edge is tested next.
            const bool candidate = kind(n) == TPARAM && !xadjacent(n) && xpagemargin(n) && !xleavespace(n) &&
                                   !xboxed(n) && !(int16_t(xtextfont(n)) >= SONATA_FONT &&
                                                   int16_t(xtextfont(n)) <= VOSK_FONT) &&
                                   int16_t(xtexty(n)) > 0 && (xjustified(n) == 1) == title && pd &&
                                   raw_kind(pd) == PDATA;
            // A title must reach past the middle of the page, a composer's name past nine tenths
            // of the system's right edge. With a page width of 6000 the title limit is 3000; with
            // a right edge of 5000 the composer limit is 4500.
            const int32_t limit = title ? page_width / 2 : int32_t(system_right_x(0)) * 9 / 10;
            if (candidate && int16_t(xscrx2(pd)) > limit) {
                // clear_annotation may delete n or leave it in place cleared, so the node before
                // its group is noted first and resume_after picks the next node from there.
                Node prev = before_group(n);
                clear_annotation(n, anno_note(n));
                n = resume_after(prev, n);
                continue;
            }
            n = next(n);
        }
    }
}

// The distance from the first to the last insertion point, scaled from screen pixels to the units
// text_move_to is given here. An empty text has width 0.
int32_t edit_width()
{
    const int16_t length = (*text_record)->teLength;
    return length ? int32_t(TEGetPoint(length, text_record).h - TEGetPoint(0, text_record).h) * screen_scale : 0;
}

// Must run after the text is typed, because centring needs its width. Dynamic, Chord Symbol and
// General MIDI texts stay where the new text was started.
void place_text(int16_t which, Node note)
{
    const int32_t page_width = int32_t(screen_scale) * page_pixels.width;
    switch (which) {
    case HELPER_TITLE:
        // The space left over is split evenly: a text 2000 wide on a page of 6000 starts at 2000.
        text_move_to(int16_t((page_width - edit_width()) / 2),
                     int16_t(int32_t(screen_scale) * page_pixels.height - 360));
        break;
    case HELPER_COMPOSER: text_move_to(int16_t(-system_right_x(0)), text_y); break;
    case HELPER_TEMPO:
    case HELPER_FRET_GRID: {
        const SDATA &s = staff_data[find_pstaff(note, 0)];
        // The x is kept and only the height changes. A staff of five lines gives 5 / 2 + 3 = 5
        // spaces added to the staff's y, the division being a whole-number one.
        text_move_to(text_x, int16_t(note_staff_y(note) + s.yspace * (s.nlines / 2 + 3)));
        break;
    }
    default: break;
    }
}

} // namespace

// Returns 1 only when the text has been typed and placed. The order matters: the dialog, then
// removal of earlier texts, then the template, and only then the new text that is built from it.
int16_t helper_dialog(int16_t which)
{
    if (which < 0 || which >= HELPER_COUNT) {
        report_error(4, "Could not load helper %d!", int(which));
        return 0;
    }
    // Checked before the dialog opens, so nobody fills it in for a note where it cannot be used.
    if ((which == HELPER_TITLE || which == HELPER_COMPOSER) && !first_note_of_piece(insertion_point)) {
        report_error(2, "You must select the first note or rest in the piece before you can do this.");
        return 0;
    }
    HelperAnswer answer;
    if (!run_dialog(which, &answer))
        return 0;
    // Read again after the dialog, and kept because place_text needs the note once the text is
    // open.
    Node note = insertion_point;
    if (!note)
        return 0;
    if (answer.delete_existing)
        delete_existing(which);
    // A text being typed is finished first: it is built from the template
    // as it stands.
    if (text_record)
        text_finish();
    prepare_template(which);
    // Either branch should leave a text open for typing. If text_record is still null, there is
    // nothing to type into and the helper gives up.
    if (MODE != TEXT_MODE)
        change_MODE(TEXT_MODE);
    else
        text_start(2);
    if (!text_record)
        return 0;
    // The fret grid names its font outright, as the platform's code for PIRN_FONT; the other
    // helpers pass 0.
    const int16_t font = which == HELPER_FRET_GRID ? OrlanToMacFont(PIRN_FONT) : 0;
    text_paste_string(font, 0, answer.text.c_str());
    place_text(which, note);
    return 1;
}
