/*
 * Cleans a key's accidental list and gives the default beam lengths of a time signature. Both
 * functions check their node first and report a bad one: the key routine then changes nothing,
 * while the beaming routine hands back zeros.
 */
#include "editing/signatures.h"

#include "model/fields.h"
#include "model/report_error.h"

void remove_naturals_from_key(Node key)
{
    if (!key) {
        report_error(4, "NIL pointer for remove_naturals_from_key");
        return;
    }
    int count = xkeycnt(key);
    if (count > xkeynot_count)
        count = xkeynot_count; // a damaged count must not run past the list
    int kept = 0;
    // Kept entries move forward in place; kept never passes i, so no entry is overwritten before
    // it is read.
    for (int i = 0; i < count; ++i)
        if (xkeynot(key, i) < 14)
            set_xkeynot(key, kept++, xkeynot(key, i));
    for (int i = kept; i < count; ++i)
        set_xkeynot(key, i, 0);
    // A negative count skips both loops and stays as stored.
    if (count >= 0)
        set_xkeycnt(key, kept);
}

void get_timesig_beaming(Node timesig, int32_t *group, int32_t *sub)
{
    if (kind(timesig) != TIMESIG) {
        // Another kind's bytes are no time signature: no default beaming.
        report_error(4, "bad call to get_timesig_beaming");
        *group = *sub = 0;
        return;
    }
    int32_t n = xbpm(timesig);
    switch (xbeat(timesig)) {
    case 1:
        *group = 65536, *sub = 32768;
        break;
    case 2:
        *group = 32768, *sub = 16384;
        break;
    case 4:
        *group = 16384, *sub = 8192;
        break;
    // In eighths, 6 beats group by three (24576), 4 beats halve the bar (4 * 4096 = 16384), and 5
    // beats make one group of 40960.
    case 8:
        *group = n % 3 == 0 ? 24576 : n % 2 == 0 ? n * 4096 : n * 8192;
        *sub = 8192;
        break;
    case 16:
        *group = n == 12 ? 16384 : n % 3 == 0 ? 12288 : n * 2048;
        *sub = 4096;
        break;
    case 32:
    case 64:
        *group = 8192, *sub = 2048;
        break;
    default:
        *group = *sub = 0;
        break;
    }
}
