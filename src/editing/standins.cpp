// Stand-ins for editing services whose code is not built yet; each does the
// least its callers rely on. The code that builds one deletes its stand-in
// here; a real definition beside a stand-in fails the link.
#include "editing/editing_services.h"
#include "model/report_error.h"

// Chords and staves are not dragged yet: a Ctrl-drag moves nothing.
int16_t drag_chord(int32_t, int32_t, int32_t, int32_t, int16_t) { return 0; }
int16_t drag_staff(int32_t, int32_t, const Rect *) { return 0; }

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
