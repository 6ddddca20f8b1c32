/*
 * Defines the formatter's shared records and judges from its chain whether a voice is inactive.
 */
#include "engine/layout_records.h"

SDATA staff_data[MAX_STAVES];
VDATA voice_data[MAX_VOICES];
int16_t first_pstaff = 0, last_pstaff = 0;

#include "model/fields.h"
#include "model/searches.h"

bool voice_inactive(int voice)
{
    Node head = piece_start[voice];
    if (!head || !findnext_until(PRINT, head, 0, 0))
        return true;
    Node ps = page_start[voice];
    // A voice with a NIL page start counts as active.
    return ps && kind(ps) == ENDSYST && xendpiece(ps);
}
