// Typing a text annotation at the insertion point: opening the edit record
// at the note, and turning its text into nodes when editing ends.
#include "annotations/text_edit.h"

#include <algorithm>

#include "annotations/annotations_services.h"
#include "annotations/escape_table.h"
#include "editing/editing_services.h"
#include "editing/field_assignment.h"
#include "engine/anno_drawing.h"
#include "engine/engine_services.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/changed_flags.h"
#include "model/dynamics.h"
#include "model/fields.h"
#include "model/interrupt.h"
#include "model/kinds.h"
#include "model/lists.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "model/undo.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "shell/shell_services.h"

TEHandle text_record = nullptr;
int16_t text_x = 0, text_y = 0;
Rect text_rect{};
int16_t saved_staff_y = 0;
bool script_warned = false;

namespace {

enum : int16_t { ONE_LINE_DOWN = 1, DEFAULT_PLACE = 2, SAME_HEIGHT = 3, EDIT_CURRENT = 4 };

// anno_draw shows a finished text on the page at once, but only formatting
// puts it into the page's element list, which hit-testing, redrawing and
// printing read: the system is formatted again even when nothing moves.
constexpr bool ANNO_DRAWN_BY_FORMAT = true;

// A converted text shows in its base font at this size, plain.
constexpr int16_t CONVERTED_SIZE = 12;

// The edit that reopened an annotation removed it in the undo group that
// will also hold the edited text.
bool group_open = false;

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// The x the template's offsets are measured from at the note.
int16_t reference_x(Node note)
{
    int16_t rx = 0, ry = 0;
    anno_refloc(note, template_text_anno, &rx, &ry);
    return rx;
}

int16_t template_x(Node note, int16_t rx)
{
    Node t = template_text_anno;
    if (xjustified(t) == 1)
        return clamp16(rx + xval_int(PARAM_CENTERING_X_OFFSET_CENTERED, note, nullptr));
    return clamp16(rx + xval_int(xfing(t) ? PARAM_DEFAULT_X_OFFSET_NOTE : PARAM_X_OFFSET_TYPING_TEXT, note, nullptr));
}

void insert_run(const std::string &text, const TextStyle &style)
{
    const int16_t start = (*text_record)->teLength;
    TEInsert(text.c_str(), int32_t(text.size()), text_record);
    TESetSelect(start, (*text_record)->teLength, text_record);
    TESetStyle(doFont | doFace | doSize, &style, 0, text_record);
    TESetSelect((*text_record)->teLength, (*text_record)->teLength, text_record);
}

// The stored text, runs and escapes, into the empty edit record.
void load_annotation(Node head, Node note)
{
    // A platform font number may be 0: the flag says whether to convert.
    const bool converted = xbackslash(head);
    const int16_t base_font = text_to_editor(nullptr, head, note);
    for (Node run = head; run; run = next(run)) {
        if (raw_kind(run) == TEXT || raw_kind(run) == PDATA)
            continue;
        if (raw_kind(run) != TPARAM || (run != head && !xadjacent(run)))
            break;
        std::string text;
        collect_text(text, run);
        TextStyle style{};
        if (converted) {
            std::string escaped;
            text_to_editor(&escaped, run, note, text);
            text = escaped;
            style.tsFont = base_font;
            style.tsSize = scaled_size(CONVERTED_SIZE);
        } else {
            style.tsFont = OrlanToMacFont(int16_t(xtextfont(run)));
            style.tsCharset = uint8_t(xcharset(run));
            style.tsFace = uint8_t(xtextface(run));
            style.tsSize = scaled_size(anno_text_size(note, head, run));
        }
        insert_run(text, style);
    }
}

} // namespace

int32_t window_x(int32_t page_x) { return page_px(page_x) + page_origin.h; }
int32_t window_y(int32_t page_y) { return page_py(page_y) + page_origin.v; }
int32_t page_x_of(int32_t x) { return (x - page_origin.h) * screen_scale; }
int32_t page_y_of(int32_t y) { return (page_pixels.height - (y - page_origin.v)) * screen_scale; }

void default_text_place(Node note)
{
    Node t = template_text_anno;
    if (xpagemargin(t) && xjustified(t) != 1) {
        text_x = xval_int(PARAM_X_OFFSET_LEFT_MARGIN, note, nullptr);
        text_y = clamp16(note_staff_y(note) + xval_int(PARAM_Y_OFFSET_STAFF_H, note, nullptr));
    } else {
        text_x = template_x(note, reference_x(note));
        text_y = text_baseline_y(note);
    }
}

