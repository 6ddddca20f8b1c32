// Pedal marks: hidden texts holding the pedal-down or pedal-up character,
// which playback reads as sustain-pedal changes.
#include <initializer_list>

#include "midi/midi_services.h"
#include "midi/param_anno.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/undo.h"
#include "params/params_services.h"

namespace {

// Recognises pedal marks among annotations and builds new ones. Both directions take the character
// and font from parameters 606 and 607 as they stand at the note, so a mark is known by its look
// and carries no flag of its own. A change of those parameters can therefore make an existing mark
// read as plain text.
constexpr int16_t PEDAL_DOWN = 606, PEDAL_UP = 607;
constexpr int16_t HIDDEN_TEXT_X = 579, HIDDEN_TEXT_Y = 580;

} // namespace

int16_t pedal_mark_kind(Node note, Node anno)
{
    if (!anno || kind(anno) != TPARAM)
        return 0;
    // Room for one character and the terminator: a longer text counts by its first character.
    char text[2];
    collect_anno_text(anno, text, sizeof text);
    for (int16_t p : {PEDAL_DOWN, PEDAL_UP}) {
        const ParamChar c = xval(p, note, nullptr)->c;
        // An empty text must not match a parameter whose character is 0. The cast keeps codes
        // above 127 from comparing as negative.
        if (text[0] && uint8_t(text[0]) == c.ch && xtextfont(anno) == c.font)
            return p;
    }
    return 0;
}

void insert_pedal_mark(Node note, int16_t down)
{
    const ParamChar c = xval(down ? PEDAL_DOWN : PEDAL_UP, note, nullptr)->c;
    const int16_t x = xval(HIDDEN_TEXT_X, note, nullptr)->i;
    const int16_t y = xval(HIDDEN_TEXT_Y, note, nullptr)->i;
    Node anno = newOrlan(TPARAM, 0), text = newOrlan(TEXT, 0);
    set_xhidden(anno, 1);
    set_xfromstaff(anno, 1);
    set_xtextfont(anno, c.font);
    set_xcharset(anno, c.charset);
    set_xtextsize(anno, c.size);
    set_xtextface(anno, c.style);
    set_xtextx(anno, x);
    set_xtexty(anno, y);
    set_xtext(text, 0, c.ch);
    // Anchor and text are linked both ways first, because they are inserted as one list given by
    // its two ends.
    set_next(anno, text);
    set_back(text, anno);
    insertvc_list_with_undo(anno, text, back(note));
}
