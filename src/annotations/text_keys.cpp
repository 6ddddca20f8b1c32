// What the user does to the edited text: keys, clicks, the Edit menu, and
// strings pasted by the Font menu and the helper dialogs.
#include "annotations/text_edit.h"

#include "annotations/annotations_services.h"
#include "editing/editing_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/font_codes.h"
#include "shell/prefs.h"
#include "toolbox/events.h"

namespace {

// The event kind of a repeated key.
constexpr int16_t AUTO_KEY = 5;
constexpr int16_t KEY_ENTER = 3, KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_DELETE = 127;
enum : int16_t { EDIT_CUT = 4, EDIT_COPY = 5, EDIT_PASTE = 6, EDIT_CLEAR = 7 };

// A range test: it depends on the numeric order of the font codes, so a code added between these
// two counts as a music font.
bool music_font(int16_t code) { return code >= SONATA_FONT && code <= VOSK_FONT; }

// The next placed note after the insertion point's chord, within the page.
Node next_placed_note(Node note)
{
    for (Node n = next(voice_chord_end(note)); n; n = next(n)) {
        // A system end that does not end the page is passed over, so the search goes on into the
        // next system.
        if (kind(n) == ENDSYST && xendpage(n))
            return NIL;
        if (is_placed_note(n))
            return n;
    }
    return NIL;
}

} // namespace

void text_next_note()
{
    // Finishing comes before the selection moves: it attaches the text to the present insertion
    // point and saves that note's staff y for the restart below.
    text_finish();
    if (Node n = insertion_point ? next_placed_note(insertion_point) : NIL)
        set_selected_note(n, 1);
    // Mode 3 shifts the baseline by the difference between the staves: with text_y 900, the old
    // staff at 1000 and the new one at 700, the text starts at 600, still 100 below its staff.
    text_start(3);
}

// Returns 1 when the click fell on the text and was passed to the edit record, 0 when the caller
// still has to deal with it.
int16_t text_click(int32_t x, int32_t y, int16_t shift)
{
    if (MODE != TEXT_MODE) {
        report_error(4, "text_click called with MODE != TEXT_MODE");
        return 0;
    }
    Rect hit = text_rect;
    Node pd = current_anno ? next(current_anno) : NIL;
    if (pd && raw_kind(pd) == PDATA)
        hit = Rect{window_x(xscrx1(pd)), window_y(xscry1(pd)), window_x(xscrx2(pd)), window_y(xscry1(pd))};
    const int32_t grow = int8_t(xtextsize(template_text_anno));
    if (x < hit.left - grow || x > hit.right + grow || y < hit.top - grow || y > hit.bottom + grow)
        return 0;
    // A finished annotation is reopened only once the click is known to hit it, because opening
    // takes its nodes out of the score.
    if (current_anno && !text_record)
        text_start(4);
    if (!text_record)
        return 0;
    TEClick(Point{x, y}, shift != 0, text_record);
    set_text_font_style(0, 0, 1, 0);
    return 1;
}

void text_reposition(int32_t x, int32_t y)
{
    if (current_anno)
        deselect_annotation(1);
    else
        text_finish();
    // Starting at the default place sets text_x, which a centered text keeps: the click then
    // decides just its baseline.
    text_start(2);
    const int16_t px = int16_t(page_x_of(x)), py = int16_t(page_y_of(y));
    text_move_to(xjustified(template_text_anno) == 1 ? text_x : px, py);
}

void text_key(int16_t c)
{
    if (!text_record)
        text_start(2);
    // text_start leaves no record when there is no insertion point or music window, and the key is
    // then dropped.
    if (!text_record)
        return;
    const bool erase = c == KEY_BACKSPACE || c == KEY_DELETE;
    // The template takes the style of the character before the caret while that character still
    // exists; the call after the key gives it back to the caret.
    if (erase)
        set_text_font_style(0, 0, 1, 0);
    // Read before the key goes in, because typing replaces the selection.
    const bool had_selection = text_has_selection();
    if (c == KEY_TAB && prefs.swapTabSpace)
        TEInsert(" ", 1, text_record);
    else
        TEKey(c, text_record);
    if (erase || had_selection)
        set_text_font_style(doFont | doFace | doSize, 1, 0, 0);
    else
        set_text_font_style(0, 0, 0, 0);
}

void text_edit_command(int16_t item)
{
    if (!text_record)
        return;
    switch (item) {
    case EDIT_CUT: TECut(text_record); break;
    case EDIT_COPY: TECopy(text_record); break;
    case EDIT_CLEAR: TEDelete(text_record); break;
    case EDIT_PASTE:
        // The caret's style is saved in the template before the paste and restored after it, so
        // typing goes on in the old style and not in that of the pasted text.
        set_text_font_style(0, 0, 1, 0);
        TEStylPaste(text_record);
        TE_no_newlines();
        set_text_font_style(doFont | doFace | doSize, 1, 0, 0);
        return;
    default: report_error(4, "Item %hd in Edit menu unrecognized in TEXT_MODE!", item); return;
    }
    // The music clipboard no longer holds what Paste would give: its list
    // goes with it, or the pool would hold it with nothing to paste.
    clear_music_clipboard(0);
    set_text_font_style(0, 1, 0, 0);
}

// A font or size of 0 means none was given. The font is a platform number, not a font code, and
// the size is applied without scaling.
void text_paste_string(int16_t font, int16_t size, const char *text)
{
    if (!text_record || !text)
        return;
    const int16_t start = (*text_record)->selStart;
    TEInsert(text, 0, text_record);
    const int16_t end = (*text_record)->selEnd;
    TextStyle style{};
    int16_t mode = 0;
    // With no font given, a string typed in a music font would show as music glyphs, so it is set
    // in Times.
    if (font || music_font(int16_t(xtextfont(template_text_anno)))) {
        style.tsFont = font ? font : OrlanToMacFont(TIMES_FONT);
        mode |= doFont;
    }
    if (size) {
        style.tsSize = size;
        mode |= doSize;
    }
    if (mode) {
        TESetSelect(start, end, text_record);
        TESetStyle(mode, &style, 1, text_record);
        // The selection was needed just for styling; the caret goes back behind the string so that
        // the next key does not replace it.
        TESetSelect(end, end, text_record);
    }
    set_text_font_style(0, 1, 0, 0);
}
