// Weak definitions of the voice heads; the navigation code's own
// definitions replace them as soon as they exist.
#include "model/voice_heads.h"

__attribute__((weak)) Node piece_start[MAX_VOICES];
__attribute__((weak)) Node page_start[MAX_VOICES];
