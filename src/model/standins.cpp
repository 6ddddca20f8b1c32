// Stand-ins for model services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "model/accidentals_in_force.h"

// Until the accidentals in force are computed, the shown accidentals stay
// as they are.
void adjust_accidental_plotting(int16_t, Node, Node, int16_t) {}

// Until dynamic marks are recognised, no annotation is one; the levels are
// the defaults of a new piece.
#include "model/dynamics.h"
int16_t dynamic_volume_levels[10] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200};
uint16_t dynamic_index_of_text(Node, Node, int16_t *trailing)
{
    if (trailing)
        *trailing = -1;
    return 0xFFFF;
}