void text_start(int16_t how)
{
    if (text_record) {
        report_error(4, "non-NIL edit record in text_start (text.c)");
        text_finish();
    }
    Node note = insertion_point;
    if (!note || !MusicWindow)
        return;
    // A text is placed on the formatted page; the text finished just before
    // marked it for formatting again.
    format_pending_page();
    script_warned = false;
    Node t = template_text_anno;
    switch (how) {
    case DEFAULT_PLACE: default_text_place(note); break;
    case SAME_HEIGHT:
        text_x = template_x(note, reference_x(note));
        text_y = clamp16(text_y + note_staff_y(note) - saved_staff_y);
        break;
    case ONE_LINE_DOWN: text_y = clamp16(text_y - template_line_height()); break;
    case EDIT_CURRENT:
        if (Node pd = current_anno ? next(current_anno) : NIL; pd && raw_kind(pd) == PDATA) {
            text_x = int16_t(xscrx1(pd));
            text_y = int16_t(xscry1(pd));
        }
        break;
    default: report_error(4, "Bad text_start mode %hd", how); return;
    }
    if (how == DEFAULT_PLACE || how == SAME_HEIGHT) {
        // A new text is never a duplicate.
        set_xeverypart(t, 0);
        set_xeachsys(t, 0);
        set_xeachpage(t, 0);
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPort(MusicWindow);
    TextFont2(OrlanToMacFont(int16_t(xtextfont(t))), uint8_t(xcharset(t)));
    TextSize(scaled_size(anno_text_size(note, t, t)));
    TextFace(int16_t(xtextface(t)));
    const Rect start{-10000, 0, 0, 100};
    text_record = TEStylNew(&start, &start);
    SetPort(saved);
    if (!text_record)
        return;
    Node head = current_anno;
    if (how == EDIT_CURRENT && head && kind(head) == TPARAM) {
        start_undo_group(1);
        group_open = true;
        load_annotation(head, note);
        clear_annotation(head, note);
    } else {
        TextStyle style{};
        style.tsFont = OrlanToMacFont(int16_t(xtextfont(t)));
        style.tsCharset = uint8_t(xcharset(t));
        style.tsFace = uint8_t(xtextface(t));
        style.tsSize = scaled_size(anno_text_size(note, t, t));
        TESetStyle(doFont | doFace | doSize, &style, 0, text_record);
    }
    set_text_font_style(0, 1, 0, 0);
    TEActivate(text_record);
}

Node text_finish()
{
    if (MODE != TEXT_MODE)
        report_error(4, "called text_finish when not in TEXT_MODE");
    if (!text_record)
        return NIL;
    TEDeactivate(text_record);
    const Rect area{text_rect.left - page_origin.h, text_rect.top - page_origin.v,
                    text_rect.right - page_origin.h, text_rect.bottom - page_origin.v};
    offscreen_rect_to_window(&area);
    Node note = insertion_point;
    // The new text is measured from its note's staff on the formatted page:
    // a text reopened for editing was taken off the page, which waits for
    // its format since.
    format_pending_page();
    // Read while the page is still formatted: the new text marks it for
    // formatting again.
    if (note)
        saved_staff_y = note_staff_y(note);
    Node head = note ? build_text_nodes(text_record, note) : NIL;
    if (head) {
        if (!group_open)
            start_undo_group(1);
        insertvc_list_with_undo(head, NIL, back(note));
        int16_t width = 0, ascent = 0, descent = 0, hyphen, ends_hyphen, begins_ul, ends_ul;
        text_width(note, head, &width, &ascent, &descent, &hyphen, &ends_hyphen, &begins_ul, &ends_ul);
        const bool respace = xleavespace(head) || ends_hyphen || begins_ul || ends_ul;
        anno_draw(head, 0, find_pstaff(note, 0));
        int16_t trailing = 0;
        if (dynamic_index_of_text(note, head, &trailing) != NOT_A_DYNAMIC)
            set_dynamic_volumes(note);
        // Drawn on the page above; formatted again for the element list.
        if (voice_count > 0)
            set_OrlanDirty_and_PARTIALLY_FORMATTED(int16_t(respace || ANNO_DRAWN_BY_FORMAT), 0,
                                                   int16_t(int8_t(xcontext(head))));
    }
    group_open = false;
    TEDispose(text_record);
    text_record = nullptr;
    return head;
}
