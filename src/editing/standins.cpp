// Stand-ins for editing services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "editing/editing_services.h"
#include "editing/signatures.h"

// Chords and staves are not dragged yet: a Ctrl-drag moves nothing.
int16_t drag_chord(int32_t, int32_t, int32_t, int32_t, int16_t) { return 0; }
int16_t drag_staff(int32_t, int32_t, const Rect *) { return 0; }

// Until the Insert Measures dialog exists a new piece starts with no
// measures under the offered time signature, as if the dialog had been
// confirmed with none and no part name.
int16_t insert_measures(Node, int16_t, char *part_name)
{
    part_name[0] = '\0';
    return 1;
}

// Until notes are respelled for a change of key, a pasted note keeps the
// spelling it was copied with.
void respell_for_key_change(Node, Node, Node, int16_t, int16_t, int16_t) {}
