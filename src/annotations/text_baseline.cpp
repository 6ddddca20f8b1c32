// Where a new text stands at its note: the baseline rule.
#include "annotations/text_edit.h"

#include <algorithm>

#include "annotations/annotations_services.h"
#include "engine/param_draw.h"
#include "engine/plot.h"
#include "model/fields.h"
#include "model/kinds.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/staff_lookup.h"
#include "params/font_codes.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "toolbox/quickdra.h"

int16_t note_staff_y(Node note)
{
    const int16_t staff = find_pstaff(note, 0);
    return staff_data[staff].ymid;
}

// GetFontInfo measures the current port, so the template's font, size and face go onto the
// measuring port first, and the caller's port comes back afterwards. The sum is in window pixels
// until screen_scale turns it into page units.
int16_t template_line_height()
{
    GrafPtr saved;
    GetPort(&saved);
    SetPort(text_measure_port());
    Node t = template_text_anno;
    TextFont2(OrlanToMacFont(int16_t(xtextfont(t))), uint8_t(xcharset(t)));
    TextSize(scaled_size(int16_t(xtextsize(t))));
    TextFace(int16_t(xtextface(t)));
    FontInfo info{};
    GetFontInfo(&info);
    SetPort(saved);
    return int16_t((info.ascent + info.descent + info.leading) * screen_scale);
}

int16_t text_baseline_y(Node note)
{
    Node t = template_text_anno;
    const int16_t staff_y = note_staff_y(note);
    Node d = ntdata_of(note);
    int32_t y;
    int16_t offset = 0;
    if (xfing(t)) {
        y = staff_y + xval_int(PARAM_DEFAULT_Y_OFFSET_STAFF, note, nullptr);
    } else if (xfromstaff(t)) {
        offset = xval_int(PARAM_Y_OFFSET_STAFF_VERT, note, nullptr);
        y = staff_y + offset;
    } else {
        y = (d ? xscrhdy(d) : 0) + xval_int(PARAM_Y_OFFSET_NOTE_HORIZ, note, nullptr);
    }
    // Page y grows upward, so the lowest text is the one with the smallest y. With the staff at
    // 1000 an offset of -100 gives 900, a text at -150 lowers that to 850, and a line of 40 leads
    // to 810, or 830 in Vosk or Pirn. The line comes off even when no other text is found.
    if (!xfing(t) && xfromstaff(t) && offset < 0) {
        // Below the staff a new text goes under the texts already there.
        for (Node h = findfirst(TPARAM, note, 0); h; h = findnext(TPARAM, h)) {
            const int16_t shown = hidden_text_visibility(h, note);
            if (xadjacent(h) || !xfromstaff(h) || xpagemargin(h) || (shown != 1 && shown != 2))
                continue;
            y = std::min<int32_t>(y, staff_y + cue_text_y(note, h));
        }
        const int16_t code = int16_t(xtextfont(t));
        const int16_t line = template_line_height();
        y -= code == VOSK_FONT || code == PIRN_FONT ? line / 2 : line;
    }
    // Clamped while still 32 bits wide, since narrowing first could wrap a large value to the
    // opposite sign.
    return int16_t(std::clamp<int32_t>(y, -32768, 32767));
}
