// Stand-ins for model services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "model/accidentals_in_force.h"

// Until the accidentals in force are computed, the shown accidentals stay
// as they are.
void adjust_accidental_plotting(int16_t, Node, Node, int16_t) {}
