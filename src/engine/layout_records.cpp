#include "engine/layout_records.h"

SDATA staff_data[MAX_STAVES];
VDATA voice_data[MAX_VOICES];
int16_t first_pstaff = 0, last_pstaff = 0;
