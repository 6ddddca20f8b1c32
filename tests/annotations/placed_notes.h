// Three quarter notes of one voice as a formatted page would leave them:
// chained on staff 0, their heads 400 units apart at y 6000, the text
// template in Times 12 and the first note selected. For the annotation
// tests that place, type and drag at notes without formatting a page.
#pragma once

#include <vector>

#include "editing/editing_services.h"
#include "model/fields.h"
#include "model/pool.h"
#include "model/searches.h"
#include "model/view_state.h"
#include "params/font_codes.h"
#include "support/piece_builder.h"

inline std::vector<Node> three_placed_notes()
{
    PieceBuilder piece;
    VoiceBuilder &v = piece.voice();
    v.note(3).note(3).note(3).page();
    std::vector<Node> notes = v.notes;
    StaffChain chain(0, 0);
    for (size_t i = 0; i < notes.size(); ++i) {
        chain.chord({notes[i]});
        Node d = ntdata_of(notes[i]);
        set_xscrhdx(d, int16_t(1000 + 400 * int(i)));
        set_xhdx(d, int16_t(1000 + 400 * int(i)));
        set_xscrhdy(d, 6000);
        set_xhdy(d, 6000);
    }
    staff_data[0].ymid = 6000;
    set_xtextfont(template_text_anno, TIMES_FONT);
    set_xtextsize(template_text_anno, 12);
    set_selected_note(notes[0], 0);
    return notes;
}
