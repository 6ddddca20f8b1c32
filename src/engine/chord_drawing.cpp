/*
 * Works out how a tablature note's number looks: its value, its sideways shift, its width and
 * whether it is shown. The fret is the note's key less the open pitch of its string, so xtabstr
 * must be set before fret_number is asked for it. tabextent prints that fret to text and measures
 * it in the note's own tablature font, after adding the shift from tab_number_xadjust.
 * hide_tab_note instead walks back through earlier chords.
 */
#include "engine/chord_drawing.h"

#include <cstdio>

#include "engine/param_draw.h"
#include "engine/screen_map.h"

#include "midi/midi_services.h"
#include "model/chords.h"
#include "model/fields.h"
#include "model/layout_records.h"
#include "model/pool.h"
#include "model/report_error.h"
#include "model/searches.h"
#include "params/param_lookup.h"
#include "params/param_numbers.h"
#include "params/symbol_metrics.h"

int16_t tab_string_offset(Node note, int string)
{
    // This test has to come first: tab_ypositions gives rests string 8, which the range check
    // would otherwise report.
    if (xrest(note))
        return 0;
    if (string < 1 || string > 7) {
        report_error(4, "String number out of range for tablature: note %lx string %hd",
                     (unsigned long)node_number(note), int16_t(string));
        return 0;
    }
    int key = nearest_semitone(int16_t(xpitch(note)));
    // Key 64 on a string whose open pitch is 59 gives fret 5. A note below the open pitch gives a
    // negative result, which tab_ypositions uses to reject the string.
    return int16_t(key - xval_int(int16_t(PARAM_MIDI_PITCH_STRING_1 + string - 1), note, nullptr));
}

namespace {

constexpr unsigned NORMAL_HEAD = 0;

int16_t fret_number(Node n) { return tab_string_offset(n, int(xtabstr(ntdata_of(n)))); }

int16_t tab_font(Node n) { return xthumb(n) ? PARAM_FONT_THUMB_GUITAR_TAB : PARAM_FONT_GUITAR_TAB; }

Node previous_note(Node n)
{
    for (Node p = back(n); p; p = back(p))
        if (kind(p) == NOTE)
            return p;
    return NIL;
}

} // namespace

int16_t tab_number_xadjust(Node n)
{
    if (xrest(n) || xnotehead(n) != NORMAL_HEAD)
        return 0;
    Node d = ntdata_of(n);
    // A negative fret counts as two digits, since its minus sign takes up a place.
    bool one_digit = fret_number(n) >= 0 && fret_number(n) <= 9;
    if (xtabtyp(d) != 2 && !xnostem(n) && xlgval(n) >= 2) {
        if (xtabtyp(d) != 1 || xstmdir(d) != STEM_UP)
            return 0;
        return xval_int(one_digit ? PARAM_X_ADJUST_SINGLE_DIGIT_STEM : PARAM_X_ADJUST_TWO_DIGIT_STEM, n, nullptr);
    }
    return xval_int(one_digit ? PARAM_X_ADJUST_SINGLE_DIGIT_STEMLESS : PARAM_X_ADJUST_TWO_DIGIT_STEMLESS, n,
                    nullptr);
}

void tabextent(Node n, int16_t *left, int16_t *right)
{
    Node d = ntdata_of(n);
    if (xnotehead(n) != NORMAL_HEAD) {
        *left = xhdx(d);
        *right = int16_t(xhdx(d) + hdw(n, 1));
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%hd", fret_number(n));
    ParamChar c = xval_char(tab_font(n), n, nullptr);
    *left = int16_t(xhdx(d) + tab_number_xadjust(n) + c.x);
    *right = int16_t(*left + char_param_width(c, text) - screen_scale);
}

bool hide_tab_note(Node n)
{
    Node q = previous_note(voice_chord_first(n));
    if (!q || xparen(n))
        return false;
    unsigned tied = 0;
    // Goes back note by note. A bent tie or slur hides n; a plain tie only lets the walk continue
    // into the chord before. Each time q reaches the last note of an earlier chord, the walk ends
    // unless some note of the chord just passed was tied.
    for (;;) {
        if ((xbendtie(q) && xtie(q)) || (xbendslur(q) && xslur(q)))
            return true;
        tied |= xtie(q);
        q = previous_note(q);
        if (!q)
            return false;
        if (voice_chord_end(q) == q) {
            if (!tied)
                return false;
            tied = 0;
        }
    }
}
