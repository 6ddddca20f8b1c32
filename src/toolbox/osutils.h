#pragma once
// OS Utilities and the Gestalt Manager.
#include <cstdint>

#include "toolbox/types.h"

// Waits, keeping the thread busy, until ticks (1/60 s) have passed;
// final_ticks receives the tick count at the end.
void Delay(int32_t ticks, uint32_t *final_ticks);
// Every selector is answered 1: the program asks only about services this
// layer always has.
OSErr Gestalt(OSType selector, int32_t *response);
