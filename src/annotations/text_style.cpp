// The style and the rectangle of the edited text: the text template and the
// edit record follow each other.
#include "annotations/text_edit.h"

#include <algorithm>

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "engine/param_draw.h"
#include "engine/screen_map.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"

namespace {

// The edit rectangle runs this far past the text, so the text never wraps.
constexpr int16_t NO_WRAP = 2000;

bool script_font(int16_t code) { return code == VOSK_FONT || code == PIRN_FONT || code == SYMBOL_FONT; }

} // namespace

// Gives the text's length, so a record that is open but still empty counts as inactive here,
// unlike in text_edit_open.
int16_t text_edit_active() { return text_record ? (*text_record)->teLength : 0; }

bool text_edit_open() { return text_record != nullptr; }

int16_t text_has_selection() { return text_record && (*text_record)->selStart != (*text_record)->selEnd; }

void text_idle()
{
    GrafPtr saved;
    GetPort(&saved);
    if (MusicWindow)
        SetPort(MusicWindow);
    SetPort(saved);
}

void text_update()
{
    if (!text_record)
        return;
    TEUpdate(&text_rect, text_record);
    // The offscreen page has no scroll origin: a left edge at 130 in the window with page_origin.h
    // at 50 is 80 there.
    const Rect area{text_rect.left - page_origin.h, text_rect.top - page_origin.v,
                    text_rect.right - page_origin.h, text_rect.bottom - page_origin.v};
    offscreen_rect_to_window(&area);
}

// Works in three steps: the attributes named in mode go from the template to the record, the style
// at the caret comes back into the template, and the rectangle is computed anew from text_x and
// text_y. redraw allows the window to be refreshed when the text changed height; previous_char
// reads the style before the caret; wide adds room on the right.
void set_text_font_style(int16_t mode, int16_t redraw, int16_t previous_char, int16_t wide)
{
    if (MODE != TEXT_MODE || !text_record)
        return;
    Node t = template_text_anno;
    Node note = insertion_point;
    // The record takes the text as the edit widget holds it now. An empty
    // text types in the template's style: the widget's own style, once
    // its last character went, is its default font.
    TECalText(text_record);
    const int16_t length = (*text_record)->teLength;
    if (length == 0)
        mode = doFont | doFace | doSize;
    if (mode) {
        TextStyle style{};
        if (mode & doFace)
            TESetStyle(doFace, &style, 0, text_record);
        style.tsFont = OrlanToMacFont(int16_t(xtextfont(t)));
        style.tsCharset = uint8_t(xcharset(t));
        style.tsFace = uint8_t(xtextface(t));
        // The record holds sizes scaled for the window and the template holds unscaled ones, so
        // the size is converted here and converted back when it is read below.
        style.tsSize = scaled_size(anno_text_size(note, t, t));
        TESetStyle(mode, &style, 0, text_record);
        TECalText(text_record);
    }
    const int16_t sel_start = (*text_record)->selStart, sel_end = (*text_record)->selEnd;
    const bool selection = sel_start != sel_end;
    // A caret at 5 takes its style from character 4, while a selection from 2 to 5 takes it from
    // character 2. At position 0 there is nothing before the caret.
    const bool back_one = previous_char && !selection && sel_start > 0;
    TextStyle style{};
    int16_t height = 0, ascent = 0;
    TEGetStyle(int16_t(back_one ? sel_start - 1 : sel_start), &style, &height, &ascent, text_record);
    TESetSelect(sel_start, sel_end, text_record);
    // An empty text has no character to take a style from: the template
    // keeps the style of the characters that went, for those typed next.
    if (length > 0) {
        set_xcharset(t, style.tsCharset);
        // In plain typing just the charset follows the caret, so a font, face or size chosen in
        // the template for the next characters is not overwritten.
        if (selection || previous_char) {
            set_xtextfont(t, MacFontToOrlan(style.tsFont));
            set_xtextface(t, style.tsFace);
            set_xtextsize(t, unscaled_text_size(style.tsSize, note, t));
        }
    }
    // script_warned is cleared by text_start, which limits the message to one for an edit.
    if (!script_warned && xcharset(t) > 2 && script_font(int16_t(xtextfont(t)))) {
        script_warned = true;
        report_error(2, "Your Script selection is not compatible with Vosk, Pirn, and Symbol fonts.");
    }

    const LHElement *line = te_line_height(text_record);
    FontInfo info{};
    GetFontInfo(&info);
    // The horizontal distance between the first and last positions is the text's width only while
    // it stands on one line, which is why pasted line breaks become blanks.
    const int32_t extent = length ? TEGetPoint(length, text_record).h - TEGetPoint(0, text_record).h : 0;
    // The widest character's width leaves room for the next key: with widMax 20 and an extent of
    // 100 the width is 124, or 2120 when wide.
    const int32_t width = info.widMax + (wide ? NO_WRAP : 4) + extent;
    if (xjustified(t) == 1 && note) {
        int16_t rx = 0, ry = 0;
        anno_refloc(note, t, &rx, &ry);
        // Half the width, in page units, lies left of the reference point: a width of 124 at a
        // scale of 4 moves the left end back by 248. It is worked out again on each call, so the
        // text stays centered as it grows.
        text_x = int16_t(rx + xval_int(PARAM_CENTERING_X_OFFSET_CENTERED, note, nullptr) - width * screen_scale / 2);
    }
    Rect r;
    r.left = window_x(text_x) - 1;
    r.right = r.left + 1 + width;
    // text_y is the baseline, so the top lies one ascent above it: a baseline at 300 with ascent
    // 15 and height 20 gives 285 to 305.
    r.top = window_y(text_y) - line->lhAscent;
    r.bottom = r.top + line->lhHeight;
    // Compared before text_rect is overwritten, or the move would go unnoticed.
    const bool moved = r.top != text_rect.top;
    text_rect = r;
    (*text_record)->viewRect = r;
    (*text_record)->destRect = r;
    (*text_record)->destRect.right += NO_WRAP;
    if (moved && redraw)
        offscreen_to_window();
    TEUpdate(&text_rect, text_record);
}

void change_text_position(TEHandle te, int16_t dx, int16_t dy)
{
    if (!te) {
        report_error(4, "NIL edit record in change_text_position (text.c)");
        return;
    }
    text_x = int16_t(text_x + dx);
    text_y = int16_t(text_y + dy);
    // Recomputes the rectangle from the new position. For a centered text it also sets text_x
    // again, so dx does not last there.
    set_text_font_style(0, 1, 0, 0);
}

void text_move_to(int16_t x, int16_t y)
{
    if (!text_record)
        return;
    int16_t nx = x;
    if (x < 0) {
        const int16_t length = (*text_record)->teLength;
        const int32_t extent = length ? TEGetPoint(length, text_record).h - TEGetPoint(0, text_record).h : 0;
        // The extent is in window pixels and x in page units: x = -500 with an extent of 100 at a
        // scale of 4 puts the left end at 100.
        nx = int16_t(-x - extent * screen_scale);
    }
    change_text_position(text_record, int16_t(nx - text_x), int16_t(y - text_y));
}

void TE_no_newlines()
{
    if (!text_record) {
        report_error(4, "NIL edit record in TE_no_newlines (text.c)");
        return;
    }
    te_line_breaks_to_blanks(text_record);
}
