// Stand-ins for editing services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "editing/editing_services.h"
#include "editing/signatures.h"
#include "model/report_error.h"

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

// The measure commands are not built yet: each says so and changes nothing.
void do_delete_measures()
{
    report_error(2, "\"Delete Measures\" is not available in this version of Vorn yet.");
}

// Drag adjustments are not removed yet: each says so and changes nothing.
int16_t remove_smoves(Node)
{
    report_error(2, "Clearing staff drags is not available in this version of Vorn yet.");
    return 0;
}
int16_t remove_cmoves(Node)
{
    report_error(2, "Clearing chord drags is not available in this version of Vorn yet.");
    return 0;
}
int16_t remove_zones(Node) { return 0; }
int16_t remove_rmoves(Node) { return 0; }
int16_t remove_amoves(Node)
{
    report_error(2, "Clearing accidental drags is not available in this version of Vorn yet.");
    return 0;
}
// Until notes are respelled for a change of key, a pasted note keeps the
// spelling it was copied with.
void respell_for_key_change(Node, Node, Node, int16_t, int16_t, int16_t) {}

// Commands of the Voice, Note and Stem menus not built yet: the menus keep
// their items grey; reached anyway, each says so and changes nothing.
namespace {
void not_built(const char *what) { report_error(2, "\"%s\" is not available in this version of Vorn yet.", what); }
} // namespace
void transpose_selection() { not_built("Transpose"); }
void chord_drag_dialog() { not_built("Chord Drag"); }
void staff_drag_dialog() { not_built("Staff Drag"); }
void parts_and_voices_dialog() { not_built("Parts and Voices"); }
int16_t respell_default(Node) { return 0; }
int16_t convert_rhythm_pairs(Node) { return 0; }
