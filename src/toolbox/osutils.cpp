/*
 * Busy-waits on the tick count, answers feature queries, and runs cleanup before exiting.
 */
#include "toolbox/osutils.h"

#include "toolbox/events.h"
#include "toolbox/segload.h"
#include "toolbox/startup.h"

#include <cstdlib>

void Delay(int32_t ticks, uint32_t *final_ticks)
{
    const uint32_t start = TickCount();
    uint32_t now = start;
    // Unsigned subtraction survives counter wrap: 5 - 0xFFFFFFFE gives 7.
    while (int64_t(now - start) < int64_t(ticks))
        now = TickCount();
    if (final_ticks)
        *final_ticks = now;
}

OSErr Gestalt(OSType, int32_t *response)
{
    *response = 1;
    return noErr;
}

void ExitToShell()
{
    cleanup_before_quitting();
    std::exit(0);
}
