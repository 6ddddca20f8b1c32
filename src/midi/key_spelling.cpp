// The preferred spelling of each pitch class for played keys, from the key
// signature in force: in sharp keys the black keys read as sharps (and, deep
// in sharps, C and F as B sharp and E sharp), in flat keys as flats.
#include "midi/midi_services.h"

#include <algorithm>
#include <iterator>

#include "model/fields.h"
#include "model/kinds.h"
#include "model/view_state.h"

void set_key_spelling(Node keysig)
{
    // The table is left alone while the key signature stays the same, so
    // a spelling chosen by hand lasts.
    if (key_spelling_set && keysig == key_spelling_keysig)
        return;
    key_spelling_set = 1;
    key_spelling_keysig = keysig;
    int a = 0, b = 0; // flats (codes 0..6) and sharps (7..13)
    if (keysig && kind(keysig) == KEYSIG) {
        // A damaged count must not read past the 14 codes a signature holds.
        const int count = std::min<int>(uint8_t(xkeycnt(keysig)), xkeynot_count);
        for (int i = 0; i < count; ++i) {
            int code = xkeynot(keysig, i);
            if (code <= 6)
                ++a;
            else if (code <= 13)
                ++b;
        }
    }
    const int16_t table[12] = {
        int16_t(b >= 5), int16_t(a >= 2), 0,               int16_t(b < 2),
        int16_t(a >= 5), int16_t(b >= 4), int16_t(a >= 3), int16_t(b >= 6),
        int16_t(b < 1),  int16_t(a >= 6 ? 2 : 0), int16_t(b < 3), int16_t(a >= 4),
    };
    std::copy(std::begin(table), std::end(table), key_spelling);
}
